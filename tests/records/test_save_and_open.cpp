// The salva and apri commands on real files.
#include <QtTest>

#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

#include "model/tutor_lines.h"
#include "notebook/notebook.h"
#include "records/save_and_open.h"
#include "tests/records/record_fixtures.h"

using rz47::RecordOutcome;
using namespace rz47::test;

// Lets the data tables below carry a RecordOutcome column through QVariant. The macro specialises
// a Qt template, so it has to stand outside any namespace, after the using-declaration that makes
// the short name known.
Q_DECLARE_METATYPE(RecordOutcome)

namespace rz47 {

// A colour as a failed comparison prints it.
char* toString(const Rgb& colour)
{
    // QCOMPARE finds this overload by argument-dependent lookup, which is why it sits in the
    // namespace of Rgb. QTest::toString returns a heap copy that the test framework frees, so a
    // pointer into a local string would not do here.
    return QTest::toString(QStringLiteral("rgb(%1, %2, %3)").arg(colour.r).arg(colour.g).arg(colour.b));
}

}  // namespace rz47

namespace {

// Turns a Qt path into the bytes the file system uses, wrapped as the click functions take it: a
// value stands for a chosen file, an empty optional for a dialog that was cancelled.
std::optional<std::string> path(const QString& p) { return QFile::encodeName(p).toStdString(); }

// The names come sorted, so two listings can be compared directly. Hidden brings in dot files,
// such as a temporary or lock file left behind, and System brings in named pipes and links to
// devices, which QDir would otherwise leave out.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace

// Runs salvaClick and apriClick on real files in temporary folders and compares the outcome, the
// bytes on disk and the machine. A slot with a _data partner runs once for each row of that table.
// A record line holds nine fields parted by stars: level, gear, row2, col2, row1, col1, mechanism,
// then the parameter at (row1, col1) and the one at (row2, col2). The second cell thus comes first
// among the subscripts but last among the parameters.
class TestSaveAndOpen : public QObject {
    Q_OBJECT

private slots:
    void saveThenLoadWorkedExample();
    void twoSavesThenLoadRestoresFirst();
    void saveName_data();
    void saveName();
    void saveGoesToChosenFolder();
    void cancelDoesNothing();
    void saveRefused_data();
    void saveRefused();
    void writeFailure_data();
    void writeFailure();
    void faultNamed_data();
    void faultNamed();
    void sizeLimitKeepsEarlierLines_data();
    void sizeLimitKeepsEarlierLines();
    void appendAfterUnendedLine_data();
    void appendAfterUnendedLine();
    void saveKeepsTheFile_data();
    void saveKeepsTheFile();
    void heldFileWaitsThenGivesUp_data();
    void heldFileWaitsThenGivesUp();
    void loadAccepted_data();
    void loadAccepted();
    void loadRefused_data();
    void loadRefused();
    void loadReadsOnlyStartOfHugeFile();
    void machineOfTheClass();
};

// Saves one machine and loads the file into another, so what matches in the second has come
// through the file. The line livello3*blu*2*1*3*4*7*5*9 gives the cells (2,1) and (3,4), mechanism
// 7, parameter 5 at (3,4) and parameter 9 at (2,1).
void TestSaveAndOpen::saveThenLoadWorkedExample()
{
    QTemporaryDir dir;
    rz47::Machine saved;
    configure(saved);
    const std::string before = snapshot(saved);
    QCOMPARE(rz47::salvaClick(saved, path(dir.filePath("prova"))), RecordOutcome::saved);
    // Saving must leave the machine as it was, so the snapshot from before still fits.
    QCOMPARE(snapshot(saved), before);
    QCOMPARE(fileBytes(dir.filePath("prova.txt")), kWorkedExampleLine);

    FakeMovie movie;
    FakeObserver observer;
    rz47::Machine loaded(rz47::Ports{nullptr, nullptr, nullptr, &movie, &observer});
    // The table starts full of ones, a value neither loaded parameter has. After the load (3,4)
    // must hold 5 and (2,1) must hold 9, while (1,1), a cell the record does not name, must still
    // hold 1.
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            restore(loaded, [&](rz47::MachineState& s, rz47::DisplayTexts&) { s.paramTable.at(r, c) = 1; });
    // An old output and a running count: the load has to empty the first and leave the second at
    // 6.
    restore(loaded, [&](rz47::MachineState& s, rz47::DisplayTexts& d) {
        d.out1 = "12";
        s.experimentCount = 6;
    });
    QCOMPARE(rz47::apriClick(loaded, path(dir.filePath("prova.txt"))), RecordOutcome::loaded);

    QCOMPARE(loaded.screen().level, std::string("livello3"));
    QCOMPARE(loaded.screen().gear, std::string("blu"));
    QCOMPARE(loaded.state().row2, rz47::i16(2));
    QCOMPARE(loaded.state().col2, rz47::i16(1));
    QCOMPARE(loaded.state().row1, rz47::i16(3));
    QCOMPARE(loaded.state().col1, rz47::i16(4));
    QCOMPARE(loaded.state().mechanism, rz47::i16(7));
    QCOMPARE(loaded.state().paramTable.at(3, 4), rz47::i16(5));
    QCOMPARE(loaded.state().paramTable.at(2, 1), rz47::i16(9));
    QCOMPARE(loaded.state().paramTable.at(1, 1), rz47::i16(1));
    QCOMPARE(loaded.state().experimentCount, rz47::i16(6));
    // The gear box's Change: emptied displays, the blue movie, blue colours.
    QCOMPARE(loaded.screen().out1, std::string());
    // Comparing the whole list also fixes the number of loads: a second movie load, even of the
    // same file, would fail here.
    QCOMPARE(movie.loads, std::vector<std::string>{"blu.swf"});
    QCOMPARE(loaded.screen().out1Colour, (rz47::Rgb{0, 0, 255}));
    QCOMPARE(loaded.screen().combo2Back, (rz47::Rgb{0, 0, 255}));
    // Level, gear, cells and mechanism all change, yet the observer must hear of one change, not
    // one per field.
    QCOMPARE(observer.changes, std::vector<rz47::ConfigurationChange>{rz47::ConfigurationChange::recordLoaded});
}

// Two saves go to one file, chosen first without and then with its extension, so the second must
// append. A load without a picker then takes the first record, although the machine still holds
// the values of the second.
void TestSaveAndOpen::twoSavesThenLoadRestoresFirst()
{
    QTemporaryDir dir;
    rz47::Machine m;
    configure(m);
    QCOMPARE(rz47::salvaClick(m, path(dir.filePath("prova"))), RecordOutcome::saved);
    typeLevel(m, "livello1");
    typeGear(m, "verde");
    // Both cells are set to (1,2), so the one parameter 14 is written twice and the line ends in
    // 14*14. Mechanism 7 stays from configure and is the same in both records.
    restore(m, [&](rz47::MachineState& s, rz47::DisplayTexts&) {
        s.row1 = s.row2 = 1;
        s.col1 = s.col2 = 2;
        s.paramTable.at(1, 2) = 14;
    });
    QCOMPARE(rz47::salvaClick(m, path(dir.filePath("prova.txt"))), RecordOutcome::saved);
    QCOMPARE(fileBytes(dir.filePath("prova.txt")), kWorkedExampleLine + "\"livello1*verde*1*2*1*2*7*14*14\"\r\n");

    QCOMPARE(rz47::apriClick(m, path(dir.filePath("prova.txt"))), RecordOutcome::loaded);
    // A freshly configured machine gives the texts to expect, since the first record was saved
    // from that very setup.
    rz47::Machine expected;
    configure(expected);
    QCOMPARE(m.screen().level, expected.screen().level);
    QCOMPARE(m.screen().gear, expected.screen().gear);
    QCOMPARE(std::tuple(m.state().row2, m.state().col2, m.state().row1, m.state().col1, m.state().mechanism),
             std::tuple(rz47::i16(2), rz47::i16(1), rz47::i16(3), rz47::i16(4), rz47::i16(7)));
    QCOMPARE(m.state().paramTable.at(3, 4), rz47::i16(5));
    QCOMPARE(m.state().paramTable.at(2, 1), rz47::i16(9));
}

// clang-format off
void TestSaveAndOpen::saveName_data()
{
    // The rule behind the rows: .txt is added unless the name already ends in it, in small letters
    // or capitals. So PROVA.TXT stays as it is, while prova.dat becomes prova.dat.txt and
    // prova.txt.bak becomes prova.txt.bak.txt.
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("written");
    QTest::newRow("typed without extension") << "prova" << "prova.txt";
    QTest::newRow("picked existing record file") << "prova.txt" << "prova.txt";
    QTest::newRow("extension in capitals") << "PROVA.TXT" << "PROVA.TXT";
    QTest::newRow("other extension") << "prova.dat" << "prova.dat.txt";
    QTest::newRow("txt inside the name") << "prova.txt.bak" << "prova.txt.bak.txt";
    QTest::newRow("accented name") << "classe 3ª àè" << "classe 3ª àè.txt";
}
// clang-format on

void TestSaveAndOpen::saveName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, written);
    QTemporaryDir dir;
    rz47::Machine m;
    configure(m);
    QCOMPARE(rz47::salvaClick(m, path(dir.filePath(chosen))), RecordOutcome::saved);
    // Listing the folder, rather than asking whether the file exists, also catches a second file
    // written under the name as it was typed.
    QCOMPARE(entries(dir.path()), QStringList{written});
    QCOMPARE(fileBytes(dir.filePath(written)), kWorkedExampleLine);
}

