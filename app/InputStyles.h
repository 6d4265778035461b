#pragma once
// Text-box behaviours shared by the suite's windows: letters upper-cased as
// they are typed or pasted, the "#" mask of password boxes, stored texts shown whole.

#include <QValidator>

class QLineEdit;

namespace qmr {

// Letters become capitals as they are typed or pasted; one character stays
// one character, so the length limit and the cursor are unaffected.
class UpperCaseInput : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &position) const override;
};

// Gives `edit` upper-case input.
void SetUpperCase(QLineEdit *edit);
// Masked boxes show "#" for every character; unmasked ones show their text.
void SetHashMask(QLineEdit *edit, bool masked);
bool IsMasked(const QLineEdit *edit);

// Shows a text that did not come from the keyboard (a stored setting, the MAC
// address) in full and unchanged: the box's length limit and upper case are
// for typing only, so the limit is raised to fit a longer text and is
// `typedLimit` again for a shorter one.
void ShowWholeText(QLineEdit *box, const QString &text, int typedLimit);

} // namespace qmr
