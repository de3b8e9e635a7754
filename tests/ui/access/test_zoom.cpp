// The drawing's size and the focus ring: the drawing fitted to the window,
// scaled as a whole from there in steps of 25 %, scrolled only while zoomed
// (by the keys too), and the focus always ringed.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/tutor_lines.h"
#include "notebook/notebook.h"
#include "notebook/notebook_keeper.h"
#include "tests/ui/access/access_keys.h"
#include "tests/ui/window_fixture.h"
#include "ui/access/access_focus.h"
#include "ui/access/access_support.h"
#include "ui/access/access_zoom.h"
#include "ui/machine/control_table.h"
#include "ui/machine/machine_widgets.h"
#include "ui/notebook/notebook_panel.h"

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
    void fitsTheWindow_data();
    void fitsTheWindow();
    void zoomGoesOnFromTheFittedSize();
    void zoomedViewScrollsByKeys();
    void twiceTheDrawingAt200();
    void panelOpensAtTheScaleInForce();
    void zoomKeys_data();
    void zoomKeys();
    void viewMenu();
    void picturesAndColoursScale();
    void boxArrowsScale_data();
    void boxArrowsScale();
    void scrollsOnlyWhenZoomed_data();
    void scrollsOnlyWhenZoomed();
    void focusRingFollowsTheFocus();
    void lineAndControlsInSight_data();
    void lineAndControlsInSight();
};

// clang-format off
void ZoomTest::fitsTheWindow_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("its own size") << QSize(0, 0);
    QTest::newRow("smaller than that") << QSize(600, 450);
    QTest::newRow("1024x768") << QSize(1024, 740);
    QTest::newRow("1366x768") << QSize(1366, 740);
    QTest::newRow("1920x1080") << QSize(1920, 1050);
    QTest::newRow("3840x2160") << QSize(3840, 2130);
}
// clang-format on

// At any size the drawing is whole in the machine's area and fills it one
// way or the other, its proportions kept, every control laid out again at
// the scale (its font with it), and nothing scrolls.
void ZoomTest::fitsTheWindow()
{
    QFETCH(QSize, window);
    WindowFixture f;
    QVERIFY(f.start());
    if (!window.isEmpty())
        f.window->resize(window);
    QTest::qWait(0);

    const double scale = f.window->access().scale();
    QWidget* area = f.window->machineArea();
    const QRect drawing(f.window->canvas()->mapTo(area, drawingRect(scale).topLeft()), drawingRect(scale).size());
    QVERIFY2(area->rect().contains(drawing), qPrintable(QStringLiteral("%1 at %2").arg(scale).arg(drawing.width())));
    QVERIFY(drawing.right() >= area->rect().right() - 1 || drawing.bottom() >= area->rect().bottom() - 1);
    QCOMPARE(scale, fittedScale(area->size()));
    if (window.isEmpty())
        QCOMPARE(scale, 1.0);
    if (window.width() >= 1024) {
        QVERIFY(scale >= 1);
        QVERIFY2(drawing.width() >= f.window->width() * 6 / 10, qPrintable(QString::number(drawing.width())));
    }
    const ControlRow& exp = *findControl("exp");
    QCOMPARE(f.control("exp")->geometry(), zoomedRect(exp.rect, scale));
    QVERIFY(qFuzzyCompare(f.control("exp")->font().pointSizeF(), exp.pointSize * scale));
    for (const QScrollBar* bar : area->findChildren<QScrollBar*>())
        QVERIFY(!bar->isVisible());
    QCOMPARE(area->focusPolicy(), Qt::NoFocus);
    // The slider's handle grows with the drawing, never under its own size.
    QWidget* slider = f.control("Slider1");
    const int own = QApplication::style()->pixelMetric(QStyle::PM_SliderLength, nullptr, slider);
    QCOMPARE(slider->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, slider),
             std::max(own, int(std::lround(own * scale))));
}