// Makes the working folder differ from the chosen one, so that a save which kept the file name but
// lost its folder would leave a file in the wrong place and be seen.
void TestSaveAndOpen::saveGoesToChosenFolder()
{
    QTemporaryDir chosen;
    QTemporaryDir working;
    const QString old = QDir::currentPath();
    QVERIFY(QDir::setCurrent(working.path()));
    rz47::Machine m;
    configure(m);
    const auto outcome = rz47::salvaClick(m, path(chosen.filePath("prova")));
    // The old working folder is put back before the first comparison of the outcome, because a
    // failing QCOMPARE returns at once and would leave later tests in a folder that is being
    // removed.
    QDir::setCurrent(old);
    QCOMPARE(outcome, RecordOutcome::saved);
    QCOMPARE(entries(chosen.path()), QStringList{"prova.txt"});
    QCOMPARE(entries(working.path()), QStringList());
}

// No choice reaches the commands in two forms, an empty optional and an optional holding an empty
// name. Both commands must answer cancelled to either and touch neither disk nor machine.
void TestSaveAndOpen::cancelDoesNothing()
{
    QTemporaryDir working;
    const QString old = QDir::currentPath();
    // An empty folder becomes the working one, so a file made from a name without a folder would
    // turn up in the listing at the end.
    QVERIFY(QDir::setCurrent(working.path()));
    rz47::Machine m;
    configure(m);
    const std::string before = snapshot(m);
    for (const auto& choice : {std::optional<std::string>(), std::optional<std::string>("")}) {
        QCOMPARE(rz47::salvaClick(m, choice), RecordOutcome::cancelled);
        QCOMPARE(rz47::apriClick(m, choice), RecordOutcome::cancelled);
    }
    QDir::setCurrent(old);
    QCOMPARE(entries(working.path()), QStringList());
    QCOMPARE(snapshot(m), before);
}

