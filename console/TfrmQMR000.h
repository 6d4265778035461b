#pragma once
// The registration console, the program's main window.

#include <QMainWindow>

namespace qmr {

class StatusBar;

class TfrmQMR000 : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmQMR000(QWidget *parent = nullptr);

    StatusBar *statusBar1() const { return statusBar1_; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // The opening sequence, run once when the window is first shown.
    void FormShow();
    bool opened_ = false;
    StatusBar *statusBar1_ = nullptr;
};

} // namespace qmr
