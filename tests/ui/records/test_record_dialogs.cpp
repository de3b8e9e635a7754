// The window's layer of the record commands, with the dialogs replaced, and
// the real dialog and message box driven on the offscreen platform.
#include <QtTest>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTreeWidget>

#include <chrono>
#include <unistd.h>

#include "ui/records/record_dialogs.h"
#include "tests/records/record_fixtures.h"

using namespace rz47::test;

Q_DECLARE_METATYPE(rz47::RecordOutcome)

namespace {

// Answers at once in place of the file dialog and logs each question, so a test can check both
// which dialog was asked for and with what filter.
class FakeChooser : public rz47::FileChooser {
public:
    // Empty stands for a cancelled dialog, which is also the state init() leaves.
    std::optional<QString> answer;
    QStringList filters;
    std::optional<QString> chooseSave(const QString& filter) override { return ask("save " + filter); }
    std::optional<QString> chooseOpen(const QString& filter) override { return ask("open " + filter); }

private:
    // Both kinds of question share one log and one answer; the prefix tells them apart, as in
    // "save Documenti(*.txt)" against "open Documenti(*.txt)".
    std::optional<QString> ask(const QString& what)
    {
        filters << what;
        return answer;
    }
};

// Returns the prepared index whatever it is offered, so the index must fit the records the command
// passes; an empty answer means the pupil gave up.
class FakeRecordChooser : public rz47::RecordChooser {
public:
    std::optional<std::size_t> answer;
    QStringList offered;  // "level gear" of each record, per question
    std::optional<std::size_t> chooseRecord(const std::vector<rz47::Record>& records) override
    {
        QStringList names;
        for (const auto& r : records)
            names << QString::fromStdString(r.level + " " + r.gear);
        // One entry per question, not per record: three records give a single string such as
        // "livello3 blu, livello2 verde, livello4 grigio", and an empty list means nobody was
        // asked.
        offered << names.join(", ");
        return answer;
    }
};

class FakeSink : public rz47::MessageSink {
public:
    QStringList shown;
    void show(const QString& text) override { shown << text; }
};

// What the pupil is shown of a file chosen in the dialog, named `fileName`.
QString message(rz47::RecordOutcome outcome, const std::string& fileName = {})
{
    // The origin is fixed to the dialog here; messages for a file named at start are worded
    // differently and are checked in messagesNameTheFile().
    return QString::fromStdString(rz47::recordMessage(outcome, rz47::FileOrigin::dialog, fileName));
}

// One record per line, ended by CRLF: the quotes enclose nine fields parted by "*", first level
// and gear, then seven numbers.
const QByteArray kSecondLine = "\"livello2*verde*1*2*4*4*3*6*8\"\r\n";
const QByteArray kThirdLine = "\"livello4*grigio*4*4*4*4*9*7*7\"\r\n";

// Runs `act` on the next modal widget once it is up, while `run` blocks.
template <typename Widget, typename Act>
void whenModal(Act act)
{
    // The timer can fire only once an event loop runs, normally the dialog's own, so whenModal()
    // must be called before the blocking call. `act` is copied because this function has returned
    // by then; what `act` itself captures by reference must outlive the dialog.
    QTimer::singleShot(0, [act] {
        QTRY_VERIFY(qobject_cast<Widget*>(QApplication::activeModalWidget()) != nullptr);
        act(qobject_cast<Widget*>(QApplication::activeModalWidget()));
    });
}

}  // namespace

// The fakes are members because the command object is built on them once, in init(), while each
// test sets their answers afterwards.
class TestRecordDialogs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void salvaWritesChosenFile();
    void apriLoadsAndRedraws();
    void refusalTellsPupil_data();
    void refusalTellsPupil();
    void cancelDoesNothing();
    void saveTellsWhereRecordWent_data();
    void saveTellsWhereRecordWent();
    void apriChoosesAmongRecords_data();
    void apriChoosesAmongRecords();
    void messagesNameTheFile_data();
    void messagesNameTheFile();
    void recordDialogByKeyboard_data();
    void recordDialogByKeyboard();
    void realDialogs_data();
    void realDialogs();
    void messageBoxShowsText();
    void heldFileKeepsWindowLive_data();
    void heldFileKeepsWindowLive();