// clang-format off
void TestSaveAndOpen::saveRefused_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("gear");
    QTest::addColumn<int>("row1");
    QTest::addColumn<int>("col2");
    QTest::addColumn<RecordOutcome>("outcome");
    // Subscripts run from 1 to 4, so 0 (not yet drawn) and 5 are refused alike. The text rows hold
    // what would break the line format: the quote that encloses a record, the star that parts its
    // fields, a line break, or a letter the file's code page cannot hold.
    const auto cells = RecordOutcome::cellsNotChosen;
    const auto text = RecordOutcome::textNotSavable;
    QTest::newRow("no cells yet") << "   Livello" << "Ingranaggi" << 0 << 0 << cells;
    QTest::newRow("one subscript 0") << "livello3" << "blu" << 0 << 1 << cells;
    QTest::newRow("one subscript 5") << "livello3" << "blu" << 3 << 5 << cells;
    QTest::newRow("quote in level") << "livello\"3" << "blu" << 3 << 1 << text;
    QTest::newRow("star in gear") << "livello3" << "b*u" << 3 << 1 << text;
    QTest::newRow("line break in gear") << "livello3" << "blu\n" << 3 << 1 << text;
    QTest::newRow("carriage return in level") << "\rlivello3" << "blu" << 3 << 1 << text;
    QTest::newRow("level outside code page") << QString::fromUtf8("livello ✓") << "blu" << 3 << 1 << text;
    QTest::newRow("gear outside code page") << "livello3" << QString::fromUtf8("błu") << 3 << 1 << text;
}
// clang-format on

void TestSaveAndOpen::saveRefused()
{
    QFETCH(QString, level);
    QFETCH(QString, gear);
    QFETCH(int, row1);
    QFETCH(int, col2);
    QFETCH(RecordOutcome, outcome);
    QTemporaryDir dir;
    // A record already in the file, so that a refused save which emptied, cut or lengthened the
    // file would show.
    const QByteArray earlier = "\"livello1*rosso*1*1*1*1*2*3*3\"\r\n";
    QVERIFY(writeFile(dir.filePath("vecchio.txt"), earlier));

    rz47::Machine m;
    configure(m);
    typeLevel(m, level.toStdString());
    typeGear(m, gear.toStdString());
    // Two of the four subscripts are replaced; row2 stays 2 and col1 stays 4 from configure. In
    // the row with 0 and 1, row1 is therefore the one subscript out of range.
    restore(m, [&](rz47::MachineState& s, rz47::DisplayTexts&) {
        s.row1 = static_cast<rz47::i16>(row1);
        s.col2 = static_cast<rz47::i16>(col2);
    });
    // The same refusal is tried on a file that exists and on one that does not: the first must
    // keep its bytes, and the second must not be created, not even empty.
    QCOMPARE(rz47::salvaClick(m, path(dir.filePath("vecchio.txt"))), outcome);
    QCOMPARE(rz47::salvaClick(m, path(dir.filePath("nuovo"))), outcome);
    QCOMPARE(fileBytes(dir.filePath("vecchio.txt")), earlier);
    QCOMPARE(entries(dir.path()), QStringList{"vecchio.txt"});
    QVERIFY(!rz47::recordMessage(outcome).empty());
}

// clang-format off
void TestSaveAndOpen::writeFailure_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<RecordOutcome>("outcome");
    QTest::newRow("parent is a regular file") << "parent-file" << RecordOutcome::writeFailed;
    QTest::newRow("directory given as the file") << "directory" << RecordOutcome::writeFailed;
    QTest::newRow("place where no file can be made") << "proc" << RecordOutcome::writeFailed;
    QTest::newRow("named pipe") << "fifo" << RecordOutcome::writeFailed;
    QTest::newRow("device that is always full") << "dev-full" << RecordOutcome::writeFailed;
    QTest::newRow("name of 256 bytes") << "long-name" << RecordOutcome::nameTooLong;
}
// clang-format on

