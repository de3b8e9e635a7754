// The notebook's panel in the machine's window: where it lies, how "quaderno",
// Enter and Escape reach it, and what an experiment costs it.
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QCategoryAxis>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QMenuBar>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QHash>
#include <QHeaderView>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

#include "notebook/notebook.h"
#include "tests/notebook/notebook_steps.h"
#include "tests/ui/access/access_keys.h"
#include "tests/ui/window_fixture.h"
#include "ui/access/access_support.h"
#include "ui/access/access_zoom.h"
#include "ui/notebook/model_editor.h"
#include "ui/notebook/notebook_controller.h"
#include "ui/notebook/notebook_plot_area.h"
#include "ui/notebook/notebook_table_model.h"

using namespace rz47;
using namespace rz47::test;

namespace {

// The window with a notebook following its machine and the "quaderno" title.
struct PanelFixture {
    Notebook notebook;  // outlives the window, whose panel follows it
    WindowFixture f;
    NotebookController quaderno{*f.window, notebook, nullptr, QStringLiteral(RZ47_PLOT_MODULE)};

    PanelFixture()
    {
        Ports wired = f.machine.ports();
        wired.observer = &notebook;
        f.machine.setPorts(wired);
    }

    NotebookPanel* panel() const { return quaderno.panel(); }

    // Level 1, red gears, the input set: the next press of "esperimento"
    // runs the machine.
    void readyToRun() const
    {
        QTest::keyClick(f.control("Combo2"), Qt::Key_Down);
        QTest::keyClick(f.control("Combo1"), Qt::Key_Down);
        QTest::keyClick(f.control("Slider1"), Qt::Key_Right);
    }
};

// `widget`'s box in the window's coordinates.
QRect boxIn(const QWidget* window, const QWidget* widget)
{
    return QRect(widget->mapTo(window, QPoint(0, 0)), widget->size());
}

// The points marked for output 1.
const QXYSeries* outputSeries(const NotebookPanel* panel)
{
    for (QAbstractSeries* s : panel->plotView()->inputChart()->series())
        if (s->name() == QLatin1String("uscita 1"))
            return panel->plotView()->marks(s);
    return nullptr;
}

// Counts the resizes of every widget, by object name, while it is installed
// on the application.
class ResizeCount : public QObject {
public:
    int of(const QString& name) const { return m_counts.value(name); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && !watched->objectName().isEmpty())
            ++m_counts[watched->objectName()];
        return QObject::eventFilter(watched, event);
    }

private:
    QHash<QString, int> m_counts;
};

// Calls `seen` at each paint of the widget it watches.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(std::function<void()> seen) : m_seen(std::move(seen)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            m_seen();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_seen;
};

}  // namespace

class TestNotebookController : public QObject {
    Q_OBJECT
private slots:
    void quadernoShowsAndHides();
    void besideTheMachine_data();
    void besideTheMachine();
    void everyValueShownWhole_data();
    void everyValueShownWhole();
    void firstOpenLaysOutOnce_data();
    void firstOpenLaysOutOnce();
    void newestRowStaysInSight();
    void focusScrollsThePanel_data();
    void focusScrollsThePanel();
    void notebookGrowsWithZoom();
    void enterInAPredictionRuns();
    void tabGoesOnToThePredictions();
    void escapeClosesInfoThenNotebook();
    void experimentAppendsOneRowAndPoint_data();
    void experimentAppendsOneRowAndPoint();
    void hiddenPanelCatchesUpOnShow();
    void outputsArePaintedBeforeTheNotebook();
};

void TestNotebookController::quadernoShowsAndHides()
{
    PanelFixture p;
    QVERIFY(p.f.start());
    QWidget* area = p.f.window->machineArea();
    const int whole = area->width();
    QVERIFY(!p.panel());

    p.quaderno.action()->trigger();
    QVERIFY(p.panel() && p.panel()->isVisible());
    QCOMPARE(p.f.window->sidePanel(), p.panel());
    QVERIFY(area->width() < whole);
    QCOMPARE(QApplication::focusWidget(), p.panel()->predictionField(0));

    p.quaderno.action()->trigger();
    QVERIFY(!p.panel()->isVisible());
    QCOMPARE(area->width(), whole);
    // The focus was in the panel: it goes back to the machine.
    QCOMPARE(QApplication::focusWidget(), p.f.control("exp"));

    p.quaderno.action()->trigger();
    QVERIFY(p.panel()->isVisible());
}