private:
    void salva();

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<rz47::Machine> m_machine;
    FakeChooser m_chooser;
    FakeRecordChooser m_records;
    FakeSink m_sink;
    // Counts calls of the redraw callback given to the command object; a refused, cancelled or
    // saving command must leave it at 0.
    int m_renders = 0;
    // Declared last so that it is destroyed first, before the machine, chooser and sink it was
    // built with.
    std::unique_ptr<rz47::RecordDialogs> m_commands;
};

void TestRecordDialogs::init()
{
    // Replacing the pointer also deletes the previous row's folder, so "prova.txt" starts out
    // absent every time.
    m_dir = std::make_unique<QTemporaryDir>();
    m_machine = std::make_unique<rz47::Machine>();
    configure(*m_machine);
    // Assigned in place rather than created anew, so the fakes keep their addresses and only lose
    // earlier answers and logs.
    m_chooser = FakeChooser();
    m_records = FakeRecordChooser();
    m_sink = FakeSink();
    m_renders = 0;
    m_commands = std::make_unique<rz47::RecordDialogs>(*m_machine, m_chooser, m_sink, [this] { ++m_renders; });
}

// Saves, and waits for the save's own thread to end.
void TestRecordDialogs::salva()
{
    // The spy has to exist before the command starts: a refused or cancelled save may end inside
    // the call, and a spy made later would miss it. For the same reason the wait is skipped when
    // the signal has already come, since waiting for a second one would only time out.
    QSignalSpy done(m_commands.get(), &rz47::RecordDialogs::saveDone);
    m_commands->salva();
    if (done.isEmpty())
        QVERIFY(done.wait(10000));
    QVERIFY(!m_commands->saving());
}

void TestRecordDialogs::salvaWritesChosenFile()
{
    // Chosen without a suffix: the record is expected in "prova.txt", so the command has to add
    // ".txt" itself.
    m_chooser.answer = m_dir->filePath("prova");
    salva();
    QCOMPARE(m_chooser.filters, QStringList{"save Documenti(*.txt)"});
    QCOMPARE(fileBytes(m_dir->filePath("prova.txt")), kWorkedExampleLine);
    QCOMPARE(m_sink.shown, QStringList());
    // Saving changes nothing on the machine's screen, hence no redraw.
    QCOMPARE(m_renders, 0);
}

void TestRecordDialogs::apriLoadsAndRedraws()
{
    QVERIFY(writeFile(m_dir->filePath("prova.txt"), "\"livello2*verde*1*2*4*4*3*6*8\"\r\n"));
    m_chooser.answer = m_dir->filePath("prova.txt");
    m_commands->apri();
    QCOMPARE(m_chooser.filters, QStringList{"open Documenti(*.txt)"});
    QCOMPARE(m_machine->screen().level, std::string("livello2"));
    QCOMPARE(m_machine->screen().gear, std::string("verde"));
    // The four numbers after the gear name two cells, 1*2 and 4*4. Of the closing 3*6*8, the 6
    // belongs in the second cell (4, 4) and the 8 in the first (1, 2), so swapped cells or values
    // would show here.
    QCOMPARE(m_machine->state().paramTable.at(4, 4), rz47::i16(6));
    QCOMPARE(m_machine->state().paramTable.at(1, 2), rz47::i16(8));
    QCOMPARE(m_renders, 1);
    QCOMPARE(m_sink.shown, QStringList());
}