// Tests run as root in CI, where permission bits stop nothing: each case
// fails for a reason no privilege overrides (tests/records/record_rights.sh
// tries the rights as other users).
void TestSaveAndOpen::writeFailure()
{
    QFETCH(QString, kind);
    QFETCH(RecordOutcome, outcome);
    QTemporaryDir dir;
    QString chosen;
    // A regular file stands where the path needs a folder, so prova.txt cannot be opened beneath
    // it. The note in classe.txt is read back at the end.
    if (kind == "parent-file") {
        QVERIFY(writeFile(dir.filePath("classe.txt"), "appunti\r\n"));
        chosen = dir.filePath("classe.txt/prova");
    } else if (kind == "directory") {
        QVERIFY(QDir(dir.path()).mkdir("cartella.txt"));
        chosen = dir.filePath("cartella.txt");
    } else if (kind == "proc") {
        // The kernel lets no file be created directly in /proc, not even by root. The process
        // number keeps the name from matching an entry that is there.
        chosen = "/proc/rz47-record-test-" + QString::number(getpid());
    } else if (kind == "fifo") {
        // Nobody reads from the pipe, so a plain open for writing would wait for a reader without
        // end. The save has to come back with writeFailed instead.
        QCOMPARE(mkfifo(QFile::encodeName(dir.filePath("tubo.txt")).constData(), 0666), 0);
        chosen = dir.filePath("tubo.txt");
    } else if (kind == "dev-full") {
        if (!QFile::exists("/dev/full"))
            QSKIP("no /dev/full here");
        // Writes to /dev/full fail with a full-disk error although the open succeeds, so this case
        // reaches the write step. The link gives the device a name ending in .txt inside the test
        // folder.
        QVERIFY(QFile::link("/dev/full", dir.filePath("pieno.txt")));
        chosen = dir.filePath("pieno.txt");
    } else if (kind == "long-name") {
        // 252 letters plus the added .txt make 256 bytes, one more than the 255 that Linux file
        // systems commonly allow for a name. The name as typed would still fit; it is the
        // extension that takes it over.
        chosen = dir.filePath(QString(252, 'n'));
    }
    // Taken after the case has been set up, so the pipe, folder or link made above counts as
    // already there and any further entry is one the save left.
    const QStringList before = entries(dir.path());
    rz47::Machine m;
    configure(m);
    QCOMPARE(rz47::salvaClick(m, path(chosen)), outcome);
    QCOMPARE(entries(dir.path()), before);
    if (kind == "parent-file")
        QCOMPARE(fileBytes(dir.filePath("classe.txt")), QByteArray("appunti\r\n"));
    QVERIFY(!rz47::recordMessage(outcome).empty());
}

// clang-format off
void TestSaveAndOpen::faultNamed_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<RecordOutcome>("outcome");
    QTest::newRow("gear text too long for a line") << "long-gear" << RecordOutcome::textTooLong;
    QTest::newRow("file with the most records") << "most-records" << RecordOutcome::fileFull;
    QTest::newRow("file of the most bytes") << "most-bytes" << RecordOutcome::fileFull;
}
// clang-format on

// Each fault has its own message, and the file stays as it was.
void TestSaveAndOpen::faultNamed()
{
    QFETCH(QString, kind);
    QFETCH(RecordOutcome, outcome);
    QTemporaryDir dir;
    const QString file = dir.filePath("classe.txt");
    rz47::Machine m;
    configure(m);
    QByteArray earlier = kWorkedExampleLine;
    // The gear text alone fills kMaxLineBytes, so with the level, the stars and the quotes the
    // line is sure to be longer than allowed.
    if (kind == "long-gear")
        typeGear(m, std::string(rz47::kMaxLineBytes, 'g'));
    else if (kind == "most-records")
        earlier = kWorkedExampleLine.repeated(static_cast<qsizetype>(rz47::kMaxRecords));
    QVERIFY(writeFile(file, earlier));
    if (kind == "most-bytes") {
        // Sparse: the bytes past the record are one long line of zeros.
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The size is set so that one more record goes just one byte over: the limit less the 30
        // bytes of a line plus 1, and with 30 bytes appended that makes the limit plus 1.
        QVERIFY(f.resize(qint64(rz47::kMaxRecordFileBytes) - kWorkedExampleLine.size() + 1));
    }
    const qint64 size = QFileInfo(file).size();
    QCOMPARE(rz47::salvaClick(m, path(file)), outcome);
    QCOMPARE(QFileInfo(file).size(), size);
    // An unchanged size alone would not show bytes overwritten in place, so the start of the file
    // is compared as well.
    QCOMPARE(fileBytes(file).left(earlier.size()), earlier);
    const std::string message = rz47::recordMessage(outcome);
    QVERIFY(!message.empty());
    // The pupil must be able to tell these faults from a failed write and from a forbidden sign,
    // so sharing one of those messages counts as a failure.
    QVERIFY(message != rz47::recordMessage(RecordOutcome::writeFailed));
    QVERIFY(message != rz47::recordMessage(RecordOutcome::textNotSavable));
}

// clang-format off
void TestSaveAndOpen::sizeLimitKeepsEarlierLines_data()
{
    QTest::addColumn<QByteArray>("earlier");
    // The number of bytes the file may still grow by. The two earlier lines take 30 and 32 bytes,
    // so with room 10 the limit is 72, while the new line needs 92: its first 10 bytes can reach
    // the disk and then have to be taken off again.
    QTest::addColumn<int>("room");
    const QByteArray two = kWorkedExampleLine + "\"livello2*rosso*1*2*3*3*4*6*8\"\r\n";
    QTest::newRow("no room at all") << two << 0;
    QTest::newRow("room for part of the line") << two << 10;
    QTest::newRow("new file, no room") << QByteArray() << 0;
    QTest::newRow("new file, room for part of the line") << QByteArray() << 10;
}
// clang-format on

