#pragma once
// Tab 0 "Till Connection Settings": the common, log-in and local database
// groups and the workstation's identity. The console's actions work on its
// controls; the page itself only sets them up.

#include "app/ComboPickList.h"

#include <QWidget>
#include <memory>

namespace Ui {
class ConnectionsPage;
}

namespace qmr {

class ConnectionsPage : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionsPage(QWidget *parent = nullptr);
    ~ConnectionsPage() override;

    ::Ui::ConnectionsPage *ui;

    // Pick-list views of the page's lists for the loaders and text routines.
    std::unique_ptr<ComboPickList> cmnConnector;
    std::unique_ptr<ComboPickList> qvxConnector;
    std::unique_ptr<ComboPickList> locConnector;
    std::unique_ptr<ComboPickList> serverCategory;
    std::unique_ptr<ComboPickList> tillDBName; // three columns: display text, database, host
    std::unique_ptr<ComboPickList> warehouse;

signals:
    // Enter pressed in the log-in database list (it has its own Enter handling).
    void tillDBNameEnter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Every label's text (without its "&") becomes the accessible name of the
// control it labels, so screen readers announce each box by its caption.
void NameControlsFromLabels(QWidget *root);

} // namespace qmr
