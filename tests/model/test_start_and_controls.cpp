// Start-up, the clock readings, the cmbm button, the level and gear boxes,
// the slider, the lamps and the program's own clock and generator.
#include <QRegularExpression>
#include <QTest>

#include "model/system_ports.h"
#include "model/tutor_lines.h"
#include "rig.h"

using namespace rz47;
using namespace rz47::test;

using IntList = QList<int>;
using DrawList = QList<double>;

// Drives the machine through its event handlers and checks the state, the screen and the ordered
// log of outside requests after each step. The Rig's clock and random source are scripted: a test
// queues texts and draws, triggers a handler such as startMachine or combo1Click, and can then
// also check how many of each were consumed. Order matters in those queues, because the machine
// derives cells from successive readings. Tests whose checks concern only later events clear the
// log first. Only systemPorts uses the real clock and generator.
class TestStartAndControls : public QObject {
    Q_OBJECT

private slots:
    // The digit depends on the last character alone, the seconds on the last two together, so one
    // text can satisfy one reading and fail the other.
    void clockReadings_data();
    void clockReadings();
    // A cell is the clock digit plus the tenths digit of a draw, with 0 as clock digit counting as
    // 1, and a sum above 9 reduced by adding its digits.
    void startMachine_data();
    void startMachine();
    // The digit becomes the mechanism directly, except that 0 counts as 1.
    void newMechanism_data();
    // Checks that the button changes the mechanism and nothing else: cells, picked positions and
    // displays stay as they were.
    void newMechanism();
    // Covers the four levels and three level texts that match none of them.
    void gearPickCells_data();
    void gearPickCells();
    // Follows a pick from start to end: the raised cell, then the exact order of requests, then a
    // colour the machine does not know.
    void gearPickRequests();
    void gearColours_data();
    // Picking from the list and typing the full name are separate handlers, and both must colour
    // the screen alike.
    void gearColours();
    // Typing changes the movie, the displays and, once the name is complete, the colours, but it
    // picks no cells.
    void typingAGear();
    // Choosing a level speaks a line and clears the outputs; it leaves the cells and the picked
    // positions to a gear pick.
    void levelPick();
    // The three slider handlers have separate duties: change clears the outputs, a mouse move
    // shows the value, and a click also marks the input as ready.
    void slider();
    // A gear text becomes a file name only if it is non-empty, at most 64 characters long and free
    // of path parts and line breaks.
    void movieFileNames_data();
    void movieFileNames();
    void lamps();
    void lampsPastTheCountLimit();
    // Tests the real ports against the promises that the scripted ones stand in for: the clock's
    // text format and draws from 0 up to but not including 1.
    void systemPorts();
};

// clang-format off
void TestStartAndControls::clockReadings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("digit");
    QTest::addColumn<int>("seconds");
    QTest::newRow("usual") << "12:34:56" << 6 << 56;
    QTest::newRow("leading zero") << "12:34:07" << 7 << 7;
    QTest::newRow("zero") << "00:00:00" << 0 << 0;
    QTest::newRow("letter last") << "12:34:5a" << 0 << 0;
    // The last character is a digit, so the digit is 9; "x9" is no two-digit number, so the
    // seconds are 0.
    QTest::newRow("letter before last") << "12:34:x9" << 9 << 0;
    QTest::newRow("afternoon marker") << "1:02:03 PM" << 0 << 0;
    QTest::newRow("one digit") << "7" << 7 << 0;
    QTest::newRow("empty") << "" << 0 << 0;
}
// clang-format on

void TestStartAndControls::clockReadings()
{
    QFETCH(QString, text);
    Rig rig;
    // Nothing is queued, so both readings below get this same text.
    rig.clock.whenEmpty = text.toStdString();
    QTEST(int(rig.m.timeDigit()), "digit");
    QTEST(int(rig.m.timeSeconds()), "seconds");
}