// A file size limit makes the disk "full" for one file: the write stops
// short, or fails, exactly as on a full disk. Nothing is left behind: no
// new file, no temporary or lock file.
void TestSaveAndOpen::sizeLimitKeepsEarlierLines()
{
    QFETCH(QByteArray, earlier);
    QFETCH(int, room);
    QTemporaryDir dir;
    const QString file = dir.filePath("prova.txt");
    if (!earlier.isEmpty())
        QVERIFY(writeFile(file, earlier));
    const QStringList before = entries(dir.path());
    rz47::Machine m;
    configure(m);

    rlimit old{};
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit tight = old;
    // Just the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again afterwards, with or without privileges.
    tight.rlim_cur = static_cast<rlim_t>(earlier.size() + room);
    // Writing past the limit sends SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write returns an error that the save can handle.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &tight), 0);
    const auto outcome = rz47::salvaClick(m, path(file));
    // Limit and signal handler are put back before any comparison: the limit holds for the whole
    // process, a test log written to a file included, and a failing QCOMPARE would return with it
    // still in force.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(outcome, RecordOutcome::writeFailed);
    QCOMPARE(entries(dir.path()), before);
    // fileBytes gives the text <missing> for a file that is not there, so a new file left behind
    // empty differs from no file at all.
    QCOMPARE(fileBytes(file), earlier.isEmpty() ? QByteArray("<missing>") : earlier);
    // The same save succeeds once there is room, which shows that the failed try left neither a
    // stray half line nor anything that blocks the next one.
    QCOMPARE(rz47::salvaClick(m, path(file)), RecordOutcome::saved);
    QCOMPARE(fileBytes(file), earlier + kWorkedExampleLine);
    QCOMPARE(entries(dir.path()), QStringList{"prova.txt"});
}

// clang-format off
void TestSaveAndOpen::appendAfterUnendedLine_data()
{
    QTest::addColumn<QByteArray>("earlier");
    // The bytes the save must add before its own line. They depend on how the file ends: CR and LF
    // after an unended line, LF alone after a lone CR, nothing after an LF.
    QTest::addColumn<QByteArray>("between");
    QTest::addColumn<int>("number");
    QTest::newRow("teacher's note") << QByteArray("nota del maestro") << QByteArray("\r\n") << 1;
    // The first 15 bytes of a record are not a record, so one whole record comes before the new
    // one and its number is 2.
    QTest::newRow("record cut by a kill") << kWorkedExampleLine + kWorkedExampleLine.left(15) << QByteArray("\r\n") << 2;
    // Byte 29 of the 30 is the CR, so the second record is complete and needs just its LF. Two
    // whole records come before the new one, which makes it number 3.
    QTest::newRow("record cut between CR and LF") << kWorkedExampleLine + kWorkedExampleLine.left(29) << QByteArray("\n") << 3;
    // The first 28 bytes are the record with both its quotes. It counts as whole without a line
    // end, so the new one is number 2.
    QTest::newRow("record with no line end") << kWorkedExampleLine.left(28) << QByteArray("\r\n") << 2;
    QTest::newRow("line feed only") << QByteArray("\"livello3*blu*2*1*3*4*7*5*9\"\n") << QByteArray() << 2;
}
// clang-format on

// The new record always stands on a line of its own, and its number counts
// the records before it, whole ones only.
void TestSaveAndOpen::appendAfterUnendedLine()
{
    QFETCH(QByteArray, earlier);
    QFETCH(QByteArray, between);
    QFETCH(int, number);
    QTemporaryDir dir;
    const QString file = dir.filePath("appunti.txt");
    QVERIFY(writeFile(file, earlier));
    rz47::Machine m;
    configure(m);
    rz47::SavedRecord saved;
    QCOMPARE(rz47::salvaClick(m, path(file), &saved), RecordOutcome::saved);
    QCOMPARE(fileBytes(file), earlier + between + kWorkedExampleLine);
    QCOMPARE(saved.number, std::size_t(number));
}

// clang-format off
void TestSaveAndOpen::saveKeepsTheFile_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("reachedBy");
    QTest::newRow("shared with the group") << 0640 << "name";
    QTest::newRow("read by all, written by the owner") << 0644 << "name";
    QTest::newRow("group may write") << 0660 << "name";
    QTest::newRow("through a symbolic link") << 0640 << "symlink";
    QTest::newRow("through a second hard link") << 0640 << "hardlink";
}
// clang-format on

// A save appends to the file itself: the same inode, so the same rights and
// links, and a link stays a link to the file it named.
void TestSaveAndOpen::saveKeepsTheFile()
{
    QFETCH(int, mode);
    QFETCH(QString, reachedBy);
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("classe"));
    const QString file = dir.filePath("classe/prova.txt");
    QVERIFY(writeFile(file, kWorkedExampleLine));
    // The rights are set by chmod because those of a newly made file depend on the umask of
    // whoever runs the test.
    QCOMPARE(chmod(QFile::encodeName(file).constData(), static_cast<mode_t>(mode)), 0);
    QString chosen = file;
    if (reachedBy == "symlink") {
        chosen = dir.filePath("link.txt");
        QVERIFY(QFile::link(file, chosen));
    } else if (reachedBy == "hardlink") {
        // With the second name the link count is 2. A save that wrote a new file and renamed it
        // over this name would part the two, and the inode, link count and bytes compared below
        // would show it.
        chosen = dir.filePath("altro.txt");
        QCOMPARE(link(QFile::encodeName(file).constData(), QFile::encodeName(chosen).constData()), 0);
    }
    struct stat before {};
    QCOMPARE(stat(QFile::encodeName(file).constData(), &before), 0);
    rz47::Machine m;
    configure(m);
    QCOMPARE(rz47::salvaClick(m, path(chosen)), RecordOutcome::saved);
    QCOMPARE(fileBytes(file), kWorkedExampleLine + kWorkedExampleLine);
    QCOMPARE(fileBytes(chosen), kWorkedExampleLine + kWorkedExampleLine);
    struct stat after {};
    QCOMPARE(stat(QFile::encodeName(file).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_nlink, before.st_nlink);
    // The mask drops the file type bits from st_mode and keeps the permission bits with setuid,
    // setgid and sticky.
    QCOMPARE(int(after.st_mode & 07777), mode);
    QCOMPARE(QFileInfo(chosen).isSymLink(), reachedBy == "symlink");
    // Looks in the folder of the real file, where a temporary or lock file would be left if the
    // save had followed the link and worked beside its target.
    QCOMPARE(entries(dir.filePath("classe")), QStringList{"prova.txt"});
}

