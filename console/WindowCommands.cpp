#include "console/WindowCommands.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QApplication>
#include <QScrollArea>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace qmr {

QMenu *AddWindowMenu(QMainWindow &window, const std::function<void(int)> &command)
{
    QMenu *menu = window.menuBar()->addMenu(QStringLiteral("&Window"));
    menu->setObjectName(QStringLiteral("mnuWindow"));
    const auto addCommand = [&](const QString &text, int number) {
        QAction *action = menu->addAction(text);
        action->setData(number);
        QObject::connect(action, &QAction::triggered, &window, [command, number] { command(number); });
        return action;
    };
    addCommand(QStringLiteral("Mi&nimize"), MinimizeCommand);
    addCommand(QStringLiteral("&Close"), CloseCommand);
    menu->addSeparator();
    addCommand(QStringLiteral("System View"), SystemViewCommand)->setObjectName(QStringLiteral("mnuSystemView"));
    return menu;
}

void AddWindowShortcut(QMainWindow &window, const char *name, QKeySequence key, const std::function<void()> &run)
{
    auto *action = new QAction(&window);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(key);
    action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action);
    QObject::connect(action, &QAction::triggered, &window, run);
}

namespace {

// Scrolls `area` so that `control` shows: its top-left part when it is wider
// or taller than the view (a check box's square and the start of its text,
// a box's first characters), with a little room around it.
void ShowInView(QScrollArea &area, QWidget &control)
{
    const QWidget *viewport = area.viewport();
    const int margin = 8;
    QRect rect(control.mapTo(area.widget(), QPoint(0, 0)), control.size());
    rect.adjust(-margin, -margin, margin, margin);
    rect.setWidth(std::min(rect.width(), viewport->width()));
    rect.setHeight(std::min(rect.height(), viewport->height()));
    const auto scroll = [](QScrollBar *bar, int from, int to, int view) {
        if (to > bar->value() + view)
            bar->setValue(to - view);
        if (from < bar->value())
            bar->setValue(from);
    };
    scroll(area.horizontalScrollBar(), rect.left(), rect.right() + 1, viewport->width());
    scroll(area.verticalScrollBar(), rect.top(), rect.bottom() + 1, viewport->height());
}

} // namespace

QWidget *ScrollingPage(QWidget *page)
{
    auto *area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(page);
    // The area itself is no Tab stop: it would hold the focus and show none.
    area->setFocusPolicy(Qt::NoFocus);
    // Whatever control takes the focus, by Tab, Shift+Tab, a check's failure
    // or an action, is scrolled into view: a key never acts on a control
    // nobody sees.
    // Once more after the events in hand: the area's own Tab handling
    // centres a control wider than the view, cutting off its start.
    QObject::connect(qApp, &QApplication::focusChanged, area, [area](QWidget *, QWidget *now) {
        if (!now || !area->widget() || !area->widget()->isAncestorOf(now))
            return;
        ShowInView(*area, *now);
        QTimer::singleShot(0, area, [area, control = QPointer<QWidget>(now)] {
            if (control && control->hasFocus())
                ShowInView(*area, *control);
        });
    });
    return area;
}

void FitToScreen(QWidget &window, QSize preferred)
{
    if (const QScreen *screen = window.screen())
        preferred = preferred.boundedTo(screen->availableGeometry().size() - QSize(16, 32));
    window.resize(preferred);
}

} // namespace qmr
