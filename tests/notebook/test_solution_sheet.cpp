// The teacher's solution sheet against the machine itself: every formula of
// every cell of every level, for every input and every second it claims.
#include <QTest>

#include <algorithm>

#include "model/mechanism_tables.h"
#include "notebook/solution_sheet.h"
#include "tests/model/rig.h"
#include "notebook/expression.h"
#include "records/save_and_open.h"

using namespace rz47;
using namespace rz47::test;

namespace {

// Holds the formulas that solutionSheet writes for a record against what a Machine shows after
// loading the same record. recordOf builds the record, runMachine collects the displays for the
// whole input range at one second, and pieceFor picks the formula that applies to an input. That
// formula is parsed and evaluated, and its text has to equal the display. The remaining tests
// cover the sheet's table, the way its cases divide the minute, the wording of the formulas and
// the refusal of an unknown level.
struct Params {
    const char* name;
    bool shared;
    int p1, p2;
};

// Separate cells and one shared cell, parameters of 1 that a division
// doubles, a shared cell whose record gives it two values (the second one
// stays), and parameters large enough to leave the 16-bit range.
constexpr std::array<Params, 10> kParams = {{
    {"3 and 5", false, 3, 5},
    {"1 divided on channel 1", false, 1, 4},
    {"1 divided on channel 2", false, 4, 1},
    {"both 1", false, 1, 1},
    {"7 and 2", false, 7, 2},
    {"10 and 9", false, 10, 9},
    {"shared 1", true, 1, 1},
    {"shared 6", true, 6, 6},
    {"shared, record says 3 then 8", true, 3, 8},
    {"large", false, 700, 80},
}};

Record recordOf(Level level, int mechanism, Gear gear, const Params& p)
{
    Record r;
    // Levels count from 1 while their texts are indexed from 0; gears start at 0 and need no
    // shift.
    r.level = std::string(kLevelTexts[static_cast<std::size_t>(level) - 1]);
    r.gear = std::string(kGearTexts[static_cast<std::size_t>(gear)]);
    r.row1 = 2;
    r.col1 = 3;
    // A shared cell means that both positions in the record are the same, row 2 and column 3.
    // Otherwise the second one is row 4, column 1.
    r.row2 = p.shared ? 2 : 4;
    r.col2 = p.shared ? 3 : 1;
    r.mechanism = static_cast<std::int16_t>(mechanism);
    // The parameters themselves fit in 16 bits, even 700; it is a result such as 700 × 50 = 35000
    // that does not.
    r.p1 = static_cast<std::int16_t>(p.p1);
    r.p2 = static_cast<std::int16_t>(p.p2);
    return r;
}

// The machine as the pupil meets it: the record loaded, the input set, one
// experiment after another at the given second, the first at input 0.
std::vector<std::array<std::string, 2>> runMachine(const Record& record, int second)
{
    FakeClock clock;
    // Experiments read the time from this clock, so it is given one second that holds for the
    // whole series.
    clock.whenEmpty = secondsText(second);
    Machine m(Ports{&clock, nullptr, nullptr, nullptr, nullptr});
    applyRecord(m, record);
    // Copied after the record is loaded, so the events below carry the machine's own settings and
    // change nothing but the slider.
    Controls in = m.state().controls;
    m.slider1Click(in);
    // The result of this first experiment is not kept. The list starts with the loop, which runs
    // the lowest input itself.
    m.expClick(in);
    std::vector<std::array<std::string, 2>> shown;
    for (int x = kInputRange.lowest; x <= kInputRange.highest; ++x) {
        in.slider = x;
        m.slider1Change(in);
        m.expClick(in);
        // One entry for each input in rising order, so input x is found at index x minus the
        // lowest input.
        shown.push_back({m.screen().out1, m.screen().out2});
    }
    return shown;
}

const SheetPiece& pieceFor(const std::vector<SheetPiece>& pieces, int x)
{
    for (const SheetPiece& piece : pieces)
        if (piece.from <= x && x <= piece.to)
            return piece;
    // The function returns a reference, so the fallback has to be static to outlive the call. Its
    // range from 0 to -1 is empty and so is its formula, which lets an input that no piece covers
    // show up in the caller.
    static const SheetPiece none{0, -1, ""};
    return none;
}

}  // namespace

class TestSolutionSheet : public QObject {
    Q_OBJECT
private slots:
    void formulasAreTheMachines_data();
    void formulasAreTheMachines();
    void tableIsTheMachines();
    void secondsCoverTheMinute();
    void writesFormulas_data();
    void writesFormulas();
    void refusesNoLevel();
};

