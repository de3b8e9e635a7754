// The notebook window: its table, prediction fields, plot and files.
#include <QChart>
#include <QChartView>
#include <QFile>
#include <QGraphicsScene>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScatterSeries>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

#include "notebook/notebook_csv.h"
#include "notebook/notebook_plot.h"
#include "tests/notebook/notebook_steps.h"
#include "ui/notebook/notebook_plot_area.h"
#include "ui/notebook/notebook_panel.h"
#include "ui/notebook/notebook_table_model.h"

using namespace rz47;
using namespace rz47::test;

namespace {

// The chart module as the build made it.
const QString kPlotModule = QStringLiteral(RZ47_PLOT_MODULE);

class FakeDialogs : public NotebookDialogs {
public:
    QString chooseSaveFile(QWidget*, const QString&, const QString& proposedPath, const QString&,
                           const QString&) override
    {
        proposed = proposedPath;
        return answer;
    }
    void tellFailure(QWidget*, const QString&, const QString& message) override { failures << message; }

    QString answer;
    QString proposed;
    QStringList failures;
};

QScatterSeries* seriesNamed(QChart* chart, const QString& name)
{
    for (QAbstractSeries* s : chart->series())
        if (s->name() == name)
            return qobject_cast<QScatterSeries*>(s);
    return nullptr;
}

// The points marked under the legend's entry `name`; a point no plot has
// when there is no such entry.
QList<QPointF> marked(const NotebookPanel& window, QChart* chart, const QString& name)
{
    QScatterSeries* series = seriesNamed(chart, name);
    const QXYSeries* marks = series ? window.plotView()->marks(series) : nullptr;
    return marks ? marks->points() : QList<QPointF>{{-1, -1}};
}

QList<QPointF> points(const std::vector<PlotPoint>& in)
{
    QList<QPointF> out;
    for (const PlotPoint& p : in)
        out << QPointF(p.x, p.y);
    return out;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QString text(QTableView* table, int row, int column) { return table->model()->index(row, column).data().toString(); }

// Files of this process can grow no larger than `bytes` while it lives:
// writing past that fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        if (bytes == 0 || getrlimit(RLIMIT_FSIZE, &m_old) != 0)
            return;
        std::signal(SIGXFSZ, SIG_IGN);  // a failed write, not a killed process
        const rlimit limit{bytes, m_old.rlim_max};
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        if (m_active)
            setrlimit(RLIMIT_FSIZE, &m_old);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    bool m_active = false;
};

const Steps kCascadeFixture = {
    run(5, "10", "20", "10", "21", "livello3"),
    run(10, "impossibile", "impossibile", "impossibile", "", "livello3"),
    run(20, "-3", "6", "", "", "livello3"),
};

}  // namespace

class TestNotebookPanel : public QObject {
    Q_OBJECT
private slots:
    void tableShowsSectionsAndVerdicts();
    void plotFollowsTheCurrentSection();
    void tabbedPlotWholeInItsFirstFrame();
    void marksAddNoItems();
    void markedPredictionIsIgnored_data();
    void markedPredictionIsIgnored();
    void predictionsClearAfterTheRun();
    void exportsCsv();
    void failedExportKeepsEarlierFile_data();
    void failedExportKeepsEarlierFile();
    void savesPlotAsPng();
};

