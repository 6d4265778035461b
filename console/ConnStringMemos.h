#pragma once
// The three memos of the "Connection Strings" tab: each shows the last
// connection string its session built, the password as "#"s while the
// password boxes are masked.

#include <QString>

class QPlainTextEdit;

namespace qmr {

class ConnStringMemos {
public:
    enum Memo { Common, Quorvex, Till };

    ConnStringMemos(QPlainTextEdit *common, QPlainTextEdit *quorvex, QPlainTextEdit *till);

    // The string a session built, with the password it was built with.
    void set(Memo memo, const QString &connString, const QString &password);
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
