/*
 * Tests the status-line helpers: ShowStatusMessage, ClearStatusPanel and the screen-cursor calls.
 * Each test builds a StatusBar with makeBar or by hand, writes a message of a given kind to a
 * panel, then checks the panel's style, the StatusSlots entry kept for it and, from a grabbed
 * image, the panel's fill colour and painted icon. StatusSlots is global, so init empties it
 * before every test; the cursor test ends with the application's override cursor unset.
 */
#include "app/StatusLine.h"
#include "app/TsData.h"
#include "support/TestContext.h"

#include <QApplication>
#include <QTest>

using namespace qmr;

namespace {

// A bar laid out like a window's status bar: panel 0 caption, 1 message, 2 version.
std::unique_ptr<StatusBar> makeBar(bool panel1IsButton)
{
    // With panel1IsButton, a 40-wide button panel sits at index 1 and the message panel moves to
    // 2.
    auto bar = std::make_unique<StatusBar>();
    bar->addPanel(QStringLiteral("QMR000"), 70);
    if (panel1IsButton)
        bar->addPanel(QStringLiteral("..."), 40, true);
    bar->addPanel(QString(), 300);
    bar->addPanel(QStringLiteral("Version : 7.04.12"), 150);
    bar->resize(600, 24);
    return bar;
}

// Every opaque pixel of the icon appears at its place in the panel.
bool iconPainted(const QImage &shot, const QRect &panel, const QImage &icon)
{
    int opaque = 0;
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
            const QColor want = icon.pixelColor(x, y);
            if (want.alpha() != 255)
                continue;
            ++opaque;
            if (shot.pixelColor(panel.left() + 6 + x, panel.top() + 2 + y) != want)
                return false;
        }
    return opaque > 0;
}

// Bounds are inclusive, since QRect's right and bottom name the last pixel.
bool hasPixel(const QImage &shot, const QRect &area, QColor colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shot.pixelColor(x, y) == colour)
                return true;
    return false;
}

} // namespace

class TestStatusLine : public QObject {
    Q_OBJECT
private slots:
    // Empties the global slots so one test's messages cannot reach the next.
    void init() { StatusSlots() = {}; }
    void kinds_data();
    void kinds();
    void buttonPanelShiftsToNextPanel();
    void clearKeepsSlot();
    void slotsOutOfRangeStoreNothing();
    void cursorStates();
};

void TestStatusLine::kinds_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("textColour");
    QTest::addColumn<int>("icon");
    // The icon column is an index into the shared image list, checked with iconPainted.
    QTest::newRow("Error") << "Error" << QColor(255, 0, 0) << QColor(Qt::white) << 72;
    QTest::newRow("Msg") << "Msg" << QColor(213, 255, 213) << QColor(Qt::black) << 29;
    QTest::newRow("Info") << "Info" << QColor(255, 243, 159) << QColor(Qt::black) << 28;
    QTest::newRow("Warn") << "Warn" << QColor(255, 255, 0) << QColor(Qt::black) << 50;
    QTest::newRow("Alert") << "Alert" << QColor(255, 166, 166) << QColor(Qt::black) << 101;
    // Kinds are case-sensitive: this text gets no colours, but the panel is still owner-drawn with
    // an icon.
    QTest::newRow("lower-case error is no kind") << "error" << QColor() << QColor() << 49;
}

void TestStatusLine::kinds()
{
    QFETCH(QString, kind);
    QFETCH(QColor, background);
    QFETCH(QColor, textColour);
    QFETCH(int, icon);

    test::TestContext context;
    auto bar = makeBar(false);
    ShowStatusMessage(kind, QStringLiteral("Common Database Details Missing"), *bar, 1);
    QCOMPARE(bar->panel(1).style, StatusBar::PanelStyle::OwnerDrawn);
    // Panel 1 is kept in slot 0; the slot index is the panel number minus one.
    QCOMPARE(StatusSlots()[0].kind, kind);

    const QImage shot = bar->grab().toImage();
    const QRect panel = bar->panelRect(1);
    // Sampled near the bottom-right corner, away from the icon and the text.
    const QColor fill = shot.pixelColor(panel.right() - 3, panel.bottom() - 1);
    if (background.isValid()) {
        QCOMPARE(fill, background);
        QVERIFY2(hasPixel(shot, QRect(panel.left() + 30, panel.top() + 2, 200, panel.height() - 3), textColour),
                 "message text not drawn in the kind's text colour");
    } else {
        // No colours set: the panel keeps the bar's own background.
        QCOMPARE(fill, bar->palette().color(QPalette::Window));
    }
    QVERIFY(iconPainted(shot, panel, context.context().sData()->image(icon)));
    // Other panels are untouched.
    QVERIFY(shot.pixelColor(bar->panelRect(2).center()) != QColor(255, 0, 0));
}

