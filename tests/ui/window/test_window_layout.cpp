// The window's look: every control at its place and size, fonts, colours,
// stacking, menus and the info panel.
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include "tests/ui/window_fixture.h"
#include "ui/access/access_support.h"
#include "ui/access/access_zoom.h"
#include "ui/machine/machine_widgets.h"

using namespace rz47;
using namespace rz47::test;

namespace {

// Qt keeps child widgets in stacking order, and raising one moves it to the end of the list, so
// the names come out from bottom to top. Children that are not widgets or have no name are left
// out.
QStringList namesOf(const QObject* parent)
{
    QStringList names;
    for (const QObject* child : parent->children())
        if (child->isWidgetType() && !child->objectName().isEmpty())
            names << child->objectName();
    return names;
}

// Names must be parted by exactly one space, as a double space would give an empty name that
// matches no control.
QStringList split(const char* names) { return QString::fromLatin1(names).split(QLatin1Char(' ')); }

}  // namespace

// Each test builds a fresh window. Tests of the running look call start() first, while menus, the
// first stacking row and the opening checks of startUpSequence look at the window as constructed.
class WindowLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void controlGeometry_data();
    void controlGeometry();
    void canvasSitsUnderTheMenuBar();
    void captionsFitTheirScreens_data();
    void captionsFitTheirScreens();
    void labelGrowsToTheRight();
    void stacking_data();
    void stacking();
    void paintedColours_data();
    void paintedColours();
    void startUpSequence();
    void menus();
    void infoPanel();
    void menuSignalsAndTutor();
};

// Every control, as the machine's drawing places it, in twips. Labels keep
// their left and top; their size follows their caption.
// clang-format off
void WindowLayoutTest::controlGeometry_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<bool>("sizedByText");

    // An empty parent means the canvas. Labels have zero width and height here, since only their
    // position is compared with the table.
    const struct {
        const char* name;
        const char* parent;
        int left, top, width, height;
        bool label;
    } rows[] = {
        {"Shape2", "", 720, 720, 3375, 2655, false},
        {"Shape1", "", 1080, 1080, 2655, 1695, false},
        {"out1", "", 1815, 1680, 0, 0, true},
        {"Image1", "", 720, 2880, 495, 495, false},
        {"Image2", "", 1560, 2880, 495, 495, false},
        {"Image4", "", 2520, 2880, 495, 495, false},
        {"Image3", "", 3360, 2880, 495, 495, false},
        {"Shape3", "", 7680, 720, 3375, 2655, false},
        {"Shape4", "", 8160, 1200, 2415, 1695, false},
        {"out2", "", 8775, 1800, 0, 0, true},
        {"Image5", "", 7920, 2880, 495, 495, false},
        {"Image6", "", 8640, 2880, 495, 495, false},
        {"Image7", "", 9480, 2880, 495, 495, false},
        {"Image8", "", 10320, 2880, 495, 495, false},
        {"shock2", "", 4215, 720, 3255, 2415, false},
        {"Shape10", "", 4080, 1680, 135, 375, false},
        {"Shape11", "", 7440, 1800, 255, 375, false},
        {"Shape9", "", 5760, 3120, 255, 495, false},
        {"Shape5", "", 4200, 3600, 3375, 1935, false},
        {"Shape6", "", 4440, 3720, 2895, 1695, false},
        {"in1", "", 5325, 4080, 0, 0, true},
        {"Shape8", "", 2160, 5520, 7335, 1815, false},
        {"Combo2", "", 2400, 5760, 1695, 315, false},
        {"Slider1", "", 4320, 5640, 3375, 495, false},
        {"Combo1", "", 7800, 5760, 1575, 315, false},
        {"exp", "", 2400, 6600, 3015, 495, false},
        {"cmbm", "", 6240, 6600, 2775, 495, false},
        {"Shape7", "", 720, 720, 10335, 6615, false},
        {"Label8", "", 3360, 7320, 0, 0, true},
        {"Frame1", "", 2160, 360, 6255, 3375, false},
        {"Image9", "Frame1", 0, 0, 1335, 1095, false},
        {"Label2", "Frame1", 1440, 120, 0, 0, true},
        {"Label3", "Frame1", 1440, 480, 0, 0, true},
        {"Label4", "Frame1", 1560, 960, 0, 0, true},
        {"Label5", "Frame1", 1560, 1320, 0, 0, true},
        {"Label1", "Frame1", 2160, 1680, 0, 0, true},
        {"Label7", "Frame1", 1320, 2040, 0, 0, true},
        {"Label6", "Frame1", 720, 2640, 0, 0, true},
        {"Line1", "Frame1", -120, 3240, 6240, 15, false},
        {"Text1", "Frame1", 5640, 120, 615, 495, false},
    };
    // The row's name is also the control's object name: controlGeometry finds the widget through
    // the current data tag.
    for (const auto& row : rows)
        QTest::newRow(row.name) << QString::fromLatin1(row.parent)
                                << QRect(row.left, row.top, row.width, row.height) << row.label;
}
// clang-format on

