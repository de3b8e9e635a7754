// Every cell of the four mechanism tables, checked by what it runs and what
// the displays then show, against expectations written out here on their own.
#include <QTest>

#include <map>

#include "model/mechanism_tables.h"
#include "records/save_and_open.h"
#include "rig.h"

using namespace rz47;
using namespace rz47::test;

namespace {

// One cell a string. "A1 M2": channel 1's sum, then channel 2's product; an
// "x" marks the crossed form; "cA cM cS cD" are the cascades sum, product,
// absolute difference and whole quotient. "31:P/Q" runs P at seconds
// divisible by 31 and Q otherwise. At level 4, "E:K" and "T:K" run the kind
// K on both channels, crossed unless the second is even (E) or a multiple
// of 3 (T).
using Row = std::array<const char*, kGearCount>;  // in the order of the gear table

// Columns run rosso, verde, blu, grigio, and rows are mechanisms 1 to 9. At this level the two
// channels run different kinds in every cell. Only mechanism 6 in blu looks at the clock: at
// second 31 "31:S1 A2/S1x A2x" gives S1 then A2, at second 12 the same two crossed.
const std::array<Row, 9> kExpectedLevel1 = {{
    {"A1 M2", "A1 S2", "A1 D2", "M1 S2"},
    {"M1 A2", "M1 S2", "M1 D2", "S1 M2"},
    {"S1 A2", "S1 M2", "S1 D2", "D1 S2"},
    {"D1 A2", "D1 M2", "D1 S2", "A1 D2"},
    {"S1 M2", "M1 A2", "M1 S2", "M1 D2"},
    {"S1 M2", "S1 D2", "31:S1 A2/S1x A2x", "D1 A2"},
    {"A1 M2", "D1 S2", "S1 D2", "D1 A2"},
    {"A1 S2", "A1 D2", "A1 M2", "M1 A2"},
    {"M1 S2", "M1 D2", "M1 A2", "S1 D2"},
}};

// Here both channels run the same kind, except in the crossed half of mechanism 6 in blu, where
// channel 1 subtracts and channel 2 adds.
const std::array<Row, 9> kExpectedLevel2 = {{
    {"A1 A2", "S1 S2", "D1 D2", "M1 M2"},
    {"M1 M2", "S1 S2", "D1 D2", "S1 S2"},
    {"A1 A2", "S1 S2", "D1 D2", "S1 S2"},
    {"D1 D2", "M1 M2", "D1 D2", "D1 D2"},
    {"S1 S2", "M1 M2", "S1 S2", "M1 M2"},
    {"S1 S2", "D1 D2", "31:A1 A2/S1x A2x", "D1 D2"},
    {"A1 A2", "D1 D2", "S1 S2", "D1 D2"},
    {"A1 A2", "D1 D2", "M1 M2", "A1 A2"},
    {"M1 M2", "D1 D2", "M1 M2", "S1 S2"},
}};

// The second token is a cascade, which works on what channel 1 has just put on the first display,
// so the order inside a cell matters. The crossed half of mechanism 6 in blu is the one place
// without a cascade.
const std::array<Row, 9> kExpectedLevel3 = {{
    {"A1 cM", "A1 cA", "A1 cD", "M1 cS"},
    {"M1 cS", "M1 cA", "M1 cM", "S1 cD"},
    {"S1 cS", "S1 cA", "S1 cM", "D1 cD"},
    {"D1 cM", "D1 cA", "D1 cS", "A1 cD"},
    {"S1 cD", "M1 cS", "M1 cA", "M1 cM"},
    {"S1 cS", "S1 cD", "31:S1 cM/S1x A2x", "D1 cA"},
    {"A1 cM", "D1 cA", "S1 cS", "D1 cD"},
    {"A1 cA", "A1 cD", "A1 cM", "M1 cS"},
    {"M1 cS", "M1 cA", "M1 cD", "S1 cM"},
}};

// Every cell here depends on the clock, so each needs a second that meets its condition and one
// that does not. "T:M" at second 3 is M1 M2, at second 4 it is M1x M2x.
const std::array<Row, 9> kExpectedLevel4 = {{
    {"E:A", "T:M", "E:S", "T:D"},
    {"E:D", "T:S", "E:M", "T:A"},
    {"E:S", "E:D", "E:A", "T:M"},
    {"T:M", "T:A", "E:S", "T:D"},
    {"E:A", "E:M", "T:S", "E:D"},
    {"T:S", "E:D", "T:M", "E:A"},
    {"T:D", "E:S", "T:M", "E:A"},
    {"T:S", "E:M", "T:S", "T:D"},
    {"T:M", "E:A", "T:D", "E:S"},
}};

// Indexed by level minus 1. Pointers keep the four tables separate, so a row can be read against
// its mechanism without counting through a nested array.
const std::array<const std::array<Row, 9>*, 4> kExpected = {&kExpectedLevel1, &kExpectedLevel2, &kExpectedLevel3,
                                                            &kExpectedLevel4};

// The two operation tokens a cell runs at this second.
QStringList expectedTokens(const QString& cell, int seconds)
{
    // Second 0 counts as divisible by 31, so it picks the part before the slash, as 31 does.
    if (cell.startsWith("31:")) {
        const QStringList alternatives = cell.mid(3).split('/');
        return alternatives[seconds % 31 == 0 ? 0 : 1].split(' ');
    }
    // A plain cell such as "A1 M2" has five characters, so the length and the colon are enough to
    // tell the short level 4 form. Any letter other than E is read as T, so a third condition
    // would need its own branch here.
    if (cell.size() == 3 && cell[1] == ':') {
        const bool holds = cell[0] == 'E' ? seconds % 2 == 0 : seconds % 3 == 0;
        const QString kind = cell.right(1);
        return holds ? QStringList{kind + "1", kind + "2"} : QStringList{kind + "1x", kind + "2x"};
    }
    return cell.split(' ');
}

// Builds the name that opName must return: "S1x" becomes "calc1SubSwap", "cS" becomes
// "cascadeAbsSub". A letter missing from the maps makes at() throw, so a mistyped cell cannot pass
// unnoticed.
QString opNameOf(const QString& token)
{
    static const std::map<QChar, QString> kinds = {{'A', "Add"}, {'M', "Mul"}, {'S', "Sub"}, {'D', "Div"}};
    static const std::map<QChar, QString> cascades = {
        {'A', "cascadeAdd"}, {'M', "cascadeMul"}, {'S', "cascadeAbsSub"}, {'D', "cascadeIntDiv"}};
    // Cascades go first because their leading "c" is no key of the kinds map.
    if (token[0] == 'c')
        return cascades.at(token[1]);
    return "calc" + token.mid(1, 1) + kinds.at(token[0]) + (token.endsWith('x') ? "Swap" : "");
}

// Works out one channel's result without the machine's code, in a type wide enough that no 16-bit
// limit plays a part. It knows nothing of "impossibile" or of the doubling of a parameter of 1, so
// callers must pick values that avoid both.
long long apply(QChar kind, long long p, long long x)
{
    switch (kind.toLatin1()) {
    case 'A': return p + x;
    case 'M': return p * x;
    case 'S': return x - p;  // the fixture keeps x above every parameter
    default: return x / p;  // positive operands: truncation is rounding down
    }
}

// The parameter v is the number on the first display, not the input. The difference is absolute,
// so 3 against 7 gives 4 where a channel's own subtraction would be impossible.
long long applyCascade(QChar kind, long long v, long long p2)
{
    switch (kind.toLatin1()) {
    case 'A': return v + p2;
    case 'M': return v * p2;
    case 'S': return v > p2 ? v - p2 : p2 - v;
    default: return v / p2;
    }
}

// These take each clock condition both ways: 0 meets all three, 2 is only even, 3 only a multiple
// of 3, and 31 only a multiple of 31.
const int kSeconds[] = {0, 2, 3, 31};

}  // namespace