// clang-format off
void TestNotebookController::besideTheMachine_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("1024x768") << QSize(1024, 740);
    QTest::newRow("1280x1024") << QSize(1280, 990);
    QTest::newRow("1366x768") << QSize(1366, 740);
    QTest::newRow("1920x1080") << QSize(1920, 1050);
}
// clang-format on

void TestNotebookController::firstOpenLaysOutOnce_data() { besideTheMachine_data(); }

// The first open lays the panel and its chart out once, where they are
// painted: the panel is placed beside the drawing before it shows and the
// plot joins the views before they show, so neither is fitted first at a
// size no one sees.
void TestNotebookController::firstOpenLaysOutOnce()
{
    QFETCH(QSize, window);
    PanelFixture p;
    QVERIFY(p.f.start());
    p.f.window->resize(window);
    play(p.notebook, {run(5, "10", "12"), run(6, "impossibile", "13"), run(7, "12", "14")});
    QTest::qWait(0);
    ResizeCount resizes;
    qApp->installEventFilter(&resizes);
    p.quaderno.show();
    QTest::qWait(20);
    qApp->removeEventFilter(&resizes);
    QCOMPARE(resizes.of(QStringLiteral("quaderno")), 1);
    QCOMPARE(resizes.of(QStringLiteral("inputPlot")), 1);
}

