// One press of "esperimento": the guard, the order of its requests, what
// matches no table, the count and the tutor's comment.
#include <QTest>

#include "model/tutor_lines.h"
#include "fakes.h"

using namespace rz47;
using namespace rz47::test;

namespace {

// Presses the experiment control on a Rig, or on a bare Machine, and compares what the machine
// asked of its ports, its screen and its state with fixed results. The Rig tests call ready()
// first, change what the case is about, then call expClick(). An accepted press logs a beep, the
// movie's play, the tutor's requests and last the record, so the tests pick entries out of the log
// by position.
QStringList requestsOf(std::span<const TutorRequest> requests)
{
    QStringList out;
    // The prefixes must match those EventLog writes for the tutor, "anim " being an animation and
    // a bare "play" the movie, or the lists could not compare equal.
    for (const TutorRequest& r : requests)
        out << (r.kind == TutorRequest::Kind::speak ? "speak " : "anim ") + q(std::string(r.text));
    return out;
}

// Ready for an experiment at level 1, mechanism 1, "rosso" (calc1Add, then
// calc2Mul) on the shared parameter 3, input 4.
void ready(Rig& rig)
{
    // With shared true both channels sit on (1,1) and the second 3 is not used.
    rig.setChannels(3, 3, true);
    rig.m.state.mechanism = 1;
    rig.m.state.inputReady = true;
    rig.m.screen.level = "livello1";
    rig.m.screen.gear = "rosso";
    rig.m.screen.slider = 4;
    // Setting the name on the screen logs no load, so the log is still empty when the test
    // presses.
    rig.m.screen.movieFile = "rosso.swf";
}

} // namespace

class TestExperimentRun : public QObject {
    Q_OBJECT

private slots:
    void beforeTheFirstInput();
    void orderOfRequests();
    void comments_data();
    void comments();
    void matchesNothing_data();
    void matchesNothing();
    void countHoldsAtItsLimit();
    void withoutPorts();
};

void TestExperimentRun::beforeTheFirstInput()
{
    Rig rig;
    ready(rig);
    rig.m.state.inputReady = false;
    rig.m.expClick();
    QCOMPARE(rig.log.events, QStringList{});
    QCOMPARE(int(rig.m.state.experimentCount), 0);
    // A refused press returns before the clock is read, so it uses up no time text.
    QCOMPARE(rig.clock.reads, 0);
    QCOMPARE(q(rig.m.screen.out1), QStringLiteral("Output"));
    QCOMPARE(rig.m.screen.moviePlaying, false);

    // The first accepted press is experiment 1.
    rig.m.slider1Click();
    // The slider's own requests must go, or they would shift the positions counted below.
    rig.log.events.clear();
    rig.m.expClick();
    QCOMPARE(int(rig.m.state.experimentCount), 1);
    QCOMPARE(rig.log.events.mid(2, 2), requestsOf(kComment1));
}

void TestExperimentRun::orderOfRequests()
{
    Rig rig;
    ready(rig);
    rig.m.expClick();
    // The shared 3 and input 4 give 3 + 4 = 7 and 3 * 4 = 12, the last two numbers of the record.
    QStringList expected{"beep 400 100", "play"};
    expected << requestsOf(kComment1) << "done 1 livello1 rosso 4 7 12";
    QCOMPARE(rig.log.events, expected);
    QCOMPARE(rig.clock.reads, 1);
    QCOMPARE(rig.m.screen.moviePlaying, true);
}

void TestExperimentRun::comments_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("requests");
    QTest::newRow("1") << 1 << requestsOf(kComment1);
    QTest::newRow("2") << 2 << requestsOf(kComment2);
    QTest::newRow("3") << 3 << requestsOf(kComment3);
    QTest::newRow("4") << 4 << requestsOf(kComment4);
    QTest::newRow("5") << 5 << requestsOf(kComment5);
    // From the sixth experiment on, one animation stands in for the comment, however high the
    // count.
    QTest::newRow("6") << 6 << QStringList{"anim processing"};
    QTest::newRow("1000") << 1000 << QStringList{"anim processing"};
}

