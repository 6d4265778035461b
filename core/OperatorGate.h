#pragma once
// The operator gate's rules as values: the two operator codes and the day's
// passwords made from the short date text. The log-in dialog and the
// unattended registration both decide through these, so a technician at the
// till and a script from a controller need the same code and password.

#include <QString>

namespace qmr {

// The privileged operator (may also use the System View) and the ordinary one.
inline constexpr const char *PrivilegedOperatorCode = "TORVEK";
inline constexpr const char *OrdinaryOperatorCode = "KADNULP";

// The two passwords of a day, made from the day's short date text.
struct DailyPasswords {
    QString operatorPassword; // for KADNULP
    QString privilegedPassword; // for TORVEK
};
DailyPasswords DailyPasswordsFor(const QString &shortDate);

// What the gate says to a code and password, compared exactly as given.
enum class GateVerdict { Accepted, UnknownCode, WrongPassword };
GateVerdict CheckOperator(const QString &code, const QString &password, const DailyPasswords &today);

} // namespace qmr