void TestNotebookPanel::tableShowsSectionsAndVerdicts()
{
    Notebook notebook;
    play(notebook,
         {run(5, "10", "impossibile", "10", "3"), change(ConfigurationChange::gearPicked), run(7, "14", "8")});
    NotebookPanel window(notebook, nullptr, nullptr, kPlotModule);
    QTableView* table = window.table();
    const int columns = table->model()->columnCount();

    QStringList titles;
    for (int c = 0; c < columns; ++c)
        titles << table->model()->headerData(c, Qt::Horizontal).toString();
    QCOMPARE(titles, (QStringList{"n.", "livello", "ingranaggi", "ingresso", "uscita 1", "previsione 1", "uscita 2",
                                  "previsione 2"}));

    // Heading, run, heading, run.
    QCOMPARE(table->model()->rowCount(), 4);
    QCOMPARE(text(table, 0, 0), QStringLiteral("Sezione 1 (livello1, rosso)"));
    QCOMPARE(table->columnSpan(0, 0), columns);
    QCOMPARE(table->columnSpan(2, 0), columns);
    QCOMPARE(text(table, 2, 0), QStringLiteral("Sezione 2 — ingranaggi scelti (livello1, rosso)"));
    const QStringList first = {text(table, 1, 0), text(table, 1, 1), text(table, 1, 2), text(table, 1, 3),
                               text(table, 1, 4), text(table, 1, 5), text(table, 1, 6), text(table, 1, 7)};
    QCOMPARE(first, (QStringList{"1", "livello1", "rosso", "5", "10", "10 ✓", "impossibile", "3 ✗"}));
    QCOMPARE(text(table, 3, 5), QString());
    QCOMPARE(window.streakLabel()->text(), QStringLiteral("Previsioni giuste di fila: 0"));
    QCOMPARE(window.factsLabel()->text(), QString::fromStdString(factsText(notebook.currentSection())));

    // Headings that come later are listed and spanned as well, and only they.
    play(notebook, {run(9, "18", "4"), change(ConfigurationChange::newMechanism), run(3, "6", "1")});
    window.tableModel()->sync();
    QCOMPARE(window.tableModel()->headingRows(), (std::vector<int>{0, 2, 5}));
    for (int row = 0; row < table->model()->rowCount(); ++row)
        QCOMPARE(table->columnSpan(row, 0), window.tableModel()->isHeading(row) ? columns : 1);
}

void TestNotebookPanel::plotFollowsTheCurrentSection()
{
    Notebook notebook;
    NotebookPanel window(notebook, nullptr, nullptr, kPlotModule);
    // The chart is made on the first show.
    QVERIFY(!window.plotView());
    window.show();
    QVERIFY(window.plotView());
    play(notebook, kCascadeFixture);

    const SectionPlot expected = plotSection(notebook.currentSection());
    QChart* chart = window.plotView()->inputChart();
    const std::array<QString, 2> names = {"uscita 1", "uscita 2"};
    for (std::size_t i = 0; i < kOutputs; ++i) {
        QCOMPARE(marked(window, chart, names[i]), points(expected.outputs[i]));
        QCOMPARE(marked(window, chart, names[i] + " impossibile"), points(expected.impossible[i]));
    }
    QCOMPARE(marked(window, chart, "uscita 1"), (QList<QPointF>{{5, 10}, {20, -3}}));
    QVERIFY(window.plotView()->cascadeShown());
    QCOMPARE(marked(window, window.plotView()->cascadeChart(), "uscita 2 rispetto a uscita 1"),
             (QList<QPointF>{{10, 20}, {-3, 6}}));

    // A new section at another level: the plot moves to it, and there is no
    // second output to plot against the first.
    play(notebook, {change(ConfigurationChange::newMechanism), run(8, "1", "2")});
    QCOMPARE(window.plottedSection(), std::size_t{1});
    QCOMPARE(marked(window, chart, "uscita 1"), (QList<QPointF>{{8, 1}}));
    QVERIFY(marked(window, chart, "uscita 1 impossibile").isEmpty());
    QVERIFY(!window.plotView()->cascadeShown());

    // Picking a row of the first section plots that section again.
    window.table()->setCurrentIndex(window.table()->model()->index(1, 0));
    QCOMPARE(window.plottedSection(), std::size_t{0});
    QCOMPARE(marked(window, chart, "uscita 1"), (QList<QPointF>{{5, 10}, {20, -3}}));
}

