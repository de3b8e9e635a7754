// One press of "esperimento": the guard, the order of its requests, what
// matches no table, the count and the tutor's comment.
#include <QTest>

#include <algorithm>
#include <functional>

#include "model/tutor_lines.h"
#include "rig.h"

using namespace rz47;
using namespace rz47::test;

namespace {

QStringList requestsOf(std::span<const TutorRequest> requests)
{
    QStringList out;
    for (const TutorRequest& r : requests)
        out << (r.kind == TutorRequest::Kind::speak ? "speak " : "anim ") + q(std::string(r.text));
    return out;
}

// Ready for an experiment at level 1, mechanism 1, "rosso" (calc1Add, then
// calc2Mul) on the shared parameter 3, input 4.
void ready(Rig& rig)
{
    rig.setChannels(3, 3, true);
    restore(rig.m, [&](MachineState& s, DisplayTexts&) {
        s.mechanism = 1;
        s.inputReady = true;
    });
    rig.in.level = "livello1";
    restore(rig.m, [&](MachineState& s, DisplayTexts&) { s.cellsLevel = Level::livello1; });
    rig.in.gear = "rosso";
    rig.in.slider = 4;
    rig.log.movieFile = "rosso.swf";
}

}  // namespace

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
    void inputShownIsTheInputUsed();
    void commentsFollowRunsWithOutputs();
    void staleInstructions();
    void modelInvitation();
    void commentsOfTheMachineBefore();
    void callForAMechanism();
    void levelPickedAfterTheGear();
    void withoutPorts();
};

void TestExperimentRun::beforeTheFirstInput()
{
    Rig rig;
    ready(rig);
    restore(rig.m, [&](MachineState& s, DisplayTexts&) { s.inputReady = false; });
    rig.m.expClick(rig.in);
    QCOMPARE(rig.log.events, QStringList{});
    QCOMPARE(int(rig.m.state().experimentCount), 0);
    QCOMPARE(rig.clock.reads, 0);
    QCOMPARE(q(rig.m.screen().out1), QStringLiteral("Output"));
    QCOMPARE(rig.log.moviePlaying, false);
    // Nothing happens, but the line under the machine says what to do.
    QCOMPARE(q(rig.m.screen().hint), q(std::string(kNoInputHint)));

    // The first accepted press is experiment 1, and the hint is gone.
    rig.m.slider1Click(rig.in);
    QCOMPARE(q(rig.m.screen().hint), QString());
    rig.log.events.clear();
    rig.m.expClick(rig.in);
    QCOMPARE(int(rig.m.state().experimentCount), 1);
    QCOMPARE(rig.log.events.mid(2, 2), requestsOf(kComment1));
}

void TestExperimentRun::orderOfRequests()
{
    Rig rig;
    ready(rig);
    rig.m.expClick(rig.in);
    QStringList expected{"beep 400 100", "play"};
    expected << requestsOf(kComment1) << "done 1 livello1 rosso 4 7 12";
    QCOMPARE(rig.log.events, expected);
    QCOMPARE(rig.clock.reads, 1);
    QCOMPARE(rig.log.moviePlaying, true);
}

// clang-format off
void TestExperimentRun::comments_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QStringList>("requests");
    QTest::newRow("1") << 1 << requestsOf(kComment1);
    QTest::newRow("2") << 2 << requestsOf(kComment2);
    QTest::newRow("3") << 3 << requestsOf(kComment3);
    QTest::newRow("4") << 4 << requestsOf(kComment4);
    QTest::newRow("5") << 5 << requestsOf(kComment5);
    QTest::newRow("6") << 6 << QStringList{"anim processing"};
    QTest::newRow("1000") << 1000 << QStringList{"anim processing"};
}
// clang-format on

void TestExperimentRun::comments()
{
    QFETCH(int, number);
    QFETCH(QStringList, requests);
    Rig rig;
    ready(rig);
    restore(rig.m, [&](MachineState& s, DisplayTexts&) {
        s.experimentCount = i16(number - 1);
        s.commentCount = i16(number - 1);
    });
    rig.m.expClick(rig.in);
    QCOMPARE(rig.log.events.mid(2, rig.log.events.size() - 3), requests);

    // The texts themselves, exactly as the tutor must receive them.
    QCOMPARE(requestsOf(kComment1).size() + requestsOf(kComment3).size() + requestsOf(kComment5).size(), 7);
    QVERIFY(requestsOf(kComment4)[0].contains(QStringLiteral("dirà  se il tuo modello è valido")));
    QVERIFY(requestsOf(kComment3)[1].endsWith(QStringLiteral("più output")));
}