// clang-format off
void TestRecordDialogs::refusalTellsPupil_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("situation");
    QTest::addColumn<QString>("expected");
    QTest::newRow("save before the cells") << "salva" << "no cells" << message(rz47::RecordOutcome::cellsNotChosen);
    // The star parts the fields of a record line, so a gear name that contains one could not be
    // read back.
    QTest::newRow("save a star") << "salva" << "star" << message(rz47::RecordOutcome::textNotSavable);
    QTest::newRow("save into a folder") << "salva" << "folder" << message(rz47::RecordOutcome::writeFailed);
    // Written out in full instead of taken from message(), so this row also pins the wording
    // itself, with the file name and the assurance that the machine is unchanged.
    QTest::newRow("open a missing file") << "apri" << "missing" << QString::fromUtf8("File non trovato: «prova.txt». La macchina non è stata cambiata.");
    QTest::newRow("open a folder") << "apri" << "folder" << message(rz47::RecordOutcome::fileIsFolder, "prova.txt");
}
// clang-format on

void TestRecordDialogs::refusalTellsPupil()
{
    QFETCH(QString, command);
    QFETCH(QString, situation);
    QFETCH(QString, expected);
    m_chooser.answer = m_dir->filePath("prova.txt");
    // The "missing" situation has no branch: the folder is new, so the chosen file is not there.
    if (situation == "no cells")
        restore(*m_machine, [](rz47::MachineState& s, rz47::DisplayTexts&) { s.row2 = 0; });
    else if (situation == "star")
        typeGear(*m_machine, "b*u");
    else if (situation == "folder")
        QVERIFY(QDir(m_dir->path()).mkdir("prova.txt"));
    // Taken after the situation is set up, because "no cells" and "star" change the machine
    // themselves.
    const std::string before = snapshot(*m_machine);

    if (command == "salva")
        salva();
    else
        m_commands->apri();
    QCOMPARE(m_sink.shown, QStringList{expected});
    // Without this, an outcome that has no text would match an empty message and the row would
    // pass while telling the pupil nothing.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(m_renders, 0);
    QCOMPARE(snapshot(*m_machine), before);
}

void TestRecordDialogs::cancelDoesNothing()
{
    // init() left the chooser without an answer, so both commands below meet a cancelled dialog.
    const std::string before = snapshot(*m_machine);
    salva();
    m_commands->apri();
    // Two questions show that both commands got as far as asking, and did not stop earlier for
    // another reason.
    QCOMPARE(m_chooser.filters.size(), 2);
    QCOMPARE(m_sink.shown, QStringList());
    QCOMPARE(m_renders, 0);
    QCOMPARE(snapshot(*m_machine), before);
}

// clang-format off
void TestRecordDialogs::saveTellsWhereRecordWent_data()
{
    QTest::addColumn<QByteArray>("earlier");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("notice");
    QTest::newRow("new file") << QByteArray() << "prova"
                              << QString::fromUtf8("Configurazione salvata nel file prova.txt: è il record numero 1.");
    QTest::newRow("third record") << kWorkedExampleLine + kSecondLine << "prova.txt"
                                  << QString::fromUtf8("Configurazione salvata nel file prova.txt: è il record numero 3.");
    // Only valid records are counted: the note and the cut-off line are passed over, the earlier
    // whole record is number 1 and the new one number 2, though it stands on the fourth line.
    QTest::newRow("after a note and a broken line")
        << "nota del maestro\r\n" + kSecondLine + "\"livello2*ve\r\n" << "prova.txt"
        << QString::fromUtf8("Configurazione salvata nel file prova.txt: è il record numero 2.");
}
// clang-format on

// Where the record went is a line under the machine, never a box.
void TestRecordDialogs::saveTellsWhereRecordWent()
{
    QFETCH(QByteArray, earlier);
    QFETCH(QString, chosen);
    QFETCH(QString, notice);
    if (!earlier.isEmpty())
        QVERIFY(writeFile(m_dir->filePath("prova.txt"), earlier));
    QSignalSpy notices(m_commands.get(), &rz47::RecordDialogs::notice);
    m_chooser.answer = m_dir->filePath(chosen);
    salva();
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).at(0).toString(), notice);
    QCOMPARE(m_sink.shown, QStringList());
    // Saving appends: what was in the file, notes and broken lines included, must stay byte for
    // byte in front of the new record.
    QCOMPARE(fileBytes(m_dir->filePath("prova.txt")), earlier + kWorkedExampleLine);
}

