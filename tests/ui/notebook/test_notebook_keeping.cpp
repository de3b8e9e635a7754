// The notebook kept on the disk, in the window: the start's one-line
// question, the save after each experiment (written off the window's
// thread, and joined at the end), the hand-in and its view.
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWindow>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "notebook/notebook_json.h"
#include "notebook/notebook_keeper.h"
#include "notebook/notebook_store.h"
#include "tests/ui/window_fixture.h"
#include "ui/notebook/model_editor.h"
#include "ui/notebook/notebook_keeping.h"
#include "ui/notebook/notebook_controller.h"
#include "ui/notebook/notebook_panel.h"

using namespace rz47;
using namespace rz47::test;

namespace {

class FakeHandInDialogs : public HandInDialogs {
public:
    QString pupil, file, open;
    int asked = 0;
    QString proposed;
    QStringList told;
    QString askPupil(QWidget*, const QString&) override
    {
        ++asked;
        return pupil;
    }
    QString chooseHandInFile(QWidget*, const QString& offered) override
    {
        proposed = offered;
        return file;
    }
    QString chooseHandInToOpen(QWidget*, const QString&) override { return open; }
    void tell(QWidget*, const QString& message) override { told << message; }
};

std::size_t keptRows(const std::string& path)
{
    const auto bytes = readWholeFile(path, 1 << 24);
    if (!bytes)
        return 0;
    NotebookRead read = readNotebookJson(*bytes);
    std::size_t rows = 0;
    for (const NotebookSection& s : read.file.sections)
        rows += s.rows.size();
    return rows;
}

// A notebook of `rows` experiments kept at `path`, as an earlier game left it.
void keepEarlier(const std::string& path, int rows)
{
    Notebook notebook;
    for (int i = 0; i < rows; ++i)
        notebook.experimentDone(ExperimentRecord{i + 1, "livello1", "rosso", i, "1", "2"});
    NotebookKeeper keeper(notebook, path);
    QCOMPARE(keeper.saveIfChanged(), std::string());
}

// A click of the pointer, as the pupil's, on the middle of `words` in a
// rich-text line: given to the window, which finds the widget under it, so a
// line the mouse passes through is never clicked.
void clickWords(QLabel* label, const QString& words)
{
    QTextDocument doc;
    doc.setDefaultFont(label->font());
    doc.setDocumentMargin(0);
    doc.setHtml(label->text());
    doc.setTextWidth(label->contentsRect().width());
    QVERIFY(!doc.size().isEmpty());  // laid out
    const QTextCursor found = doc.find(words);
    QVERIFY2(!found.isNull(), qPrintable(words));
    const QTextBlock block = found.block();
    const int start = found.selectionStart() - block.position();
    const int end = found.selectionEnd() - block.position();
    const QTextLine line = block.layout()->lineForTextPosition(start);
    const QPoint at = label->contentsRect().topLeft() +
                      QPoint(qRound((line.cursorToX(start) + line.cursorToX(end)) / 2),
                             qRound(block.layout()->position().y() + line.y() + line.height() / 2));
    QWidget* top = label->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, label->mapTo(top, at));
}

using Formulas = std::array<std::string, kOutputs>;

// A notebook kept at `path` whose model went through `models`, one
// experiment predicted by each, so each is a version of its own; the last
// stays in force.
void keepWithModels(const std::string& path, const std::vector<Formulas>& models)
{
    Notebook notebook;
    int input = 0;
    for (const Formulas& model : models) {
        QVERIFY(notebook.setModel(model[0], model[1]).accepted);
        ++input;
        notebook.experimentDone(ExperimentRecord{input, "livello1", "rosso", input, "1", "2"});
    }
    QCOMPARE(notebook.currentSection().versions.size(), models.size());
    NotebookKeeper keeper(notebook, path);
    QCOMPARE(keeper.saveIfChanged(), std::string());
}

struct KeepingFixture {
    std::string path;
    Notebook notebook;
    WindowFixture f;
    NotebookController quaderno{*f.window, notebook, nullptr, QStringLiteral(RZ47_PLOT_MODULE)};
    NotebookKeeper keeper;
    FakeHandInDialogs dialogs;
    NotebookKeeping keeping;

