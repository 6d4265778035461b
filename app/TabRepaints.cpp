/*
 * Installs a filter on a tab widget that swallows its layout requests while its size hint and
 * minimum size hint match those seen at the last request let through.
 */
#include "app/TabRepaints.h"

#include <QEvent>
#include <QTabWidget>

namespace qmr {

namespace {

class TabLayoutRequests : public QObject {
public:
    explicit TabLayoutRequests(QTabWidget &tabs) : QObject(&tabs) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::LayoutRequest)
            return QObject::eventFilter(watched, event);
        auto *tabs = static_cast<QTabWidget *>(watched);
        const QSize hint = tabs->sizeHint();
        const QSize minimum = tabs->minimumSizeHint();
        // The first request always passes and records the hints; later ones pass only when either
        // hint differs.
        if (laidOut_ && hint == hint_ && minimum == minimum_)
            return true; // the pages still fit as they were placed
        laidOut_ = true;
        hint_ = hint;
        minimum_ = minimum;
        return false;
    }

private:
    bool laidOut_ = false;
    QSize hint_;
    QSize minimum_;
};

} // namespace

void LimitTabRepaints(QTabWidget &tabs)
{
    // The filter is parented to the tab widget, so it is deleted with it.
    tabs.installEventFilter(new TabLayoutRequests(tabs));
}

} // namespace qmr
