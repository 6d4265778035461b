/*
 * Keeps each memo's raw connection string beside a copy with its password masked as one "#" per
 * character. set only stores the pair; the box changes at the next show call, which picks the raw
 * or masked copy.
 */
#include "console/ConnStringMemos.h"

#include "core/TextRoutines.h"

#include <QPlainTextEdit>

namespace qmr {

ConnStringMemos::ConnStringMemos(QPlainTextEdit *common, QPlainTextEdit *logIn, QPlainTextEdit *local)
{
    // memos_ is indexed by int(connection), so each Connection value must fall in 0..2.
    memos_[int(Connection::Common)].box = common;
    memos_[int(Connection::LogIn)].box = logIn;
    memos_[int(Connection::Local)].box = local;
}

void ConnStringMemos::set(Connection connection, const QString &connString, const QString &password)
{
    Shown &memo = memos_[int(connection)];
    memo.raw = connString;
    memo.masked = MaskSecrets(connString, {password}, SecretMask::HashPerChar);
}

void ConnStringMemos::show(bool reveal)
{
    // Setting a memo's text lays out a whole document: only changed texts are set.
    for (Shown &memo : memos_) {
        const QString &text = reveal ? memo.raw : memo.masked;
        // onScreen starts empty, so an empty text is never set on a box.
        if (text == memo.onScreen)
            continue;
        memo.onScreen = text;
        memo.box->setPlainText(text);
    }
}

} // namespace qmr
