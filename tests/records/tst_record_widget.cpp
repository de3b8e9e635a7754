// The window's layer of the record commands, with the dialogs replaced, and
// the real dialog and message box driven on the offscreen platform.
#include <QtTest>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

#include "ui/record_commands.h"
#include "tests/records/record_fixtures.h"

using namespace rz47::test;

namespace {

// Stands in for the file dialogs. It hands back a prepared answer and notes each question with
// save or open in front, so a test can see which dialog was asked for and with what filter.
class FakeChooser : public rz47::FileChooser {
public:
    // Empty by default, which the commands take as a cancelled dialog.
    std::optional<QString> answer;
    QStringList filters;
    std::optional<QString> chooseSave(const QString& filter) override { return ask("save " + filter); }
    std::optional<QString> chooseOpen(const QString& filter) override { return ask("open " + filter); }

private:
    std::optional<QString> ask(const QString& what)
    {
        filters << what;
        return answer;
    }
};

// Keeps the messages in order instead of opening a box that would block the test.
class FakeSink : public rz47::MessageSink {
public:
    QStringList shown;
    void show(const QString& text) override { shown << text; }
};

QString message(rz47::RecordOutcome outcome)
{
    // Converts from UTF-8 so that accented letters compare equal to what the sink received.
    return QString::fromUtf8(rz47::recordMessage(outcome).data());
}

// Runs `act` on the next modal widget once it is up, while `run` blocks.
template <typename Widget, typename Act>
void whenModal(Act act)
{
    // The timer is set before the blocking call and fires inside the dialog's own event loop, the
    // only place where code can still run. The action is copied into it; what the action captures
    // by reference stays alive because the test function is waiting in that call.
    QTimer::singleShot(0, [act] {
        QTRY_VERIFY(qobject_cast<Widget*>(QApplication::activeModalWidget()) != nullptr);
        act(qobject_cast<Widget*>(QApplication::activeModalWidget()));
    });
}

} // namespace

// Tests RecordCommands between a fake chooser and a fake sink, then the real dialog classes by
// themselves. init() runs before each test and each data row, so none sees the files, answers or
// messages of another.
class TestRecordWidget : public QObject {
    Q_OBJECT

private slots:
    void init();
    void salvaWritesChosenFile();
    void apriLoadsAndRedraws();
    void refusalTellsPupil_data();
    void refusalTellsPupil();
    void cancelDoesNothing();
    void realDialogs_data();
    void realDialogs();
    void messageBoxShowsText();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<rz47::Machine> m_machine;
    FakeChooser m_chooser;
    FakeSink m_sink;
    int m_renders = 0;
    // Declared last and so destroyed first, before the machine, chooser and sink it was built on.
    std::unique_ptr<rz47::RecordCommands> m_commands;
};

void TestRecordWidget::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_machine = std::make_unique<rz47::Machine>();
    configure(*m_machine);
    m_chooser = FakeChooser();
    m_sink = FakeSink();
    m_renders = 0;
    // Built last, on the machine just made; the previous one was tied to the machine replaced
    // above. The callback counts the redraws the commands ask for.
    m_commands = std::make_unique<rz47::RecordCommands>(*m_machine, m_chooser, m_sink, [this] { ++m_renders; });
}

void TestRecordWidget::salvaWritesChosenFile()
{
    m_chooser.answer = m_dir->filePath("prova");
    m_commands->salva();
    QCOMPARE(m_chooser.filters, QStringList{"save Documenti(*.txt)"});
    QCOMPARE(fileBytes(m_dir->filePath("prova.txt")), kWorkedExampleLine);
    QCOMPARE(m_sink.shown, QStringList());
    // Saving changes nothing on the screen, so no redraw may be asked for.
    QCOMPARE(m_renders, 0);
}

void TestRecordWidget::apriLoadsAndRedraws()
{
    // Cells (1,2) and (4,4), mechanism 3, then parameter 6 for (4,4) and 8 for (1,2).
    QVERIFY(writeFile(m_dir->filePath("prova.txt"), "\"livello2*verde*1*2*4*4*3*6*8\"\r\n"));
    m_chooser.answer = m_dir->filePath("prova.txt");
    m_commands->apri();
    QCOMPARE(m_chooser.filters, QStringList{"open Documenti(*.txt)"});
    QCOMPARE(m_machine->screen.level, std::string("livello2"));
    QCOMPARE(m_machine->screen.gear, std::string("verde"));
    QCOMPARE(m_machine->state.paramTable.at(4, 4), rz47::i16(6));
    QCOMPARE(m_machine->state.paramTable.at(1, 2), rz47::i16(8));
    QCOMPARE(m_renders, 1);
    QCOMPARE(m_sink.shown, QStringList());
}