// clang-format off
void TestExperimentRun::matchesNothing_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("mechanism");
    QTest::addColumn<QString>("gear");
    QTest::addColumn<bool>("cellsChosen");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<int>("step");
    const auto text = [](const MissingStep& m) { return q(std::string(m.text)); };
    const auto step = [](const MissingStep& m) { return int(m.step); };
    QTest::newRow("initial level text") << "   Livello" << 1 << "rosso" << true << text(kMissingLevel)
                                        << step(kMissingLevel);
    QTest::newRow("capital level") << "Livello1" << 1 << "rosso" << true << text(kMissingLevel)
                                   << step(kMissingLevel);
    QTest::newRow("level with a blank") << "livello1 " << 1 << "rosso" << true << text(kMissingLevel)
                                        << step(kMissingLevel);
    QTest::newRow("no level and no gear") << "   Livello" << 1 << "Ingranaggi" << false << text(kMissingLevel)
                                          << step(kMissingLevel);
    QTest::newRow("mechanism 0 from a record") << "livello1" << 0 << "rosso" << true << text(kMissingMechanism)
                                               << step(kMissingMechanism);
    QTest::newRow("mechanism 10") << "livello1" << 10 << "rosso" << true << text(kMissingMechanism)
                                  << step(kMissingMechanism);
    QTest::newRow("capital gear") << "livello1" << 1 << "Rosso" << true << text(kMissingGear) << step(kMissingGear);
    QTest::newRow("initial gear text") << "livello4" << 1 << "Ingranaggi" << true << text(kMissingGear)
                                       << step(kMissingGear);
    QTest::newRow("another level typed after the pick") << "livello3" << 1 << "rosso" << true
                                                        << text(kMissingCellsForLevel) << step(kMissingCellsForLevel);
    QTest::newRow("gear typed, never picked") << "livello3" << 1 << "blu" << false << text(kMissingCells)
                                              << step(kMissingCells);
}
// clang-format on

void TestExperimentRun::matchesNothing()
{
    QFETCH(QString, level);
    QFETCH(int, mechanism);
    QFETCH(QString, gear);
    QFETCH(bool, cellsChosen);
    QFETCH(QString, missing);
    QFETCH(int, step);
    Rig rig;
    ready(rig);
    if (!cellsChosen)
        restore(rig.m, [&](MachineState& s, DisplayTexts&) { s.row1 = s.col1 = s.row2 = s.col2 = 0; });
    rig.in.level = level.toStdString();
    rig.in.gear = gear.toStdString();
    restore(rig.m, [&](MachineState& s, DisplayTexts& d) {
        s.mechanism = i16(mechanism);
        d.out1 = "a";
        d.out2 = "b";
    });

    rig.m.expClick(rig.in);
    QCOMPARE(q(rig.m.screen().out1 + rig.m.screen().out2), QStringLiteral("ab"));
    QCOMPARE(int(rig.m.state().lastInput), 0);
    QCOMPARE(int(rig.m.state().experimentCount), 1);
    QCOMPARE(rig.log.events.mid(0, 2), QStringList({"beep 400 100", "play"}));
    // In place of the comment, what is missing: said by the tutor, as an
    // instruction of the step to do, and shown under the machine.
    QCOMPARE(rig.log.events.mid(2), QStringList({"speak " + missing, "done 1 " + q(rig.m.screen().level) + " " +
                                                                         q(rig.m.screen().gear) + " 4 a b"}));
    QCOMPARE(rig.log.steps.size(), size_t(1));
    QCOMPARE(int(rig.log.steps.front()), step);
    QCOMPARE(q(rig.m.screen().hint), missing);
    QCOMPARE(q(rig.m.screen().in1), QStringLiteral("4"));
    // The second is sampled on every run, whatever the level.
    QCOMPARE(rig.clock.reads, 1);
    QCOMPARE(int(rig.m.state().commentCount), 0);
}

void TestExperimentRun::countHoldsAtItsLimit()
{
    Rig rig;
    ready(rig);
    restore(rig.m, [&](MachineState& s, DisplayTexts&) {
        s.experimentCount = 32766;
        s.commentCount = 32766;
    });
    for (int i = 0; i < 3; ++i)
        rig.m.expClick(rig.in);
    QCOMPARE(int(rig.m.state().experimentCount), 32767);
    QCOMPARE(int(rig.m.state().commentCount), 32767);
    QCOMPARE(rig.log.events.last(), QStringLiteral("done 32767 livello1 rosso 4 7 12"));
    QCOMPARE(rig.log.events.count("anim processing"), 3);
}

