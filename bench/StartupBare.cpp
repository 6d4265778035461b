// The bare Qt Widgets program the console's start-up is held against: a main
// window and, once it is on screen, a dialog with two text boxes; the process
// ends the moment the dialog is shown, as the console's figure does.

#include <QApplication>
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.resize(800, 600);
    window.show();
    QTimer::singleShot(0, &window, [&window] {
        QDialog dialog(&window);
        auto *layout = new QFormLayout(&dialog);
        layout->addRow(QStringLiteral("Code"), new QLineEdit(&dialog));
        layout->addRow(QStringLiteral("Password"), new QLineEdit(&dialog));
        dialog.show();
        QCoreApplication::processEvents();
        std::fflush(stdout);
        _exit(dialog.isVisible() ? 0 : 3);
    });
    app.exec();
    return 4;
}
