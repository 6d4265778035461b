#pragma once
// Lookup lists of the company database: the catalogue of the 111 objects it
// serves and the loader that fills a pick list from one of them.

#include "lists/LookupList.h"

#include <QString>
#include <QStringList>
#include <stdexcept>

namespace qmr {

class PickList;
struct WorkstationSettings;

// The company and branch values a statement of the catalogue may name.
struct ListCompany {
    QString workCO;
    QString workBranch;
    QString tillCO;
    QString tillBranch;
};

// The statement for `xObject`, or the empty text when the catalogue does not serve
// that name. Reads WorkCO, WorkBranch, TillCO and TillBranch of the settings record;
// never fails.
QString sld_BuildSQL(const QString &xObject, const QString &xFilter1, const QString &xFilter2,
                     const QString &xFilter3);
// The same with the company values given.
QString sld_BuildSQL(const ListCompany &company, const QString &xObject, const QString &xFilter1,
                     const QString &xFilter2, const QString &xFilter3);

// Raised by sld_LoadCombo when reading the rows fails; what() holds the same
// text as text(), UTF-8 encoded.
class LookupListError : public std::runtime_error {
public:
    explicit LookupListError(const QString &text);
    QString text() const { return text_; }

private:
    QString text_;
};

// Fills `xCombo` from the company database (TgData). A blank WorkCO or WorkBranch
// is first filled from TillCO or TillBranch, and stays so. A name the catalogue
// does not serve leaves the list untouched. Throws LookupListError when reading
// fails; the list then keeps its lead item and the rows read before the failure.
void sld_LoadCombo(const QString &xObject, PickList &xCombo, const QString &xFirstItem,
                   const QString &xFilter1, const QString &xFilter2, const QString &xFilter3);

// sld_LoadCombo with the rows supplied by the caller and the given settings record.
void sld_LoadComboFrom(const LookupRowSource &source, WorkstationSettings &settings,
                       const QString &xObject, PickList &xCombo, const QString &xFirstItem,
                       const QString &xFilter1, const QString &xFilter2, const QString &xFilter3);

// The object names of the catalogue as written in it.
QStringList sld_ObjectNames();

} // namespace qmr