// clang-format off
void TestSaveAndOpen::heldFileWaitsThenGivesUp_data()
{
    QTest::addColumn<int>("releaseMs");  // -1: held all along
    QTest::newRow("held all along") << -1;
    QTest::newRow("let go while the save waits") << 150;
}
// clang-format on

// Another program holds an fcntl lock on the file (an open file description
// lock of this process serves, as it stands apart from the save's own): the
// save waits for it as long as it is told, and a save that gives up leaves
// the file as it was.
void TestSaveAndOpen::heldFileWaitsThenGivesUp()
{
    QFETCH(int, releaseMs);
    QTemporaryDir dir;
    const QString file = dir.filePath("classe.txt");
    QVERIFY(writeFile(file, kWorkedExampleLine));
    FileHolder holder(file);
    QVERIFY(holder.holds());
    // Stays without a thread in the row that never lets go; joinable() tells the two cases apart
    // later. Between its start and its join there is no check that could return, since destroying
    // a running std::thread ends the program.
    std::thread release;
    if (releaseMs >= 0)
        release = std::thread([&holder, releaseMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(releaseMs));
            holder.letGo();
        });

    rz47::Machine m;
    configure(m);
    // The bound lies well above the 150 ms after which the lock is let go, so that row must end in
    // a save and not in a timeout.
    constexpr std::chrono::milliseconds bound{600};
    // The steady clock is used because a change of the system time must not alter the measured
    // wait.
    const auto start = std::chrono::steady_clock::now();
    const auto outcome = rz47::salvaClick(m, path(file), nullptr, rz47::waitAtMost(bound));
    const auto waited = std::chrono::steady_clock::now() - start;
    if (release.joinable())
        release.join();
    holder.letGo();
    if (releaseMs < 0) {
        QCOMPARE(outcome, RecordOutcome::fileInUse);
        QVERIFY(waited >= bound);
        // The half second on top allows for a slow machine, yet still catches a save that waits on
        // past its bound.
        QVERIFY(waited < bound + std::chrono::milliseconds(500));
        QCOMPARE(fileBytes(file), kWorkedExampleLine);
    } else {
        QCOMPARE(outcome, RecordOutcome::saved);
        QVERIFY(waited >= std::chrono::milliseconds(releaseMs));
        QCOMPARE(fileBytes(file), kWorkedExampleLine + kWorkedExampleLine);
    }
}

// clang-format off
void TestSaveAndOpen::loadAccepted_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("gear");  // the gear box's text before the load
    // Whether the gear box's text differs from the loaded blu. With rosso before, the load must
    // start one movie; with blu before, none, though the outputs are emptied in both cases.
    QTest::addColumn<bool>("changeRaised");
    QTest::newRow("new gear") << kWorkedExampleLine << "rosso" << true;
    QTest::newRow("same gear") << kWorkedExampleLine << "blu" << false;
    QTest::newRow("first of two") << kWorkedExampleLine + "\"livello1*rosso*1*1*1*1*2*3*3\"\r\n" << "rosso" << true;
    QTest::newRow("without quotes") << QByteArray("livello3*blu*2*1*3*4*7*5*9\r\n") << "rosso" << true;
    QTest::newRow("line feed only") << QByteArray("\"livello3*blu*2*1*3*4*7*5*9\"\n") << "rosso" << true;
    QTest::newRow("no line end") << QByteArray("\"livello3*blu*2*1*3*4*7*5*9\"") << "rosso" << true;
    // From byte 28 on, a record line is just its CR and LF, so this puts an empty line before the
    // record.
    QTest::newRow("after an empty line") << kWorkedExampleLine.mid(28) + kWorkedExampleLine << "rosso" << true;
    // Lines that are not records are passed over: neither the heading nor the 20 bytes of a cut
    // record may stop the search for the whole one below.
    QTest::newRow("after a heading and a cut line")
        << "Classe 3A, marzo\r\n" + kWorkedExampleLine.left(20) + "\r\n" + kWorkedExampleLine << "rosso" << true;
}
// clang-format on

void TestSaveAndOpen::loadAccepted()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, gear);
    QFETCH(bool, changeRaised);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("r.txt"), file));
    FakeMovie movie;
    rz47::Machine m(rz47::Ports{nullptr, nullptr, nullptr, &movie, nullptr});
    typeGear(m, gear.toStdString());
    // Outputs left from earlier work. They must be gone after the load, also in the row where the
    // gear text stays the same and no Change is raised.
    restore(m, [&](rz47::MachineState&, rz47::DisplayTexts& d) {
        d.out1 = "44";
        d.out2 = "17";
    });
    QCOMPARE(rz47::apriClick(m, path(dir.filePath("r.txt"))), RecordOutcome::loaded);

    rz47::Machine expected;
    configure(expected);
    QCOMPARE(m.screen().gear, std::string("blu"));
    QCOMPARE(m.state().mechanism, expected.state().mechanism);
    QCOMPARE(m.state().paramTable.at(3, 4), rz47::i16(5));
    QCOMPARE(m.state().paramTable.at(2, 1), rz47::i16(9));
    // Results of the machine before the load never stand beside the loaded one.
    QCOMPARE(m.screen().out1, std::string());
    QCOMPARE(m.screen().out2, std::string());
    QCOMPARE(m.state().out1Value, 0.0);
    QCOMPARE(movie.loads.size(), std::size_t(changeRaised ? 1 : 0));
}

