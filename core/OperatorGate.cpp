#include "core/OperatorGate.h"

namespace qmr {

DailyPasswords DailyPasswordsFor(const QString &shortDate)
{
    // Character positions of the short date text, whatever its format: with a
    // year-first format (yyyy-MM-dd) C is the eight digits of the date.
    const QString &d = shortDate;
    const QString c = d.mid(0, 4) + d.mid(5, 2) + d.right(2);
    return {c.right(2) + c.mid(4, 2), c.right(6)};
}

GateVerdict CheckOperator(const QString &code, const QString &password, const DailyPasswords &today)
{
    const bool privileged = code == QLatin1String(PrivilegedOperatorCode);
    const bool ordinary = code == QLatin1String(OrdinaryOperatorCode);
    if (!privileged && !ordinary)
        return GateVerdict::UnknownCode;
    // A password that belongs to the other code is not accepted.
    const bool accepted =
        (ordinary && password == today.operatorPassword) || (privileged && password == today.privilegedPassword);
    return accepted ? GateVerdict::Accepted : GateVerdict::WrongPassword;
}

} // namespace qmr
