/*
 * Checks the connection entries for blanks in a fixed order and reports the first blank one with
 * its status-line message and the entry it names. Each rule pairs a pointer to a member of
 * ConnectionEntries with the entry and message, and firstBlank walks a rule list in the order
 * given. CheckConnectionEntries runs the connector and host rules before the log-in rules. For
 * example, with both CommonHost and TillCO blank, only CommonHost is reported.
 */
#include "registration/ConnectionChecks.h"

#include "core/TextRoutines.h"
#include "core/WorkstationSettings.h"

namespace qmr {

namespace {

// Surrounding blanks are trimmed first, so "  " counts as blank.
bool blank(const QString &text)
{
    return TrimBlanks(text).isEmpty();
}

struct Rule {
    // A member pointer lets one table of rules read any field of the entries.
    const QString ConnectionEntries::*value;
    ConnectionEntry entry;
    const char *message;
};

// Returns nothing when every field named by the rules holds text.
std::optional<ConnectionCheckFailure> firstBlank(const ConnectionEntries &entries, std::initializer_list<Rule> rules)
{
    for (const Rule &rule : rules)
        if (blank(entries.*rule.value))
            return ConnectionCheckFailure{QString::fromLatin1(rule.message), rule.entry};
    return std::nullopt;
}

} // namespace

ConnectionEntries ConnectionEntriesOf(const WorkstationSettings &s)
{
    // The fields are given in the declaration order of ConnectionEntries, because this is
    // aggregate initialisation.
    return {s.CommonConnector, s.TillConnector, s.LocalConnector, s.CommonHost, s.CommonDBName,
            s.TillHost,        s.TillDBName,    s.TillCO,         s.TillBranch};
}

std::optional<ConnectionCheckFailure> CheckConnectorsAndHosts(const ConnectionEntries &entries)
{
    using E = ConnectionEntries;
    return firstBlank(
        entries,
        {{&E::CommonConnector, ConnectionEntry::CommonConnector, "Select the Common DB Connection Driver"},
         {&E::TillConnector, ConnectionEntry::TillConnector, "Select the Database Connection Driver"},
         {&E::LocalConnector, ConnectionEntry::LocalConnector, "Select the Local DB Connection Driver"},
         {&E::CommonHost, ConnectionEntry::CommonHost, "Enter the Common Database HOST Name"},
         {&E::CommonDBName, ConnectionEntry::CommonDBName, "Enter the Common Database Name"},
         {&E::TillHost, ConnectionEntry::TillHost, "Enter the Default Till Log-In HOST Name"}});
}

QString TillDBNameToSave(const QString &chosen, const QString &stored)
{
    // For example, chosen "DB2" with stored "DB1" gives "DB2", while a blank chosen value with
    // stored "DB1" gives "DB1".
    return blank(chosen) && !blank(stored) ? stored : chosen;
}

std::optional<ConnectionCheckFailure> CheckTillLogIn(const ConnectionEntries &entries)
{
    using E = ConnectionEntries;
    return firstBlank(entries,
                      {{&E::TillDBName, ConnectionEntry::TillDBName, "Enter the Default Till Database User Code"},
                       {&E::TillCO, ConnectionEntry::TillCO, "Enter the Default Till Company"},
                       {&E::TillBranch, ConnectionEntry::TillBranch, "Enter the Default Till Branch"}});
}

std::optional<ConnectionCheckFailure> CheckConnectionEntries(const ConnectionEntries &entries)
{
    if (auto failure = CheckConnectorsAndHosts(entries))
        return failure;
    // Reached only when the connector and host rules all pass.
    return CheckTillLogIn(entries);
}

} // namespace qmr