void TestRecordWidget::refusalTellsPupil_data()
{
    // The rows just name a situation, because this slot runs before init() has made the folder and
    // machine for any of them.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("expected");
    QTest::newRow("save before the cells") << "salva" << "no cells" << message(rz47::RecordOutcome::cellsNotChosen);
    QTest::newRow("save a star") << "salva" << "star" << message(rz47::RecordOutcome::textNotSavable);
    QTest::newRow("save into a folder") << "salva" << "folder" << message(rz47::RecordOutcome::writeFailed);
    QTest::newRow("open a missing file") << "apri" << "missing" << message(rz47::RecordOutcome::fileNotFound);
    QTest::newRow("open a folder") << "apri" << "folder" << message(rz47::RecordOutcome::noValidRecord);
}

void TestRecordWidget::refusalTellsPupil()
{
    QFETCH(QString, command);
    QFETCH(QString, situation);
    QFETCH(QString, expected);
    // The file does not exist at this point. The missing situation needs nothing more and
    // therefore has no branch below.
    m_chooser.answer = m_dir->filePath("prova.txt");
    if (situation == "no cells")
        m_machine->state.row2 = 0;
    else if (situation == "star")
        m_machine->screen.gear = "b*u";
    else if (situation == "folder")
        QVERIFY(QDir(m_dir->path()).mkdir("prova.txt"));
    // Taken after the situation is set up, so it holds the altered cell or gear and shows just
    // what the command itself changes.
    const std::string before = snapshot(*m_machine);

    if (command == "salva")
        m_commands->salva();
    else
        m_commands->apri();
    QCOMPARE(m_sink.shown, QStringList{expected});
    QVERIFY(!expected.isEmpty());
    QCOMPARE(m_renders, 0);
    QCOMPARE(snapshot(*m_machine), before);
}

void TestRecordWidget::cancelDoesNothing()
{
    const std::string before = snapshot(*m_machine);
    m_commands->salva();
    m_commands->apri();
    // Both commands must have asked; without this check, commands that did nothing at all would
    // pass too.
    QCOMPARE(m_chooser.filters.size(), 2);
    QCOMPARE(m_sink.shown, QStringList());
    QCOMPARE(m_renders, 0);
    QCOMPARE(snapshot(*m_machine), before);
}

void TestRecordWidget::realDialogs_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("accept");
    QTest::newRow("save on an existing file") << true << true;
    QTest::newRow("save cancelled") << true << false;
    QTest::newRow("open a file") << false << true;
    QTest::newRow("open cancelled") << false << false;
}

void TestRecordWidget::realDialogs()
{
    QFETCH(bool, save);
    QFETCH(bool, accept);
    const QString existing = m_dir->filePath("prova.txt");
    QVERIFY(writeFile(existing, kWorkedExampleLine));
    QWidget window;
    window.show();
    rz47::DialogFileChooser chooser(&window);

    // Prepared before the chooser is called, since that call returns only when the dialog closes.
    whenModal<QFileDialog>([&](QFileDialog* dialog) {
        QCOMPARE(dialog->nameFilters(), QStringList{"Documenti(*.txt)"});
        if (!accept) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(m_dir->path());
        dialog->selectFile(existing);
        // An overwrite question would come up as a second modal box; it
        // must not, since saving only appends.
        QTimer::singleShot(200, [dialog] {
            // Closes both boxes if the question does appear. The chooser then returns no file and
            // the comparison below fails, where otherwise the test would hang.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box->reject();
                dialog->reject();
            }
        });
        // accept() is protected in QFileDialog, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const auto chosen = save ? chooser.chooseSave(rz47::kRecordFilter) : chooser.chooseOpen(rz47::kRecordFilter);
    QCOMPARE(chosen.has_value(), accept);
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link, which gives one file two spellings.
    if (accept)
        QCOMPARE(QFileInfo(*chosen).canonicalFilePath(), QFileInfo(existing).canonicalFilePath());
}

void TestRecordWidget::messageBoxShowsText()
{
    QWidget window;
    window.setWindowTitle("Zavorizo Revazeruze RZ47");
    window.show();
    rz47::MessageBoxSink sink(&window);
    // Text and title are copied out while the box is up and compared once show() has returned.
    QString seenText;
    QString seenTitle;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        seenText = box->text();
        seenTitle = box->windowTitle();
        box->accept();
    });
    sink.show(message(rz47::RecordOutcome::noValidRecord));
    QCOMPARE(seenText, message(rz47::RecordOutcome::noValidRecord));
    // The box must bear the title of the window it belongs to, which is why the window is given
    // one above.
    QCOMPARE(seenTitle, QString("Zavorizo Revazeruze RZ47"));
}

// Creates the QApplication that the widgets and dialogs here cannot do without.
QTEST_MAIN(TestRecordWidget)
#include "tst_record_widget.moc"