void WindowLayoutTest::controlGeometry()
{
    QFETCH(QString, parent);
    QFETCH(QRect, twips);
    QFETCH(bool, sizedByText);

    WindowFixture f;
    QVERIFY(f.start());
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    QWidget* widget = f.control(QTest::currentDataTag());
    QVERIFY2(widget, qPrintable(name));

    // Positions inside Frame1 count from the panel's corner, the others from the canvas.
    QWidget* origin = parent.isEmpty() ? f.window->canvas() : f.control(qPrintable(parent));
    QVERIFY(origin);
    // A panel's own controls are placed as it opens.
    origin->show();
    // Both corners are mapped to the window and subtracted, so it does not matter that drawn items
    // sit on a layer inside the canvas. Fifteen twips make a pixel: exp at 2400, 6600 must lie at
    // 160, 440, and Line1 at -120 starts 8 pixels left of the panel.
    QCOMPARE(widget->mapTo(origin->window(), QPoint(0, 0)) - origin->mapTo(origin->window(), QPoint(0, 0)),
             QPoint(twips.left() / 15, twips.top() / 15));
    if (sizedByText) {
        QCOMPARE(widget->size(), widget->sizeHint());
        QVERIFY(!widget->size().isEmpty());
    } else {
        // A side of 3015 twips gives 201 pixels. The height is never taken below one pixel, so
        // that a thin line stays visible; Line1, 15 twips high, comes to exactly 1.
        QCOMPARE(widget->size(), QSize(twips.width() / 15, std::max(twips.height() / 15, 1)));
    }
}

void WindowLayoutTest::canvasSitsUnderTheMenuBar()
{
    WindowFixture f;
    QVERIFY(f.start());
    // The drawing's top-left corner at the machine area's, its bare margin
    // out of sight; the area right under the menu bar.
    const QWidget* canvas = f.window->canvas();
    const QWidget* area = f.window->machineArea();
    // The drawing's corner, not the canvas's, must meet the area's corner, so the canvas itself
    // starts above and to the left of what is seen. The same must hold after the window has shrunk
    // and the scale has changed.
    QCOMPARE(canvas->mapTo(area, drawingRect(f.window->access().scale()).topLeft()), QPoint(0, 0));
    QCOMPARE(area->mapTo(f.window.get(), QPoint(0, 0)), f.window->centralWidget()->geometry().topLeft());
    QVERIFY(f.window->centralWidget()->geometry().top() >= f.window->menuBar()->geometry().bottom());

    // A smaller window shows the whole machine smaller, its corner in place.
    const QRect before = f.control("exp")->geometry();
    f.window->resize(f.window->width() * 3 / 4, f.window->height() * 3 / 4);
    // Gives the event loop time to handle the resize before the new sizes are read.
    QTest::qWait(10);
    QVERIFY(f.control("exp")->width() < before.width());
    QVERIFY(f.window->access().scale() < 1);
    QCOMPARE(canvas->mapTo(area, drawingRect(f.window->access().scale()).topLeft()), QPoint(0, 0));
}

// clang-format off
void WindowLayoutTest::captionsFitTheirScreens_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("zoom");
    // Three displays, four captions and six zooms make 72 rows, and the test opens four windows
    // for each.
    for (const char* display : {"out1", "out2", "in1"})
        for (const char* caption : {"impossibile", "45000", "-32768", "Output"})
            for (int zoom : {100, 125, 150, 175, 200, 300})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3 %").arg(display, caption).arg(zoom)))
                    << display << caption << zoom;
}
// clang-format on