// A long section costs the chart no more graphics items than a short one:
// its marks are painted, not made one item each.
// Where the panel is narrow the table and the plot take turns in tabs: the
// plot's tab, opened on a cascade's section, paints both charts in its
// first frame, never the first alone.
void TestNotebookPanel::tabbedPlotWholeInItsFirstFrame()
{
    Notebook notebook;
    play(notebook, kCascadeFixture);
    NotebookPanel window(notebook, nullptr, nullptr, kPlotModule);
    window.resize(360, 900);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("tabs"));
    QVERIFY(tabs && tabs->isVisible());
    QWidget* plot = window.plotView();
    QVERIFY(plot && !plot->isVisible());
    const auto* input = plot->findChild<QChartView*>(QStringLiteral("inputPlot"));
    const auto* cascade = plot->findChild<QChartView*>(QStringLiteral("cascadePlot"));
    QVERIFY(input && cascade);

    struct FirstPaint : QObject {
        const QChartView* cascade = nullptr;
        int paints = 0;
        bool cascadeShown = false;
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && paints++ == 0)
                cascadeShown = cascade->isVisible() && !cascade->size().isEmpty();
            return QObject::eventFilter(watched, event);
        }
    } first;
    first.cascade = cascade;
    input->viewport()->installEventFilter(&first);
    tabs->setCurrentWidget(plot);
    QTest::qWait(50);
    QVERIFY(first.paints > 0);
    QVERIFY(first.cascadeShown);
}

void TestNotebookPanel::marksAddNoItems()
{
    Notebook notebook;
    // Three points, then fifty-one, over the same axes.
    Steps steps = {run(0, "0", "0"), run(25, "25", "25"), run(50, "50", "50"),
                   change(ConfigurationChange::newMechanism)};
    for (int x = 0; x <= 50; ++x)
        steps.push_back(run(x, std::to_string(x), std::to_string(x)));
    play(notebook, steps);
    NotebookPanel window(notebook, nullptr, nullptr, kPlotModule);
    window.show();
    QChart* chart = window.plotView()->inputChart();
    QCOMPARE(marked(window, chart, "uscita 2").size(), 51);
    const qsizetype items = chart->scene()->items().size();

    window.plotSection(0);
    QCOMPARE(marked(window, chart, "uscita 2").size(), 3);
    QCOMPARE(chart->scene()->items().size(), items);
}

// clang-format off
void TestNotebookPanel::markedPredictionIsIgnored_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("marked");
    QTest::newRow("number") << "12" << false;
    QTest::newRow("impossibile") << "Impossibile" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("decimal") << "1,5" << true;
    QTest::newRow("word") << "dodici" << true;
}
// clang-format on

void TestNotebookPanel::markedPredictionIsIgnored()
{
    QFETCH(QString, typed);
    QFETCH(bool, marked);
    Notebook notebook;
    NotebookPanel window(notebook, nullptr, nullptr, kPlotModule);
    const QString normalTip = window.predictionField(1)->toolTip();
    QTest::keyClicks(window.predictionField(1), typed);

    QLineEdit* field = window.predictionField(1);
    QCOMPARE(field->styleSheet().contains("border"), marked);
    QCOMPARE(field->toolTip() != normalTip, marked);
    const bool kept = !typed.isEmpty() && !marked;
    QCOMPARE(notebook.pendingPredictions()[1].has_value(), kept);

    // Mending the text takes the mark away.
    field->setText("4");
    QVERIFY(field->styleSheet().isEmpty());
    QCOMPARE(field->toolTip(), normalTip);
}

void TestNotebookPanel::predictionsClearAfterTheRun()
{
    Notebook notebook;
    NotebookPanel window(notebook, nullptr, nullptr, kPlotModule);
    window.show();
    QTest::keyClicks(window.predictionField(0), "10");
    QTest::keyClicks(window.predictionField(1), "oops");
    // A change of configuration is not a run: the fields stay.
    notebook.configurationChanged(ConfigurationChange::newMechanism);
    QCOMPARE(window.predictionField(0)->text(), QStringLiteral("10"));

    ExperimentRecord record;
    record.number = 1;
    record.level = "livello1";
    record.gear = "rosso";
    record.input = 3;
    record.out1 = "10";
    record.out2 = "impossibile";
    notebook.experimentDone(record);

    QVERIFY(window.predictionField(0)->text().isEmpty());
    QVERIFY(window.predictionField(1)->text().isEmpty());
    QVERIFY(window.predictionField(1)->styleSheet().isEmpty());
    // The row follows once the machine's outputs have been painted.
    QVERIFY(window.table()->model()->rowCount() < 2);
    QCoreApplication::processEvents();
    QCOMPARE(window.table()->model()->rowCount(), 2);
    QCOMPARE(text(window.table(), 1, 5), QStringLiteral("10 ✓"));
    QCOMPARE(text(window.table(), 1, 7), QString());
}