// clang-format off
void TestRecordDialogs::apriChoosesAmongRecords_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("withChooser");
    QTest::addColumn<int>("answer");  // -1: the pupil gives up
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("level");  // after the command
    const QByteArray three = kWorkedExampleLine + kSecondLine + kThirdLine;
    QTest::newRow("one record: no question") << kWorkedExampleLine << true << 0 << "" << "livello3";
    QTest::newRow("second of three") << three << true << 1 << "livello3 blu, livello2 verde, livello4 grigio"
                                     << "livello2";
    QTest::newRow("last of three") << three << true << 2 << "livello3 blu, livello2 verde, livello4 grigio"
                                   << "livello4";
    // The answer is an index into the records offered, not into the lines of the file: index 1 is
    // "livello4 grigio", which stands on the third line.
    QTest::newRow("broken lines left out")
        << kWorkedExampleLine + "appunti\r\n" + kThirdLine << true << 1 << "livello3 blu, livello4 grigio"
        << "livello4";
    QTest::newRow("given up") << three << true << -1 << "livello3 blu, livello2 verde, livello4 grigio"
                              << "livello1";
    // No record chooser is set in this row, so the 2 is never returned to anyone; being 0 or more,
    // it only makes the test expect one redraw.
    QTest::newRow("named at start: the first") << three << false << 2 << "" << "livello3";
}
// clang-format on

void TestRecordDialogs::apriChoosesAmongRecords()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, withChooser);
    QFETCH(int, answer);
    QFETCH(QString, offered);
    QFETCH(QString, level);
    QVERIFY(writeFile(m_dir->filePath("prova.txt"), file));
    // None of the records in the files has this level, so finding "livello1" afterwards proves
    // that nothing was loaded.
    typeLevel(*m_machine, "livello1");
    if (withChooser)
        m_commands->setRecordChooser(&m_records);
    // For -1 the fake keeps its empty answer, which is how giving up looks to the command.
    if (answer >= 0)
        m_records.answer = static_cast<std::size_t>(answer);
    m_chooser.answer = m_dir->filePath("prova.txt");
    m_commands->apri();
    QCOMPARE(m_records.offered, offered.isEmpty() ? QStringList() : QStringList{offered});
    QCOMPARE(QString::fromStdString(m_machine->screen().level), level);
    QCOMPARE(m_renders, answer >= 0 ? 1 : 0);
    QCOMPARE(m_sink.shown, QStringList());
}

// clang-format off
void TestRecordDialogs::messagesNameTheFile_data()
{
    QTest::addColumn<bool>("commandLine");
    QTest::addColumn<QByteArray>("file");  // "<missing>": no file
    QTest::addColumn<QString>("says");
    QTest::newRow("chosen, missing") << false << QByteArray("<missing>") << QString::fromUtf8("file non trovato: «prova.txt»");
    QTest::newRow("named at start, missing") << true << QByteArray("<missing>") << QString::fromUtf8("file non trovato: «prova.txt»");
    QTest::newRow("chosen, no record") << false << QByteArray("appunti\r\n") << "Il file scelto non contiene";
    QTest::newRow("named at start, no record")
        << true << QByteArray("appunti\r\n") << "Il file indicato all'avvio non contiene";
    QTest::newRow("chosen, a folder")
        << false << QByteArray("<folder>") << QString::fromUtf8("Non è possibile leggere il file prova.txt: è una cartella");
    QTest::newRow("named at start, no right to read")
        << true << QByteArray("<forbidden>")
        << QString::fromUtf8("Non è possibile leggere il file prova.txt: non hai il permesso di leggerlo");
}
// clang-format on