// Qt Test runs each private slot as a test and first calls the slot of the same name ending in
// _data to fill its rows. everyCell covers the whole table with one set of numbers; the worked and
// loaded-record tests cover what those numbers avoid, such as a parameter of 1, impossible results
// and values past 16 bits.
class TestMechanismTables : public QObject {
    Q_OBJECT

private slots:
    void everyCell_data();
    void everyCell();
    void clockFlags_data();
    void clockFlags();
    void outsideTheTable();
    void worked_data();
    void worked();
    void cascadeOfALoadedRecord_data();
    void cascadeOfALoadedRecord();
};

void TestMechanismTables::everyCell_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("mechanism");
    QTest::addColumn<int>("gear");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("cell");
    // Levels and mechanisms count from 1 as in the machine, gears from 0, hence the two
    // subtractions when the cell is fetched. The row name carries all four coordinates, so a
    // failure points at its cell.
    for (int level = 1; level <= 4; ++level)
        for (int mech = 1; mech <= 9; ++mech)
            for (int gear = 0; gear < int(kGearCount); ++gear)
                for (int s : kSeconds)
                    QTest::addRow("livello%d m%d %s s%d", level, mech, kGearTexts[std::size_t(gear)].data(), s)
                        << level << mech << gear << s << QString((*kExpected[level - 1])[mech - 1][gear]);
}

