// Scripts through rz47-drive, compared reply by reply.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

#include <sys/resource.h>

namespace {

// Runs the driver as a child process, writes it one JSON request per line and checks the reply
// lines it prints. Scripts that can be sent whole go through drive(), which closes the input and
// collects the replies; tests about timing, files or line length handle their own process. Each
// run starts a new driver, so no machine state passes from one to the next except where a test
// sends it. main() must store the driver's path here before the tests run.
QString g_drive;

// replies and rawReplies run in step: the same index is the same reply, parsed and as printed.
// exitCode stays -1 when the driver did not start, and is -1 when it crashed.
struct Run {
    QList<QJsonObject> replies;
    QStringList rawReplies;
    int exitCode = -1;
};

Run drive(const QStringList& lines)
{
    QProcess process;
    process.start(g_drive, {});
    Run run;
    // A driver that cannot start gives no replies and exit code -1, so the caller's checks fail
    // instead of waiting.
    if (!process.waitForStarted())
        return run;
    process.write(lines.join('\n').toUtf8() + '\n');
    // The end of input is what lets the driver finish; without it the wait below would run to its
    // full minute.
    process.closeWriteChannel();
    process.waitForFinished(60000);
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        // Splitting leaves an empty piece after the last line end, which is not a reply.
        if (line.isEmpty())
            continue;
        run.rawReplies << QString::fromUtf8(line);
        run.replies << QJsonDocument::fromJson(line).object();
    }
    return run;
}

QString line(const QJsonObject& object)
{
    // Compact keeps the object on one line; the indented form would reach the driver as several
    // requests.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Level 4, mechanism 1, "rosso": sums, crossed at odd seconds. Channel 1 on
// (3,4) holding 6, channel 2 on (1,2) holding 2.
const QString kReadyState = QStringLiteral(
    R"({"state":{"paramTable":[[1,2,3,4],[5,6,7,8],[9,1,2,6],[4,5,6,7]],"row1":3,"col1":4,"row2":1,"col2":2,)"
    R"("mechanism":1,"result1":0,"result2":0,"lastInput":0,"inputReady":true,"experimentCount":0,)"
    R"("out1":"","out2":"","in1":"","level":"livello4","gear":"rosso","slider":0}})");

}  // namespace

class TestDrive : public QObject {
    Q_OBJECT

private slots:
    void firstGame();
    void badLineThenGoodLine_data();
    void badLineThenGoodLine();
    void longScript();
    void replyFedBackAsState();
    void referenceScript();
    void answersBeforeTheInputEnds();
    void linesLongerThanAReadAndUnended();
    void linesOverTheCap_data();
    void linesOverTheCap();
};