void TestRecordDialogs::messagesNameTheFile()
{
    QFETCH(bool, commandLine);
    QFETCH(QByteArray, file);
    QFETCH(QString, says);
    const QString target = m_dir->filePath("prova.txt");
    // Held in an optional so that it covers only the command: it starts after the file is written
    // and is ended before the results are checked.
    std::optional<ReadsAsStranger> stranger;
    if (file == "<folder>") {
        QVERIFY(QDir(m_dir->path()).mkdir("prova.txt"));
    } else if (file == "<forbidden>") {
        QVERIFY(writeForbiddenFile(target, kWorkedExampleLine));
        stranger.emplace();
        // Some users, root among them, can read a file whatever its rights say; the refusal cannot
        // be brought about there, so the row is skipped.
        if (!ReadsAsStranger::kept(target))
            QSKIP("the rights of a file keep no reader out here");
    } else if (file != "<missing>") {
        QVERIFY(writeFile(target, file));
    }
    if (commandLine)
        m_commands->setOrigin(rz47::FileOrigin::commandLine);
    m_chooser.answer = target;
    m_commands->apri();
    stranger.reset();
    QCOMPARE(m_sink.shown.size(), 1);
    const QString shown = m_sink.shown.at(0);
    // Case is ignored because the rows give the phrase in lower case, "file non trovato", while a
    // message may open with a capital.
    QVERIFY2(shown.contains(says, Qt::CaseInsensitive), qPrintable(shown));
    // One fault, never another's words with it.
    QCOMPARE(int(shown.contains("non trovato")) + int(shown.contains("record valido")) +
                 int(shown.contains(QString::fromUtf8("Non è possibile leggere"))),
             1);
    // "Scelto" would speak of a choice in a dialog, which a pupil who named the file at start did
    // not make.
    if (commandLine)
        QVERIFY(!m_sink.shown.at(0).contains("scelto"));
}

// clang-format off
void TestRecordDialogs::recordDialogByKeyboard_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("chosen");  // -1: none
    QTest::newRow("Enter takes the first") << QList<int>{Qt::Key_Return} << 0;
    QTest::newRow("down, Enter") << QList<int>{Qt::Key_Down, Qt::Key_Return} << 1;
    QTest::newRow("down twice, keypad Enter") << QList<int>{Qt::Key_Down, Qt::Key_Down, Qt::Key_Enter} << 2;
    // Down comes first so that a row other than the first is current; Escape must still yield no
    // record, not the one last highlighted.
    QTest::newRow("Escape gives up") << QList<int>{Qt::Key_Down, Qt::Key_Escape} << -1;
}
// clang-format on

void TestRecordDialogs::recordDialogByKeyboard()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, chosen);
    QWidget window;
    window.show();
    rz47::DialogRecordChooser chooser(&window);
    const std::vector<rz47::Record> records = {
        {"livello3", "blu", 2, 1, 3, 4, 7, 5, 9},
        {"livello2", "verde", 1, 2, 4, 4, 3, 6, 8},
        {"livello4", "grigio", 4, 4, 4, 4, 9, 7, 7},
    };
    QStringList rows;
    bool leftOpen = false;
    // Runs inside chooseRecord(), so the locals it captures by reference are still alive.
    whenModal<QDialog>([&](QDialog* dialog) {
        auto* list = dialog->findChild<QTreeWidget*>("records");
        QVERIFY(list);
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            // The first column counts from 1 for the pupil, while the result of chooseRecord()
            // counts from 0: "2 livello2 verde" is index 1.
            rows << item->text(0) + " " + item->text(1) + " " + item->text(2);
        }
        // Plain Enter can take the first record only if that row is current before any key is
        // pressed.
        QCOMPARE(list->currentItem(), list->topLevelItem(0));
        for (const int key : keys)
            QTest::keyClick(list, static_cast<Qt::Key>(key));
        // A dialog the keys left open would hang the test.
        QTimer::singleShot(500, dialog, [dialog, &leftOpen] {
            // The forced reject gives the same empty result as Escape, so the flag is what tells a
            // dialog stuck open from one given up. The timer is bound to the dialog and is dropped
            // if the dialog is destroyed sooner.
            leftOpen = true;
            dialog->reject();
        });
    });
    const auto result = chooser.chooseRecord(records);
    QVERIFY(!leftOpen);
    QCOMPARE(rows, (QStringList{"1 livello3 blu", "2 livello2 verde", "3 livello4 grigio"}));
    QCOMPARE(result.has_value() ? int(*result) : -1, chosen);
}