// Ctrl++ makes the fitted drawing a quarter bigger, twice it half bigger;
// Ctrl+0 brings back the fitted size, with the controls where they were.
void ZoomTest::zoomGoesOnFromTheFittedSize()
{
    for (const QSize window : {QSize(1024, 740), QSize(1920, 1050)}) {
        WindowFixture f;
        QVERIFY(f.start());
        f.window->resize(window);
        QTest::qWait(0);
        const double fit = f.window->access().scale();
        const QRect exp = f.control("exp")->geometry();
        QVERIFY(typeKeys(f.window.get(), "C-plus"));
        QCOMPARE(f.window->access().scale(), fit * 1.25);
        QVERIFY(typeKeys(f.window.get(), "C-plus"));
        QCOMPARE(f.window->access().scale(), fit * 1.5);
        QVERIFY(qAbs(f.control("exp")->width() - exp.width() * 1.5) <= 1.5);
        QVERIFY(typeKeys(f.window.get(), "C-0"));
        QCOMPARE(f.window->access().scale(), fit);
        QCOMPARE(f.control("exp")->geometry(), exp);
    }
}

// Zoomed, the drawing's frame takes the focus, Tab going round from the
// machine's last control; the arrows and the page keys then scroll the
// drawing, and Home goes back to its corner. At the fitted size the frame
// takes no focus.
void ZoomTest::zoomedViewScrollsByKeys()
{
    WindowFixture f;
    QVERIFY(f.start());
    f.window->resize(1024, 740);
    QTest::qWait(0);
    QWidget* area = f.window->machineArea();
    QWidget* canvas = f.window->canvas();
    QVERIFY(typeKeys(f.window.get(), "C-plus*4"));
    f.control("cmbm")->setFocus();
    QVERIFY(typeKeys(f.window.get(), "Home Tab"));
    QCOMPARE(QApplication::focusWidget(), area);
    const QPoint corner = canvas->pos();

    QVERIFY(typeKeys(f.window.get(), "Down"));
    QCOMPARE(canvas->pos(), corner - QPoint(0, 20));
    QVERIFY(typeKeys(f.window.get(), "Right*2"));
    QCOMPARE(canvas->pos(), corner - QPoint(40, 20));
    QVERIFY(typeKeys(f.window.get(), "PgDn"));
    QVERIFY(canvas->pos().y() < corner.y() - 20 - area->height() / 2);
    QVERIFY(typeKeys(f.window.get(), "Left Up Home"));
    QCOMPARE(canvas->pos(), corner);
    // The frame shows it has the focus: a ring inside its edge.
    const QImage shot = area->grab().toImage();
    QCOMPARE(shot.pixelColor(QPoint(1, area->height() / 2) * shot.devicePixelRatio()).rgb(), FocusRing::kInner.rgb());

    // Back at the fitted size the frame hands the focus on to the machine's
    // first control, and Tab and Shift+Tab pass it by.
    QVERIFY(typeKeys(f.window.get(), "C-0"));
    QCOMPARE(focusName(), QStringLiteral("Combo2"));
    QCOMPARE(area->focusPolicy(), Qt::NoFocus);
    QVERIFY(typeKeys(f.window.get(), "S-Tab"));
    QVERIFY(QApplication::focusWidget() != area);
}