void TestNotebookPanel::exportsCsv()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Notebook notebook;
    play(notebook, kCascadeFixture);
    FakeDialogs dialogs;
    NotebookPanel window(notebook, nullptr, &dialogs, kPlotModule);

    // Cancelled: nothing is written and nothing is said.
    QVERIFY(!window.exportCsv());
    QVERIFY(dialogs.proposed.endsWith("quaderno.csv"));
    QVERIFY(dialogs.failures.isEmpty());

    dialogs.answer = dir.filePath("classe 3B.csv");
    QVERIFY(window.exportCsv());
    QCOMPARE(readAll(dialogs.answer), QByteArray::fromStdString(notebookCsv(notebook)));
    QVERIFY(dialogs.failures.isEmpty());
    QVERIFY(window.statusLabel()->text().contains("classe 3B.csv"));

    // The next dialog opens where the pupil saved.
    window.exportCsv();
    QCOMPARE(dialogs.proposed, dir.filePath("quaderno.csv"));
}

// clang-format off
void TestNotebookPanel::failedExportKeepsEarlierFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("earlier");
    QTest::addColumn<int>("sizeLimit");  // bytes a file may hold, 0 for no limit
    QTest::newRow("disk full halfway") << "quaderno.csv" << true << 100;
    // No room beside the file for the temporary copy: the name is at the
    // file system's limit.
    QTest::newRow("name at the length limit") << QString(251, QLatin1Char('q')) + ".csv" << true << 0;
    QTest::newRow("folder that does not exist") << "manca/quaderno.csv" << false << 0;
    QTest::newRow("name of a folder") << "cartella" << false << 0;
}
// clang-format on

void TestNotebookPanel::failedExportKeepsEarlierFile()
{
    QFETCH(QString, name);
    QFETCH(bool, earlier);
    QFETCH(int, sizeLimit);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir("cartella"));
    const QString path = dir.filePath(name);
    const QByteArray before = "sezione,n.\r\n1,1\r\n";
    if (earlier)
        QVERIFY(writeAll(path, before));

    Notebook notebook;
    play(notebook, kCascadeFixture);
    FakeDialogs dialogs;
    dialogs.answer = path;
    NotebookPanel window(notebook, nullptr, &dialogs, kPlotModule);
    QVERIFY(notebookCsv(notebook).size() > static_cast<std::size_t>(sizeLimit));

    bool written = false;
    {
        const FileSizeLimit limit(static_cast<rlim_t>(sizeLimit));
        written = window.exportCsv();
    }
    QVERIFY(!written);
    QCOMPARE(dialogs.failures.size(), 1);
    QVERIFY2(dialogs.failures.front().startsWith("Non è stato possibile salvare il quaderno"),
             qPrintable(dialogs.failures.front()));
    if (earlier)
        QCOMPARE(readAll(path), before);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), earlier ? 1 : 0);
}

void TestNotebookPanel::savesPlotAsPng()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Notebook notebook;
    play(notebook, kCascadeFixture);
    FakeDialogs dialogs;
    dialogs.answer = dir.filePath("grafico.png");
    NotebookPanel window(notebook, nullptr, &dialogs, kPlotModule);
    // As tall as a panel beside the machine.
    window.resize(500, 900);
    window.show();

    QVERIFY(window.savePlot());
    QVERIFY(dialogs.proposed.endsWith("grafico.png"));
    QImage image;
    QVERIFY(image.loadFromData(readAll(dialogs.answer), "PNG"));
    // Both charts of the cascade level, one above the other.
    const QPixmap shown = window.plotView()->picture();
    QCOMPARE(image.size(), shown.size());
    QVERIFY(image.height() > image.width() / 2);
}

QTEST_MAIN(TestNotebookPanel)
#include "test_notebook_panel.moc"
