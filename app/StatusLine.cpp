/*
 * Draws the status bar's panels itself rather than as child widgets, and keeps a screen-reader
 * description of them up to date. ShowStatusMessage stores a kind and text in one of six
 * process-wide slots and makes the panel owner-drawn. paintEvent then hands that panel to the draw
 * handler, by default DrawStatusPanel, which reads the slot back and colours it by kind. Message
 * panel numbers count from 1 and move one place right when panel 1 is a button. SetScreenCursor
 * maps state words onto one application override cursor.
 */
#include "app/StatusLine.h"

#include <QAccessible>

#include "core/AppContext.h"
#include "app/TsData.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace qmr {

namespace {

// One row of the kind table: the kind word a slot must equal, the panel's colours, and the index
// of its image in sData.
struct KindStyle {
    const char *kind;
    QColor background;
    QColor text;
    int icon;
};

const KindStyle kindStyles[] = {
    {"Msg", QColor(213, 255, 213), Qt::black, 29},
    {"Info", QColor(255, 243, 159), Qt::black, 28},
    {"Error", QColor(255, 0, 0), Qt::white, 72},
    {"Warn", QColor(255, 255, 0), Qt::black, 50},
    {"Alert", QColor(255, 166, 166), Qt::black, 101},
};
// Image index used when a slot's kind matches no row, including an empty kind.
constexpr int UnlistedIcon = 49;

// Panel 1 being a button panel shifts the message panels one to the right.
int shift(const StatusBar &bar)
{
    // Example: panels 0, 1 (button) and 2 give a shift of 1, so message panel 1 is drawn in bar
    // panel 2.
    return bar.panelCount() > 1 && bar.panel(1).button ? 1 : 0;
}

} // namespace

// ---------------------------------------------------------------- StatusBar