void ZoomTest::twiceTheDrawingAt200()
{
    WindowFixture f;
    QVERIFY(f.start());
    // The info panel open, so that its own controls are placed too.
    f.window->findChild<QAction*>(QStringLiteral("Informazioni"))->trigger();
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

// The info panel's own controls are placed as it opens: closed through a
// zoom, it opens laid out as it would be had it stayed open.
void ZoomTest::panelOpensAtTheScaleInForce()
{
    WindowFixture f;
    QVERIFY(f.start());
    QAction* info = f.window->findChild<QAction*>(QStringLiteral("Informazioni"));
    info->trigger();
    f.window->access().setZoom(200);
    const Snapshot open = snapshot(f);
    f.window->access().setZoom(100);
    QTest::mouseClick(f.control("Text1"), Qt::LeftButton);
    QVERIFY(!f.control("Frame1")->isVisible());

    f.window->access().setZoom(200);
    info->trigger();
    const Snapshot opened = snapshot(f);
    QCOMPARE(opened.boxes, open.boxes);
    QCOMPARE(opened.points, open.points);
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

// clang-format off
void ZoomTest::boxArrowsScale_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("zoom");
    QTest::newRow("1024x768") << QSize(1024, 740) << kZoomNormal;
    QTest::newRow("1920x1080") << QSize(1920, 1050) << kZoomNormal;
    QTest::newRow("1920x1080 at the largest zoom") << QSize(1920, 1050) << kZoomLargest;
    QTest::newRow("3840x2160") << QSize(3840, 2130) << kZoomNormal;
}
// clang-format on

// The boxes' arrows grow with the drawing as their text does: the arrow as
// drawn is at least half as wide as a line of the box's text is high.
void ZoomTest::boxArrowsScale()
{
    QFETCH(QSize, window);
    QFETCH(int, zoom);
    WindowFixture f;
    QVERIFY(f.start());
    f.window->resize(window);
    f.window->access().setZoom(zoom);
    QTest::qWait(0);
    for (const char* name : {"Combo2", "Combo1"}) {
        auto* box = f.control<QComboBox>(name);
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = true;
        option.subControls = QStyle::SC_All;
        const QRect button = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box);
        const QImage shot = box->grab().toImage();
        const QColor ink = box->palette().color(QPalette::ButtonText);
        int left = button.right(), right = button.left();
        for (int y = button.top(); y <= button.bottom(); ++y)
            for (int x = button.left(); x <= button.right(); ++x) {
                const QColor c = shot.pixelColor(QPoint(x, y) * shot.devicePixelRatio());
                if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) +
                        std::abs(c.blue() - ink.blue()) <
                    60) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        const int line = QFontMetrics(box->font()).height();
        QVERIFY2(
            right - left + 1 >= line / 2,
            qPrintable(QStringLiteral("%1: arrow %2 px, text line %3 px").arg(name).arg(right - left + 1).arg(line)));
        // The text's field stays clear of the wider arrow.
        QVERIFY2(box->lineEdit()->geometry().right() < button.left(), name);
    }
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
    QTest::qWait(0);
    QWidget* canvas = f.window->canvas();
    const QPoint fitted = canvas->pos();
    f.window->access().setZoom(zoom);
    const QList<QScrollBar*> bars = f.window->machineArea()->findChildren<QScrollBar*>();
    const bool anyBar = std::any_of(bars.begin(), bars.end(), [](QScrollBar* bar) { return bar->isVisible(); });
    QCOMPARE(anyBar, zoom != 100);
    // Bix keeps off the bars as off the drawing.
    const std::vector<QRect> covered = f.window->coveredAreas();
    for (const QScrollBar* bar : bars)
        if (bar->isVisible())
            QVERIFY(std::find(covered.begin(), covered.end(), QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())) !=
                    covered.end());

    for (const char* keys : {"Tab", "Tab", "Tab", "S-Tab*3"}) {
        QVERIFY(typeKeys(f.window.get(), keys));
        QWidget* focus = f.control(qPrintable(focusName()));
        QVERIFY(focus);
        if (zoom == 100)
            QCOMPARE(canvas->pos(), fitted);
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
        QCOMPARE(canvas->pos(), fitted);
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

// clang-format off
void ZoomTest::lineAndControlsInSight_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("zoom");
    QTest::addColumn<bool>("notebook");
    const struct {
        const char* name;
        QSize size;
    } windows[] = {{"1024x768", {1024, 740}}, {"1366x768", {1366, 740}}, {"1920x1080", {1920, 1050}}};
    for (const auto& window : windows)
        for (int zoom : {100, 125, 150, 175, 200, 300})
            for (bool notebook : {false, true})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 % notebook %3")
                                             .arg(QLatin1String(window.name)).arg(zoom)
                                             .arg(notebook ? QStringLiteral("open") : QStringLiteral("closed"))))
                    << window.size << zoom << notebook;
}
// clang-format on