// Every caption a display may show lies whole on its screen, at any scale:
// too wide for it, it is drawn smaller; one that fits keeps its full size.
void WindowLayoutTest::captionsFitTheirScreens()
{
    QFETCH(QString, display);
    QFETCH(QString, caption);
    QFETCH(int, zoom);
    // The first size is empty and means no resize: the window keeps the size the fixture gave it.
    for (const QSize window : {QSize(0, 0), QSize(1024, 740), QSize(1366, 740), QSize(1920, 1050)}) {
        WindowFixture f;
        QVERIFY(f.start());
        if (!window.isEmpty())
            f.window->resize(window);
        f.window->access().setZoom(zoom);
        // The caption goes straight into the display texts, with no experiment run to produce it.
        // The nested conditional yields a reference to one of the three texts, so the assignment
        // changes that one alone; render() then brings it to the label.
        restore(f.machine, [&](MachineState&, DisplayTexts& d) {
            (display == QLatin1String("out1")   ? d.out1
             : display == QLatin1String("out2") ? d.out2
                                                : d.in1) = caption.toStdString();
        });
        f.window->render();
        auto* label = f.control<CaptionLabel>(qPrintable(display));
        // The control's row names the screen shape behind the display and holds its rectangle at
        // scale 1.
        const ControlRow& row = *findControl(display.toStdString());
        QWidget* screen = f.control(row.screen.data());
        QCOMPARE(label->text(), caption);
        const QRect box = label->geometry();
        QVERIFY2(screen->geometry().contains(box), qPrintable(QStringLiteral("%1 in %2 wide").arg(box.width()).arg(
                                                     screen->width())));
        // The caption's ink fits its box: nothing is cut.
        const QFontMetrics shown(label->shownFont());
        QVERIFY(shown.boundingRect(caption).width() <= box.width());
        // A caption drawn smaller must still start at the display's own corner, scaled like the
        // rest of the drawing.
        QCOMPARE(box.topLeft(), zoomedRect(row.rect, f.window->access().scale()).topLeft());
        // Checked both ways: a caption that fits the room at full size must not be shrunk, and one
        // that does not fit must be.
        const bool fitsFull = QFontMetrics(label->font()).horizontalAdvance(caption) <= label->room();
        QCOMPARE(label->shownFont().pointSizeF() == label->font().pointSizeF(), fitsFull);
    }
}

void WindowLayoutTest::labelGrowsToTheRight()
{
    WindowFixture f;
    QVERIFY(f.start());
    auto* out1 = f.control<CaptionLabel>("out1");
    // A copy of the first geometry, which stays as it was while the label changes. Both captions
    // are measured against it: the long one must be wider, "7" narrower, and the corner the same
    // for both.
    const QRect before = out1->geometry();

    restore(f.machine, [&](MachineState&, DisplayTexts& d) { d.out1 = "impossibile"; });
    f.window->render();
    QCOMPARE(out1->text(), QStringLiteral("impossibile"));
    QCOMPARE(out1->geometry().topLeft(), before.topLeft());
    QVERIFY(out1->width() > before.width());

    restore(f.machine, [&](MachineState&, DisplayTexts& d) { d.out1 = "7"; });
    f.window->render();
    QCOMPARE(out1->geometry().topLeft(), before.topLeft());
    QVERIFY(out1->width() < before.width());
}

// clang-format off
void WindowLayoutTest::stacking_data()
{
    QTest::addColumn<bool>("startUp");
    QTest::addColumn<QStringList>("drawn");
    QTest::addColumn<QStringList>("windowed");

    // Names run from bottom to top. As created, out1 is the lowest item, under Shape1 and Shape2.
    QTest::newRow("as created") << false
                                << split("out1 Shape1 Shape2 Shape3 Shape4 out2 Image1 Image2 Image3 Image4 Image5 "
                                         "Image6 Image7 Image8 in1 Shape5 Shape6 Shape7 Shape8 Shape9 Shape10 "
                                         "Shape11 Label8")
                                << split("Slider1 shock2 exp Combo1 Combo2 cmbm Frame1");
    // Starting up raises Shape1, then out1 and in1, to the top of the layer, so the captions lie
    // over their screens. Among the windowed controls Slider1 goes from the bottom to the top.
    QTest::newRow("after start-up") << true
                                    << split("Shape2 Shape3 Shape4 out2 Image1 Image2 Image3 Image4 Image5 Image6 "
                                             "Image7 Image8 Shape5 Shape6 Shape7 Shape8 Shape9 Shape10 Shape11 "
                                             "Label8 Shape1 out1 in1")
                                    << split("shock2 cmbm Frame1 Combo1 Combo2 exp Slider1");
}
// clang-format on

void WindowLayoutTest::stacking()
{
    QFETCH(bool, startUp);
    QFETCH(QStringList, drawn);
    QFETCH(QStringList, windowed);

    WindowFixture f;
    // The created order can be seen only before start(), which changes it.
    if (startUp)
        QVERIFY(f.start());
    const QWidget* canvas = f.window->canvas();
    const QStringList canvasChildren = namesOf(canvas);
    // The drawn items' layer comes first, so every windowed control lies over
    // every drawn item.
    QVERIFY(!canvasChildren.isEmpty());
    // The layer is found through one of its items. It must be the canvas's first child; the
    // windowed controls are then all the names after it.
    const QWidget* layer = f.control("out1")->parentWidget();
    QCOMPARE(canvasChildren.first(), layer->objectName());
    // The hint line is the program's own, not part of the drawing.
    QStringList drawnItems = namesOf(layer);
    drawnItems.removeAll(QStringLiteral("hint"));
    QCOMPARE(drawnItems, drawn);
    QCOMPARE(canvasChildren.mid(1), windowed);
}