// clang-format off
void TestSaveAndOpen::loadRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<RecordOutcome>("expected");
    const auto invalid = RecordOutcome::noValidRecord;
    QTest::newRow("missing file") << "missing" << QByteArray() << RecordOutcome::fileNotFound;
    QTest::newRow("missing folder") << "in missing folder" << QByteArray() << RecordOutcome::fileNotFound;
    QTest::newRow("directory") << "directory" << QByteArray() << RecordOutcome::fileIsFolder;
    QTest::newRow("named pipe") << "fifo" << QByteArray() << RecordOutcome::notAFile;
    QTest::newRow("no right to read") << "forbidden" << kWorkedExampleLine << RecordOutcome::readNotPermitted;
    // Reading a process's memory where nothing is mapped fails as a bad
    // disk does: with EIO, after the open went well.
    QTest::newRow("read error") << "/proc/self/mem" << QByteArray() << RecordOutcome::readFailed;
    QTest::newRow("empty file") << "file" << QByteArray() << invalid;
    // The line begins with a whole record of 28 bytes, but 5000 spaces follow before its end. It
    // is over the line limit and must not be accepted for its beginning.
    QTest::newRow("first line over 4 KiB")
        << "file" << kWorkedExampleLine.left(28) + QByteArray(5000, ' ') + "\r\n" << invalid;
    QTest::newRow("record cut short") << "file" << kWorkedExampleLine.left(20) << invalid;
    // All nine fields are present and just the closing quote is missing. A record may stand
    // without quotes, as the accepted rows show, but an opened quote must be closed.
    QTest::newRow("cut before closing quote") << "file" << kWorkedExampleLine.left(27) << invalid;
    QTest::newRow("eight fields") << "file" << QByteArray("\"livello3*blu*2*1*3*4*7*5\"\r\n") << invalid;
    QTest::newRow("unquoted with comma") << "file" << QByteArray("livello3,blu*2*1*3*4*7*5*9\r\n") << invalid;
    QTest::newRow("subscript out of range") << "file" << QByteArray("\"livello3*blu*2*1*3*5*7*5*9\"\r\n") << invalid;
    QTest::newRow("parameter zero") << "file" << QByteArray("\"livello3*blu*2*1*3*4*7*0*9\"\r\n") << invalid;
    QTest::newRow("mechanism zero") << "file" << QByteArray("\"livello3*blu*2*1*3*4*0*5*9\"\r\n") << invalid;
    // The length is given because the bytes include zeros, at which a plain C string would end.
    QTest::newRow("binary") << "file" << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << invalid;
    QTest::newRow("text of a letter") << "file" << QByteArray("Cari genitori,\r\ndomani gita.\r\n") << invalid;
    QTest::newRow("no record in the first 64 MiB") << "sparse" << QByteArray("Classe 3A\r\n")
                                                   << RecordOutcome::fileTooLarge;
}
// clang-format on

void TestSaveAndOpen::loadRefused()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, file);
    QFETCH(RecordOutcome, expected);
    QTemporaryDir dir;
    QString target = dir.filePath("r.txt");
    if (kind == "file" || kind == "sparse")
        QVERIFY(writeFile(target, file));
    if (kind == "sparse") {
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // The file is the size limit plus two lines, and a valid record fills its last 30 bytes.
        // It begins one line past the limit, so a load that reports success has read further than
        // it may.
        QVERIFY(f.resize(qint64(rz47::kMaxRecordFileBytes) + 2 * kWorkedExampleLine.size()));
        f.seek(qint64(rz47::kMaxRecordFileBytes) + kWorkedExampleLine.size());
        f.write(kWorkedExampleLine);
    } else if (kind == "directory")
        QVERIFY(QDir(dir.path()).mkdir("r.txt"));
    else if (kind == "fifo")
        QCOMPARE(mkfifo(QFile::encodeName(target).constData(), 0666), 0);
    else if (kind == "in missing folder")
        target = dir.filePath("altra/r.txt");
    else if (kind.startsWith('/'))
        target = kind;
    // Made after the file is written and just in the forbidden row. Held in this optional, it
    // lives to the end of the test and so still stands when the load runs.
    std::optional<ReadsAsStranger> stranger;
    if (kind == "forbidden") {
        QVERIFY(writeForbiddenFile(target, file));
        stranger.emplace();
        if (!ReadsAsStranger::kept(target))
            QSKIP("the rights of a file keep no reader out here");
    }

    FakeMovie movie;
    FakeObserver observer;
    rz47::Machine m(rz47::Ports{nullptr, nullptr, nullptr, &movie, &observer});
    configure(m);
    // The gear is set to something other than blu, so that a load which applied a refused record
    // would change the gear text or start the movie.
    typeGear(m, "rosso");
    const std::string before = snapshot(m);
    QCOMPARE(rz47::apriClick(m, path(target)), expected);
    QCOMPARE(snapshot(m), before);
    QVERIFY(movie.loads.empty());
    QVERIFY(observer.changes.empty());
}

