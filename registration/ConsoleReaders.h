#pragma once
// The console's three reads of the common database: the connector lists, the
// log-in database list and the record of one log-in database. Rows come in
// through a row source and go out as pick-list entries or a record; a failed
// read goes to the System Error report, as the lookup-list loaders do. No
// window is involved, so the opening and a run without a window read the
// same way.

#include "lists/LookupList.h"
#include "lists/SysLoadCommon.h"

#include <QString>

#include <optional>
#include <span>

namespace qmr {

class PickList;

// The three connector lists: "*NONE* - No Provider", then "<SQLDriver> -
// <Description>" per row of vcSysSQLDrivers, every list the same entries, each
// in one step. False when the read failed; the lists then keep the entries
// read before the failure (none when the statement itself failed: the lists
// are left as they were).
bool ReadSQLDrivers(const LookupRowSource &source, const SystemErrorReport &report, std::span<PickList *const> lists);
// The same, the rows taken one by one as they are read.
bool ReadSQLDrivers(const LookupRowStream &rows, const SystemErrorReport &report, std::span<PickList *const> lists);

// The log-in database list: "<DisplayName> [<DefCO>-<DefBranch>]" per row of
// vcSettings in display order, with the database and host as columns 1 and 2.
// The entry whose host and database are `tillHost` and `tillDBName` is
// selected; no other entry is. False when the read failed (the entries read
// before the failure are kept, none selected).
bool ReadDatabases(const LookupRowSource &source, const SystemErrorReport &report, PickList &list,
                   const QString &tillHost, const QString &tillDBName);
bool ReadDatabases(const LookupRowStream &rows, const SystemErrorReport &report, PickList &list,
                   const QString &tillHost, const QString &tillDBName);

// What vcSettings holds for one log-in database.
struct MachineRecord {
    QString connector; // DBConnector
    QString host; // DBHost
    QString user; // DBUser
    QString password; // DBPswd
    QString company; // DefCO
    QString branch; // DefBranch
};

// The statement that looks up the record of log-in database `tillDBName`.
QString MachineRecordStatement(const QString &tillDBName);

// The record of log-in database `tillDBName`: `record` is left empty when
// vcSettings has no row for it. False when the read failed.
bool ReadMachineRecord(const LookupRowSource &source, const SystemErrorReport &report, const QString &tillDBName,
                       std::optional<MachineRecord> &record);

} // namespace qmr