// clang-format off
void TestStartAndControls::startMachine_data()
{
    QTest::addColumn<IntList>("digits");  // one per cell, or one for all
    QTest::addColumn<DrawList>("draws");  // one per cell, or one for all
    QTest::addColumn<IntList>("table");   // row by row
    QTest::addColumn<int>("mechanism");

    QTest::newRow("digit 0 counts as 1") << IntList{0} << DrawList{0.0} << IntList(16, 1) << 1;
    // A draw of 0.95 gives k = 9. 1 + 9 = 10, and 1 + 0 = 1.
    QTest::newRow("1 + 9 = 10 becomes 1") << IntList{1} << DrawList{0.95} << IntList(16, 1) << 1;
    QTest::newRow("9 + 9 = 18 becomes 9") << IntList{9} << DrawList{0.999} << IntList(16, 9) << 9;
    QTest::newRow("9 + 0 stays 9") << IntList{9} << DrawList{0.05} << IntList(16, 9) << 9;
    // Walks k through 0 to 9 with digit 2. The ninth cell is 2 + 8 = 10, reduced to 1, and the
    // tenth is 2 + 9 = 11, reduced to 2. Draws such as 0.15 show that the hundredths are dropped.
    QTest::newRow("k is the tenths digit") << IntList{2} << DrawList{0.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9,
                                                                     0.15, 0.25, 0.35, 0.45, 0.55, 0.65}
                                           << IntList{2, 3, 4, 5, 6, 7, 8, 9, 1, 2, 3, 4, 5, 6, 7, 8} << 2;
    // The clock is read anew for each cell, so a second that passes halfway changes the later
    // cells. The mechanism follows the last reading, here 4.
    QTest::newRow("second changes mid-loop") << IntList{3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4} << DrawList{0.0}
                                             << IntList{3, 3, 3, 3, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4} << 4;
    QTest::newRow("last digit 0") << IntList{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 0} << DrawList{0.0}
                                  << IntList{5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 1} << 1;
    // Held below 1, the draw gives k = 9 and the cell 1 + 9 = 10, reduced to 1. A k of 10 would
    // have given 2.
    QTest::newRow("a draw of 1 or more is held below 1") << IntList{1} << DrawList{1.0}
                                                          << IntList(16, 1) << 1;
}
// clang-format on

void TestStartAndControls::startMachine()
{
    QFETCH(IntList, digits);
    QFETCH(DrawList, draws);
    QFETCH(IntList, table);

    Rig rig;
    for (int i = 0; i < 16; ++i) {
        // A list with one entry serves all sixteen cells; a longer list must have one entry for
        // each.
        rig.clock.texts.push_back(digitText(digits[digits.size() == 1 ? 0 : i]));
        rig.random.draws.push_back(draws[draws.size() == 1 ? 0 : i]);
    }
    // Planted as true, so that the check below shows the start resetting it.
    restore(rig.m, [&](MachineState& s, DisplayTexts&) { s.inputReady = true; });
    rig.m.startMachine();

    IntList got;
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            got << rig.m.state().paramTable.at(r, c);
    QCOMPARE(got, table);
    QTEST(int(rig.m.state().mechanism), "mechanism");
    QCOMPARE(rig.m.state().inputReady, false);
    // Sixteen readings for sixteen cells: the mechanism reuses the last one and does not read the
    // clock again.
    QCOMPARE(rig.clock.reads, 16);
    QCOMPARE(rig.random.count, 16);
    QCOMPARE(rig.log.events, QStringList{});
}

// clang-format off
void TestStartAndControls::newMechanism_data()
{
    QTest::addColumn<int>("digit");
    QTest::addColumn<int>("mechanism");
    QTest::newRow("0 counts as 1") << 0 << 1;
    QTest::newRow("7") << 7 << 7;
    QTest::newRow("9") << 9 << 9;
}
// clang-format on

void TestStartAndControls::newMechanism()
{
    QFETCH(int, digit);
    Rig rig;
    rig.setChannels(4, 6);
    restore(rig.m, [&](MachineState&, DisplayTexts& d) { d.out1 = "12"; });
    // Copies, not references, since the clicks below act on the machine they came from.
    const MachineState before = rig.m.state();
    const Screen screenBefore = rig.m.screen();
    rig.clock.whenEmpty = digitText(digit);

    // Twice in the same second: the same mechanism and two beeps.
    rig.m.cmbmClick();
    rig.m.cmbmClick();

    QTEST(int(rig.m.state().mechanism), "mechanism");
    // The beep comes before the change notice, and a click that lands on the same mechanism still
    // gives both.
    QCOMPARE(rig.log.events, QStringList({"beep 300 100", "changed meccanismo", "beep 300 100", "changed meccanismo"}));
    QCOMPARE(cellsText(rig.m.state().paramTable), cellsText(before.paramTable));
    QCOMPARE(rig.m.state().row1, before.row1);
    QCOMPARE(rig.m.state().col2, before.col2);
    QCOMPARE(q(rig.m.screen().out1), q(screenBefore.out1));
    QCOMPARE(q(rig.m.screen().in1), q(screenBefore.in1));
}