// clang-format off
void TestSolutionSheet::formulasAreTheMachines_data() {
    QTest::addColumn<int>("params");
    // The table carries only the index into kParams; the test functions look the set up again.
    for (std::size_t i = 0; i < kParams.size(); ++i) QTest::newRow(kParams[i].name) << static_cast<int>(i);
}
// clang-format on

void TestSolutionSheet::formulasAreTheMachines()
{
    QFETCH(int, params);
    int compared = 0;
    for (int level = 1; level <= 4; ++level)
        for (int mechanism = 1; mechanism <= kMechanisms; ++mechanism) {
            // The record's own gear does not matter: the sheet holds every colour.
            const Record record =
                recordOf(static_cast<Level>(level), mechanism, Gear::rosso, kParams[static_cast<std::size_t>(params)]);
            const auto sheet = solutionSheet(record);
            // Leaves the test if no sheet was made, before the loops read through it.
            QVERIFY(sheet);
            for (const SheetColour& colour : sheet->colours) {
                Record asColour = record;
                // The sheet is worked out once and covers every colour, but a machine has a single
                // gear, so each colour needs its own record.
                asColour.gear = std::string(kGearTexts[static_cast<std::size_t>(colour.gear)]);
                for (const SheetCase& c : colour.cases) {
                    // Every second of the minute with the first parameters;
                    // the first and the last second of each case with the
                    // others, which keeps the run short under the sanitizers.
                    std::vector<int> seconds = c.seconds;
                    // Index 0 is the full check. A case with a single second has the same front
                    // and back and is simply run twice.
                    if (params > 0)
                        seconds = {c.seconds.front(), c.seconds.back()};
                    for (int second : seconds) {
                        // Called once per second, outside the input loop, because one call already
                        // delivers the displays for all inputs.
                        const auto shown = runMachine(asColour, second);
                        for (int x = kInputRange.lowest; x <= kInputRange.highest; ++x) {
                            // Names the exact experiment, since a failure inside six nested loops
                            // would otherwise not tell which one it was.
                            const std::string where = asColour.level + " mechanism " + std::to_string(mechanism) + " " +
                                                      asColour.gear + " second " + std::to_string(second) + " input " +
                                                      std::to_string(x);
                            const SheetPiece& piece1 = pieceFor(c.outputs[0], x);
                            const SheetPiece& piece2 = pieceFor(c.outputs[1], x);
                            const auto f1 = parseFormula(piece1.formula, FormulaOutput::first);
                            const auto f2 = parseFormula(piece2.formula, FormulaOutput::second);
                            QVERIFY2(f1.formula && f2.formula,
                                     (where + ": " + piece1.formula + " / " + piece2.formula).c_str());
                            const ModelValue out1 = f1.formula->evaluate(x);
                            // The second formula may refer to output 1, as in |uscita 1 − 5|, so
                            // the first result is worked out before it and handed in.
                            const ModelValue out2 = f2.formula->evaluate(x, out1);
                            const auto i = static_cast<std::size_t>(x - kInputRange.lowest);
                            // The comparison is made on text, so results that are not numbers are
                            // checked in the same way as numbers.
                            QVERIFY2(modelValueText(out1) == shown[i][0] && modelValueText(out2) == shown[i][1],
                                     (where + ": sheet " + modelValueText(out1) + " " + modelValueText(out2) +
                                      ", machine " + shown[i][0] + " " + shown[i][1] + " (" + piece1.formula + " / " +
                                      piece2.formula + ")")
                                         .c_str());
                            ++compared;
                        }
                    }
                }
            }
        }
    // Reached only when nothing failed; the count shows how much ground the loops covered.
    qInfo("%d experiments compared", compared);
}

void TestSolutionSheet::tableIsTheMachines()
{
    const Record record = recordOf(Level::livello4, 1, Gear::grigio, kParams[1]);
    const auto sheet = solutionSheet(record);
    QVERIFY(sheet);
    const SheetColour& grigio = sheet->colours[static_cast<std::size_t>(Gear::grigio)];
    QCOMPARE(grigio.cases.size(), std::size_t(2));
    // One row for each input from 0 to 50, both ends included.
    QCOMPARE(sheet->table.size(), std::size_t(51));
    for (std::size_t c = 0; c < grigio.cases.size(); ++c) {
        // All seconds of a case should behave alike, so one of them stands for the case; here it
        // is the last.
        const auto shown = runMachine(record, grigio.cases[c].seconds.back());
        // Each row holds its displays in the order of the cases. The input serves directly as the
        // index into the machine's list, which works because the lowest input is 0.
        for (const SheetRow& row : sheet->table)
            QCOMPARE(row.shown[c], shown[static_cast<std::size_t>(row.input)]);
    }
}