    explicit KeepingFixture(std::string keptAt, NotebookWriter::Write write = NotebookKeeper::writeSave)
        : path(std::move(keptAt)), keeper(notebook, path),
          keeping(*f.window, notebook, keeper, quaderno, &dialogs, std::move(write))
    {
        Ports wired = f.machine.ports();
        wired.observer = &notebook;
        f.machine.setPorts(wired);
    }

    void experiment()
    {
        QTest::keyClick(f.control("Combo2"), Qt::Key_Down);
        QTest::keyClick(f.control("Combo1"), Qt::Key_Down);
        QTest::keyClick(f.control("Slider1"), Qt::Key_Right);
        f.control<QPushButton>("exp")->click();
    }
};

}  // namespace

class TestNotebookKeeping : public QObject {
    Q_OBJECT
private slots:
    void continuesTheKeptNotebook();
    void continuedShowsTheModelInForce_data();
    void continuedShowsTheModelInForce();
    void asksOnTheHintLineAsItIsPlaced();
    void startsANewOneKeepingTheOld();
    void savesAfterEachExperiment();
    void savesOffTheWindowsThread();
    void failedSaveIsMadeAgain();
    void tellsOfAnUnreadableNotebook();
    void handsInAndShowsIt();
};

void TestNotebookKeeping::continuesTheKeptNotebook()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("quaderno.json").toStdString();
    keepEarlier(path, 3);
    KeepingFixture k(path);
    QVERIFY(k.f.start());
    QLabel* ask = k.keeping.askLine();
    QVERIFY(ask);
    QVERIFY(ask->isVisible());
    QVERIFY(ask->text().contains("3 esperimenti"));
    QVERIFY(!k.f.window->findChild<QLabel*>("hint")->isVisible());
    clickWords(ask, QStringLiteral("continualo"));
    QVERIFY(!k.keeping.askLine());
    QVERIFY(k.f.window->findChild<QLabel*>("hint")->isVisible());
    QCOMPARE(k.notebook.rowCount(), std::size_t{3});
    k.experiment();
    QTRY_COMPARE(keptRows(path), std::size_t{4});
}

void TestNotebookKeeping::continuedShowsTheModelInForce_data()
{
    QTest::addColumn<std::vector<Formulas>>("models");
    QTest::addColumn<bool>("openBefore");
    const std::vector<Formulas> one = {{"x × 2", ""}};
    const std::vector<Formulas> two = {{"x × 2", ""}, {"x + 1", "uscita 1 × 2"}};
    QTest::newRow("one version, the panel opened after") << one << false;
    QTest::newRow("one version, the panel open before") << one << true;
    QTest::newRow("two versions, the later in force") << two << true;
}

// The model goes on in force in a continued notebook: its editor says so and
// holds the formulas of the version in force, not empty fields.
void TestNotebookKeeping::continuedShowsTheModelInForce()
{
    QFETCH(std::vector<Formulas>, models);
    QFETCH(bool, openBefore);
    QTemporaryDir dir;
    const std::string path = dir.filePath("quaderno.json").toStdString();
    keepWithModels(path, models);
    KeepingFixture k(path);
    QVERIFY(k.f.start());
    if (openBefore)
        k.quaderno.show();
    QLabel* ask = k.keeping.askLine();
    QVERIFY(ask);
    emit ask->linkActivated(QStringLiteral("continua"));
    QVERIFY(k.notebook.hasModel());
    k.quaderno.show();
    QVERIFY(k.quaderno.panel());
    ModelEditor* editor = k.quaderno.panel()->modelEditor();
    for (std::size_t i = 0; i < kOutputs; ++i)
        QCOMPARE(editor->formulaField(i)->text(), QString::fromStdString(models.back()[i]));
    QCOMPARE(editor->statusLabel()->text(),
             QStringLiteral("In uso la versione %1 del modello.").arg(models.size()));
    // Applied as they stand, they are the same model: no version is added.
    QVERIFY(editor->apply());
    QCOMPARE(k.notebook.currentSection().versions.size(), models.size());
}