StatusBar::StatusBar(QWidget *parent) : QWidget(parent), drawHandler_(DrawStatusPanel)
{
    setObjectName(QStringLiteral("StatusBar1"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Status bar"));
}

int StatusBar::addPanel(const QString &text, int width, bool button)
{
    // A panel and its accessible text share one index, and both lists only grow, so the returned
    // index stays valid.
    panels_.append(Panel{text, width, PanelStyle::Plain, button});
    accessibleTexts_.append(text);
    announce();
    update();
    return int(panels_.size()) - 1;
}

void StatusBar::setPanelText(int index, const QString &text)
{
    if (index < 0 || index >= panels_.size())
        return;
    panels_[index].text = text;
    if (panels_[index].style == PanelStyle::Plain)
        setPanelAccessibleText(index, text);
    update();
}

void StatusBar::setPanelAccessibleText(int index, const QString &text)
{
    if (index < 0 || index >= accessibleTexts_.size())
        return;
    accessibleTexts_[index] = text;
    announce();
}

void StatusBar::announce()
{
    // The panels are painted, not child widgets: the bar describes them all,
    // and tells assistive technology when that changes.
    QStringList shown;
    for (const QString &text : std::as_const(accessibleTexts_))
        if (!text.isEmpty())
            shown.append(text);
    const QString description = shown.join(QStringLiteral(" | "));
    // An unchanged description sends no event, so repeating the same message is not announced
    // again.
    if (description == accessibleDescription())
        return;
    setAccessibleDescription(description);
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
}

void StatusBar::setPanelStyle(int index, PanelStyle style)
{
    if (index < 0 || index >= panels_.size())
        return;
    panels_[index].style = style;
    update();
}

QRect StatusBar::panelRect(int index) const
{
    // A panel of width -1 takes the room the panels of fixed width leave (the
    // first such panel; later ones get none); without one, the last panel
    // takes what is left after it.
    int fixed = 0;
    int stretch = -1;
    for (int i = 0; i < panels_.size(); ++i) {
        if (panels_.at(i).width >= 0)
            fixed += panels_.at(i).width;
        else if (stretch < 0)
            stretch = i;
    }
    int x = 0;
    for (int i = 0; i < panels_.size(); ++i) {
        int w = panels_.at(i).width;
        // Example: a width of 300 with panels 70, -1 and 80 gives fixed 150, so the middle panel
        // is 150 wide at x 70 and the last starts at 220.
        if (i == stretch)
            w = std::max(width() - fixed, 0);
        else if (w < 0)
            w = 0;
        else if (stretch < 0 && i == panels_.size() - 1)
            w = std::max(w, width() - x);
        if (i == index)
            return QRect(x, 0, w, height()).adjusted(1, 1, -1, -1);
        x += w;
    }
    return {};
}

QSize StatusBar::sizeHint() const
{
    int w = 0;
    for (const Panel &p : panels_)
        w += std::max(p.width, 50);
    return {w, 22};
}

void StatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    for (int i = 0; i < panels_.size(); ++i) {
        const QRect r = panelRect(i);
        painter.save();
        painter.setPen(palette().color(QPalette::Mid));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.restore();
        if (panels_.at(i).style == PanelStyle::OwnerDrawn && drawHandler_) {
            painter.save();
            painter.setClipRect(r);
            // The canvas starts in the bar's own colours; listed kinds replace them.
            painter.setBrush(palette().color(QPalette::Window));
            painter.setPen(palette().color(QPalette::WindowText));
            drawHandler_(*this, painter, i, r);
            painter.restore();
        } else {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(r.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                             panels_.at(i).text);
        }
    }
}

void StatusBar::mouseReleaseEvent(QMouseEvent *event)
{
    for (int i = 0; i < panels_.size(); ++i) {
        // Only button panels react; the first one holding the release point wins, and the event is
        // not passed on.
        if (panels_.at(i).button && panelRect(i).contains(event->position().toPoint())) {
            emit panelClicked(i);
            return;
        }
    }
    QWidget::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------- routines

std::array<StatusSlot, 6> &StatusSlots()
{
    // A function-local static: every bar in the process reads the same slots, so two bars showing
    // the same message panel number show the same text.
    static std::array<StatusSlot, 6> statusSlots;
    return statusSlots;
}

int StatusPanelTextWidth(const StatusBar &bar, int panelNo)
{
    // As DrawStatusPanel lays it out: the icon takes the first 30 pixels.
    return bar.panelRect(panelNo + shift(bar)).width() - 30;
}

void ShowStatusMessage(const QString &kind, const QString &text, StatusBar &bar, int panelNo)
{
    const int target = panelNo + shift(bar);
    bar.setPanelStyle(target, StatusBar::PanelStyle::Plain);
    // Numbers outside 1 to 6 store nothing; the panel still turns owner-drawn and paints only the
    // unlisted icon.
    if (panelNo >= 1 && panelNo <= 6)
        StatusSlots()[panelNo - 1] = StatusSlot{kind, text};
    bar.setPanelStyle(target, StatusBar::PanelStyle::OwnerDrawn);
    // Screen readers hear, for example, "Error: text"; an empty kind gives the text alone.
    bar.setPanelAccessibleText(target, kind.isEmpty() ? text : kind + QStringLiteral(": ") + text);
    // Paint now: callers are often in the middle of a long step.
    QCoreApplication::processEvents();
}

void ClearStatusPanel(StatusBar &bar, int panelNo)
{
    const int target = panelNo + shift(bar);
    bar.setPanelStyle(target, StatusBar::PanelStyle::Plain);
    // Back to plain, the panel again shows and speaks its own text; the slot keeps its old
    // content.
    if (target >= 0 && target < bar.panelCount())
        bar.setPanelAccessibleText(target, bar.panel(target).text);
}

void DrawStatusPanel(StatusBar &bar, QPainter &canvas, int panel, const QRect &rect)
{
    QFont font = canvas.font();
    font.setPointSize(StatusPanelPointSize);
    canvas.setFont(font);
    int icon = UnlistedIcon;

    // Maps a bar panel back to its slot: with a button at panel 1, bar panel 2 is slot index 0.
    const int first = 1 + shift(bar);
    const int k = panel - first;
    if (k >= 0 && k <= 5) {
        const StatusSlot &slot = StatusSlots()[k];
        // Kinds match with exact case only; an unmatched kind keeps the bar colours that
        // paintEvent set.
        for (const KindStyle &style : kindStyles) {
            if (slot.kind == QLatin1String(style.kind)) {
                canvas.setBrush(style.background);
                canvas.setPen(style.text);
                icon = style.icon;
                break;
            }
        }
        canvas.fillRect(rect, canvas.brush().color());
        const QRect textRect(rect.left() + 30, rect.top() + 2, rect.width() - 30, rect.height() - 2);
        canvas.save();
        canvas.setClipRect(textRect, Qt::IntersectClip);
        canvas.drawText(textRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, slot.text);
        canvas.restore();
    }

    // Without a context or its sData, the panel is drawn with no icon.
    if (AppContext::exists() && AppContext::current().sData())
        canvas.drawImage(QPoint(rect.left() + 6, rect.top() + 2), AppContext::current().sData()->image(icon));
    // Pending events are not run here: running the event loop from inside a
    // paint would re-enter painting. ShowStatusMessage runs them instead.
}

void SetScreenCursor(const QString &state)
{
    const QString word = state.toUpper();
    Qt::CursorShape shape;
    if (word == u"RESET")
        shape = Qt::ArrowCursor;
    else if (word == u"BUSY")
        shape = Qt::WaitCursor;
    else if (word == u"HAND")
        shape = Qt::PointingHandCursor;
    else if (word == u"SQL")
        shape = Qt::BusyCursor;
    else
        return;
    // Override cursors stack, so popping them all means one RESET undoes any number of earlier
    // calls, and a new state never piles onto an old one.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (shape != Qt::ArrowCursor)
        QApplication::setOverrideCursor(QCursor(shape));
    QCoreApplication::processEvents();
}

} // namespace qmr