void TestDrive::firstGame()
{
    // The sixteen digits and sixteen draws are one pair for each cell of the 4 by 4 table.
    const Run run = drive({
        R"({"event":"startMachine","timeDigits":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0],"draws":[0,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,0,0.1,0.2,0.3,0.4,0.5]})",
        R"({"event":"Combo2.Click","text":"livello1"})",
        R"({"event":"Combo1.Click","text":"verde","timeDigits":[3,3]})",
        R"({"event":"Slider1.Change","value":20})",
        R"({"event":"Slider1.Click"})",
        R"({"event":"exp.Click","timeSeconds":7})",
        R"({"event":"cmbm.Click","timeDigit":8})",
        R"({"op":"calc1Mul"})",
    });
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.replies.size(), 8);

    const QJsonObject started = run.replies[0];
    QCOMPARE(started["paramTable"].toArray()[0].toArray(), QJsonArray({1, 2, 3, 4}));
    // The third row comes from the draws 0.8, 0.9, 0 and 0.1 with digit 0: 0.8 gives 9, while 0.9
    // gives 1 and not 10.
    QCOMPARE(started["paramTable"].toArray()[2].toArray(), QJsonArray({9, 1, 1, 2}));
    QCOMPARE(started["mechanism"].toInt(), 1);
    QCOMPARE(started["effects"].toArray(), QJsonArray());

    // Each effect is an object whose key tells its kind, so the key list alone shows that the
    // tutor speaks here.
    QCOMPARE(run.replies[1]["effects"].toArray()[0].toObject().keys(), QStringList{"speak"});

    // Digit 3 names cell (3,3), which holds 1; at level 1 both channels share it.
    const QJsonObject picked = run.replies[2];
    QCOMPARE(
        QList<int>({picked["row1"].toInt(), picked["col1"].toInt(), picked["row2"].toInt(), picked["col2"].toInt()}),
        QList<int>({3, 3, 3, 3}));
    QCOMPARE(picked["gear"].toString(), QStringLiteral("verde"));
    // The movie is loaded, put on its first frame and stopped before the tutor does anything, and
    // the list keeps that order.
    const QJsonArray pickEffects = picked["effects"].toArray();
    QCOMPARE(pickEffects.size(), 6);
    QCOMPARE(pickEffects[0].toObject(), QJsonObject({{"movie", "load"}, {"file", "verde.swf"}}));
    QCOMPARE(pickEffects[1].toObject(), QJsonObject({{"movie", "gotoFrame"}, {"frame", 1}}));
    QCOMPARE(pickEffects[2].toObject(), QJsonObject({{"movie", "stop"}}));
    QCOMPARE(pickEffects[3].toObject(), QJsonObject({{"play", "congratulate"}}));
    QCOMPARE(pickEffects[5].toObject(), QJsonObject({{"play", "gestureleft"}}));

    // Reply 4 answers the slider's click, not its change: after the click the value stands in in1
    // as text and experiments are allowed.
    QCOMPARE(run.replies[4]["in1"].toString(), QStringLiteral("20"));
    QCOMPARE(run.replies[4]["inputReady"].toBool(), true);

    // Level 1, mechanism 1, "verde": calc1Add then calc2Sub on the shared 1.
    const QJsonObject experiment = run.replies[5];
    // 1 + 20 = 21 and 20 - 1 = 19. The odd second 7 does not cross the outputs here as it would at
    // level 4.
    QCOMPARE(experiment["out1"].toString(), QStringLiteral("21"));
    QCOMPARE(experiment["out2"].toString(), QStringLiteral("19"));
    QCOMPARE(experiment["experimentCount"].toInt(), 1);
    const QJsonArray expEffects = experiment["effects"].toArray();
    QCOMPARE(expEffects.size(), 4);
    QCOMPARE(expEffects[0].toObject(), QJsonObject({{"beep", QJsonArray({400, 100})}}));
    QCOMPARE(expEffects[1].toObject(), QJsonObject({{"movie", "play"}}));

    // The time digit 8 becomes the mechanism's number, and the only effect is one beep.
    QCOMPARE(run.replies[6]["mechanism"].toInt(), 8);
    QCOMPARE(run.replies[6]["effects"].toArray(), QJsonArray({QJsonObject({{"beep", QJsonArray({300, 100})}})}));
    // An op runs a single calculation without an event: the shared 1 times the input 20.
    QCOMPARE(run.replies[7]["out1"].toString(), QStringLiteral("20"));
}

// clang-format off
void TestDrive::badLineThenGoodLine_data()
{
    QTest::addColumn<QString>("bad");
    QTest::newRow("not JSON") << "{\"event\":";
    // An empty line is still a request and gets its own error reply, which keeps replies in step
    // with lines.
    QTest::newRow("empty line") << "";
    QTest::newRow("not an object") << "[1,2]";
    QTest::newRow("nothing to do") << "{\"value\":3}";
    // A line may ask for one thing; with two the driver refuses both instead of picking one.
    QTest::newRow("two things to do") << R"({"op":"calc1Add","set":{"slider":3}})";
    QTest::newRow("unknown event") << R"({"event":"exp.DoubleClick"})";
    QTest::newRow("event not a text") << R"({"event":7})";
    QTest::newRow("text not a text") << R"({"event":"Combo2.Click","text":5})";
    QTest::newRow("text missing") << R"({"event":"Combo1.Change"})";
    // The slider takes whole numbers from 0 to 50, so this row and the next stand just outside
    // either end.
    QTest::newRow("slider above 50") << R"({"event":"Slider1.Change","value":51})";
    QTest::newRow("slider negative") << R"({"event":"Slider1.Change","value":-1})";
    QTest::newRow("slider not whole") << R"({"event":"Slider1.Change","value":2.5})";
    QTest::newRow("slider as text") << R"({"event":"Slider1.Change","value":"20"})";
    // This is the largest unsigned 64-bit number; read as a signed one it would turn into -1, so
    // it must be refused before any narrowing.
    QTest::newRow("slider huge") << R"({"event":"Slider1.Change","value":18446744073709551615})";
    QTest::newRow("second 60") << R"({"event":"exp.Click","timeSeconds":60})";
    QTest::newRow("seconds missing") << R"({"event":"exp.Click"})";
    QTest::newRow("digit 10") << R"({"event":"cmbm.Click","timeDigit":10})";
    QTest::newRow("digits not a list") << R"({"event":"Combo1.Click","text":"blu","timeDigits":3})";
    QTest::newRow("too few digits") << R"({"event":"startMachine","timeDigits":[1,2,3],"draws":[0.5]})";
    // Draws run from 0 up to but not including 1; firstGame shows that 0 itself is accepted.
    QTest::newRow("draw of 1") << R"({"event":"Combo1.Click","text":"blu","timeDigits":[1,1],"draws":[1.0,0]})";
    QTest::newRow("draw as text") << R"({"event":"startMachine","draws":["x"]})";
    QTest::newRow("unknown op") << R"({"op":"calc3Add"})";
    // The mechanism can be given in a "state" line, as kReadyState does, but "set" does not take
    // it.
    QTest::newRow("set unknown") << R"({"set":{"mechanism":3}})";
    QTest::newRow("set level not text") << R"({"set":{"level":1}})";
    QTest::newRow("state not object") << R"({"state":[1]})";
    QTest::newRow("state unknown field") << R"({"state":{"tickCount":3}})";
    QTest::newRow("state table 3 rows") << R"({"state":{"paramTable":[[1,2,3,4],[1,2,3,4],[1,2,3,4]]}})";
    // 40000 is past 32767, the top of a 16-bit cell; cut down to 16 bits it would become -25536.
    QTest::newRow("state cell past 16 bits") << R"({"state":{"paramTable":[[40000,2,3,4],[1,2,3,4],[1,2,3,4],[1,2,3,4]]}})";
    // Types are not converted: 1 does not pass for true.
    QTest::newRow("state bool as number") << R"({"state":{"inputReady":1}})";
    QTest::newRow("state negative count") << R"({"state":{"experimentCount":-1}})";
}
// clang-format on