void TestNotebookController::besideTheMachine()
{
    QFETCH(QSize, window);
    PanelFixture p;
    QVERIFY(p.f.start());
    p.f.window->resize(window);
    p.quaderno.show();
    play(p.notebook, {run(5, "10", "12"), run(6, "11", "13"), run(7, "12", "14")});
    // A section whose heading names the class's record it left: the longest
    // a heading grows.
    p.notebook.machineNamed("non più il record 12 di classe-terza-B-esperimenti-di-marzo.txt");
    play(p.notebook, {change(ConfigurationChange::gearPicked), run(8, "13", "15", {}, {}, "livello3", "blu")});
    QTest::qWait(0);

    const QWidget* w = p.f.window.get();
    const double scale = p.f.window->access().scale();
    const QRect drawing(p.f.window->canvas()->mapTo(w, drawingRect(scale).topLeft()), drawingRect(scale).size());
    const QRect shown = boxIn(w, p.f.window->machineArea());
    const QRect panel = boxIn(w, p.panel());
    // The whole drawing is in sight, fitted to what the panel leaves it and
    // never much smaller than drawn; the panel lies beside it.
    QVERIFY2(shown.contains(drawing), qPrintable(QStringLiteral("%1 wide").arg(shown.width())));
    QVERIFY2(scale >= 0.8, qPrintable(QString::number(scale)));
    QVERIFY(!panel.intersects(drawing));
    QVERIFY(boxIn(w, p.f.window->centralWidget()).contains(panel));
    // Its fields, table and plot are inside it and big enough to use; where
    // it is narrow, the table and the plot are two tabs.
    QWidget* plot = p.panel()->plotView();
    const bool tabbed = !plot->isVisible();
    QList<QWidget*> parts = {p.panel()->predictionField(0), p.panel()->predictionField(1), p.panel()->table(), plot};
    for (QWidget* part : parts) {
        if (tabbed && (part == plot || part == p.panel()->table()))
            p.panel()->findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentWidget(part);
        QVERIFY2(part->isVisible(), qPrintable(part->objectName()));
        const QRect box = boxIn(w, part);
        QVERIFY2(panel.contains(box), qPrintable(part->objectName()));
        QVERIFY(box.width() >= 90);
    }
    QVERIFY(p.panel()->table()->height() >= 100);
    QVERIFY(plot->height() >= 180);

    // Both outputs and both predictions in sight without scrolling sideways,
    // every title whole.
    QTableView* table = p.panel()->table();
    if (tabbed)
        p.panel()->findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentWidget(table);
    QTest::qWait(0);
    QVERIFY(!table->horizontalScrollBar()->isVisible());
    for (const int c : {NotebookTableModel::colNumber, NotebookTableModel::colInput, NotebookTableModel::colOut1,
                        NotebookTableModel::colPrediction1, NotebookTableModel::colOut2,
                        NotebookTableModel::colPrediction2}) {
        const QString title = table->model()->headerData(c, Qt::Horizontal).toString();
        QVERIFY2(!table->isColumnHidden(c), qPrintable(title));
        QVERIFY2(table->columnViewportPosition(c) + table->columnWidth(c) <= table->viewport()->width(),
                 qPrintable(title));
        QVERIFY2(table->horizontalHeader()->fontMetrics().horizontalAdvance(title) < table->columnWidth(c),
                 qPrintable(title));
        QCOMPARE(table->model()->headerData(c, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QString::fromUtf8(NotebookTableModel::columnTitles()[static_cast<std::size_t>(c)]));
    }
    // The widest cells fit their columns.
    const QFontMetrics cells(table->font());
    QVERIFY(cells.horizontalAdvance(QStringLiteral("impossibile ✓")) <
            table->columnWidth(NotebookTableModel::colPrediction1));

    // Every section's heading whole: its words laid out on as many lines as
    // the table's width leaves them fit its row, and they are painted there
    // on all those lines (the heading's ink reaches down to the last).
    const QImage painted = table->viewport()->grab().toImage();
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    int headings = 0;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        if (!p.panel()->tableModel()->isHeading(row))
            continue;
        ++headings;
        const QModelIndex index = table->model()->index(row, 0);
        const QString text = index.data().toString();
        const QRect cell = table->visualRect(index);
        const QFontMetrics metrics(qvariant_cast<QFont>(index.data(Qt::FontRole)).resolve(table->font()));
        const QRect words = metrics.boundingRect(cell.adjusted(margin, 0, -margin, 0), Qt::TextWordWrap, text);
        QVERIFY2(words.width() <= cell.width() - 2 * margin && words.height() <= cell.height(),
                 qPrintable(QStringLiteral("%1: %2 px of text in a row %3 px high")
                                .arg(text)
                                .arg(words.height())
                                .arg(cell.height())));
        const QColor ink = qvariant_cast<QBrush>(index.data(Qt::ForegroundRole)).color();
        int highest = -1, lowest = -1;
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right() && lowest < y; ++x) {
                const QColor c = painted.pixelColor(QPoint(x, y) * painted.devicePixelRatio());
                if (std::abs(c.red() - ink.red()) + std::abs(c.green() - ink.green()) +
                        std::abs(c.blue() - ink.blue()) <
                    90) {
                    highest = highest < 0 ? y : highest;
                    lowest = y;
                }
            }
        // One line of ink is never taller than a line; more lines are.
        QVERIFY2(highest >= 0 && lowest - highest + 1 > words.height() - metrics.height(), qPrintable(text));
    }
    QCOMPARE(headings, 2);

    // The charts' titles whole in their views, on one line or two.
    if (tabbed)
        p.panel()->findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentWidget(plot);
    QTest::qWait(20);
    for (const char* name : {"inputPlot", "cascadePlot"}) {
        const auto* view = plot->findChild<QChartView*>(name);
        QVERIFY2(view && view->isVisible(), name);
        const QChart* chart = view->chart();
        const int room = view->width() - chart->margins().left() - chart->margins().right();
        for (const QString& line : chart->title().split(QStringLiteral("<br>")))
            QVERIFY2(QFontMetrics(chart->titleFont()).horizontalAdvance(line) <= room, qPrintable(line));
    }
}

// clang-format off
void TestNotebookController::everyValueShownWhole_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("zoom");
    const std::vector<std::pair<const char*, QSize>> sizes = {
        {"1024x768", QSize(1024, 740)}, {"1366x768", QSize(1366, 740)}, {"1920x1080", QSize(1920, 1050)}};
    for (const auto& [name, size] : sizes)
        for (const char* level : {"livello1", "livello2", "livello3", "livello4"})
            QTest::addRow("%s %s", name, level) << size << QString::fromLatin1(level) << kZoomNormal;
    // Zoomed, the table's font grows and its columns with it; where they
    // pass the panel's width the table scrolls sideways.
    const std::vector<std::pair<std::size_t, std::vector<int>>> zoomed = {{0, {150, 200, kZoomLargest}},
                                                                          {2, {150, 200, kZoomLargest}}};
    for (const auto& [size, zooms] : zoomed)
        for (const int zoom : zooms)
            for (const char* level : {"livello1", "livello3"})
                QTest::addRow("%s %s %d%%", sizes[size].first, level, zoom)
                    << sizes[size].second << QString::fromLatin1(level) << zoom;
}
// clang-format on