// clang-format off
void TestRecordDialogs::realDialogs_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("accept");
    QTest::newRow("save on an existing file") << true << true;
    QTest::newRow("save cancelled") << true << false;
    QTest::newRow("open a file") << false << true;
    QTest::newRow("open cancelled") << false << false;
}
// clang-format on

void TestRecordDialogs::realDialogs()
{
    QFETCH(bool, save);
    QFETCH(bool, accept);
    const QString existing = m_dir->filePath("prova.txt");
    QVERIFY(writeFile(existing, kWorkedExampleLine));
    QWidget window;
    window.show();
    rz47::DialogFileChooser chooser(&window);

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
            // Queued before the accept below, because an overwrite question would block inside it.
            // Closing both the box and the dialog leaves no chosen file, so the test fails on the
            // check of `chosen` instead of hanging.
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box->reject();
                dialog->reject();
            }
        });
        // Called by name because QFileDialog makes accept() protected.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const auto chosen = save ? chooser.chooseSave(rz47::kRecordFilter) : chooser.chooseOpen(rz47::kRecordFilter);
    QCOMPARE(chosen.has_value(), accept);
    if (accept)
        QCOMPARE(QFileInfo(*chosen).canonicalFilePath(), QFileInfo(existing).canonicalFilePath());
}

void TestRecordDialogs::messageBoxShowsText()
{
    QWidget window;
    window.setWindowTitle("Zavorizo Revazeruze RZ47");
    window.show();
    rz47::MessageBoxSink sink(&window);
    QString seenText;
    QString seenTitle;
    whenModal<QMessageBox>([&](QMessageBox* box) {
        // Text and title are copied while the box is up, since show() returns only after it has
        // been closed.
        seenText = box->text();
        seenTitle = box->windowTitle();
        box->accept();
    });
    sink.show(message(rz47::RecordOutcome::noValidRecord));
    QCOMPARE(seenText, message(rz47::RecordOutcome::noValidRecord));
    // The box has to carry the title of the window it was given as parent.
    QCOMPARE(seenTitle, QString("Zavorizo Revazeruze RZ47"));
}

namespace {

// When the window painted.
class PaintTimes : public QObject {
public:
    std::vector<std::chrono::steady_clock::time_point> times;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            times.push_back(std::chrono::steady_clock::now());
        // The base class lets the event through, so the window still paints and watching does not
        // alter what is measured.
        return QObject::eventFilter(watched, event);
    }
    // The longest time without a paint from `from` to `to`.
    std::chrono::milliseconds longestGap(std::chrono::steady_clock::time_point from,
                                         std::chrono::steady_clock::time_point to) const
    {
        // The stretches before the first paint and after the last count too: paints at 20 and 70
        // ms between 0 and 100 give gaps of 20, 50 and 30, so 50. With no paint at all the result
        // is the whole span. `times` is in ascending order, as the filter appends readings of a
        // steady clock.
        std::chrono::steady_clock::duration longest{};
        auto last = from;
        for (const auto t : times)
            if (t > from && t <= to) {
                longest = std::max(longest, t - last);
                last = t;
            }
        longest = std::max(longest, to - last);
        return std::chrono::duration_cast<std::chrono::milliseconds>(longest);
    }
};

}  // namespace

// clang-format off
void TestRecordDialogs::heldFileKeepsWindowLive_data()
{
    QTest::addColumn<bool>("giveUp");
    QTest::newRow("the pupil gives up") << true;
    QTest::newRow("the other program lets go") << false;
}
// clang-format on