void TestDrive::badLineThenGoodLine()
{
    QFETCH(QString, bad);
    // The bad line leaves the machine as the state line set it: the good line
    // after it runs on that state.
    const Run run = drive({kReadyState, bad, R"({"event":"exp.Click","timeSeconds":2})"});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.replies.size(), 3);
    // An error reply holds nothing but the error, neither state nor effects.
    QCOMPARE(run.replies[1].keys(), QStringList{"error"});
    QVERIFY(!run.replies[1]["error"].toString().isEmpty());
    // The second is even and the slider at 0, so the outputs are 6 + 0 and 2 + 0, uncrossed. A
    // count of 1 shows that the bad line was not counted.
    QCOMPARE(run.replies[2]["out1"].toString(), QStringLiteral("6"));
    QCOMPARE(run.replies[2]["out2"].toString(), QStringLiteral("2"));
    QCOMPARE(run.replies[2]["experimentCount"].toInt(), 1);
}

void TestDrive::longScript()
{
    // Hundreds of experiments at level 4, mechanism 1, "rosso", with inputs
    // and seconds going round; now and then a bad line.
    QStringList lines{kReadyState};
    // What one reply must hold. When error is set only the presence of an error is checked, and
    // the other fields are not looked at.
    struct Expected {
        QString out1, out2;
        int count;
        bool error;
    };
    // The first entry answers the state line, so lines and expected must grow together from here
    // on.
    QList<Expected> expected{{"", "", 0, false}};
    int count = 0;
    for (int i = 0; i < 300; ++i) {
        // 7 shares no factor with 51, nor 13 with 60, so the inputs pass through all of 0 to 50
        // and the seconds through all of 0 to 59 before repeating.
        const int x = (i * 7) % 51;
        const int second = (i * 13) % 60;
        // True for i = 50, 147 and 244. The bad line is added to the usual two of that round and
        // leaves the count as it is.
        if (i % 97 == 50) {
            lines << R"({"event":"exp.Click","timeSeconds":"soon"})";
            expected << Expected{{}, {}, count, true};
        }
        lines << line({{"event", "Slider1.Change"}, {"value", x}});
        // Moving the slider empties both outputs until the next experiment.
        expected << Expected{"", "", count, false};
        lines << line({{"event", "exp.Click"}, {"timeSeconds", second}});
        ++count;
        // At i = 1 the input is 7 and the second 13, so the sums are 13 and 9; the second is odd,
        // and out1 must show 9 and out2 13.
        const QString own1 = QString::number(6 + x), own2 = QString::number(2 + x);
        expected << (second % 2 == 0 ? Expected{own1, own2, count, false} : Expected{own2, own1, count, false});
    }

    const Run run = drive(lines);
    QCOMPARE(run.exitCode, 0);
    // The loop pairs replies with lines by index, which holds only if each line got exactly one
    // reply.
    QCOMPARE(run.replies.size(), lines.size());
    for (int i = 0; i < lines.size(); ++i) {
        const QJsonObject& reply = run.replies[i];
        const Expected& e = expected[i];
        const QByteArray where = QByteArray::number(i + 1) + ": " + lines[i].toUtf8();
        if (e.error) {
            QVERIFY2(reply.contains("error"), where);
            continue;
        }
        // A failed QCOMPARE returns from the test at once, so the line at fault is printed from a
        // guard that runs on the way out.
        const auto sayWhere = qScopeGuard([&] {
            if (QTest::currentTestFailed())
                qWarning("at line %s", where.constData());
        });
        QCOMPARE(reply["out1"].toString(), e.out1);
        QCOMPARE(reply["out2"].toString(), e.out2);
        QCOMPARE(reply["experimentCount"].toInt(), e.count);
    }
    // From the sixth experiment on the tutor only plays "processing".
    QCOMPARE(run.replies.last()["effects"].toArray().last().toObject(), QJsonObject({{"play", "processing"}}));
}

