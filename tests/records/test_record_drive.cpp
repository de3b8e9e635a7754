// The driver's salva and apri events, through the real rz47-drive program.
#include <QtTest>

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include "records/save_and_open.h"
#include "tests/records/record_fixtures.h"

using namespace rz47::test;

namespace {

// Expected texts come from recordMessage itself, so the rows check which outcome was reached and
// not its wording. An outcome whose text names no file leaves fileName empty.
QString message(rz47::RecordOutcome outcome, const std::string& fileName = {})
{
    return QString::fromStdString(rz47::recordMessage(outcome, rz47::FileOrigin::dialog, fileName));
}

}  // namespace

// Each test starts its own driver process, writes one JSON event per line to its standard input,
// closes that channel and then reads one JSON reply per line. No state passes between tests, as
// each has its own process and temporary folder.
class TestRecordDrive : public QObject {
    Q_OBJECT

private slots:
    void events_data();
    void events();
    void sizeLimitGivesMessage();
    void heldFileGivesError();
};

// clang-format off
void TestRecordDrive::events_data()
{
    QTest::addColumn<QStringList>("lines");   // %1 stands for the temporary folder
    QTest::addColumn<QString>("message");     // of the last reply; empty: none; %1: the folder's name
    QTest::addColumn<QString>("gear");        // the last reply's gear text
    QTest::addColumn<QByteArray>("file");     // %1/prova.txt afterwards

    const QString worked = QString::fromUtf8(kWorkedExampleState.data(), qsizetype(kWorkedExampleState.size()));
    // Differs from the worked example in its gear, rosso against blu, so the last reply's gear
    // tells whether a load really replaced the state.
    const QString other = R"({"state":{"level":"livello1","gear":"rosso","row2":1,"col2":1,"row1":1,"col1":1,"mechanism":2}})";
    // The save names the file without an extension while the load and the final check use
    // prova.txt, so these rows also require the save to add .txt.
    const QString save = R"({"event":"salva","file":"%1/prova"})";
    const QString load = R"({"event":"apri","file":"%1/prova.txt"})";

    QTest::newRow("save") << QStringList{worked, save} << "" << "blu" << kWorkedExampleLine;
    QTest::newRow("save then load") << QStringList{worked, save, other, load} << "" << "blu" << kWorkedExampleLine;
    // Two saves to one name must append. The state goes back to blu before the load, so rosso in
    // the reply can only come from record 2. Both selections of that record are cell 1,1, hence
    // the equal parameters 11 and 11.
    QTest::newRow("load the second record")
        << QStringList{worked, save, other, save, worked, R"({"event":"apri","file":"%1/prova.txt","record":2})"}
        << "" << "rosso" << kWorkedExampleLine + "\"livello1*rosso*1*1*1*1*2*11*11\"\r\n";
    QTest::newRow("cancelled save") << QStringList{worked, R"({"event":"salva","cancel":true,"file":"%1/prova"})"}
                                    << "" << "blu" << QByteArray("<missing>");
    QTest::newRow("cancelled load") << QStringList{worked, save, other, R"({"event":"apri","cancel":true})"}
                                    << "" << "rosso" << kWorkedExampleLine;
    QTest::newRow("save before the cells") << QStringList{save} << message(rz47::RecordOutcome::cellsNotChosen)
                                           << "Ingranaggi" << QByteArray("<missing>");
    QTest::newRow("load a missing file") << QStringList{other, load} << message(rz47::RecordOutcome::fileNotFound, "prova.txt")
                                         << "rosso" << QByteArray("<missing>");
    // Here %1 has two meanings: in the event it becomes the full path of the folder, in the
    // message only the last part of that path.
    QTest::newRow("load a folder") << QStringList{other, R"({"event":"apri","file":"%1"})"}
                                   << message(rz47::RecordOutcome::fileIsFolder, "%1") << "rosso" << QByteArray("<missing>");
    // The driver's own memory where nothing is mapped: the read fails with EIO.
    QTest::newRow("load a file that fails to read") << QStringList{other, R"({"event":"apri","file":"/proc/self/mem"})"}
                                                    << message(rz47::RecordOutcome::readFailed, "mem") << "rosso"
                                                    << QByteArray("<missing>");
}
// clang-format on

void TestRecordDrive::events()
{
    QFETCH(QStringList, lines);
    // From here on this local hides the helper function of the same name, so expected messages
    // have to be built in events_data().
    QFETCH(QString, message);
    QFETCH(QString, gear);
    QFETCH(QByteArray, file);
    QTemporaryDir dir;

    QProcess drive;
    drive.start(RZ47_DRIVE_PATH, QStringList());
    QVERIFY(drive.waitForStarted());
    for (const QString& line : lines)
        drive.write(line.arg(dir.path()).toUtf8() + "\n");
    // End of input is what lets the driver finish. With the channel left open, waitForFinished()
    // would run into its 30 seconds.
    drive.closeWriteChannel();
    QVERIFY(drive.waitForFinished(30000));
    // Trimming drops the last line end, which would otherwise give split() an extra empty entry
    // and make the count one too high.
    const QList<QByteArray> replies = drive.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(replies.size(), lines.size());
    for (const QByteArray& reply : replies)
        QVERIFY2(!QJsonDocument::fromJson(reply).object().contains("error"), reply.constData());

    const QJsonObject last = QJsonDocument::fromJson(replies.last()).object();
    if (message.contains("%1"))
        message = message.arg(QFileInfo(dir.path()).fileName());
    QCOMPARE(last.value("message").toString(), message);
    // toString() gives an empty string for an absent key too, so the comparison above cannot tell
    // the two apart. This one requires the key to be absent when no message is expected.
    QCOMPARE(last.contains("message"), !message.isEmpty());
    QCOMPARE(last.value("gear").toString(), gear);
    QCOMPARE(fileBytes(dir.filePath("prova.txt")), file);
}