// Another program holds the file (an open file description lock of this
// process stands apart from the save's own): the window goes on painting,
// the pupil is told within 5 s in a box with "Annulla", and either gives up
// (the file stays as it was, nothing more is said) or the save goes through
// once the file is let go.
void TestRecordDialogs::heldFileKeepsWindowLive()
{
    QFETCH(bool, giveUp);
    const QString file = m_dir->filePath("prova.txt");
    QVERIFY(writeFile(file, kWorkedExampleLine));
    FileHolder holder(file);
    QVERIFY(holder.holds());

    QWidget window;
    window.resize(320, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    rz47::SaveWaitDialog dialog(&window);
    connect(m_commands.get(), &rz47::RecordDialogs::saveWaiting, &dialog, &rz47::SaveWaitDialog::showText);
    // Hidden rather than rejected: rejecting would emit the signal connected on the next line and
    // so ask to give up a save that has just ended.
    connect(m_commands.get(), &rz47::RecordDialogs::saveWaitOver, &dialog, &QDialog::hide);
    connect(&dialog, &QDialog::rejected, m_commands.get(), &rz47::RecordDialogs::giveUpSave);
    PaintTimes paints;
    window.installEventFilter(&paints);
    QTimer repaint;
    // A repaint is asked for every 10 ms, so a long gap between paints means that the event loop
    // was held up, not that there was nothing to draw.
    repaint.setInterval(10);
    connect(&repaint, &QTimer::timeout, &window, qOverload<>(&QWidget::update));
    repaint.start();

    QSignalSpy waiting(m_commands.get(), &rz47::RecordDialogs::saveWaiting);
    QSignalSpy done(m_commands.get(), &rz47::RecordDialogs::saveDone);
    QSignalSpy notices(m_commands.get(), &rz47::RecordDialogs::notice);
    m_chooser.answer = file;
    const auto start = std::chrono::steady_clock::now();
    // Called directly, not through the helper salva(), which would sit waiting for an end that
    // cannot come while the file is held.
    m_commands->salva();
    // The call has returned with the save still running, which is what leaves this thread free to
    // paint.
    QVERIFY(m_commands->saving());
    QVERIFY(waiting.wait(5000));
    const auto told = std::chrono::steady_clock::now() - start;
    QVERIFY(told <= std::chrono::seconds(5));
    QCOMPARE(waiting.at(0).at(0).toString(), QString::fromStdString(rz47::saveWaitingNotice("prova.txt")));
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.findChild<QLabel*>("testo")->text(), waiting.at(0).at(0).toString());
    // The save must go on waiting after the notice: 300 ms later it has neither ended by itself
    // nor written past the lock.
    QTest::qWait(300);
    QVERIFY(done.isEmpty());
    if (giveUp) {
        auto* cancel = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
        QCOMPARE(cancel->text(), QString("Annulla"));
        QTest::mouseClick(cancel, Qt::LeftButton);
    } else {
        QVERIFY(holder.letGo());
    }
    // From here both rows need the event loop to run, so that the end of the save, which works on
    // its own thread, can reach the window.
    QVERIFY(done.wait(5000));
    const auto end = std::chrono::steady_clock::now();
    repaint.stop();
    const auto gap = paints.longestGap(start, end);
    qInfo("told after %lld ms; longest time without a paint while the save waited: %lld ms",
          static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(told).count()),
          static_cast<long long>(gap.count()));
    // The span runs from the call of salva() to the end of the save, so starting, waiting and
    // finishing must each keep the window from standing still for 100 ms, about ten missed
    // repaints.
    QVERIFY(gap < std::chrono::milliseconds(100));
    QVERIFY(!dialog.isVisible());
    // Reading the outcome back out of the spy's QVariant is what needs the metatype declared at
    // the top. A save given up ends as fileInUse, yet the sink stays empty because the pupil
    // already knows.
    QCOMPARE(done.at(0).at(0).value<rz47::RecordOutcome>(),
             giveUp ? rz47::RecordOutcome::fileInUse : rz47::RecordOutcome::saved);
    QCOMPARE(m_sink.shown, QStringList());
    QCOMPARE(notices.size(), giveUp ? 0 : 1);
    // The machine holds the same configuration as the line already in the file, so a save that
    // goes through leaves that line twice.
    QCOMPARE(fileBytes(file), giveUp ? kWorkedExampleLine : kWorkedExampleLine + kWorkedExampleLine);
}

// Supplies a main() with a QApplication, which the widgets here need, and runs the private slots
// as tests.
QTEST_MAIN(TestRecordDialogs)
#include "test_record_dialogs.moc"