void TestMechanismTables::everyCell()
{
    QFETCH(int, level);
    QFETCH(int, mechanism);
    QFETCH(int, gear);
    QFETCH(int, seconds);
    QFETCH(QString, cell);

    const QStringList tokens = expectedTokens(cell, seconds);

    // The lookup names the expected operations in the expected order.
    const auto ops = cellOps(static_cast<Level>(level), mechanism, static_cast<Gear>(gear), i16(seconds));
    // QVERIFY leaves the function when the lookup is empty, so the dereference below is not
    // reached without a value.
    QVERIFY(ops);
    // The names are compared as a list, so the right two operations in the wrong order fail too.
    // That order counts wherever the second step uses what the first one left behind.
    QStringList names;
    for (Op op : *ops)
        names << QString::fromLatin1(opName(op).data(), qsizetype(opName(op).size()));
    QCOMPARE(names, QStringList({opNameOf(tokens[0]), opNameOf(tokens[1])}));

    // And a real experiment shows what those operations compute. The eight
    // results of P1 = 3, P2 = 7, x = 20 are all different, so each display
    // tells which operation wrote it.
    const long long p1 = 3, p2 = 7, x = 20;
    // These are the markers the rig starts with further down. Whatever the tokens do not write
    // must still hold its marker after the click.
    QString out1 = "o1", out2 = "o2";
    long long result1 = -99, result2 = -99;
    for (const QString& t : tokens) {
        // A cascade reads the first display, so channel 1's token has to be handled before it. It
        // changes only the second display: result2 stays at -99, and the check at the end holds
        // the machine to that.
        if (t[0] == 'c') {
            out2 = QString::number(applyCascade(t[1], out1.toLongLong(), p2));
            continue;
        }
        // The channel digit decides the parameter and the stored result, and the "x" only swaps
        // the display. "S1x" gives 20 - 3 = 17: it is kept in result1 but shown on the second
        // display, while "A2x" puts 27 on the first and in result2.
        const bool first = t[1] == '1';
        const long long value = apply(t[0], first ? p1 : p2, x);
        (first ? result1 : result2) = value;
        (first != t.endsWith('x') ? out1 : out2) = QString::number(value);
    }

    // Parameters 3 and 7 with input 20 keep clear of doubling and of negative differences, so the
    // plain arithmetic above is the whole expectation.
    Rig rig;
    rig.setChannels(int(p1), int(p2));
    restore(rig.m, [&](MachineState& s, DisplayTexts&) {
        s.result1 = s.result2 = -99;
        s.mechanism = i16(mechanism);
        s.inputReady = true;
    });
    rig.in.level = "livello" + std::to_string(level);
    // The level held in the state is taken from the same text as the control, so the two agree
    // when the experiment runs.
    restore(rig.m, [&](MachineState& s, DisplayTexts&) { s.cellsLevel = levelFromText(rig.in.level); });
    rig.in.gear = kGearTexts[std::size_t(gear)];
    rig.in.slider = int(x);
    // The markers go in last, just before the click, so that nothing in the set-up can replace
    // them.
    restore(rig.m, [&](MachineState&, DisplayTexts& d) {
        d.out1 = "o1";
        d.out2 = "o2";
    });
    rig.clock.texts = {secondsText(seconds)};
    rig.m.expClick(rig.in);

    QCOMPARE(q(rig.m.screen().out1), out1);
    QCOMPARE(q(rig.m.screen().out2), out2);
    // The displays alone would not show a crossed operation storing its value under the wrong
    // channel; the stored results do.
    QCOMPARE(int(rig.m.state().result1), int(result1));
    QCOMPARE(int(rig.m.state().result2), int(result2));
}