void TestExperimentRun::comments()
{
    QFETCH(int, number);
    QFETCH(QStringList, requests);
    Rig rig;
    ready(rig);
    // The press adds one before the comment is chosen, so the count starts one lower.
    rig.m.state.experimentCount = i16(number - 1);
    rig.m.expClick();
    // Drops the beep and play in front and the record at the end: five entries leave the two of
    // comment 1.
    QCOMPARE(rig.log.events.mid(2, rig.log.events.size() - 3), requests);

    // The texts themselves, exactly as the tutor must receive them.
    QCOMPARE(requestsOf(kComment1).size() + requestsOf(kComment3).size() + requestsOf(kComment5).size(), 7);
    // The two blanks after "dirà" belong to the text.
    QVERIFY(requestsOf(kComment4)[0].contains(QStringLiteral("dirà  se il tuo modello è valido")));
    QVERIFY(requestsOf(kComment3)[1].endsWith(QStringLiteral("più output")));
}

void TestExperimentRun::matchesNothing_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("mechanism");
    QTest::addColumn<QString>("gear");
    // Level and gear match by exact text, so a capital or a trailing blank is enough to find no
    // table.
    QTest::newRow("initial level text") << "   Livello" << 1 << "rosso";
    QTest::newRow("capital level") << "Livello1" << 1 << "rosso";
    QTest::newRow("level with a blank") << "livello1 " << 1 << "rosso";
    QTest::newRow("mechanism 0 from a record") << "livello1" << 0 << "rosso";
    QTest::newRow("mechanism 10") << "livello2" << 10 << "rosso";
    QTest::newRow("capital gear") << "livello1" << 1 << "Rosso";
    QTest::newRow("initial gear text") << "livello4" << 1 << "Ingranaggi";
}

void TestExperimentRun::matchesNothing()
{
    QFETCH(QString, level);
    QFETCH(int, mechanism);
    QFETCH(QString, gear);
    Rig rig;
    ready(rig);
    rig.m.screen.level = level.toStdString();
    rig.m.screen.gear = gear.toStdString();
    rig.m.state.mechanism = i16(mechanism);
    // These marks show whether a run that finds no table writes or clears either output.
    rig.m.screen.out1 = "a";
    rig.m.screen.out2 = "b";

    rig.m.expClick();
    QCOMPARE(q(rig.m.screen.out1 + rig.m.screen.out2), QStringLiteral("ab"));
    // The input of 4 is not kept as lastInput when nothing was computed, yet the run still counts.
    QCOMPARE(int(rig.m.state.lastInput), 0);
    QCOMPARE(int(rig.m.state.experimentCount), 1);
    QCOMPARE(rig.log.events.mid(0, 2), QStringList({"beep 400 100", "play"}));
    QCOMPARE(rig.log.events.mid(2, 2), requestsOf(kComment1));
    // The second is sampled on every run, whatever the level.
    QCOMPARE(rig.clock.reads, 1);

    // The comment still moves on.
    rig.log.events.clear();
    rig.m.expClick();
    QCOMPARE(rig.log.events.mid(2, 1), requestsOf(kComment2));
}

void TestExperimentRun::countHoldsAtItsLimit()
{
    Rig rig;
    ready(rig);
    // Three presses go to 32767 and then stay there twice, as one more would not fit in 16 bits.
    rig.m.state.experimentCount = 32766;
    for (int i = 0; i < 3; ++i)
        rig.m.expClick();
    QCOMPARE(int(rig.m.state.experimentCount), 32767);
    QCOMPARE(rig.log.events.last(), QStringLiteral("done 32767 livello1 rosso 4 7 12"));
    QCOMPARE(rig.log.events.count("anim processing"), 3);
}

void TestExperimentRun::withoutPorts()
{
    // No tutor, no clock, no player: the run still computes (second 0).
    Machine m;
    m.state.inputReady = true;
    m.state.mechanism = 1;
    m.state.row1 = m.state.col1 = m.state.row2 = m.state.col2 = 2;
    m.state.paramTable.at(2, 2) = 5;
    m.screen.level = "livello4";
    m.screen.gear = "rosso";
    m.screen.slider = 10;
    m.expClick();
    m.combo1Click();
    m.startMachine();
    m.newMechanism();
    // Only expClick() counted: starting the machine and drawing a new mechanism leave the count
    // alone.
    QCOMPARE(int(m.state.experimentCount), 1);
    QCOMPARE(int(m.state.mechanism), 1);
    QCOMPARE(int(m.state.paramTable.at(4, 4)), 1);
}

QTEST_APPLESS_MAIN(TestExperimentRun)
#include "test_experiment_run.moc"
