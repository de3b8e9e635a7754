// The zoom and the focus ring: the drawing scaled as a whole in steps of
// 25 %, scrolled only while zoomed, and the focus always ringed.
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <utility>

#include "tests/access/access_keys.h"
#include "tests/ui/window_fixture.h"
#include "ui/access/access_focus.h"
#include "ui/access/access_support.h"
#include "ui/machine/control_table.h"
#include "ui/machine/machine_widgets.h"

using namespace rz47;
using namespace rz47::test;

namespace {

QString nameOf(const ControlRow& row) { return QString::fromUtf8(row.name.data(), qsizetype(row.name.size())); }

struct Snapshot {
    QMap<QString, QRect> boxes;  // each control's box, in its parent
    QMap<QString, double> points;
    QSize canvas;
};

Snapshot snapshot(const WindowFixture& f)
{
    Snapshot shot;
    for (const ControlRow& row : controlTable()) {
        const QWidget* control = f.control(qPrintable(nameOf(row)));
        shot.boxes.insert(nameOf(row), control->geometry());
        shot.points.insert(nameOf(row), control->font().pointSizeF());
    }
    shot.canvas = f.window->canvas()->size();
    return shot;
}

QRect times(const QRect& box, int factor)
{
    return {box.left() * factor, box.top() * factor, box.width() * factor, box.height() * factor};
}

// Whether `widget` lies wholly inside what the client area shows.
bool inSight(const WindowFixture& f, const QWidget* widget)
{
    const QWidget* client = f.window->machineArea();
    const QRect box(widget->mapTo(client, QPoint(0, 0)), widget->size());
    QRect shown = client->rect();
    for (const QScrollBar* bar : client->findChildren<QScrollBar*>())
        if (bar->isVisible())
            shown = bar->orientation() == Qt::Vertical ? shown.adjusted(0, 0, -bar->width(), 0)
                                                       : shown.adjusted(0, 0, 0, -bar->height());
    return shown.contains(box);
}

}  // namespace

class ZoomTest : public QObject {
    Q_OBJECT

private slots:
    void twiceTheDrawingAt200();
    void zoomKeys_data();
    void zoomKeys();
    void viewMenu();
    void picturesAndColoursScale();
    void scrollsOnlyWhenZoomed_data();
    void scrollsOnlyWhenZoomed();
    void focusRingFollowsTheFocus();
};

void ZoomTest::twiceTheDrawingAt200()
{
    WindowFixture f;
    QVERIFY(f.start());
    const Snapshot normal = snapshot(f);
    f.window->access().setZoom(200);
    const Snapshot twice = snapshot(f);

    QCOMPARE(twice.canvas, normal.canvas * 2);
    for (const ControlRow& row : controlTable()) {
        const QString name = nameOf(row);
        const QRect box = normal.boxes[name];
        // A label keeps its corner; its size follows the caption in a font
        // twice as big.
        if (row.kind == ControlKind::label)
            QCOMPARE(twice.boxes[name].topLeft(), box.topLeft() * 2);
        else if (row.kind == ControlKind::line)
            QCOMPARE(twice.boxes[name], QRect(box.left() * 2, box.top() * 2, box.width() * 2, 2));
        else
            QCOMPARE(std::pair(name, twice.boxes[name]), std::pair(name, times(box, 2)));
        QVERIFY2(qFuzzyCompare(twice.points[name], normal.points[name] * 2), qPrintable(name));
    }
    QCOMPARE(f.control<ShapeItem>("Shape7")->borderWidth(), 6);
    QVERIFY(f.control("out1")->width() > normal.boxes["out1"].width() * 3 / 2);

    // Back to 100 %: every control exactly where it started.
    f.window->access().setZoom(100);
    const Snapshot again = snapshot(f);
    QCOMPARE(again.boxes, normal.boxes);
    QCOMPARE(again.canvas, normal.canvas);
    QCOMPARE(f.control<ShapeItem>("Shape7")->borderWidth(), 3);
}