void TestSolutionSheet::secondsCoverTheMinute()
{
    for (int level = 1; level <= 4; ++level)
        for (int mechanism = 1; mechanism <= kMechanisms; ++mechanism) {
            const auto sheet = solutionSheet(recordOf(static_cast<Level>(level), mechanism, Gear::blu, kParams[0]));
            for (const SheetColour& colour : sheet->colours) {
                // The cases of one colour are put together and sorted. With 60 entries, each equal
                // to its index, no second can be missing or belong to two cases: a repeated 31
                // would push a later entry off its place.
                std::vector<int> all;
                for (const SheetCase& c : colour.cases)
                    all.insert(all.end(), c.seconds.begin(), c.seconds.end());
                std::sort(all.begin(), all.end());
                QCOMPARE(all.size(), std::size_t(60));
                for (int s = 0; s < 60; ++s)
                    QCOMPARE(all[static_cast<std::size_t>(s)], s);
            }
        }
}

// clang-format off
void TestSolutionSheet::writesFormulas_data() {
    // Levels and mechanisms count from 1, gears from 0, and params is an index into kParams. The
    // enums are rebuilt from these numbers by casts.
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("mechanism");
    QTest::addColumn<int>("gear");
    QTest::addColumn<int>("params");
    QTest::addColumn<QStringList>("cases");  // "when: output 1 / output 2"
    // With parameters 3 and 5 the two outputs read x + 3 and x × 5. A case that holds at every
    // second has no text before the colon.
    QTest::newRow("plain pair") << 1 << 1 << 0 << 0 << QStringList{": x + 3 / x × 5"};
    // Both outputs use the same cell, so the 1 that becomes 2 for the division also appears as 2
    // in the addition.
    QTest::newRow("division doubles a 1") << 1 << 4 << 0 << 6 << QStringList{": x : 2 / x + 2"};
    QTest::newRow("clock cell of level 2")
        << 2 << 6 << 2 << 0
        << QStringList{"ai secondi 0 e 31: x + 3 / x + 5", "a tutti gli altri secondi: x + 5 / x − 3"};
    // For x from 0 to 2 output 1 would be negative and has no value to pass on, so output 2 is
    // just the parameter 5. From 3 on it uses output 1: x = 4 gives 1, and |1 − 5| = 4.
    QTest::newRow("cascade after a subtraction")
        << 3 << 3 << 0 << 0 << QStringList{": x − 3 / per x da 0 a 2: 5; per x da 3 a 50: |uscita 1 − 5|"};
    // Odd seconds exchange the two parameters, 3 and 5, between the outputs, so the sheet needs
    // two cases.
    QTest::newRow("crossed by the parity of the second")
        << 4 << 1 << 0 << 0
        << QStringList{"ai secondi pari (0, 2, 4 … 58): x + 3 / x + 5", "ai secondi dispari (1, 3, 5 … 59): x + 5 / x + 3"};
    // Exchanging 6 with 6 gives the same formulas at every second, so a single case without a time
    // is expected.
    QTest::newRow("crossing changes nothing on one cell") << 4 << 1 << 0 << 7 << QStringList{": x + 6 / x + 6"};
}
// clang-format on

void TestSolutionSheet::writesFormulas()
{
    QFETCH(int, level);
    QFETCH(int, mechanism);
    QFETCH(int, gear);
    QFETCH(int, params);
    QFETCH(QStringList, cases);
    const auto sheet = solutionSheet(recordOf(static_cast<Level>(level), mechanism, static_cast<Gear>(gear),
                                              kParams[static_cast<std::size_t>(params)]));
    QVERIFY(sheet);
    QStringList written;
    // Only the colour of the row is read, and its cases have to come in the order listed there.
    for (const SheetCase& c : sheet->colours[static_cast<std::size_t>(gear)].cases)
        written << QString::fromStdString(c.when + ": " + piecesText(c.outputs[0]) + " / " + piecesText(c.outputs[1]));
    QCOMPARE(written, cases);
}

void TestSolutionSheet::refusesNoLevel()
{
    Record record = recordOf(Level::livello1, 1, Gear::rosso, kParams[0]);
    // The level must match its text exactly; one capital letter is enough for it not to be
    // recognised.
    record.level = "Livello1";
    std::string why;
    QVERIFY(!solutionSheet(record, &why));
    // The reason quotes the text as it was given, so the reader can see which value was refused.
    QVERIFY(why.find("«Livello1»") != std::string::npos);
}

QTEST_APPLESS_MAIN(TestSolutionSheet)
#include "test_solution_sheet.moc"
