#pragma once
// Text and pick-list routines shared by every window.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace qmr {

class PickList;

// Removes leading and trailing blanks and control characters (code 32 and below).
QString TrimBlanks(const QString &text);

// True when nothing but blanks and control characters is left once trimmed.
bool IsBlank(QStringView text);

// The settings' yes flag: exactly "Y" (IsYes), or "Y" in either case for the
// flags that are read that way (IsYesAnyCase).
bool IsYes(QStringView flag);
bool IsYesAnyCase(QStringView flag);

// How MaskSecrets shows what it hides.
enum class SecretMask {
    Stars, // each hidden stretch as "****", whatever its length
    HashPerChar, // each hidden character as "#", as the masked boxes show it
};

// `text` with every secret hidden, for texts that may quote one: connection
// strings, driver and server messages. Hidden are
// - the value of every "Password=" or "PWD=" piece (any case), up to its ";";
//   a known secret standing there is hidden whole even when it holds a ";";
// - every occurrence of a secret that stands alone (no letter or digit runs
//   on across either end), quoted or not;
// - every occurrence of a secret of LongSecretLength characters or more, even
//   inside a word: text that long in a message is the secret.
// A short secret inside a word stays: hiding the "x" of "expired" would show
// the secret by the letter that is missing. Hidden stretches that touch are
// hidden as one, so overlapping secrets leave nothing behind.
QString MaskSecrets(const QString &text, const QStringList &secrets, SecretMask mask = SecretMask::Stars);

// Secrets this long are hidden wherever they stand.
inline constexpr int LongSecretLength = 6;

// Part of `text` before the first `separator` (the whole text when absent). With flag
// "N" every blank and control character of that part is dropped. The result is trimmed.
// "<code> - <text>", the form of a list entry with a code, built in one allocation.
QString CodeAndText(QStringView code, QStringView text);
// The same entry, where `entry` already reads "<code> - <text>": returned
// shared, without building it again (a list reloaded unchanged keeps one copy
// of its texts).
QString CodeAndText(QStringView code, QStringView text, const QString &entry);
QString TextBefore(const QString &text, QChar separator, const QString &flag);
// Part of `text` after the first `separator` (empty when absent); same flag rule and trim.
QString TextAfter(const QString &text, QChar separator, const QString &flag);
// The code part of a list entry: the text before its first "-", trimmed, inner
// blanks kept ("MYSQL- MySQL Default Driver" gives "MYSQL"). Connector,
// device, category and warehouse codes are stored and found again this way.
QString CodePart(const QString &entryText);

// Index of the first entry whose trimmed comparison text equals the trimmed value
// (case matters): in mode 1 the entry's code part, otherwise the whole entry; -1 if none.
int FindComboItem(const QString &value, const PickList &list, int mode);

// Selects the entry FindComboItem finds for `value`; no match leaves the list
// without a selection (the console's "select by text" and "select by code").
void SelectComboItem(const QString &value, PickList &list, int mode);

// Text of one column of the list's selected entry, trimmed; empty when nothing is selected.
QString ComboColumnText(const PickList &list, int column);

// `text` preceded by as many `fill` characters as it falls short of `width`.
QString PadLeft(const QString &text, QChar fill, int width);

} // namespace qmr