// clang-format off
void TestStartAndControls::gearPickCells_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<IntList>("digits");
    QTest::addColumn<DrawList>("draws");
    QTest::addColumn<IntList>("cells");  // row1, col1, row2, col2
    QTest::addColumn<int>("p1");         // after the pick
    QTest::addColumn<int>("p2");
    QTest::addColumn<int>("clockReads");
    QTest::addColumn<int>("randomDraws");

    // The fixture table holds 10 * r + c in cell (r, c), so no two cells are equal.
    const int digitCells[10][2] = {{2, 1}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {3, 4}, {3, 4}, {3, 4}, {3, 4}, {3, 4}};
    for (int d = 0; d <= 9; ++d) {
        const int r = digitCells[d][0], c = digitCells[d][1];
        // At livello1 both channels use the same cell, the value is not raised, and no random draw
        // is made.
        QTest::addRow("livello1 digit %d", d) << "livello1" << IntList{d, d} << DrawList{} << IntList{r, c, r, c}
                                              << 10 * r + c << 10 * r + c << 2 << 0;
    }
    // The first reading, 3, gives the column and the second, 4, gives the row, so the cell is (4,
    // 3).
    QTest::newRow("livello1, second changes: col from the first digit")
        << "livello1" << IntList{3, 4} << DrawList{} << IntList{4, 3, 4, 3} << 43 << 43 << 2 << 0;
    // From livello2 on, channel 2 draws its own cell among rows and columns 1 and 2. A draw below
    // 0.5 gives 1, otherwise 2, and the row is drawn before the column.
    QTest::newRow("livello2 draws 0.49 and 0.5") << "livello2" << IntList{4, 4} << DrawList{0.49, 0.5}
                                                 << IntList{4, 4, 1, 2} << 44 << 12 << 2 << 2;
    QTest::newRow("livello3 draws 0 and 0.99") << "livello3" << IntList{5, 5} << DrawList{0.0, 0.99}
                                               << IntList{3, 4, 1, 2} << 34 << 12 << 2 << 2;
    QTest::newRow("livello4 draws 0.7 and 0.2") << "livello4" << IntList{3, 3} << DrawList{0.7, 0.2}
                                                << IntList{3, 3, 2, 1} << 33 << 21 << 2 << 2;
    // Both channels land on (1, 1), so the shared cell is raised once, from 11 to 12, and both
    // read the new value.
    QTest::newRow("livello2 same cell is raised") << "livello2" << IntList{1, 1} << DrawList{0.1, 0.1}
                                                  << IntList{1, 1, 1, 1} << 12 << 12 << 2 << 2;
    // Without a known level nothing is picked, and neither clock nor generator is touched. The -1
    // values are fillers that the test does not compare.
    QTest::newRow("no level chosen") << "   Livello" << IntList{} << DrawList{} << IntList{0, 0, 0, 0} << -1 << -1 << 0 << 0;
    QTest::newRow("capital L matches nothing") << "Livello1" << IntList{} << DrawList{} << IntList{0, 0, 0, 0} << -1 << -1 << 0 << 0;
    QTest::newRow("trailing blank matches nothing") << "livello2 " << IntList{} << DrawList{} << IntList{0, 0, 0, 0} << -1 << -1 << 0 << 0;
}
// clang-format on

void TestStartAndControls::gearPickCells()
{
    QFETCH(QString, level);
    QFETCH(IntList, digits);
    QFETCH(DrawList, draws);
    QFETCH(IntList, cells);

    Rig rig;
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            restore(rig.m, [&](MachineState& s, DisplayTexts&) { s.paramTable.at(r, c) = i16(10 * r + c); });
    for (int d : digits)
        rig.clock.texts.push_back(digitText(d));
    for (double u : draws)
        rig.random.draws.push_back(u);
    rig.in.level = level.toStdString();
    rig.in.gear = "verde";
    rig.m.combo1Click(rig.in);

    const MachineState& s = rig.m.state();
    QCOMPARE(IntList({s.row1, s.col1, s.row2, s.col2}), cells);
    // Reading p1 or p2 needs a picked cell, so rows that pick none skip both checks.
    if (ParamTable::valid(s.row1, s.col1)) {
        QTEST(int(rig.p1()), "p1");
        QTEST(int(rig.p2()), "p2");
    }
    QTEST(rig.clock.reads, "clockReads");
    QTEST(rig.random.count, "randomDraws");
}

