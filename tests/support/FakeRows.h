#pragma once
// A result set held in memory, for readers tested without a server.

#include "db/SqlClient.h"

#include <QList>
#include <QStringList>
#include <QVariant>

namespace qmr::test {

// A result set held in memory; with failAfter >= 0, moving past that many rows fails.
class FakeRows : public SqlRows {
public:
    FakeRows(QStringList names, QList<QVariantList> rows, int failAfter)
        : names_(std::move(names)), rows_(std::move(rows)), failAfter_(failAfter)
    {}
    bool next() override
    {
        if (failAfter_ >= 0 && row_ + 1 >= failAfter_)
            throw SqlError(QStringLiteral("[FreeTDS][SQL Server]Read from the server failed"));
        return ++row_ < rows_.size();
    }
    int columnCount() const override { return int(names_.size()); }
    QString columnName(int column) const override { return names_.value(column); }
    QVariant value(int column) const override
    {
        if (column < 0 || column >= names_.size())
            throw SqlError(QStringLiteral("Column %1 out of range").arg(column));
        return rows_.at(row_).value(column);
    }
    QVariant value(const QString &column) const override
    {
        for (int c = 0; c < names_.size(); ++c)
            if (names_.at(c).compare(column, Qt::CaseInsensitive) == 0)
                return value(c);
        throw SqlError(QStringLiteral("Field '%1' not found").arg(column));
    }

private:
    QStringList names_;
    QList<QVariantList> rows_;
    int failAfter_;
    int row_ = -1;
};

} // namespace qmr::test