// A long notebook, its newest experiments at the widest values the machine
// shows: every cell of the table and every label of the charts' axes and
// titles shows its text whole, never cut short to "...".
void TestNotebookController::everyValueShownWhole()
{
    QFETCH(QSize, window);
    QFETCH(QString, level);
    QFETCH(int, zoom);
    const std::string onLevel = level.toStdString();
    PanelFixture p;
    QVERIFY(p.f.start());
    p.f.window->resize(window);
    // Outputs over some hundreds, a few impossible, as a long section has.
    Steps steps;
    for (int x = 0; x <= 50; ++x)
        steps.push_back(run(x, std::to_string(x * 3 + 2), x % 7 == 0 ? "impossibile" : std::to_string(x * 27 + 18),
                            std::to_string(x), "impossibile", onLevel));
    // A prediction longer than any display's number.
    steps.push_back(run(7, "23", "207", "-999999999999999999", "", onLevel));
    play(p.notebook, steps);
    // The last experiment the machine counts, at the widest numbers a
    // display shows: 16 bits on output 1, a cascade's product of two on
    // output 2; the pupil predicted them.
    p.notebook.setPrediction(0, "-32768");
    p.notebook.setPrediction(1, "-1073709056");
    ExperimentRecord widest;
    widest.number = 32767;
    widest.level = onLevel;
    widest.gear = "rosso";
    widest.input = 50;
    widest.out1 = "-32768";
    widest.out2 = "-1073709056";
    p.notebook.experimentDone(widest);
    p.quaderno.show();
    QTest::qWait(20);
    p.f.window->access().setZoom(zoom);
    QTest::qWait(20);

    QTableView* table = p.panel()->table();
    auto* tabs = p.panel()->findChild<QTabWidget*>(QStringLiteral("tabs"));
    if (!table->isVisible())
        tabs->setCurrentWidget(table);
    const int margin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
    for (int row = 0; row < table->model()->rowCount(); ++row) {
        if (p.panel()->tableModel()->isHeading(row))
            continue;
        for (int c = 0; c < table->model()->columnCount(); ++c) {
            if (table->isColumnHidden(c))
                continue;
            const QModelIndex cell = table->model()->index(row, c);
            const QString text = cell.data().toString();
            const QFontMetrics metrics(qvariant_cast<QFont>(cell.data(Qt::FontRole)).resolve(table->font()));
            const int room = table->columnWidth(c) - 2 * margin;
            QVERIFY2(metrics.elidedText(text, Qt::ElideRight, room) == text,
                     qPrintable(QStringLiteral("row %1: «%2» in %3 px").arg(row).arg(text).arg(room)));
        }
    }
    // Columns wider than the table together scroll sideways, by the bar and
    // by the keys: Ctrl+End brings the last row's last cell whole into sight.
    int last = 0;
    int columns = 0;
    for (int c = 0; c < table->model()->columnCount(); ++c)
        if (!table->isColumnHidden(c)) {
            last = c;
            columns += table->columnWidth(c);
        }
    QScrollBar* sideways = table->horizontalScrollBar();
    QCOMPARE(sideways->isVisible(), columns > table->viewport()->width());
    if (sideways->isVisible())
        QVERIFY(boxIn(p.panel(), table).contains(boxIn(p.panel(), sideways)));
    table->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
    QTest::qWait(0);
    QVERIFY2(table->columnViewportPosition(last) >= 0 &&
                 table->columnViewportPosition(last) + table->columnWidth(last) <= table->viewport()->width(),
             qPrintable(QStringLiteral("%1 + %2 in %3")
                            .arg(table->columnViewportPosition(last))
                            .arg(table->columnWidth(last))
                            .arg(table->viewport()->width())));

    QWidget* plot = p.panel()->plotView();
    if (!plot->isVisible())
        tabs->setCurrentWidget(plot);
    QTest::qWait(20);
    const std::vector<QChart*> charts = {p.panel()->plotView()->inputChart(), p.panel()->plotView()->cascadeChart()};
    QCOMPARE(p.panel()->plotView()->cascadeShown(), level == QLatin1String("livello3"));
    for (QChart* chart : charts) {
        if (chart == charts.back() && !p.panel()->plotView()->cascadeShown())
            continue;
        QStringList shown;
        for (QGraphicsItem* item : chart->scene()->items()) {
            const auto* text = dynamic_cast<QGraphicsTextItem*>(item);
            if (text && text->isVisible() && chart->isAncestorOf(text) && !text->toPlainText().isEmpty())
                shown << text->toPlainText();
        }
        const QString all = shown.join(QStringLiteral(" | "));
        QVERIFY2(!all.contains(QStringLiteral("...")), qPrintable(all));
        // The legend names each series that has marks whole, in the chart
        // or in a line of the plot's own, once the panel is scrolled to it
        // where it has not the room. The cascade's one series is named by
        // its title.
        auto* scroll = p.panel()->findChild<QScrollArea*>(QStringLiteral("panelScroll"));
        QVERIFY(scroll);
        const QList<QLabel*> labels = plot->findChildren<QLabel*>();
        for (QAbstractSeries* series : chart == charts.back() ? QList<QAbstractSeries*>{} : chart->series()) {
            const QXYSeries* marks = p.panel()->plotView()->marks(series);
            if (!marks || marks->count() == 0)
                continue;
            const QString name = series->name();
            const bool named =
                shown.contains(name) || std::any_of(labels.begin(), labels.end(), [&](QLabel* label) {
                    if (!label->isVisible() || label->text() != name)
                        return false;
                    scroll->ensureWidgetVisible(label, 0, 0);
                    return label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(name) &&
                           label->visibleRegion().boundingRect() == label->rect();
                });
            QVERIFY2(named, qPrintable(name + QStringLiteral(" not whole among: ") + all));
        }
        // Each value axis shows every label it has; a narrow plot may have
        // room for one number only.
        for (QAbstractAxis* axis : chart->axes()) {
            auto* values = qobject_cast<QCategoryAxis*>(axis);
            if (!values)
                continue;
            QVERIFY(values->count() >= 1);
            for (const QString& label : values->categoriesLabels())
                QVERIFY2(shown.contains(label), qPrintable(label + QStringLiteral(" not among: ") + all));
        }
    }
}