// Past the file size limit a write raises SIGXFSZ, which by default ends the
// process; the driver, like the game, fails the save with its message.
void TestRecordDrive::sizeLimitGivesMessage()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prova.txt");
    QVERIFY(writeFile(file, kWorkedExampleLine));
    // The soft limit leaves room for only five bytes more. With a 30-byte record the limit is 35,
    // while a second record needs 60, so the append fails partway and not at its first byte.
    const auto limit = static_cast<rlim_t>(kWorkedExampleLine.size() + 5);

    QProcess drive;
    // Runs in the child between fork and exec, so the test process keeps its own limit. An ignored
    // signal would survive exec, so the default action is set here to make the driver deal with
    // SIGXFSZ by itself.
    drive.setChildProcessModifier([limit] {
        std::signal(SIGXFSZ, SIG_DFL);
        rlimit tight{};
        // Reading the present limits first keeps the hard limit as it is; only the soft one is
        // lowered.
        getrlimit(RLIMIT_FSIZE, &tight);
        tight.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &tight);
    });
    drive.start(RZ47_DRIVE_PATH, QStringList());
    QVERIFY(drive.waitForStarted());
    const QString worked = QString::fromUtf8(kWorkedExampleState.data(), qsizetype(kWorkedExampleState.size()));
    drive.write(worked.toUtf8() + "\n");
    drive.write(QString(R"({"event":"salva","file":"%1"})").arg(file).toUtf8() + "\n");
    drive.closeWriteChannel();
    QVERIFY(drive.waitForFinished(30000));
    // Death by signal would show as CrashExit, so this and the exit code prove that the driver
    // outlived the failed write.
    QCOMPARE(drive.exitStatus(), QProcess::NormalExit);
    QCOMPARE(drive.exitCode(), 0);
    const QList<QByteArray> replies = drive.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(replies.size(), 2);
    const QJsonObject last = QJsonDocument::fromJson(replies.last()).object();
    QCOMPARE(last.value("message").toString(), message(rz47::RecordOutcome::writeFailed));
    // The bytes that did fit must be gone again, and the listing below includes hidden files so
    // that a leftover working file is noticed as well.
    QCOMPARE(fileBytes(file), kWorkedExampleLine);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"prova.txt"});
}

// Another program holds the file: the driver answers the save with an error
// once it has waited its bound, and goes on with the next line.
void TestRecordDrive::heldFileGivesError()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("prova.txt");
    QVERIFY(writeFile(file, kWorkedExampleLine));
    // Declared before the process, so the hold lasts through both the save and the load. Without
    // checking it, a failed hold would show up only as a save that succeeds.
    FileHolder holder(file);
    QVERIFY(holder.holds());

    QProcess drive;
    QElapsedTimer clock;
    clock.start();
    drive.start(RZ47_DRIVE_PATH, QStringList());
    QVERIFY(drive.waitForStarted());
    const QString worked = QString::fromUtf8(kWorkedExampleState.data(), qsizetype(kWorkedExampleState.size()));
    drive.write(worked.toUtf8() + "\n");
    drive.write(QString(R"({"event":"salva","file":"%1"})").arg(file).toUtf8() + "\n");
    drive.write(R"({"event":"apri","file":")" + file.toUtf8() + "\"}\n");
    drive.closeWriteChannel();
    QVERIFY(drive.waitForFinished(30000));
    const qint64 ms = clock.elapsed();
    const QList<QByteArray> replies = drive.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(replies.size(), 3);
    const QJsonObject held = QJsonDocument::fromJson(replies[1]).object();
    // A held file is reported under "error", unlike the failures in events(), which arrive under
    // "message".
    QCOMPARE(held.value("error").toString(), message(rz47::RecordOutcome::fileInUse));
    QVERIFY(!QJsonDocument::fromJson(replies[2]).object().contains("error"));
    // The lower bound shows that the save waited. The upper one leaves time for process start but
    // not for a second wait, as two waits of 5000 ms would already make 10000.
    QVERIFY2(ms >= 5000 && ms < 9000, qPrintable(QString::number(ms)));
    QCOMPARE(fileBytes(file), kWorkedExampleLine);
}

QTEST_APPLESS_MAIN(TestRecordDrive)
#include "test_record_drive.moc"