// Here size alone is no ground for refusal: the file is far over the limit, but its first line is
// a record, so the load can stop there. The sparse row of loadRefused is the opposite case, with
// no record within the limit.
void TestSaveAndOpen::loadReadsOnlyStartOfHugeFile()
{
    QTemporaryDir dir;
    const QString target = dir.filePath("grande.txt");
    QVERIFY(writeFile(target, kWorkedExampleLine));
    // A sparse file far larger than memory: reading it whole would never end.
    QFile f(target);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // Tries 1 TiB first and then 16 GiB, as some file systems do not take the larger size. No disk
    // space is needed for the part never written.
    if (!f.resize(qint64(1) << 40) && !f.resize(qint64(1) << 34))
        QSKIP("the file system here holds no large sparse file");
    f.close();
    rz47::Machine m;
    QCOMPARE(rz47::apriClick(m, path(target)), RecordOutcome::loaded);
    QCOMPARE(m.screen().gear, std::string("blu"));
}

// Makes no QCoreApplication, since the tests call the commands directly and need no event loop.
// The slot defined below it is still run, because the class has already declared it.
QTEST_APPLESS_MAIN(TestSaveAndOpen)
// The class works on record 2 of classe.txt. The window says which machine
// is on; the first pick that draws a new one says, once, that it is left and
// how to go back, and the notebook's headings say the same. A gear pick with
// no level draws nothing and leaves the record on; going back puts the
// record's machine on again.
void TestSaveAndOpen::machineOfTheClass()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("classe.txt");
    QVERIFY(writeFile(file, "\"livello1*rosso*1*1*1*1*2*3*3\"\r\n" + kWorkedExampleLine));
    FakeClock clock;
    FakeRandom random;
    rz47::Notebook notebook;
    rz47::Machine m(rz47::Ports{&clock, &random, nullptr, nullptr, &notebook});
    restore(m, [&](rz47::MachineState& s, rz47::DisplayTexts&) { s.inputReady = true; });
    // The picker answers with an index from 0, so 1 means the second record, while the name shown
    // to the class counts from 1 and reads record 2.
    const auto pickSecond = [](const std::vector<rz47::Record>&) { return std::optional<std::size_t>(1); };
    rz47::LoadedRecord loaded;
    QCOMPARE(rz47::apriClick(m, path(file), pickSecond, &loaded), RecordOutcome::loaded);
    const std::string name = "record 2 di classe.txt";
    QCOMPARE(loaded.name, name);
    QCOMPARE(m.screen().machineName, name);
    QCOMPARE(m.screen().hint, rz47::recordOnHint(name));
    QCOMPARE(rz47::sectionHeading(notebook.currentSection()), "Sezione 1 — " + name);

    // An experiment on the record's machine, then a pick that draws nothing.
    rz47::Controls in = m.state().controls;
    in.slider = 12;
    m.expClick(in);
    QCOMPARE(m.screen().out1 + " " + m.screen().out2, std::string("7 2"));
    in.level = "   Livello";
    m.combo1Click(in);
    QCOMPARE(m.screen().machineName, name);
    QCOMPARE(m.screen().hint, std::string());
    in.level = "livello3";
    m.setControls(in);
    m.expClick(in);
    // The pick without a level opened a new section although the machine is the same, so the
    // heading tells of the gears and still names the record.
    QCOMPARE(rz47::sectionHeading(notebook.currentSection()), "Sezione 2 — ingranaggi scelti: " + name);

    // The gear picked again at the record's level: new cells, told once.
    const std::string left = "La macchina non è più quella del " + name;
    // Same gear as before, but now with a level, so new cells are drawn. The record's name moves
    // from machineName to leftRecord, which is what the hint and the next heading use.
    m.combo1Click(in);
    QCOMPARE(m.screen().machineName, std::string());
    QCOMPARE(m.screen().leftRecord, name);
    QVERIFY2(m.screen().hint.starts_with(left) && m.screen().hint.find("torna al record") != std::string::npos,
             m.screen().hint.c_str());
    m.expClick(in);
    QCOMPARE(rz47::sectionHeading(notebook.currentSection()),
             "Sezione 3 — ingranaggi scelti: " + rz47::recordLeftPhrase(name));
    // A second draw while already away from the record: the hint stays empty, and the heading of
    // section 4 speaks just of the new mechanism.
    m.cmbmClick();
    QCOMPARE(m.screen().hint, std::string());
    m.expClick(in);
    QCOMPARE(rz47::sectionHeading(notebook.currentSection()), std::string("Sezione 4 — nuovo meccanismo di calcolo"));

    // Back to the record, then away by the other pick that draws anew. The
    // outputs of the machine left go.
    rz47::returnToRecord(m, loaded);
    QCOMPARE(m.screen().machineName, name);
    QCOMPARE(m.screen().leftRecord, std::string());
    QCOMPARE(m.screen().out1 + m.screen().out2, std::string());
    m.expClick(in);
    // Slider 12 gives 7 and 2 again, as before the machine was left, so the cells and mechanism
    // are back and not merely the name.
    QCOMPARE(m.screen().out1 + " " + m.screen().out2, std::string("7 2"));
    // Coming back also renews the notice: this draw must tell of leaving the record again,
    // although it was told once before.
    m.cmbmClick();
    QVERIFY2(m.screen().hint.starts_with(left), m.screen().hint.c_str());
    QCOMPARE(m.screen().leftRecord, name);
}

#include "test_save_and_open.moc"