// clang-format off
void ZoomTest::zoomKeys_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("zoom");

    QTest::newRow("Ctrl++") << "C-plus" << 125;
    QTest::newRow("Ctrl++ in the level box") << "C-plus C-plus" << 150;
    QTest::newRow("up to 300 % and no further") << "C-plus*12" << 300;
    QTest::newRow("Ctrl+-") << "C-plus*3 C-minus" << 150;
    QTest::newRow("never under 100 %") << "C-plus C-minus*3" << 100;
    QTest::newRow("Ctrl+0") << "C-plus*5 C-0" << 100;
    QTest::newRow("the keypad's + and -") << "C-kp-plus*3 C-kp-minus" << 150;
}
// clang-format on

void ZoomTest::zoomKeys()
{
    QFETCH(QString, keys);
    QFETCH(int, zoom);

    WindowFixture f;
    QVERIFY(f.start());
    QVERIFY(typeKeys(f.window.get(), keys));
    QCOMPARE(f.window->access().zoom(), zoom);
    // exp is 201 x 33 pixels at (160, 440) in the drawing as designed.
    const QRect exp = f.control("exp")->geometry();
    const double scale = zoom / 100.0;
    QVERIFY2(qAbs(exp.left() - 160 * scale) <= 1 && qAbs(exp.width() - 201 * scale) <= 1,
             qPrintable(QString::number(exp.width())));
    QVERIFY(qAbs(exp.top() - 440 * scale) <= 1 && qAbs(exp.height() - 33 * scale) <= 1);
    // The zoom is the window's; the machine saw no key.
    QVERIFY(f.beeper.calls.isEmpty());
    QCOMPARE(f.control<CaptionLabel>("out1")->text(), QStringLiteral("Output"));
}

void ZoomTest::viewMenu()
{
    WindowFixture f;
    QVERIFY(f.start());
    QMenu* view = f.window->menuBar()->findChild<QMenu*>(QStringLiteral("vista"));
    QVERIFY(view);
    QStringList items;
    for (const QAction* item : view->actions())
        items << item->text();
    QCOMPARE(items, QStringList({"ingrandisci", "riduci", "dimensione normale", "contrasto alto"}));

    const auto item = [&](int i) { return view->actions().at(i); };
    QVERIFY(item(0)->isEnabled() && !item(1)->isEnabled() && !item(2)->isEnabled());
    for (int i = 0; i < 8; ++i)
        item(0)->trigger();
    QCOMPARE(f.window->access().zoom(), 300);
    QVERIFY(!item(0)->isEnabled() && item(1)->isEnabled() && item(2)->isEnabled());
    item(1)->trigger();
    QCOMPARE(f.window->access().zoom(), 275);
    item(2)->trigger();
    QCOMPARE(f.window->access().zoom(), 100);
}

// The painted drawing at 300 %: the same colours at three times the place.
void ZoomTest::picturesAndColoursScale()
{
    WindowFixture f;
    QVERIFY(f.start());
    const struct {
        const char* what;
        QPoint at;  // at 100 %
        QColor colour;
    } points[] = {
        {"lamp start picture", {64, 208}, kStartColour},
        {"Shape1", {76, 76}, {192, 255, 255}},
        {"Shape6", {300, 252}, {224, 224, 224}},
        {"Shape7 border", {49, 300}, {0, 0, 0}},
        {"window", {20, 20}, {192, 0, 0}},
    };
    f.window->access().setZoom(300);
    const QImage shot = f.window->canvas()->grab().toImage();
    for (const auto& point : points)
        QCOMPARE(std::pair(point.what, QColor(shot.pixelColor(point.at * 3 * shot.devicePixelRatio()).rgb())),
                 std::pair(point.what, QColor(point.colour.rgb())));
}

// A window smaller than the drawing: at 100 % nothing scrolls, as always;
// zoomed, the client area scrolls to the control the focus is on.
// clang-format off
void ZoomTest::scrollsOnlyWhenZoomed_data()
{
    QTest::addColumn<int>("zoom");
    QTest::newRow("100 %") << 100;
    QTest::newRow("250 %") << 250;
}
// clang-format on