void TestStartAndControls::gearPickRequests()
{
    // Repeated picks on one shared cell raise it each time; the top of the
    // range is where it stops.
    Rig rig;
    rig.in.level = "livello4";
    rig.in.gear = "blu";
    // One below the 16-bit maximum: the first pick raises the cell to 32767 and the next two must
    // leave it there instead of wrapping round.
    restore(rig.m, [&](MachineState& s, DisplayTexts&) { s.paramTable.at(1, 1) = 32766; });
    rig.clock.whenEmpty = digitText(1);
    for (int pick = 0; pick < 3; ++pick)
        rig.m.combo1Click(rig.in);
    QCOMPARE(int(rig.m.state().paramTable.at(1, 1)), 32767);

    // Drops the requests of the three picks above, so the list below describes a single pick.
    rig.log.events.clear();
    restore(rig.m, [&](MachineState&, DisplayTexts& d) { d.out1 = d.out2 = d.in1 = "x"; });
    rig.m.combo1Click(rig.in);
    // The movie is loaded, set to frame 1 and stopped before the tutor acts, and the change notice
    // comes last.
    QCOMPARE(rig.log.events, QStringList({"load blu.swf", "frame 1", "stop", "anim congratulate",
                                          "speak " + q(std::string(kGearPickedRequests[1].text)), "anim gestureleft",
                                          "changed ingranaggi"}));
    // Joining the three texts checks them at once: the result is empty only if each of them is.
    QCOMPARE(q(rig.m.screen().out1 + rig.m.screen().out2 + rig.m.screen().in1), QString());
    QCOMPARE(q(rig.log.movieFile), QStringLiteral("blu.swf"));
    QCOMPARE(rig.log.movieFrame, 1);
    QCOMPARE(rig.log.moviePlaying, false);

    // A text that is no gear colour still loads its movie, and the tutor still
    // congratulates.
    Rig other;
    other.in.gear = "Rosso";
    other.m.combo1Click(other.in);
    // "Rosso" with a capital is not the colour "rosso". Only the first four requests are compared,
    // and the colours stay those of a fresh Screen.
    QCOMPARE(other.log.events.mid(0, 4), QStringList({"load Rosso.swf", "frame 1", "stop", "anim congratulate"}));
    QCOMPARE(other.m.screen().out1Colour, Screen{}.out1Colour);
    QCOMPARE(other.m.screen().combo1Back, Screen{}.combo1Back);
}

// clang-format off
void TestStartAndControls::gearColours_data()
{
    QTest::addColumn<QString>("gear");
    QTest::addColumn<int>("text");        // 0xRRGGBB
    QTest::addColumn<int>("background");
    QTest::newRow("rosso") << "rosso" << 0xff0000 << 0xff0000;
    QTest::newRow("verde") << "verde" << 0x00ff00 << 0x00ff00;
    QTest::newRow("blu") << "blu" << 0x0000ff << 0x0000ff;
    // The one gear whose text and background colours differ: black text, white background.
    QTest::newRow("grigio") << "grigio" << 0x000000 << 0xffffff;
}
// clang-format on

void TestStartAndControls::gearColours()
{
    QFETCH(QString, gear);
    QFETCH(int, text);
    QFETCH(int, background);
    // The casts keep the lowest eight bits after each shift. For 0xff0000 the shift by 8 leaves
    // 0xff00, whose low byte is 0, so green is 0.
    const auto rgb = [](int v) { return Rgb{std::uint8_t(v >> 16), std::uint8_t(v >> 8), std::uint8_t(v)}; };

    for (bool pick : {false, true}) {
        Rig rig;
        rig.in.gear = gear.toStdString();
        pick ? rig.m.combo1Click(rig.in) : rig.m.combo1Change(rig.in);
        const Screen& s = rig.m.screen();
        QCOMPARE(s.in1Colour, rgb(text));
        QCOMPARE(s.out1Colour, rgb(text));
        QCOMPARE(s.out2Colour, rgb(text));
        QCOMPARE(s.combo1Back, rgb(background));
        QCOMPARE(s.combo2Back, rgb(background));
    }
}