void TestDrive::replyFedBackAsState()
{
    const Run first = drive({kReadyState, R"({"event":"exp.Click","timeSeconds":3})"});
    QCOMPARE(first.replies.size(), 2);
    // The reply is pasted in as the driver printed it, without passing through Qt's JSON writer,
    // so its effects list goes back in too and must be accepted.
    const Run second = drive({"{\"state\":" + first.rawReplies[1] + "}"});
    QCOMPARE(second.replies.size(), 1);
    QJsonObject a = first.replies[1], b = second.replies[0];
    // Effects tell what a line caused and are not part of the machine's state, so the two replies
    // may differ there.
    a.remove("effects");
    b.remove("effects");
    QCOMPARE(b, a);
}

// The reference script walks every event, op, line kind, record command and
// bad line; the replies must stay byte for byte as recorded.
void TestDrive::referenceScript()
{
    const QDir source(QStringLiteral(RZ47_DRIVE_TESTS));
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // The driver works on copies in a temporary directory, so whatever the script's commands write
    // there leaves the test's own files unchanged.
    for (const QString& name : QDir(source.filePath("files")).entryList(QDir::Files))
        QVERIFY(QFile::copy(source.filePath("files/" + name), work.filePath(name)));

    QProcess process;
    process.setWorkingDirectory(work.path());
    // The end of the file is the end of input, so no write channel has to be closed.
    process.setStandardInputFile(source.filePath("script.jsonl"));
    process.start(g_drive, {});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    const QList<QByteArray> got = process.readAllStandardOutput().split('\n');

    QFile goldenFile(source.filePath("golden.jsonl"));
    QVERIFY(goldenFile.open(QIODevice::ReadOnly));
    const QList<QByteArray> golden = goldenFile.readAll().split('\n');
    // Lines are compared before the totals, so that a lost or added reply is reported at the first
    // line that differs and not just as a wrong count.
    for (int i = 0; i < std::min(got.size(), golden.size()); ++i)
        QVERIFY2(got[i] == golden[i],
                 "line " + QByteArray::number(i + 1) + "\n got: " + got[i] + "\n want: " + golden[i]);
    QCOMPARE(got.size(), golden.size());
}

// A script that waits for each reply before it writes the next line.
void TestDrive::answersBeforeTheInputEnds()
{
    QProcess process;
    process.start(g_drive, {});
    QVERIFY(process.waitForStarted());
    process.write(kReadyState.toUtf8() + '\n');
    // The count after each press is the second less 3: 4 gives 1 and 5 gives 2. The even second
    // leaves 6 in out1, the odd one brings the 2 across.
    for (int second : {4, 5}) {
        process.write(R"({"event":"exp.Click","timeSeconds":)" + QByteArray::number(second) + "}\n");
        QByteArray reply;
        // The first round waits for two replies, since the state line is answered too. A read may
        // end inside a reply, so line ends are counted; a driver that held its replies back until
        // the input ended would run into the five-second limit.
        while (reply.count('\n') < (second == 4 ? 2 : 1) && process.waitForReadyRead(5000))
            reply += process.readAllStandardOutput();
        // Trimming takes off the final line end; otherwise the last piece would be empty and not
        // the reply.
        const QList<QByteArray> lines = reply.trimmed().split('\n');
        const QJsonObject last = QJsonDocument::fromJson(lines.last()).object();
        QCOMPARE(last["experimentCount"].toInt(), second - 3);
        QCOMPARE(last["out1"].toString(), QString::number(second % 2 == 0 ? 6 : 2));
    }
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(5000));
    QCOMPARE(process.exitCode(), 0);
}

