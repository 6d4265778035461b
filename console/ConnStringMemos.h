#pragma once
// The three memos of the "Connection Strings" tab: each shows the last
// connection string its connection's session built, the password as "#"s
// while the password boxes are masked.

#include "registration/ConnectActions.h"

#include <QString>

class QPlainTextEdit;

namespace qmr {

class ConnStringMemos {
public:
    // The memos of the common, log-in and local connections (memCommon,
    // memQuorvex, memTill).
    ConnStringMemos(QPlainTextEdit *common, QPlainTextEdit *logIn, QPlainTextEdit *local);

    // The string a session built, with the password it was built with.
    void set(Connection connection, const QString &connString, const QString &password);
    // Shows each memo's string, in full or masked.
    void show(bool reveal);

private:
    struct Shown {
        QPlainTextEdit *box = nullptr;
        QString raw;
        QString masked;
        QString onScreen;
    };
    Shown memos_[3];
};

} // namespace qmr