// The newest row is whole in sight after every run, also once the model's
// fold-out opens above the table; a table the pupil scrolled up keeps its
// place.
void TestNotebookController::newestRowStaysInSight()
{
    PanelFixture p;
    QVERIFY(p.f.start());
    p.f.window->resize(1024, 740);
    p.quaderno.show();
    QTableView* table = p.panel()->table();
    const auto lastRowWhole = [table] {
        const int last = table->model()->rowCount() - 1;
        return table->viewport()->rect().contains(table->visualRect(table->model()->index(last, 0)));
    };
    for (int i = 0; i < 30; ++i) {
        play(p.notebook, {run(i, "10", "impossibile")});
        QTest::qWait(0);
        QVERIFY2(lastRowWhole(), qPrintable(QStringLiteral("after run %1").arg(i + 1)));
    }
    p.panel()->modelEditor()->setOpen(true);
    QTest::qWait(0);
    QVERIFY(table->height() < table->model()->rowCount() * table->rowHeight(1));
    QVERIFY(lastRowWhole());
    play(p.notebook, {run(31, "10", "impossibile")});
    QTest::qWait(0);
    QVERIFY(lastRowWhole());

    table->scrollToTop();
    const int top = table->rowAt(0);
    p.panel()->modelEditor()->setOpen(false);
    QTest::qWait(0);
    QCOMPARE(table->rowAt(0), top);
    QVERIFY(!lastRowWhole());
}