// clang-format off
void TestMechanismTables::clockFlags_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<bool>("mod31");
    QTest::addColumn<bool>("even");
    QTest::addColumn<bool>("mod3");
    QTest::newRow("0: all") << 0 << true << true << true;
    QTest::newRow("31: only mod31") << 31 << true << false << false;
    QTest::newRow("30: even and mod3") << 30 << false << true << true;
    QTest::newRow("9: only mod3") << 9 << false << false << true;
    QTest::newRow("2: only even") << 2 << false << true << false;
    QTest::newRow("3: only mod3") << 3 << false << false << true;
    QTest::newRow("6: even and mod3") << 6 << false << true << true;
    QTest::newRow("1: none") << 1 << false << false << false;
    QTest::newRow("59: none") << 59 << false << false << false;
    // No clock shows 62 seconds, but it is the smallest positive number that is both even and a
    // multiple of 31, and it shows that the two flags are independent.
    QTest::newRow("62: mod31 and even") << 62 << true << true << false;
}
// clang-format on

void TestMechanismTables::clockFlags()
{
    QFETCH(int, seconds);
    // QTEST compares the value with the current row's column of that name, so each string must
    // match a column added above.
    QTEST(secondsMod31Zero(i16(seconds)), "mod31");
    QTEST(secondsEven(i16(seconds)), "even");
    QTEST(secondsMod3Zero(i16(seconds)), "mod3");
}

// Mechanisms run from 1 to 9. 0 and 10 are the nearest numbers outside, and -1 and 32767 lie
// further off; for each the lookup must give an empty result instead of reading beyond the table.
void TestMechanismTables::outsideTheTable()
{
    for (int mech : {0, 10, -1, 32767})
        QVERIFY2(!cellOps(Level::livello1, mech, Gear::rosso, 0), qPrintable(QString::number(mech)));
}