// The question is where the hint line is and in its font, also once the
// drawing is scaled anew to a bigger window; one experiment is one.
void TestNotebookKeeping::asksOnTheHintLineAsItIsPlaced()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("quaderno.json").toStdString();
    keepEarlier(path, 1);
    KeepingFixture k(path);
    QVERIFY(k.f.start());
    QLabel* ask = k.keeping.askLine();
    QVERIFY(ask);
    QVERIFY(ask->text().contains("(1 esperimento)"));
    auto* hint = k.f.window->findChild<QLabel*>("hint");
    const QRect before = hint->geometry();
    k.f.window->resize(k.f.window->size() * 3 / 2);
    QTRY_VERIFY(hint->geometry() != before);
    QTRY_COMPARE(ask->geometry(), hint->geometry());
    QCOMPARE(ask->font(), hint->font());
}

void TestNotebookKeeping::startsANewOneKeepingTheOld()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("quaderno.json").toStdString();
    keepEarlier(path, 2);
    const std::string old = *readWholeFile(path, 1 << 20);
    KeepingFixture k(path);
    QVERIFY(k.f.start());
    clickWords(k.keeping.askLine(), QStringLiteral("comincia un quaderno nuovo"));
    QCOMPARE(k.notebook.rowCount(), std::size_t{0});
    QVERIFY(!k.keeper.keptAs().empty());
    QCOMPARE(*readWholeFile(k.keeper.keptAs(), 1 << 20), old);
    k.experiment();
    QTRY_COMPARE(keptRows(path), std::size_t{1});
}

void TestNotebookKeeping::savesAfterEachExperiment()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("sub/quaderno.json").toStdString();
    KeepingFixture k(path);
    QVERIFY(k.f.start());
    QVERIFY(!k.keeping.askLine());
    k.experiment();
    // The save waits for the outputs' paint: not yet on the disk...
    QCOMPARE(keptRows(path), std::size_t{0});
    // ...but right after it.
    QTRY_COMPARE(keptRows(path), std::size_t{1});
    k.f.control<QPushButton>("exp")->click();
    QTRY_COMPARE(keptRows(path), std::size_t{2});
}

// A disk slow to write holds up only the writer's thread: the window hands
// the save over and goes on, saves made meanwhile are written after it, and
// the game's end waits for the last of them.
void TestNotebookKeeping::savesOffTheWindowsThread()
{
    using namespace std::chrono_literals;
    QTemporaryDir dir;
    const std::string path = dir.filePath("quaderno.json").toStdString();
    const std::thread::id window = std::this_thread::get_id();
    std::atomic<bool> writtenByTheWindow = false;
    {
        KeepingFixture k(path, [&](const NotebookKeeper::PendingSave& save) {
            if (std::this_thread::get_id() == window)
                writtenByTheWindow = true;
            std::this_thread::sleep_for(300ms);
            return NotebookKeeper::writeSave(save);
        });
        QVERIFY(k.f.start());
        k.experiment();
        QElapsedTimer held;
        held.start();
        k.keeping.save();
        QVERIFY2(held.elapsed() < 150, qPrintable(QStringLiteral("%1 ms").arg(held.elapsed())));
        for (int i = 0; i < 3; ++i) {
            k.f.control<QPushButton>("exp")->click();
            QCoreApplication::processEvents();
        }
        QVERIFY(held.elapsed() < 300);
        QVERIFY(keptRows(path) < 4);
    }
    QCOMPARE(keptRows(path), std::size_t{4});
    QVERIFY(!writtenByTheWindow);
}