// The zoom makes the notebook's texts bigger with the machine's.
void TestNotebookController::notebookGrowsWithZoom()
{
    PanelFixture p;
    QVERIFY(p.f.start());
    p.f.window->resize(1024, 740);
    p.quaderno.show();
    const qreal normal = p.panel()->table()->font().pointSizeF();
    const int wide = p.panel()->table()->columnWidth(NotebookTableModel::colOut1);
    // The charts' texts, which lie in their scenes, not in widgets.
    const auto chartPoints = [&p] {
        std::vector<qreal> points;
        for (const QChart* chart : {p.panel()->plotView()->inputChart(), p.panel()->plotView()->cascadeChart()}) {
            points.push_back(chart->titleFont().pointSizeF());
            for (const QAbstractAxis* axis : chart->axes())
                points.insert(points.end(), {axis->labelsFont().pointSizeF(), axis->titleFont().pointSizeF()});
        }
        return points;
    };
    const std::vector<qreal> chartNormal = chartPoints();
    // A prediction marked as no number while the zoom changes.
    QTest::keyClicks(p.panel()->predictionField(1), "abc");
    QVERIFY(!p.panel()->predictionField(1)->styleSheet().isEmpty());
    QVERIFY(typeKeys(p.f.window.get(), "C-plus C-plus"));
    const std::vector<qreal> chartZoomed = chartPoints();
    QCOMPARE(chartZoomed.size(), chartNormal.size());
    for (std::size_t i = 0; i < chartNormal.size(); ++i)
        QVERIFY2(qFuzzyCompare(chartZoomed[i], chartNormal[i] * 1.5),
                 qPrintable(QStringLiteral("%1 pt, %2 pt unzoomed").arg(chartZoomed[i]).arg(chartNormal[i])));
    QCOMPARE(p.panel()->table()->font().pointSizeF(), normal * 1.5);
    QCOMPARE(p.panel()->predictionField(0)->font().pointSizeF(), normal * 1.5);
    QCOMPARE(p.panel()->predictionField(1)->font().pointSizeF(), normal * 1.5);
    // The texts drawn in a style of their own as well.
    for (const QLabel* label : p.panel()->findChildren<QLabel*>())
        if (!label->styleSheet().isEmpty() && !label->text().isEmpty())
            QVERIFY2(label->font().pointSizeF() >= normal * 1.5, qPrintable(label->text()));
    QVERIFY(p.panel()->table()->columnWidth(NotebookTableModel::colOut1) > wide * 4 / 3);
    QVERIFY(p.panel()->width() >= p.panel()->sizeHint().width() || p.panel()->width() >= 1024 * 6 / 10 - 1);
    // Mended, the prediction goes on following the zoom.
    p.panel()->predictionField(1)->clear();
    QVERIFY(p.panel()->predictionField(1)->styleSheet().isEmpty());
    QVERIFY(typeKeys(p.f.window.get(), "C-0"));
    QCOMPARE(p.panel()->table()->font().pointSizeF(), normal);
    QCOMPARE(p.panel()->predictionField(1)->font().pointSizeF(), normal);
    QCOMPARE(chartPoints(), chartNormal);
}

void TestNotebookController::enterInAPredictionRuns()
{
    PanelFixture p;
    QVERIFY(p.f.start());
    p.readyToRun();
    p.quaderno.show();
    QLineEdit* first = p.panel()->predictionField(0);
    QTest::keyClicks(first, "3");
    QTest::keyClick(first, Qt::Key_Tab);
    QLineEdit* second = p.panel()->predictionField(1);
    QCOMPARE(QApplication::focusWidget(), second);
    QTest::keyClicks(second, "impossibile");
    QTest::keyClick(second, Qt::Key_Return);

    QCOMPARE(p.f.machine.state().experimentCount, 1);
    QCOMPARE(p.notebook.rowCount(), std::size_t{1});
    const NotebookRow& row = p.notebook.currentSection().rows.back();
    QCOMPARE(row.predictions[0], (std::optional<Prediction>{{false, 3}}));
    QCOMPARE(row.predictions[1], (std::optional<Prediction>{{true, 0}}));
    // Ready for the next predictions.
    QVERIFY(first->text().isEmpty() && second->text().isEmpty());
    QCOMPARE(QApplication::focusWidget(), first);
}

void TestNotebookController::focusScrollsThePanel_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("zoom");
    QTest::newRow("livello1 300%") << QStringLiteral("livello1") << kZoomLargest;
    QTest::newRow("livello3 300%") << QStringLiteral("livello3") << kZoomLargest;
}

