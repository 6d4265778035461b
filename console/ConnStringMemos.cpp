#include "console/ConnStringMemos.h"

#include "db/ConnectString.h"

#include <QPlainTextEdit>

namespace qmr {

ConnStringMemos::ConnStringMemos(QPlainTextEdit *common, QPlainTextEdit *quorvex, QPlainTextEdit *till)
{
    memos_[Common].box = common;
    memos_[Quorvex].box = quorvex;
    memos_[Till].box = till;
}

void ConnStringMemos::set(Memo memo, const QString &connString, const QString &password)
{
    memos_[memo].raw = connString;
    memos_[memo].masked = MaskedConnectString(connString, password);
}

void ConnStringMemos::show(bool reveal)
{
    // Setting a memo's text lays out a whole document: only changed texts are set.
    for (Shown &memo : memos_) {
        const QString &text = reveal ? memo.raw : memo.masked;
        if (text == memo.onScreen)
            continue;
        memo.onScreen = text;
        memo.box->setPlainText(text);
    }
}

} // namespace qmr