void TestExperimentRun::inputShownIsTheInputUsed()
{
    // A gear pick empties the input display, and the slider may have moved
    // without a click since: the run shows the value it computes with.
    Rig rig;
    ready(rig);
    restore(rig.m, [&](MachineState&, DisplayTexts& d) { d.in1.clear(); });
    rig.in.slider = 9;
    rig.m.expClick(rig.in);
    QCOMPARE(q(rig.m.screen().in1), QStringLiteral("9"));
    QCOMPARE(q(rig.m.screen().out1), QStringLiteral("12"));  // 9 + 3
}

void TestExperimentRun::commentsFollowRunsWithOutputs()
{
    // Runs that computed nothing (no gear yet) between runs with outputs:
    // each of the first five comments still comes once, in order, at the
    // runs that showed outputs; experimentCount counts every run.
    Rig rig;
    ready(rig);
    const std::array<bool, 10> computes = {false, true, false, false, true, true, false, true, true, true};
    QList<int> commentsHeard;
    for (bool withOutputs : computes) {
        rig.in.gear = withOutputs ? "rosso" : "Ingranaggi";
        rig.log.events.clear();
        rig.m.expClick(rig.in);
        for (int n = 1; n <= 5; ++n) {
            if (rig.log.events.contains(requestsOf(experimentComment(n)).first()))
                commentsHeard << n;
        }
        QCOMPARE(rig.log.events.contains("speak " + q(std::string(kMissingGear.text))), !withOutputs);
    }
    QCOMPARE(commentsHeard, QList<int>({1, 2, 3, 4, 5}));
    QCOMPARE(int(rig.m.state().experimentCount), 10);
    QCOMPARE(rig.log.events.mid(2, 1), QStringList{"anim processing"});
}

void TestExperimentRun::staleInstructions()
{
    // What each event tells the tutor has become stale, and which step each
    // new instruction belongs to.
    Rig rig;
    rig.m.startMachine();
    rig.log.steps.clear();
    using S = TutorStep;
    struct Case {
        const char* event;
        void (Machine::*handler)(const Controls&);
        std::vector<S> drops;
        std::vector<S> steps;
    };
    const Case cases[] = {
        {"level picked", &Machine::combo2Click, {S::commentOnRun, S::buildModel, S::chooseLevel, S::chooseGear}, {S::chooseGear}},
        {"gear picked", &Machine::combo1Click, {S::chooseGear, S::setInput, S::commentOnRun, S::buildModel},
         {S::none, S::setInput, S::setInput}},
        {"slider clicked", &Machine::slider1Click, {S::setInput}, {S::runExperiment}},
        {"experiment", &Machine::expClick, {S::runExperiment, S::commentOnRun, S::buildModel}, {S::commentOnRun, S::commentOnRun}},
        {"slider clicked again", &Machine::slider1Click, {S::setInput}, {}},
        {"gear typed", &Machine::combo1Change, {}, {}},
    };
    rig.in.level = "livello2";
    rig.in.gear = "verde";
    for (const Case& c : cases) {
        rig.log.drops.clear();
        rig.log.steps.clear();
        (rig.m.*c.handler)(rig.in);
        // The event leads each comparison, so a failure shows which.
        QCOMPARE(std::pair(QString(c.event), rig.log.drops), std::pair(QString(c.event), c.drops));
        QCOMPARE(std::pair(QString(c.event), rig.log.steps), std::pair(QString(c.event), c.steps));
    }

    // A record that sets a level and a colour makes the calls for both stale.
    rig.log.drops.clear();
    rig.m.loadConfiguration(rig.in, Configuration{1, 1, 2, 2, 1, 3, 4});
    QCOMPARE(rig.log.drops, std::vector<S>({S::commentOnRun, S::buildModel, S::chooseLevel, S::chooseGear, S::drawMechanism}));
    rig.log.drops.clear();
    rig.in.level = "Livello1";
    rig.m.loadConfiguration(rig.in, Configuration{1, 1, 2, 2, 1, 3, 4});
    QCOMPARE(rig.log.drops, std::vector<S>({S::commentOnRun, S::buildModel, S::chooseGear, S::drawMechanism}));
}