// Zoomed far on a small screen the panel is taller than the window: it
// scrolls, by its bar and to each control Tab brings the focus to.
void TestNotebookController::focusScrollsThePanel()
{
    QFETCH(QString, level);
    QFETCH(int, zoom);
    PanelFixture p;
    QVERIFY(p.f.start());
    p.f.window->resize(1024, 740);
    const std::string onLevel = level.toStdString();
    play(p.notebook, Steps{run(3, "4", "7", "", "", onLevel), run(5, "6", "11", "", "", onLevel)});
    p.quaderno.show();
    p.f.window->access().setZoom(zoom);
    QTest::qWait(20);
    auto* scroll = p.panel()->findChild<QScrollArea*>(QStringLiteral("panelScroll"));
    QVERIFY(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QVERIFY(bar->isVisible());
    QVERIFY(p.f.window->rect().contains(boxIn(p.f.window.get(), bar)));
    // The panel scrolls rather than squeeze the table to a row or two.
    QTableView* table = p.panel()->table();
    if (!table->isVisible())
        p.panel()->findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentWidget(table);
    QVERIFY2(table->viewport()->height() >= 4 * table->verticalHeader()->defaultSectionSize(),
             qPrintable(QStringLiteral("%1 px for rows of %2")
                            .arg(table->viewport()->height())
                            .arg(table->verticalHeader()->defaultSectionSize())));

    // Whole in sight, or as much of it as the panel shows at once.
    QWidget* viewport = scroll->viewport();
    const auto inSight = [viewport](const QWidget* focused) {
        const QRect box(focused->mapTo(viewport, QPoint(0, 0)), focused->size());
        const QRect shown = box.intersected(viewport->rect());
        return shown == box || shown.height() == viewport->height();
    };
    // In from the machine's last control and on through the panel.
    QWidget* cmbm = p.f.control("cmbm");
    cmbm->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(cmbm, Qt::Key_Tab);
    QList<QWidget*> seen;
    QWidget* focused = QApplication::focusWidget();
    while (scroll->widget()->isAncestorOf(focused) && !seen.contains(focused)) {
        seen << focused;
        QVERIFY2(inSight(focused), qPrintable(QStringLiteral("%1 at %2, %3 high, in %4")
                                                  .arg(focused->metaObject()->className())
                                                  .arg(focused->mapTo(viewport, QPoint(0, 0)).y())
                                                  .arg(focused->height())
                                                  .arg(viewport->height())));
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
    }
    QVERIFY(seen.size() >= 4);
    // The last control lies at the panel's foot.
    QCOMPARE(bar->value(), bar->maximum());
    // And back in from the control after the panel, the panel scrolled to
    // its top.
    bar->setValue(0);
    QTest::keyClick(focused, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), seen.back());
    QVERIFY(inSight(seen.back()));

    // By the mouse: a click in the bar's track above its handle pages up.
    const int before = bar->value();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, 3 * bar->width()));
    QVERIFY(bar->value() < before);
}

void TestNotebookController::tabGoesOnToThePredictions()
{
    PanelFixture p;
    QVERIFY(p.f.start());
    p.quaderno.show();
    QWidget* cmbm = p.f.control("cmbm");
    cmbm->setFocus();
    QTest::keyClick(cmbm, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), p.panel()->predictionField(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), cmbm);

    // Tab leaves the table of experiments in one step, rows or none.
    play(p.notebook, Steps{run(3, "4", "7"), run(5, "6", "11")});
    QTableView* table = p.panel()->table();
    QCOMPARE(table->model()->rowCount() > 1, true);
    table->setFocus(Qt::TabFocusReason);
    table->setCurrentIndex(table->model()->index(1, 0));
    QTest::keyClick(table, Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != table);
    table->setFocus(Qt::TabFocusReason);
    QTest::keyClick(table, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), p.panel()->predictionField(1));
}

void TestNotebookController::escapeClosesInfoThenNotebook()
{
    PanelFixture p;
    QVERIFY(p.f.start());
    p.quaderno.show();
    p.f.window->findChild<QAction*>(QStringLiteral("Informazioni"))->trigger();
    QWidget* info = p.f.control("Frame1");
    QVERIFY(info->isVisible());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!info->isVisible());
    QVERIFY(p.panel()->isVisible());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!p.panel()->isVisible());
    QCOMPARE(QApplication::focusWidget(), p.f.control("exp"));
    // Nothing else is open: Escape changes nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!p.panel()->isVisible() && !info->isVisible());
}