void ZoomTest::scrollsOnlyWhenZoomed()
{
    QFETCH(int, zoom);

    WindowFixture f;
    QVERIFY(f.start());
    // Big enough for the widest control at 250 %, exp, 502 pixels.
    f.window->resize(700, 400);
    f.window->access().setZoom(zoom);
    QWidget* canvas = f.window->canvas();
    const QList<QScrollBar*> bars = f.window->machineArea()->findChildren<QScrollBar*>();
    const bool anyBar = std::any_of(bars.begin(), bars.end(), [](QScrollBar* bar) { return bar->isVisible(); });
    QCOMPARE(anyBar, zoom != 100);

    for (const char* keys : {"Tab", "Tab", "Tab", "S-Tab*3"}) {
        QVERIFY(typeKeys(f.window.get(), keys));
        QWidget* focus = f.control(qPrintable(focusName()));
        QVERIFY(focus);
        if (zoom == 100)
            QCOMPARE(canvas->pos(), QPoint(0, 0));
        else
            QVERIFY2(inSight(f, focus), qPrintable(focusName()));
    }
    // A turn of the wheel that no control takes scrolls the drawing up. (Qt
    // hands a real turn on from the drawing to the client area; a made-up
    // one it does not, so it goes to the client area here.)
    const QPoint before = canvas->pos();
    QWidget* client = f.window->machineArea();
    const QPoint over(20, 20);
    QWheelEvent wheel(over, client->mapToGlobal(over), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(client, &wheel);
    if (zoom == 100)
        QCOMPARE(canvas->pos(), QPoint(0, 0));
    else
        QCOMPARE(canvas->pos(), before + QPoint(0, 60));

    // Going to the menus and back leaves the drawing where it was.
    QVERIFY(typeKeys(f.window.get(), "Tab Tab Tab"));
    const QPoint scrolled = canvas->pos();
    QVERIFY(typeKeys(f.window.get(), "F10 Right Right Right Down"));
    QCOMPARE(canvas->pos(), scrolled);
    QVERIFY(typeKeys(f.window.get(), "Escape Escape"));
    QCOMPARE(focusName(), QStringLiteral("exp"));
    QCOMPARE(canvas->pos(), scrolled);
}

void ZoomTest::focusRingFollowsTheFocus()
{
    WindowFixture f;
    QVERIFY(f.start());
    FocusRing* ring = f.window->access().focusRing();
    const int w = FocusRing::kWidth;
    for (const char* keys : {"", "S-Tab", "Tab Tab", "Tab", "Tab", "C-plus*2"}) {
        QVERIFY(typeKeys(f.window.get(), keys));
        QWidget* focus = f.control(qPrintable(focusName()));
        QCOMPARE(ring->target(), focus);
        QVERIFY(ring->isVisible());
        QCOMPARE(ring->geometry(), focus->geometry().adjusted(-w, -w, w, w));
        // Drawn on the panel just outside the control, which stays on top.
        const QImage shot = f.window->canvas()->grab().toImage();
        const QPoint left = focus->mapTo(f.window->canvas(), QPoint(-1, focus->height() / 2));
        const QPoint outer = left - QPoint(1, 0);
        QCOMPARE(shot.pixelColor(left * shot.devicePixelRatio()).rgb(), FocusRing::kInner.rgb());
        QCOMPARE(shot.pixelColor(outer * shot.devicePixelRatio()).rgb(), FocusRing::kOuter.rgb());
        const QColor middle =
            shot.pixelColor(focus->mapTo(f.window->canvas(), focus->rect().center()) * shot.devicePixelRatio());
        QCOMPARE_NE(middle, FocusRing::kInner);
        QCOMPARE_NE(middle, FocusRing::kOuter);
    }
    // On the info panel's close box, the ring is the panel's; the panel
    // closed, it moves on with the focus.
    f.window->findChild<QAction*>(QStringLiteral("Informazioni"))->trigger();
    QVERIFY(typeKeys(f.window.get(), "Tab Tab"));
    QCOMPARE(ring->target(), f.control("Text1"));
    QCOMPARE(ring->parentWidget(), f.control("Frame1"));
    QVERIFY(ring->isVisible());
    QVERIFY(typeKeys(f.window.get(), "Return"));
    QVERIFY(!f.control("Frame1")->isVisible());
    QCOMPARE(ring->target(), f.control(qPrintable(focusName())));
    QCOMPARE(ring->parentWidget(), f.window->canvas());
    QVERIFY(ring->isVisible());

    // In the menu bar the ring is gone; back on the machine, it returns.
    QVERIFY(typeKeys(f.window.get(), "F10"));
    QVERIFY(!ring->isVisible());
    QVERIFY(typeKeys(f.window.get(), "Escape"));
    QVERIFY(ring->isVisible());
}

QTEST_MAIN(ZoomTest)
#include "test_zoom.moc"