// At every zoom, with the notebook open beside the machine or not: the line
// under the machine is whole in the part of the area shown, at either end of
// its row and wrapped to it, covering no control and covered by nothing;
// every control the pupil works comes wholly into sight as Tab reaches it,
// with its caption whole.
void ZoomTest::lineAndControlsInSight()
{
    QFETCH(QSize, window);
    QFETCH(int, zoom);
    QFETCH(bool, notebook);

    // The notebook outlives the window, whose panel listens to it.
    Notebook notes;
    WindowFixture f;
    QVERIFY(f.start());
    NotebookPanel* panel = nullptr;
    if (notebook) {
        panel = new NotebookPanel(notes);
        f.window->setSidePanel(panel);
        f.window->showSidePanel();
    }
    f.window->resize(window);
    f.window->access().setZoom(zoom);
    QTest::qWait(0);
    QWidget* area = f.window->machineArea();
    const auto covers = [&](const QWidget* widget) {
        return panel && QRect(panel->mapToGlobal(QPoint(0, 0)), panel->size())
                            .intersects(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
    };

    auto* line = f.control<QLabel>("hint");
    f.control<QPushButton>("exp")->click();
    const QString texts[] = {q(std::string(kNoInputHint)), q(std::string(kUnlistedGearHint)),
                             q(handedInNotice("/home/classe/rossi-anna-maria.rz47q")),
                             q(notHandedInNotice("la cartella della classe non si apre"))};
    const QList<QScrollBar*> bars = area->findChildren<QScrollBar*>();
    for (const QString& text : texts) {
        if (text != texts[0])
            f.window->showNotice(text);
        QCOMPARE(line->text(), text);
        for (bool atRight : {false, true}) {
            for (QScrollBar* bar : bars)
                bar->setValue(bar->orientation() == Qt::Vertical || atRight ? bar->maximum() : 0);
            const QString where = QStringLiteral("%1, scrolled %2").arg(text, atRight ? "right" : "left");
            QVERIFY2(inSight(f, line), qPrintable(where));
            QVERIFY2(line->heightForWidth(line->width()) <= line->height(), qPrintable(where));
            QVERIFY2(!covers(line), qPrintable(where));
            for (const ControlRow& row : controlTable()) {
                const QWidget* control = row.parent.empty() ? f.control(qPrintable(nameOf(row))) : nullptr;
                if (control && control->isVisible())
                    QVERIFY2(!QRect(control->mapTo(f.window->canvas(), QPoint(0, 0)), control->size())
                                  .intersects(line->geometry()),
                             qPrintable(nameOf(row)));
            }
        }
    }

    // The machine's own controls (the info panel is closed), from the last
    // on, so that each one is a move of the focus.
    QList<QWidget*> order;
    for (std::string_view name : kTabOrder)
        if (QWidget* control = f.control(std::string(name).c_str()); control->isVisible())
            order << control;
    order.last()->setFocus(Qt::TabFocusReason);
    for (QWidget* control : order) {
        control->setFocus(Qt::TabFocusReason);
        const QString what =
            QStringLiteral("%1, %2 wide in %3").arg(control->objectName()).arg(control->width()).arg(area->width());
        QVERIFY2(inSight(f, control) && !covers(control), qPrintable(what));
        if (auto* button = qobject_cast<QPushButton*>(control))
            QVERIFY2(QFontMetrics(button->font()).horizontalAdvance(button->text()) <= button->width(),
                     qPrintable(what));
    }
}

QTEST_MAIN(ZoomTest)
#include "test_zoom.moc"
