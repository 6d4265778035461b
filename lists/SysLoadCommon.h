#pragma once
// Lookup lists of the common database: the catalogue of the 20 objects it serves
// and the loader that fills a pick list from one of them.

#include "lists/LookupList.h"

#include <QString>
#include <functional>

namespace qmr {

class PickList;

// The statement for `xObject`, or the empty text when the catalogue does not
// serve that name. `suiteCode` is the suite whose rows are read (SystemCode).
QString slc_BuildSQL(const QString &xObject, const QString &xFilter1, const QString &xFilter2,
                     const QString &suiteCode);

// Fills `xCombo` from the common database (TcData). A failure while reading is
// shown in the System Error window ("SLC-001") and not passed on: the list keeps
// the lead item and the rows read before it.
void slc_LoadCombo(const QString &xObject, PickList &xCombo, const QString &xFirstItem,
                   const QString &xFilter1, const QString &xFilter2);

// The System Error window's entry point as the loader calls it:
// error number, message, program name, routine.
using SystemErrorReport =
    std::function<void(const QString &, const QString &, const QString &, const QString &)>;

// slc_LoadCombo with the rows and the error report supplied by the caller.
void slc_LoadComboFrom(const LookupRowSource &source, const SystemErrorReport &report,
                       const QString &suiteCode, const QString &xObject, PickList &xCombo,
                       const QString &xFirstItem, const QString &xFilter1, const QString &xFilter2);
// The same, the rows taken one by one as they are read.
void slc_LoadComboFrom(const LookupRowStream &rows, const SystemErrorReport &report, const QString &suiteCode,
                       const QString &xObject, PickList &xCombo, const QString &xFirstItem, const QString &xFilter1,
                       const QString &xFilter2);

// The object names of the catalogue, in matching order, as written in it.
QStringList slc_ObjectNames();

} // namespace qmr
