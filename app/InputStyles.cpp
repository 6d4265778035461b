#include "app/InputStyles.h"

#include <QLineEdit>
#include <QValidator>
#include <QProxyStyle>

#include <algorithm>

namespace qmr {

namespace {
class HashEchoStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return u'#';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};
} // namespace

QValidator::State UpperCaseInput::validate(QString &input, int &) const
{
    for (QChar &c : input)
        c = c.toUpper();
    return Acceptable;
}

void SetUpperCase(QLineEdit *edit)
{
    edit->setValidator(new UpperCaseInput(edit));
}

void SetHashMask(QLineEdit *edit, bool masked)
{
    if (masked && !edit->style()->inherits("QProxyStyle")) {
        // The style is owned by the box, so it goes with it.
        auto *echo = new HashEchoStyle;
        echo->setParent(edit);
        edit->setStyle(echo);
    }
    edit->setEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
}

bool IsMasked(const QLineEdit *edit)
{
    return edit->echoMode() != QLineEdit::Normal;
}

void ShowWholeText(QLineEdit *box, const QString &text, int typedLimit)
{
    // Upper case is for typing only: a stored text ("Mac NOT Found") shows
    // and saves as it is.
    const QValidator *typing = box->validator();
    box->setValidator(nullptr);
    box->setMaxLength(std::max(typedLimit, int(text.size())));
    box->setText(text);
    box->setValidator(typing);
}

} // namespace qmr
