#pragma once
// The status line: a row of panels whose message panels show a coloured,
// iconned message by kind, and the application-wide cursor by state word.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <array>
#include <functional>

class QPainter;

namespace qmr {

// A window's status bar: panels numbered from 0, each plain (shows its own text)
// or owner-drawn (painted by the draw handler, DrawStatusPanel by default).
// A panel may also be a button panel, which reports clicks.
class StatusBar : public QWidget {
    Q_OBJECT
public:
    enum class PanelStyle { Plain, OwnerDrawn };
    struct Panel {
        QString text;
        int width = 50; // pixels; -1 takes what the other panels leave
        PanelStyle style = PanelStyle::Plain;
        bool button = false;
    };

    explicit StatusBar(QWidget *parent = nullptr);

    int addPanel(const QString &text, int width, bool button = false);
    int panelCount() const { return int(panels_.size()); }
    const Panel &panel(int index) const { return panels_.at(index); }
    void setPanelText(int index, const QString &text);
    // What screen readers are told a panel shows (owner-drawn panels paint
    // their text themselves, so their painter's caller says what it is).
    void setPanelAccessibleText(int index, const QString &text);
    void setPanelStyle(int index, PanelStyle style);
    QRect panelRect(int index) const;

    using DrawHandler = std::function<void(StatusBar &, QPainter &, int panel, const QRect &)>;
    // Paints owner-drawn panels; DrawStatusPanel unless replaced.
    void setDrawHandler(DrawHandler handler) { drawHandler_ = std::move(handler); }

    QSize sizeHint() const override;

signals:
    void panelClicked(int panel);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void announce();
    QList<Panel> panels_;
    QStringList accessibleTexts_;
    DrawHandler drawHandler_;
};

struct StatusSlot {
    QString kind;
    QString text;
};

// The six process-wide slots; index 0 is slot 1.
std::array<StatusSlot, 6> &StatusSlots();

// The point size of a message panel's text, and the width its text has (the
// panel less its icon).
inline constexpr int StatusPanelPointSize = 8;
int StatusPanelTextWidth(const StatusBar &bar, int panelNo);

void ShowStatusMessage(const QString &kind, const QString &text, StatusBar &bar, int panelNo);
void ClearStatusPanel(StatusBar &bar, int panelNo);
void DrawStatusPanel(StatusBar &bar, QPainter &canvas, int panel, const QRect &rect);

// "RESET", "BUSY", "HAND", "SQL" (any letter case); any other word changes nothing.
void SetScreenCursor(const QString &state);

// Sets a cursor state for a scope and puts the normal arrow back when it ends.
class ScreenCursorScope {
public:
    explicit ScreenCursorScope(const QString &state) { SetScreenCursor(state); }
    ~ScreenCursorScope() { SetScreenCursor(QStringLiteral("RESET")); }
    ScreenCursorScope(const ScreenCursorScope &) = delete;
    ScreenCursorScope &operator=(const ScreenCursorScope &) = delete;
};

} // namespace qmr