void TestExperimentRun::modelInvitation()
{
    // The third comment opens by inviting the pupil to write a model. A
    // pupil whose notebook has one in force is not invited: neither when
    // the model came before the third run nor when it comes while the
    // invitation still waits (dropped by its step). The lines on how a model
    // is judged are heard either way.
    const QString invitation = requestsOf(kComment3).first();
    const QStringList judged = requestsOf(kComment3).mid(1);
    struct Case {
        const char* name;
        std::vector<bool> toldBefore;  // what the notebook told before the third run, in order
        bool invited;
    };
    const Case cases[] = {
        {"no model", {}, true},
        {"model in force", {true}, false},
        {"model withdrawn", {true, false}, true},
        {"notebook restored without one", {false}, true},
    };
    for (const Case& c : cases) {
        Rig rig;
        ready(rig);
        rig.m.expClick(rig.in);
        rig.m.expClick(rig.in);
        for (bool inForce : c.toldBefore)
            rig.m.pupilModelChanged(inForce);
        rig.log.events.clear();
        rig.m.expClick(rig.in);
        QCOMPARE(std::pair(QString(c.name), rig.log.events.contains(invitation)), std::pair(QString(c.name), c.invited));
        for (const QString& line : judged)
            QCOMPARE(std::pair(QString(c.name), rig.log.events.contains(line)), std::pair(QString(c.name), true));
    }

    // Told after the invitation was sent: the tutor drops it if still waiting;
    // a model withdrawn asks nothing to be dropped.
    using S = TutorStep;
    const std::pair<bool, std::vector<S>> toldAfter[] = {{true, {S::buildModel}}, {false, {}}};
    for (const auto& [inForce, drops] : toldAfter) {
        Rig rig;
        ready(rig);
        for (int run = 0; run < 3; ++run)
            rig.m.expClick(rig.in);
        rig.log.drops.clear();
        rig.m.pupilModelChanged(inForce);
        QCOMPARE(rig.log.drops, drops);
    }
}

void TestExperimentRun::commentsOfTheMachineBefore()
{
    // After a run, what may leave its comment still waiting: a level or
    // another machine makes it speak of the past; moving the input or typing
    // in a box does not.
    using S = TutorStep;
    struct Case {
        const char* event;
        std::function<void(Rig&)> act;
        bool dropsComments;
    };
    const Case cases[] = {
        {"level picked", [](Rig& r) { r.m.combo2Click(r.in); }, true},
        {"gear picked", [](Rig& r) { r.m.combo1Click(r.in); }, true},
        {"new mechanism", [](Rig& r) { r.m.cmbmClick(); }, true},
        {"record loaded", [](Rig& r) { r.m.loadConfiguration(r.in, Configuration{1, 1, 2, 2, 1, 3, 4}); }, true},
        {"slider moved", [](Rig& r) { r.in.slider = 7; r.m.slider1Change(r.in); }, false},
        {"slider clicked", [](Rig& r) { r.m.slider1Click(r.in); }, false},
        {"gear typed", [](Rig& r) { r.in.gear = "ros"; r.m.combo1Change(r.in); }, false},
        {"level typed", [](Rig& r) { r.in.level = "liv"; r.m.combo2Change(r.in); }, false},
    };
    for (const Case& c : cases) {
        Rig rig;
        ready(rig);
        rig.m.expClick(rig.in);
        rig.log.drops.clear();
        c.act(rig);
        // Both steps of a comment go together, or neither.
        const auto count = [&](S step) { return std::ranges::count(rig.log.drops, step); };
        QCOMPARE(std::pair(QString(c.event), count(S::commentOnRun)), std::pair(QString(c.event), c.dropsComments ? 1L : 0L));
        QCOMPARE(std::pair(QString(c.event), count(S::buildModel)), std::pair(QString(c.event), c.dropsComments ? 1L : 0L));
    }
}

void TestExperimentRun::callForAMechanism()
{
    // A record without a mechanism: the run asks for one, and the call goes
    // stale once the machine has one again, whoever gave it.
    using S = TutorStep;
    struct Case {
        const char* event;
        std::function<void(Rig&)> act;
        bool stale;
    };
    const Case cases[] = {
        {"new mechanism", [](Rig& r) { r.m.cmbmClick(); }, true},
        {"record with a mechanism", [](Rig& r) { r.m.loadConfiguration(r.in, Configuration{1, 1, 1, 1, 4, 3, 3}); }, true},
        {"record without one", [](Rig& r) { r.m.loadConfiguration(r.in, Configuration{1, 1, 1, 1, 0, 3, 3}); }, false},
        {"gear picked", [](Rig& r) { r.m.combo1Click(r.in); }, false},
    };
    for (const Case& c : cases) {
        Rig rig;
        ready(rig);
        rig.m.loadConfiguration(rig.in, Configuration{1, 1, 1, 1, 0, 3, 3});
        rig.log.steps.clear();
        rig.m.expClick(rig.in);
        QCOMPARE(rig.log.steps, std::vector<S>{S::drawMechanism});
        rig.log.drops.clear();
        c.act(rig);
        const bool dropped = std::ranges::count(rig.log.drops, S::drawMechanism) == 1;
        QCOMPARE(std::pair(QString(c.event), dropped), std::pair(QString(c.event), c.stale));
    }
}