// A line far longer than the blocks the driver reads, and a last line with
// no line end (or only a carriage return), are answered like any other.
void TestDrive::linesLongerThanAReadAndUnended()
{
    const QString longText(200000, QLatin1Char('x'));
    QProcess process;
    process.start(g_drive, {});
    QVERIFY(process.waitForStarted());
    process.write(R"({"event":"Combo2.Click","text":")" + longText.toUtf8() + "\"}\r\n");
    // The line end finishes the slider line, and the lone carriage return after it is a third
    // line, which must be answered as not JSON.
    process.write(R"({"event":"Slider1.Change","value":9})"
                  "\n\r");
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished(10000));
    const QList<QByteArray> replies = process.readAllStandardOutput().split('\n');
    // Three replies and the empty piece after the last line end.
    QCOMPARE(replies.size(), 4);
    // The whole text must come back, so nothing may be lost or doubled where two blocks meet.
    QCOMPARE(QJsonDocument::fromJson(replies[0]).object()["level"].toString(), longText);
    QCOMPARE(QJsonDocument::fromJson(replies[1]).object()["slider"].toInt(), 9);
    QCOMPARE(QJsonDocument::fromJson(replies[2]).object()["error"].toString(), QStringLiteral("not a JSON line"));
    QCOMPARE(replies[3], QByteArray());
}

// A line is made by the shell, so that a 300 MiB one never sits in this
// test's memory; the driver's peak is read back from the shell's children.
// clang-format off
void TestDrive::linesOverTheCap_data()
{
    // 1048576 bytes, the number that the driver's error message names.
    constexpr qint64 kCap = qint64(1) << 20;
    QTest::addColumn<qint64>("padding");  // blanks after a good JSON line, up to the line's length
    QTest::addColumn<bool>("answered");
    // Must be the same text as the one the shell script prints, or the padded line would miss the
    // cap by the difference.
    const qint64 good = qint64(std::strlen(R"({"event":"Slider1.Change","value":7})"));
    // The line end does not count towards the length: exactly 1048576 bytes before it are still
    // accepted.
    QTest::newRow("at the cap") << kCap - good << true;
    QTest::newRow("one byte over") << kCap - good + 1 << false;
    QTest::newRow("300 MiB") << (qint64(300) << 20) << false;
}
// clang-format on

void TestDrive::linesOverTheCap()
{
    QFETCH(qint64, padding);
    QFETCH(bool, answered);
    // The braces send both lines down one pipe, with zero bytes turned into blanks as padding. The
    // driver's path arrives as $0, so it needs no quoting inside the script.
    const QString script =
        QStringLiteral(R"({ printf '{"event":"Slider1.Change","value":7}'; head -c %1 /dev/zero | tr '\0' ' ';)"
                       R"( printf '\n{"event":"Slider1.Change","value":9}\n'; } | "$0")")
            .arg(padding);
    QProcess process;
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), script, g_drive});
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    // Children count here only once they have been waited for, so this must come after
    // waitForFinished(). The limit of 96 MiB is less than a third of the longest line, so a driver
    // that stored that line whole would go over it.
    rusage usage{};
    QCOMPARE(getrusage(RUSAGE_CHILDREN, &usage), 0);
    const QList<QByteArray> replies = process.readAllStandardOutput().split('\n');
    // An over-long line gets one reply, not one for each block read, and the line after it is
    // answered as usual.
    QCOMPARE(replies.size(), 3);
    const QJsonObject first = QJsonDocument::fromJson(replies[0]).object();
    if (answered)
        QCOMPARE(first["slider"].toInt(), 7);
    else
        QCOMPARE(first["error"].toString(), QStringLiteral("line longer than 1048576 bytes: skipped"));
    QCOMPARE(QJsonDocument::fromJson(replies[1]).object()["slider"].toInt(), 9);
    // ru_maxrss is in KiB: the largest child so far, the driver included.
    QVERIFY2(usage.ru_maxrss < 96 * 1024, qPrintable(QStringLiteral("%1 KiB").arg(usage.ru_maxrss)));
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s PATH-TO-rz47-drive [QTest options]\n", argv[0]);
        return 2;
    }
    // Must be set before qExec(), as the tests start whatever path stands here.
    g_drive = QString::fromLocal8Bit(argv[1]);
    // QTest would take the driver's path for the name of a test. Moving the program name up one
    // place and passing argv + 1 hides it: "test drive -v2" becomes "test -v2".
    argv[1] = argv[0];
    TestDrive test;
    return QTest::qExec(&test, argc - 1, argv + 1);
}

#include "test_drive.moc"