// clang-format off
void TestNotebookController::experimentAppendsOneRowAndPoint_data()
{
    QTest::addColumn<Steps>("before");
    QTest::addColumn<Steps>("step");
    QTest::addColumn<int>("inserted");  // rows
    QTest::addColumn<int>("points");    // points added to output 1's series

    Steps many;
    for (int i = 0; i < 300; ++i)
        many.push_back(run(i % 51, std::to_string(i), "7"));
    QTest::newRow("into a long section") << many << Steps{run(3, "4", "7")} << 1 << 1;
    QTest::newRow("the first") << Steps{} << Steps{run(3, "4", "7")} << 1 << 1;
    QTest::newRow("impossibile adds no number")
        << Steps{run(1, "2", "3")} << Steps{run(3, "impossibile", "7")} << 1 << 0;
    // The heading came with the change of mechanism.
    QTest::newRow("into a new section")
        << Steps{run(1, "2", "3"), change(ConfigurationChange::newMechanism)} << Steps{run(3, "4", "7")} << 1 << -1;
}
// clang-format on

void TestNotebookController::experimentAppendsOneRowAndPoint()
{
    QFETCH(Steps, before);
    QFETCH(Steps, step);
    QFETCH(int, inserted);
    QFETCH(int, points);
    PanelFixture p;
    QVERIFY(p.f.start());
    p.quaderno.show();
    play(p.notebook, before);

    NotebookTableModel* model = p.panel()->tableModel();
    const QXYSeries* out1 = outputSeries(p.panel());
    QVERIFY(out1);
    const int rows = model->rowCount();
    const qsizetype held = out1->count();
    QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    QSignalSpy removals(model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy layouts(model, &QAbstractItemModel::layoutChanged);
    QSignalSpy replaced(out1, &QXYSeries::pointsReplaced);

    play(p.notebook, step);
    QCOMPARE(inserts.size(), 1);
    QCOMPARE(inserts[0][1].toInt(), rows);
    QCOMPARE(inserts[0][2].toInt(), rows + inserted - 1);
    QCOMPARE(resets.size() + removals.size() + layouts.size(), 0);
    QCOMPARE(model->rowCount(), rows + inserted);
    if (points >= 0) {
        QCOMPARE(out1->count(), held + points);
        QCOMPARE(replaced.size(), 0);
    } else {
        // A new section is a new plot: its one point. Its heading, shown
        // before, now names its level and gears.
        QCOMPARE(out1->count(), 1);
        QCOMPARE(model->index(rows - 1, 0).data().toString(),
                 QStringLiteral("Sezione 2 — nuovo meccanismo di calcolo (livello1, rosso)"));
    }
}

void TestNotebookController::hiddenPanelCatchesUpOnShow()
{
    PanelFixture p;
    QVERIFY(p.f.start());
    p.quaderno.show();
    p.quaderno.hide();
    NotebookTableModel* model = p.panel()->tableModel();
    QSignalSpy inserts(model, &QAbstractItemModel::rowsInserted);
    play(p.notebook, {run(1, "2", "3"), run(2, "4", "5"), run(3, "6", "7")});
    // Hidden, it keeps nothing up to date.
    QCOMPARE(inserts.size(), 0);
    QCOMPARE(outputSeries(p.panel())->count(), 0);

    p.quaderno.show();
    QCOMPARE(inserts.size(), 1);
    QCOMPARE(outputSeries(p.panel())->count(), 3);
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->index(3, NotebookTableModel::colInput).data().toString(), QStringLiteral("3"));
}

// The pupil sees the machine's outputs first: the notebook's row for the
// experiment is added only once the outputs have been painted.
void TestNotebookController::outputsArePaintedBeforeTheNotebook()
{
    PanelFixture p;
    p.f.window->resize(1366, 768);
    QVERIFY(p.f.start());
    p.readyToRun();
    p.quaderno.show();
    QVERIFY(QTest::qWaitForWindowExposed(p.f.window.get()));
    QCoreApplication::processEvents();
    NotebookTableModel* model = p.panel()->tableModel();
    const int rows = model->rowCount();
    std::vector<int> rowsAtPaint;
    PaintWatch watch([&] { rowsAtPaint.push_back(model->rowCount()); });
    p.f.control("out1")->installEventFilter(&watch);

    QTest::mouseClick(p.f.control("exp"), Qt::LeftButton);
    QTRY_VERIFY(model->rowCount() > rows);
    QVERIFY(!rowsAtPaint.empty());
    QCOMPARE(rowsAtPaint.front(), rows);
    QCOMPARE(p.f.machine.state().experimentCount, 1);
}

QTEST_MAIN(TestNotebookController)
#include "test_notebook_controller.moc"