// clang-format off
void TestMechanismTables::worked_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<int>("mechanism");
    QTest::addColumn<QString>("gear");
    QTest::addColumn<int>("p1");
    QTest::addColumn<int>("p2");  // -1: both channels on channel 1's cell
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("clock");
    QTest::addColumn<int>("runs");
    QTest::addColumn<QString>("out1");
    QTest::addColumn<QString>("out2");
    // Shows whether the experiment changed channel 1's parameter: 2 where a 1 was doubled for a
    // division, otherwise the starting value.
    QTest::addColumn<int>("p1After");

    const QString s0 = "10:20:00", s31 = "10:20:31", s12 = "10:20:12";
    // The cell is D1 A2. Dividing by 1 first turns the parameter into 2, so 9 / 2 shows 4; channel
    // 2 shares the cell and already adds the 2, giving 11 and not 10.
    QTest::newRow("L1 m4 rosso: shared 1 doubled before channel 2") << "livello1" << 4 << "rosso" << 1 << -1 << 9 << s12 << 1 << "4" << "11" << 2;
    // Here the cell is A1 D2, so the sum still uses 1 and shows 10 before the division doubles it.
    // The repeated row below starts from 2 and shows 11.
    QTest::newRow("L1 m1 blu: shared 1 doubled for next time") << "livello1" << 1 << "blu" << 1 << -1 << 9 << s12 << 1 << "10" << "4" << 2;
    QTest::newRow("L1 m1 blu repeated") << "livello1" << 1 << "blu" << 1 << -1 << 9 << s12 << 2 << "11" << "4" << 2;
    QTest::newRow("L1 m3 grigio shared 1") << "livello1" << 3 << "grigio" << 1 << -1 << 7 << s12 << 1 << "3" << "5" << 2;
    // After doubling, 1 / 2 is 0, a valid result, while 1 - 2 is below zero and shows
    // "impossibile".
    QTest::newRow("L1 m4 blu shared 1, input 1") << "livello1" << 4 << "blu" << 1 << -1 << 1 << s12 << 1 << "0" << "impossibile" << 2;
    QTest::newRow("L1 m6 blu s31") << "livello1" << 6 << "blu" << 4 << -1 << 10 << s31 << 1 << "6" << "14" << 4;
    QTest::newRow("L1 m6 blu s12") << "livello1" << 6 << "blu" << 4 << -1 << 10 << s12 << 1 << "14" << "6" << 4;
    QTest::newRow("L2 m6 blu s0") << "livello2" << 6 << "blu" << 3 << 5 << 10 << s0 << 1 << "13" << "15" << 3;
    QTest::newRow("L2 m6 blu s31") << "livello2" << 6 << "blu" << 3 << 5 << 10 << s31 << 1 << "13" << "15" << 3;
    QTest::newRow("L2 m6 blu s12") << "livello2" << 6 << "blu" << 3 << 5 << 10 << s12 << 1 << "15" << "7" << 3;
    QTest::newRow("L2 m6 blu s12 input 2") << "livello2" << 6 << "blu" << 3 << 5 << 2 << s12 << 1 << "7" << "impossibile" << 3;
    // The channels have separate cells here, so doubling channel 1's parameter leaves channel 2
    // dividing by its own 3.
    QTest::newRow("L2 m1 blu: only channel 1 doubled") << "livello2" << 1 << "blu" << 1 << 3 << 9 << s12 << 1 << "4" << "3" << 2;
    QTest::newRow("L3 m1 rosso") << "livello3" << 1 << "rosso" << 3 << 2 << 9 << s12 << 1 << "12" << "24" << 3;
    QTest::newRow("L3 m1 verde") << "livello3" << 1 << "verde" << 3 << 2 << 9 << s12 << 1 << "12" << "14" << 3;
    QTest::newRow("L3 m1 blu") << "livello3" << 1 << "blu" << 3 << 2 << 9 << s12 << 1 << "12" << "6" << 3;
    QTest::newRow("L3 m1 grigio") << "livello3" << 1 << "grigio" << 3 << 2 << 9 << s12 << 1 << "27" << "25" << 3;
    // 3 - 5 is impossible, and the cascade then goes on from 0: |0 - 2| = 2. The next three rows
    // do the same with the sum, the product and the quotient.
    QTest::newRow("L3 m3 rosso impossibile is 0") << "livello3" << 3 << "rosso" << 5 << 2 << 3 << s12 << 1 << "impossibile" << "2" << 5;
    QTest::newRow("L3 m3 verde impossibile is 0") << "livello3" << 3 << "verde" << 5 << 2 << 3 << s12 << 1 << "impossibile" << "2" << 5;
    QTest::newRow("L3 m3 blu impossibile is 0") << "livello3" << 3 << "blu" << 5 << 2 << 3 << s12 << 1 << "impossibile" << "0" << 5;
    QTest::newRow("L3 m2 grigio impossibile is 0") << "livello3" << 2 << "grigio" << 5 << 2 << 3 << s12 << 1 << "impossibile" << "0" << 5;
    QTest::newRow("L3 m2 rosso abs, P2 above") << "livello3" << 2 << "rosso" << 1 << 7 << 3 << s12 << 1 << "3" << "4" << 1;
    // A cascade quotient does not double a parameter of 1: 3 + 9 = 12, then 12 / 1 = 12.
    QTest::newRow("L3 m4 grigio P2 of 1 stays") << "livello3" << 4 << "grigio" << 3 << 1 << 9 << s12 << 1 << "12" << "12" << 3;
    // Channel 1's division doubles the shared 1, and the cascade divides by the new value: 9 / 2 =
    // 4, then 4 / 2 = 2.
    QTest::newRow("L3 m3 grigio shared 1") << "livello3" << 3 << "grigio" << 1 << -1 << 9 << s12 << 1 << "4" << "2" << 2;
    QTest::newRow("L3 m5 grigio beyond 500") << "livello3" << 5 << "grigio" << 9 << 9 << 50 << s12 << 1 << "450" << "4050" << 9;
    QTest::newRow("L3 m6 blu s0") << "livello3" << 6 << "blu" << 3 << 5 << 10 << s0 << 1 << "7" << "35" << 3;
    QTest::newRow("L3 m6 blu s31") << "livello3" << 6 << "blu" << 3 << 5 << 10 << s31 << 1 << "7" << "35" << 3;
    QTest::newRow("L3 m6 blu s12") << "livello3" << 6 << "blu" << 3 << 5 << 10 << s12 << 1 << "15" << "7" << 3;
    QTest::newRow("L4 m1 rosso even") << "livello4" << 1 << "rosso" << 3 << 5 << 10 << "10:20:02" << 1 << "13" << "15" << 3;
    QTest::newRow("L4 m1 rosso odd") << "livello4" << 1 << "rosso" << 3 << 5 << 10 << "10:20:01" << 1 << "15" << "13" << 3;
    QTest::newRow("L4 m1 verde s3") << "livello4" << 1 << "verde" << 3 << 5 << 10 << "10:20:03" << 1 << "30" << "50" << 3;
    QTest::newRow("L4 m1 verde s4") << "livello4" << 1 << "verde" << 3 << 5 << 10 << "10:20:04" << 1 << "50" << "30" << 3;
    QTest::newRow("L4 m1 blu even") << "livello4" << 1 << "blu" << 3 << 5 << 4 << "10:20:02" << 1 << "1" << "impossibile" << 3;
    QTest::newRow("L4 m1 blu odd") << "livello4" << 1 << "blu" << 3 << 5 << 4 << "10:20:01" << 1 << "impossibile" << "1" << 3;
    // Second 4 is no multiple of 3, so the results cross: 9 / 2 = 4 goes to the second display and
    // 9 / 4 = 2 to the first. Doubling still follows the channel, not the display.
    QTest::newRow("L4 m1 grigio s4 crossed division") << "livello4" << 1 << "grigio" << 1 << 4 << 9 << "10:20:04" << 1 << "2" << "4" << 2;
    // Seconds that cannot be read must give the direct form, the same displays as in the even row.
    QTest::newRow("L4 clock text without seconds: direct") << "livello4" << 1 << "rosso" << 3 << 5 << 10 << "10:20:0x" << 1 << "13" << "15" << 3;
    QTest::newRow("L4 m5 grigio odd: all crossed") << "livello4" << 5 << "grigio" << 3 << 5 << 10 << "10:20:13" << 1 << "2" << "3" << 3;
}
// clang-format on