void TestStatusLine::buttonPanelShiftsToNextPanel()
{
    test::TestContext context;
    auto bar = makeBar(true);
    ShowStatusMessage(QStringLiteral("Error"), QStringLiteral("Common Database Details Missing"), *bar, 1);
    // The button panel keeps its plain style, and the message goes to the next panel.
    QCOMPARE(bar->panel(1).style, StatusBar::PanelStyle::Plain);
    QCOMPARE(bar->panel(2).style, StatusBar::PanelStyle::OwnerDrawn);

    const QImage shot = bar->grab().toImage();
    QCOMPARE(shot.pixelColor(bar->panelRect(2).right() - 3, bar->panelRect(2).bottom() - 1), QColor(255, 0, 0));
    QVERIFY(shot.pixelColor(bar->panelRect(1).right() - 3, bar->panelRect(1).bottom() - 1) != QColor(255, 0, 0));
    QVERIFY(iconPainted(shot, bar->panelRect(2), context.context().sData()->image(72)));
}

void TestStatusLine::clearKeepsSlot()
{
    test::TestContext context;
    auto bar = makeBar(false);
    ShowStatusMessage(QStringLiteral("Error"), QStringLiteral("Local Database Details Missing"), *bar, 1);
    // Clearing restores the plain style, but the slot keeps its text.
    ClearStatusPanel(*bar, 1);
    QCOMPARE(bar->panel(1).style, StatusBar::PanelStyle::Plain);
    QCOMPARE(StatusSlots()[0].text, QStringLiteral("Local Database Details Missing"));
    const QImage shot = bar->grab().toImage();
    QVERIFY(shot.pixelColor(bar->panelRect(1).right() - 3, bar->panelRect(1).bottom() - 1) != QColor(255, 0, 0));
}

void TestStatusLine::slotsOutOfRangeStoreNothing()
{
    test::TestContext context;
    StatusBar bar;
    // Nine panels, so panels 7 and 0 exist on the bar yet fall outside the slots.
    for (int i = 0; i < 9; ++i)
        bar.addPanel(QString(), 40);
    ShowStatusMessage(QStringLiteral("Info"), QStringLiteral("seven"), bar, 7);
    ShowStatusMessage(QStringLiteral("Info"), QStringLiteral("zero"), bar, 0);
    for (const StatusSlot &slot : StatusSlots())
        QVERIFY(slot.text.isEmpty());
    ShowStatusMessage(QStringLiteral("Warn"), QStringLiteral("six"), bar, 6);
    // Panel 6 is the highest that stores, in slot 5.
    QCOMPARE(StatusSlots()[5].text, QStringLiteral("six"));
}

void TestStatusLine::cursorStates()
{
    // Reports the arrow cursor when no override cursor is set.
    auto shape = [] { return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::ArrowCursor; };
    SetScreenCursor(QStringLiteral("sql"));
    QCOMPARE(shape(), Qt::BusyCursor);
    // An unknown name leaves the cursor busy.
    SetScreenCursor(QStringLiteral("nonsense"));
    QCOMPARE(shape(), Qt::BusyCursor);
    // Names are matched without regard to case: Busy, HAND and SQL all work.
    SetScreenCursor(QStringLiteral("Busy"));
    QCOMPARE(shape(), Qt::WaitCursor);
    SetScreenCursor(QStringLiteral("HAND"));
    QCOMPARE(shape(), Qt::PointingHandCursor);
    SetScreenCursor(QStringLiteral("reset"));
    QVERIFY(!QApplication::overrideCursor());
    {
        // The scope sets the cursor and its destructor removes the override again.
        ScreenCursorScope scope(QStringLiteral("SQL"));
        QCOMPARE(shape(), Qt::BusyCursor);
    }
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestStatusLine)
#include "tst_statusline.moc"