// The pupil picks livello1 and rosso, runs, then picks livello3 and runs
// again without picking a colour. The second run must not compute level 3's
// table on the cells drawn for level 1; once rosso is picked again, the
// machine computes exactly what a machine set up at level 3 from the start
// computes.
void TestExperimentRun::levelPickedAfterTheGear()
{
    const auto setUp = [](Rig& rig, const char* level) {
        rig.m.startMachine();
        restore(rig.m, [&](MachineState& s, DisplayTexts&) { s.mechanism = 2; });
        rig.in.level = level;
        rig.m.combo2Click(rig.in);
        rig.in.gear = "rosso";
        rig.clock.pushDigits({4, 4});
        rig.random.draws = {0.2, 0.7};
        rig.m.combo1Click(rig.in);
        rig.in.slider = 12;
        rig.m.slider1Click(rig.in);
    };
    Rig rig;
    setUp(rig, "livello1");
    rig.m.expClick(rig.in);
    QVERIFY(!rig.m.screen().out1.empty());
    QCOMPARE(int(rig.m.state().commentCount), 1);

    rig.in.level = "livello3";
    rig.m.combo2Click(rig.in);
    QCOMPARE(q(rig.m.screen().out1 + rig.m.screen().out2), QString());
    const MachineState cellsOfLevel1 = rig.m.state();
    rig.log.events.clear();
    rig.m.expClick(rig.in);
    QCOMPARE(q(rig.m.screen().out1 + rig.m.screen().out2), QString());
    QCOMPARE(q(rig.m.screen().hint), q(std::string(kMissingCellsForLevel.text)));
    QVERIFY(rig.m.screen().hint.find("scegli un colore") != std::string::npos);
    QVERIFY(rig.log.events.contains("speak " + q(std::string(kMissingCellsForLevel.text))));
    QCOMPARE(cellsText(rig.m.state().paramTable), cellsText(cellsOfLevel1.paramTable));
    QCOMPARE(int(rig.m.state().commentCount), 1);

    // Typing a level is no pick, but no run computes with cells of another
    // level either; typing back the level of the cells runs again.
    rig.clock.pushDigits({4, 4});
    rig.random.draws = {0.2, 0.7};
    rig.m.combo1Click(rig.in);
    rig.m.expClick(rig.in);
    const std::string out1 = rig.m.screen().out1, out2 = rig.m.screen().out2;
    QVERIFY(!out1.empty());
    rig.in.level = "livello2";
    rig.m.setControls(rig.in);
    rig.m.expClick(rig.in);
    QCOMPARE(q(rig.m.screen().hint), q(std::string(kMissingCellsForLevel.text)));
    rig.in.level = "livello3";
    rig.m.expClick(rig.in);
    QCOMPARE(q(rig.m.screen().hint), QString());
    QCOMPARE(q(rig.m.screen().out1 + "/" + rig.m.screen().out2), q(out1 + "/" + out2));

    Rig fresh;
    setUp(fresh, "livello3");
    fresh.m.expClick(fresh.in);
    QCOMPARE(q(fresh.m.screen().out1 + "/" + fresh.m.screen().out2), q(out1 + "/" + out2));
}

void TestExperimentRun::withoutPorts()
{
    // No tutor, no clock, no player: the run still computes (second 0).
    Machine m;
    restore(m, [&](MachineState& s, DisplayTexts&) {
        s.inputReady = true;
        s.mechanism = 1;
        s.row1 = s.col1 = s.row2 = s.col2 = 2;
        s.paramTable.at(2, 2) = 5;
        s.cellsLevel = Level::livello4;
    });
    const Controls in{"livello4", "rosso", 10};
    m.expClick(in);
    m.combo1Click(in);
    m.startMachine();
    m.newMechanism();
    QCOMPARE(int(m.state().experimentCount), 1);
    QCOMPARE(int(m.state().mechanism), 1);
    QCOMPARE(int(m.state().paramTable.at(4, 4)), 1);
}

QTEST_APPLESS_MAIN(TestExperimentRun)
#include "test_experiment_run.moc"