void TestMechanismTables::worked()
{
    QFETCH(QString, level);
    QFETCH(int, mechanism);
    QFETCH(QString, gear);
    QFETCH(int, p1);
    QFETCH(int, p2);
    QFETCH(int, x);
    QFETCH(QString, clock);
    QFETCH(int, runs);

    Rig rig;
    // A negative p2 makes the third argument true, which puts both channels on one cell.
    rig.setChannels(p1, p2, p2 < 0);
    restore(rig.m, [&](MachineState& s, DisplayTexts&) {
        s.mechanism = i16(mechanism);
        s.inputReady = true;
    });
    rig.in.level = level.toStdString();
    restore(rig.m, [&](MachineState& s, DisplayTexts&) { s.cellsLevel = levelFromText(rig.in.level); });
    rig.in.gear = gear.toStdString();
    rig.in.slider = x;
    rig.clock.whenEmpty = clock.toStdString();
    // Nothing is set again between clicks, so a second run sees the parameter as the first one
    // left it.
    for (int i = 0; i < runs; ++i)
        rig.m.expClick(rig.in);

    QTEST(q(rig.m.screen().out1), "out1");
    QTEST(q(rig.m.screen().out2), "out2");
    QTEST(int(rig.p1()), "p1After");
}

// Parameters past the machine's own draws (1 to 9) come only from a record
// file. The cascade shows its result in full however far past 16 bits it
// goes; the channel-1 operation before it keeps to 16 bits.
// clang-format off
void TestMechanismTables::cascadeOfALoadedRecord_data()
{
    QTest::addColumn<int>("mechanism");
    QTest::addColumn<QString>("gear");
    QTest::addColumn<int>("p1");
    QTest::addColumn<int>("p2");
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("out1");
    QTest::addColumn<QString>("out2");
    // 9 x 50 = 450 fits 16 bits; the cascade's 45000 is above 32767 and must still appear in full.
    QTest::newRow("m5 grigio: 450 x 100") << 5 << "grigio" << 9 << 100 << 50 << "450" << "45000";
    QTest::newRow("m1 verde: sum of two large numbers") << 1 << "verde" << 32000 << 32000 << 50 << "32050" << "64050";
    QTest::newRow("m1 rosso: at 32767 exactly") << 1 << "rosso" << 32717 << 1 << 50 << "32767" << "32767";
    // 32767 + 1 is one past the limit, so channel 1 shows "impossibile" and the cascade multiplies
    // 0 by 5. The row above stops exactly at 32767 and is still a number.
    QTest::newRow("m8 blu: channel 1 past 16 bits stays impossibile") << 8 << "blu" << 32767 << 5 << 1 << "impossibile" << "0";
    QTest::newRow("m1 grigio: impossibile counts as 0") << 1 << "grigio" << 700 << 7232 << 50 << "impossibile" << "7232";
    QTest::newRow("m1 blu: whole quotient") << 1 << "blu" << 30000 << 3 << 50 << "30050" << "10016";
}
// clang-format on