// The painted window, read back pixel by pixel at points of the canvas.
// clang-format off
void WindowLayoutTest::paintedColours_data()
{
    // Points are in canvas pixels at scale 1, that is twips divided by 15.
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("infoShown");

    QTest::newRow("window") << QPoint(20, 20) << QColor(192, 0, 0) << false;
    QTest::newRow("Shape2") << QPoint(52, 52) << QColor(0, 0, 0) << false;
    // Shape1 starts at 1080 twips, pixel 72. The point 76, 76 is therefore inside it, and x = 72
    // in the next row is on its left border.
    QTest::newRow("Shape1") << QPoint(76, 76) << QColor(192, 255, 255) << false;
    QTest::newRow("Shape1 border") << QPoint(72, 100) << QColor(0, 0, 0) << false;
    QTest::newRow("Shape4") << QPoint(550, 90) << QColor(192, 192, 255) << false;
    QTest::newRow("Shape6") << QPoint(300, 252) << QColor(224, 224, 224) << false;
    QTest::newRow("Shape8") << QPoint(150, 470) << QColor(0, 0, 0) << false;
    // Shape7 frames the whole machine but has no fill, so the window's red must show through
    // inside it.
    QTest::newRow("Shape7 inside") << QPoint(100, 300) << QColor(192, 0, 0) << false;
    QTest::newRow("Shape7 border") << QPoint(49, 300) << QColor(0, 0, 0) << false;
    // Image1 starts at 48, 192 and is 33 pixels wide and high, so this is its middle. No tick has
    // been made, so it still shows the start picture.
    QTest::newRow("lamp start picture") << QPoint(64, 208) << kStartColour << false;
    // 144 and 24 are the panel's corner, 2160 and 360 twips; what is added to them counts from
    // inside the panel.
    QTest::newRow("Frame1") << QPoint(144 + 400, 24 + 100) << QColor(255, 224, 192) << true;
    QTest::newRow("Image9") << QPoint(144 + 40, 24 + 40) << QColor(30, 90, 200) << true;
}
// clang-format on

void WindowLayoutTest::paintedColours()
{
    QFETCH(QPoint, at);
    QFETCH(QColor, colour);
    QFETCH(bool, infoShown);

    WindowFixture f;
    QVERIFY(f.start());
    // Frame1 is hidden until this action opens it, so its colours can be read only afterwards.
    if (infoShown)
        f.window->findChild<QAction*>(QStringLiteral("Informazioni"))->trigger();
    const QImage shot = f.window->canvas()->grab().toImage();
    // The grabbed image is in device pixels, so the point is scaled by the pixel ratio. Comparing
    // rgb() leaves out alpha and the way each QColor is stored.
    QCOMPARE(shot.pixelColor(at * shot.devicePixelRatio()).rgb(), colour.rgb());
}

void WindowLayoutTest::startUpSequence()
{
    WindowFixture f;
    // Building the window starts nothing: the mechanism is still 0 and the tutor has not been
    // called. The 3 in the list below is the state the tutor finds when it loads.
    QCOMPARE(f.machine.state().mechanism, i16{0});
    QVERIFY(f.tutor.calls.isEmpty());
    QVERIFY(f.start());

    // The machine is started before the tutor loads, and the tutor's port is
    // the machine's before it introduces itself.
    QCOMPARE(f.tutor.calls, QStringList({"loadTutor", "mechanism 3", "introduceTutor", "port set"}));
    // The level box, the pupil's first step.
    QCOMPARE(QApplication::focusWidget(), f.control("Combo2"));

    // Activated again later: the sequence does not run twice.
    QWidget other;
    // A second window takes the activation away, so that the main window can be activated a second
    // time. Activation comes from the window system after the call returns, hence the wait after
    // each step.
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
    QCOMPARE(f.tutor.calls.count(QStringLiteral("loadTutor")), 1);
}