void TestStartAndControls::typingAGear()
{
    Rig rig;
    rig.in.level = "livello2";
    restore(rig.m, [&](MachineState&, DisplayTexts& d) { d.out1 = d.out2 = d.in1 = "5"; });
    QStringList expected;
    // An unfinished name already loads a movie under that name, but it is no colour yet, so the
    // screen keeps its default.
    for (const char* typed : {"r", "ro", "ros", "ross"}) {
        rig.in.gear = typed;
        rig.m.combo1Change(rig.in);
        expected << QStringLiteral("load %1.swf").arg(typed) << "frame 1"
                 << "stop";
        QCOMPARE(rig.m.screen().out1Colour, Screen{}.out1Colour);
    }
    rig.in.gear = "rosso";
    rig.m.combo1Change(rig.in);
    expected << "load rosso.swf"
             << "frame 1"
             << "stop";
    QCOMPARE(rig.log.events, expected);
    QCOMPARE(q(rig.m.screen().out1 + rig.m.screen().out2 + rig.m.screen().in1), QString());
    // No cell was picked although a level is set, and the clock was not read: that work belongs to
    // combo1Click.
    QCOMPARE(rig.m.state().row1, i16(0));
    QCOMPARE(rig.clock.reads, 0);

    // A text that would leave the program folder names no movie.
    rig.log.events.clear();
    rig.in.gear = "../rosso";
    rig.m.combo1Change(rig.in);
    // The load is still requested, with an empty name, and the frame and stop requests follow as
    // usual.
    QCOMPARE(rig.log.events, QStringList({"load ", "frame 1", "stop"}));
}

void TestStartAndControls::levelPick()
{
    Rig rig;
    const MachineState before = rig.m.state();
    restore(rig.m, [&](MachineState&, DisplayTexts& d) {
        d.out1 = "20";
        d.out2 = "19";
        d.in1 = "12";
    });
    rig.in.level = "livello3";
    rig.m.combo2Click(rig.in);
    // The spoken line is the only request; choosing a level sends no change notice and loads no
    // movie.
    QCOMPARE(rig.log.events, QStringList{"speak " + q(std::string(kLevelPickedLine))});
    QCOMPARE(cellsText(rig.m.state().paramTable), cellsText(before.paramTable));
    QCOMPARE(rig.m.state().row1, before.row1);
    // The outputs of the level before go; the input stays set.
    QCOMPARE(q(rig.m.screen().out1 + rig.m.screen().out2), QString());
    QCOMPARE(q(rig.m.screen().in1), QStringLiteral("12"));
}

void TestStartAndControls::slider()
{
    Rig rig;
    restore(rig.m, [&](MachineState&, DisplayTexts& d) {
        d.in1 = "Input";
        d.out1 = d.out2 = "9";
    });
    rig.in.slider = 17;
    rig.m.slider1Change(rig.in);
    // The change handler clears old outputs but leaves in1 alone, so the display still reads
    // "Input" until the mouse moves or clicks.
    QCOMPARE(q(rig.m.screen().out1 + rig.m.screen().out2), QString());
    QCOMPARE(q(rig.m.screen().in1), QStringLiteral("Input"));

    rig.m.slider1MouseMove(rig.in);
    QCOMPARE(q(rig.m.screen().in1), QStringLiteral("17"));
    // Moving shows 17 without accepting it as input; only the click does that.
    QCOMPARE(rig.m.state().inputReady, false);

    // 0 is the lowest value tried and counts as a real input, so it must also set inputReady.
    rig.in.slider = 0;
    rig.m.slider1Click(rig.in);
    QCOMPARE(q(rig.m.screen().in1), QStringLiteral("0"));
    QCOMPARE(rig.m.state().inputReady, true);
    rig.in.slider = 50;
    rig.m.slider1Click(rig.in);
    QCOMPARE(q(rig.m.screen().in1), QStringLiteral("50"));
    // Two clicks, one spoken line: the line belongs to the first input only.
    QCOMPARE(rig.log.events, QStringList{"speak " + q(std::string(kFirstInputLine))});
}