// A save that failed on the writer's thread leaves the notebook to be saved
// again: the next save writes it all.
void TestNotebookKeeping::failedSaveIsMadeAgain()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("quaderno.json").toStdString();
    std::atomic<bool> full = true;
    std::atomic<int> tries = 0;
    KeepingFixture k(path, [&](const NotebookKeeper::PendingSave& save) {
        ++tries;
        return full ? std::string("il disco è pieno") : NotebookKeeper::writeSave(save);
    });
    QVERIFY(k.f.start());
    k.experiment();
    QTRY_COMPARE(tries.load(), 1);
    QTRY_VERIFY(k.keeper.changed());
    QCOMPARE(keptRows(path), std::size_t{0});
    full = false;
    k.f.control<QPushButton>("exp")->click();
    QTRY_COMPARE(keptRows(path), std::size_t{2});
    QTRY_VERIFY(!k.keeper.changed());
}

void TestNotebookKeeping::tellsOfAnUnreadableNotebook()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("quaderno.json").toStdString();
    QCOMPARE(writeWholeFile(path, "{\"formato\":\"rz47-quaderno\",\"vers"), std::string());
    KeepingFixture k(path);
    QVERIFY(k.f.start());
    QVERIFY(k.keeping.askLine());
    QVERIFY(k.keeping.askLine()->text().contains("non si può leggere"));
    QVERIFY(k.keeping.askLine()->text().contains("quaderno-illeggibile-"));
    clickWords(k.keeping.askLine(), QStringLiteral("va bene"));
    QVERIFY(!k.keeping.askLine());
}

void TestNotebookKeeping::handsInAndShowsIt()
{
    QTemporaryDir dir;
    KeepingFixture k(dir.filePath("dati/quaderno.json").toStdString());
    QVERIFY(k.f.start());
    k.keeping.recordLoaded(dir.filePath("classe.txt"), 2);
    k.experiment();
    k.dialogs.pupil = QStringLiteral("Rossi Anna");
    k.dialogs.file = dir.filePath("consegna.rz47q");
    QVERIFY(k.keeping.handIn());
    QCOMPARE(k.dialogs.proposed, dir.filePath("rossi-anna.rz47q"));
    QVERIFY(k.keeping.handIn());
    QCOMPARE(k.dialogs.asked, 1);  // the name is asked once
    // Someone else's file under the pupil's name: the name offered moves on.
    QCOMPARE(writeWholeFile(dir.filePath("rossi-anna.rz47q").toStdString(), "livello1*rosso*1*2*1*2*4*3*3\r\n"),
             std::string());
    QVERIFY(k.keeping.handIn());
    QCOMPARE(k.dialogs.proposed, dir.filePath("rossi-anna-2.rz47q"));

    const auto read = readNotebookJson(*readWholeFile(k.dialogs.file.toStdString(), 1 << 20));
    QCOMPARE(read.status, NotebookRead::Status::ok);
    QCOMPARE(read.file.pupil, std::string("Rossi Anna"));
    QVERIFY(read.file.handedIn.has_value());
    QCOMPARE(read.file.sections.back().rows.size(), std::size_t{1});

    k.dialogs.open = k.dialogs.file;
    k.keeping.openHandIn();
    QVERIFY(k.keeping.handInView());
    auto* table = k.keeping.handInView()->findChild<QTableView*>("experiments");
    QVERIFY(table);
    QCOMPARE(table->model()->rowCount(), 2);  // the section's heading and the experiment
    // Above it, the hand-in's heading as the notebook words it, a line each.
    auto* head = k.keeping.handInView()->findChild<QLabel*>("intestazione");
    QVERIFY(head);
    const HandInHeading heading = handInHeading(read.file);
    QCOMPARE(head->text(), QStringLiteral("<b>Rossi Anna</b><br>%1<br>%2")
                               .arg(QString::fromStdString(heading.machine), QString::fromStdString(heading.when)));

    QCOMPARE(writeWholeFile(dir.filePath("rotto.rz47q").toStdString(), "{\"formato\":"), std::string());
    k.dialogs.open = dir.filePath("rotto.rz47q");
    k.keeping.openHandIn();
    QCOMPARE(k.dialogs.told.size(), 1);
    QVERIFY(k.dialogs.told.front().contains("rotto.rz47q"));
}

QTEST_MAIN(TestNotebookKeeping)
#include "test_notebook_keeping.moc"