void TestMechanismTables::cascadeOfALoadedRecord()
{
    QFETCH(int, mechanism);
    QFETCH(QString, gear);
    QFETCH(int, p1);
    QFETCH(int, p2);
    QFETCH(int, x);

    // The values go in through applyRecord and not through setChannels, so they take the path of a
    // loaded file. The channels use two different cells, (1, 2) and (3, 4), and so cannot change
    // each other's parameter.
    Record record;
    record.level = "livello3";
    record.gear = gear.toStdString();
    record.row1 = 1, record.col1 = 2, record.row2 = 3, record.col2 = 4;
    record.mechanism = i16(mechanism);
    record.p1 = i16(p1);
    record.p2 = i16(p2);
    Rig rig;
    applyRecord(rig.m, record);
    // The controls are copied back from the state after loading, so the click uses the record's
    // level and gear and not the rig's own settings.
    rig.in = rig.m.state().controls;
    rig.in.slider = x;
    // The new input arrives through the slider's events, which must come before the experiment;
    // the other tests set inputReady directly.
    rig.m.slider1Change(rig.in);
    rig.m.slider1Click(rig.in);
    rig.clock.whenEmpty = "10:20:12";
    rig.m.expClick(rig.in);

    QTEST(q(rig.m.screen().out1), "out1");
    QTEST(q(rig.m.screen().out2), "out2");
    // Channel 2's parameter must come out of its cell unchanged, even when it is as large as 32000
    // or is 1.
    QCOMPARE(int(rig.m.state().paramTable.at(3, 4)), p2);
}

QTEST_APPLESS_MAIN(TestMechanismTables)
#include "test_mechanism_tables.moc"