// clang-format off
void TestStartAndControls::movieFileNames_data()
{
    QTest::addColumn<QString>("gear");
    QTest::addColumn<QString>("file");  // empty: none
    QTest::newRow("colour") << "grigio" << "grigio.swf";
    QTest::newRow("typed part") << "gri" << "gri.swf";
    QTest::newRow("initial text") << "Ingranaggi" << "Ingranaggi.swf";
    // Letters outside ASCII are allowed and reach the file name unchanged.
    QTest::newRow("accented") << "verdè" << "verdè.swf";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("slash") << "a/b" << "";
    QTest::newRow("backslash") << "a\\b" << "";
    QTest::newRow("dots") << ".." << "";
    QTest::newRow("newline") << "blu\n" << "";
    // The limit of 64 applies to the gear text, before ".swf" is added; one character more and
    // there is no name.
    QTest::newRow("64 characters") << QString(64, 'a') << QString(64, 'a') + ".swf";
    QTest::newRow("65 characters") << QString(65, 'a') << "";
}
// clang-format on

void TestStartAndControls::movieFileNames()
{
    QFETCH(QString, gear);
    // An absent name is turned into an empty text, so an empty "file" column means that none was
    // given.
    QTEST(q(movieFileName(gear.toStdString()).value_or("")), "file");
}

void TestStartAndControls::lamps()
{
    Rig rig;
    for (const std::string& lamp : rig.m.screen().lamps)
        QVERIFY(lamp.empty());
    // Four ticks show each of the two patterns twice, so the alternation is seen to repeat.
    for (int tick = 1; tick <= 4; ++tick) {
        rig.m.timer1Tick();
        QCOMPARE(int(rig.m.state().tickCount), tick);
        QStringList shown;
        for (const std::string& lamp : rig.m.screen().lamps)
            shown << q(lamp);
        // Image1 to Image8.
        const QStringList odd = {"lucir.gif", "luciv.gif", "lucib.gif", "luciv.gif",
                                 "lv.gif",    "lg.gif",    "lg.gif",    "lv.gif"};
        const QStringList even = {"lucib.gif", "lucig.gif", "lucig.gif", "lucir.gif",
                                  "lr.gif",    "lb.gif",    "lr.gif",    "lb.gif"};
        QCOMPARE(shown, tick % 2 ? odd : even);
    }
}

void TestStartAndControls::lampsPastTheCountLimit()
{
    Rig rig;
    // The first tick brings the count to 32766, an even number, and the second to 32767, an odd
    // one, where it stops.
    restore(rig.m, [&](MachineState& s, DisplayTexts&) { s.tickCount = 32765; });
    QStringList firsts;
    for (int i = 0; i < 5; ++i) {
        rig.m.timer1Tick();
        firsts << q(rig.m.screen().lamps[0]);
    }
    QCOMPARE(int(rig.m.state().tickCount), 32767);
    // The lamps keep alternating while the count stands still at 32767, so they cannot depend on
    // the count's parity alone.
    QCOMPARE(firsts, QStringList({"lucib.gif", "lucir.gif", "lucib.gif", "lucir.gif", "lucib.gif"}));
}

void TestStartAndControls::systemPorts()
{
    SystemClock clock;
    QVERIFY(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d$").match(q(clock.localTimeText())).hasMatch());

    // Two separate generators run in step, so a fixed starting point would show as equal draws.
    DefaultRandom a, b;
    double sum = 0;
    int tenths[10] = {};
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        const double u = a.next();
        QCOMPARE(b.next(), u);  // every run draws the same sequence
        // Checked before u is used as an index below: int(u * 10) must stay within 0 to 9.
        QVERIFY(u >= 0.0 && u < 1.0);
        sum += u;
        ++tenths[int(u * 10)];
    }
    // The mean of even draws is 0.5, and over 20000 draws it strays by about 0.002, so 0.02 leaves
    // ample room.
    QVERIFY(std::abs(sum / n - 0.5) < 0.02);
    for (int count : tenths)
        QVERIFY(count > n / 10 * 0.9 && count < n / 10 * 1.1);
}

QTEST_APPLESS_MAIN(TestStartAndControls)
#include "test_start_and_controls.moc"