void WindowLayoutTest::menus()
{
    WindowFixture f;
    QCOMPARE(f.window->windowTitle(), QStringLiteral("RZ47"));
    QCOMPARE(f.window->objectName(), QStringLiteral("RZ47"));

    const QList<QAction*> titles = f.window->menuBar()->actions();
    QStringList captions;
    for (const QAction* title : titles)
        captions << title->text();
    // "vista" holds the zoom, the one menu whose items have shortcut keys.
    QCOMPARE(captions, QStringList({"file", "Bix", "Informazioni", "vista"}));

    // "vista" is not in this list, since the check for empty shortcuts would fail on its items. An
    // empty item list means the title is a plain action with no menu under it, as for
    // "Informazioni".
    const struct {
        int title;
        QStringList items;
    } menus[] = {{0, {"apri", "salva", "torna al record", "esci"}}, {1, {"Mostra", "Nascondi"}}, {2, {}}};
    for (const auto& menu : menus) {
        QMenu* items = titles[menu.title]->menu();
        QStringList found;
        if (items)
            for (const QAction* item : items->actions()) {
                // The way back to a record is open once a record's machine
                // has been left, not before.
                QCOMPARE(item->isEnabled(), item->text() != QLatin1String("torna al record"));
                QVERIFY(item->isVisible());
                QVERIFY(item->shortcut().isEmpty());
                // The tests look actions up by object name, as with "Mostra" and "salva", so it
                // has to equal the text shown.
                QCOMPARE(item->objectName(), item->text());
                found << item->text();
            }
        // Compares the order of the items as well as their names.
        QCOMPARE(found, menu.items);
        QCOMPARE(items == nullptr, menu.items.isEmpty());
    }
}

void WindowLayoutTest::infoPanel()
{
    WindowFixture f;
    QVERIFY(f.start());
    QWidget* panel = f.control("Frame1");
    QAction* info = f.window->findChild<QAction*>(QStringLiteral("Informazioni"));
    QVERIFY(!panel->isVisible());

    // The second round shows that the panel opens again after it was closed.
    for (int round = 0; round < 2; ++round) {
        info->trigger();
        QVERIFY(panel->isVisible());
        // Triggering the action again must leave the panel open: it opens the panel and does not
        // toggle it.
        info->trigger();
        QVERIFY(panel->isVisible());
        // A click elsewhere in the panel leaves it shown.
        QTest::mouseClick(panel, Qt::LeftButton, {}, f.control("Label4")->geometry().center());
        QTest::mouseClick(f.control("Label2"), Qt::LeftButton);
        QVERIFY(panel->isVisible());
        // Of the clicks tried here, only the one on Text1 may close the panel.
        QTest::mouseClick(f.control("Text1"), Qt::LeftButton);
        QVERIFY2(!panel->isVisible(), "Text1 closes the panel");
    }
    // The panel changes nothing of the machine.
    QCOMPARE(f.control<CaptionLabel>("out1")->text(), QStringLiteral("Output"));
    // Opening and closing the panel must make no sound either.
    QVERIFY(f.beeper.calls.isEmpty());
}

void WindowLayoutTest::menuSignalsAndTutor()
{
    WindowFixture f;
    QVERIFY(f.start());
    // start() has already recorded the tutor's four start-up calls. They are cleared so that only
    // those from the menu are compared.
    f.tutor.calls.clear();
    QSignalSpy apri(f.window.get(), &MainWindow::apriTriggered);
    QSignalSpy salva(f.window.get(), &MainWindow::salvaTriggered);

    // Finds an action by its object name. The name must exist, because the pointer that comes back
    // is used without a check.
    const auto trigger = [&](const char* name) { f.window->findChild<QAction*>(QString::fromLatin1(name))->trigger(); };
    trigger("Mostra");
    trigger("Nascondi");
    trigger("apri");
    trigger("salva");
    trigger("salva");
    // Opening and saving must not reach the tutor; they leave the window only as signals.
    QCOMPARE(f.tutor.calls, QStringList({"showTutor", "hideTutor"}));
    // One trigger against two, so that a mix-up of the two signals would show in the counts.
    QCOMPARE(apri.count(), 1);
    QCOMPARE(salva.count(), 2);

    // Without a tutor the Bix menu does nothing, and does not fail.
    WindowFixture bare(false);
    // Starting must work without a tutor too, not only the menu.
    QVERIFY(bare.start());
    bare.window->findChild<QAction*>(QStringLiteral("Mostra"))->trigger();
    bare.window->findChild<QAction*>(QStringLiteral("Nascondi"))->trigger();
    // The fixture's tutor object still exists but is not connected, so its list must stay empty
    // through start-up and both menu items.
    QVERIFY(bare.tutor.calls.isEmpty());
}

// The class with Q_OBJECT is defined in this .cpp file, so the code moc generates for it has to be
// included below, after the class.
QTEST_MAIN(WindowLayoutTest)
#include "test_window_layout.moc"
