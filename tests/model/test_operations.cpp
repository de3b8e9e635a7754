// The sixteen elementary operations and the four cascades, run alone.
#include <string_view>
#include <utility>

#include <QTest>

#include "rig.h"

using namespace rz47;
using namespace rz47::test;

// Runs operations on a Rig whose cells, old results and display texts are planted first, then
// compares what changed with what had to stay. Data goes in through setChannels, restore and the
// slider value that setControls hands over, and comes back through screen(), state() and the
// request log. The planted values matter as much as the expected ones, because a stray write shows
// up against them. The last two tests run no operation and check that names, Op values and shapes
// agree. Methods ending in _data supply the rows for the test of the same name.
class TestOperations : public QObject {
    Q_OBJECT

private slots:
    // A computed row expects one display and one result to change. An impossible row changes only
    // a display, and its result keeps the planted value.
    void elementary_data();
    // Compares both displays, both results, both cells and the stored input, so a row also fails
    // when the right number lands in the wrong channel.
    void elementary();
    // Valid rows and columns run from 1 to 4, so the pairs here step outside on either side, one
    // coordinate at a time or both.
    void noCellComputesNothing_data();
    // Gives both channels the same missing cell and expects total silence: no text, no result, no
    // change in the table, and not even "impossibile".
    void noCellComputesNothing();
    void cascade_data();
    // A cascade takes its first operand from the text in out1 and its second from channel 2's
    // cell, and writes nothing but out2.
    void cascade();
    // Unlike the elementary operations, which stay silent without a cell, a cascade answers
    // "impossibile" in out2.
    void cascadeWithoutCell();
    // The position of a name in kOpNames must equal the value of its Op, because code here casts
    // between index and Op freely.
    void opNames();
    void everyOperationHasItsShape();
};

// No row expects -99 as a computed value, so finding it afterwards proves that the result was not
// written.
static constexpr i16 kOldResult = -99;

// clang-format off
void TestOperations::elementary_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<int>("p1");
    QTest::addColumn<int>("p2");
    QTest::addColumn<bool>("shared");
    QTest::addColumn<int>("x");
    QTest::addColumn<QString>("out1");
    QTest::addColumn<QString>("out2");
    QTest::addColumn<int>("result1");
    QTest::addColumn<int>("result2");
    QTest::addColumn<int>("p1After");
    QTest::addColumn<int>("p2After");

    // The rows stream int values into int columns. QTest requires the streamed type to match the
    // column type, so the i16 constant is widened here.
    const int old = kOldResult;
    //                                      op             p1  p2 shared x   out1           out2           r1   r2   p1' p2'
    QTest::newRow("add shows no blank") << "calc1Add" << 3 << 7 << false << 5 << "8" << "old" << 8 << old << 3 << 7;
    QTest::newRow("mul") << "calc1Mul" << 3 << 7 << false << 5 << "15" << "old" << 15 << old << 3 << 7;
    // 5 - 5 = 0 is still a valid result; the next row goes one lower, 4 - 5 = -1, and is refused.
    QTest::newRow("sub equal gives 0") << "calc1Sub" << 5 << 7 << false << 5 << "0" << "old" << 0 << old << 5 << 7;
    QTest::newRow("sub one short") << "calc1Sub" << 5 << 7 << false << 4 << "impossibile" << "old" << old << old << 5 << 7;
    QTest::newRow("div 7/2") << "calc1Div" << 2 << 7 << false << 7 << "3" << "old" << 3 << old << 2 << 7;
    QTest::newRow("div 50/3") << "calc2Div" << 2 << 3 << false << 50 << "old" << "16" << old << 16 << 2 << 3;
    QTest::newRow("div 49/7") << "calc2Div" << 2 << 7 << false << 49 << "old" << "7" << old << 7 << 2 << 7;
    QTest::newRow("x0 add") << "calc2Add" << 3 << 7 << false << 0 << "old" << "7" << old << 7 << 3 << 7;
    QTest::newRow("x0 mul") << "calc2Mul" << 3 << 7 << false << 0 << "old" << "0" << old << 0 << 3 << 7;
    QTest::newRow("x0 div") << "calc1Div" << 3 << 7 << false << 0 << "0" << "old" << 0 << old << 3 << 7;
    QTest::newRow("x0 sub") << "calc2Sub" << 3 << 7 << false << 0 << "old" << "impossibile" << old << old << 3 << 7;
    QTest::newRow("sub 50-7") << "calc2Sub" << 3 << 7 << false << 50 << "old" << "43" << old << 43 << 3 << 7;
    // A divisor of 1 is doubled in the table before dividing: the cell goes from 1 to 2, and 9 / 2
    // gives 4. The new value stays in the cell, hence p1' = 2.
    QTest::newRow("div by 1 doubles the cell") << "calc1Div" << 1 << 7 << false << 9 << "4" << "old" << 4 << old << 2 << 7;
    // Both channels point at one cell here, so the doubling done for channel 2 is seen through
    // channel 1 as well.
    QTest::newRow("div by shared 1") << "calc2Div" << 1 << 1 << true << 9 << "old" << "4" << old << 4 << 2 << 2;
    // Crossing moves only the text: 3 + 5 = 8 appears in out2, yet it is stored in result1, the
    // operation's own channel.
    QTest::newRow("crossed 1 add") << "calc1AddSwap" << 3 << 7 << false << 5 << "old" << "8" << 8 << old << 3 << 7;
    QTest::newRow("crossed 1 mul") << "calc1MulSwap" << 3 << 7 << false << 5 << "old" << "15" << 15 << old << 3 << 7;
    QTest::newRow("crossed 1 sub") << "calc1SubSwap" << 3 << 7 << false << 5 << "old" << "2" << 2 << old << 3 << 7;
    QTest::newRow("crossed 1 div by 1") << "calc1DivSwap" << 1 << 4 << false << 9 << "old" << "4" << 4 << old << 2 << 4;
    QTest::newRow("crossed 2 add") << "calc2AddSwap" << 3 << 7 << false << 5 << "12" << "old" << old << 12 << 3 << 7;
    QTest::newRow("crossed 2 mul") << "calc2MulSwap" << 3 << 7 << false << 5 << "35" << "old" << old << 35 << 3 << 7;
    QTest::newRow("crossed 2 sub impossible") << "calc2SubSwap" << 3 << 7 << false << 5 << "impossibile" << "old" << old << old << 3 << 7;
    QTest::newRow("crossed 2 div") << "calc2DivSwap" << 3 << 4 << false << 9 << "2" << "old" << old << 2 << 3 << 4;
    // Values only a loaded record or hundreds of gear picks can place.
    QTest::newRow("div by 0") << "calc1Div" << 0 << 7 << false << 9 << "impossibile" << "old" << old << old << 0 << 7;
    QTest::newRow("crossed div by 0") << "calc2DivSwap" << 3 << 0 << false << 9 << "impossibile" << "old" << old << old << 3 << 0;
    // Division rounds down, not toward zero: 50 / -3 is -16.67 and gives -17. A negative quotient
    // is allowed, while a negative difference is not.
    QTest::newRow("div by negative") << "calc1Div" << -3 << 7 << false << 50 << "-17" << "old" << -17 << old << -3 << 7;
    QTest::newRow("add negative") << "calc2Add" << 3 << -60 << false << 50 << "old" << "-10" << old << -10 << 3 << -60;
    QTest::newRow("add past 32767") << "calc1Add" << 32767 << 7 << false << 1 << "impossibile" << "old" << old << old << 32767 << 7;
    // 32717 + 50 lands exactly on the largest 16-bit value and is kept; the row above reaches
    // 32768 and is refused.
    QTest::newRow("add at 32767") << "calc1Add" << 32717 << 7 << false << 50 << "32767" << "old" << 32767 << old << 32717 << 7;
    // 656 * 50 = 32800, just beyond the upper limit. The next row mirrors it with -32800 below the
    // lower one.
    QTest::newRow("mul past 32767") << "calc2Mul" << 3 << 656 << false << 50 << "old" << "impossibile" << old << old << 3 << 656;
    QTest::newRow("mul below -32768") << "calc1Mul" << -656 << 7 << false << 50 << "impossibile" << "old" << old << old << -656 << 7;
    // 50 - (-32768) = 32818, so a difference can fail by being too large as well as by being
    // negative.
    QTest::newRow("sub past 32767") << "calc1Sub" << -32768 << 7 << false << 50 << "impossibile" << "old" << old << old << -32768 << 7;
}
// clang-format on

void TestOperations::elementary()
{
    QFETCH(QString, op);
    QFETCH(int, p1);
    QFETCH(int, p2);
    QFETCH(bool, shared);
    QFETCH(int, x);

    Rig rig;
    rig.setChannels(p1, p2, shared);
    // The old values go in after setChannels and before run, so whatever differs afterwards comes
    // from the operation.
    restore(rig.m, [&](MachineState& s, DisplayTexts& d) {
        s.result1 = s.result2 = kOldResult;
        d.out1 = d.out2 = "old";
    });
    rig.in.slider = x;
    // The machine gets the slider through this call; setting rig.in alone hands nothing over.
    rig.m.setControls(rig.in);
    const auto parsed = opFromName(op.toStdString());
    // Stops the row on a misspelt operation name before the optional is dereferenced.
    QVERIFY(parsed);
    rig.m.run(*parsed);

    QTEST(q(rig.m.screen().out1), "out1");
    QTEST(q(rig.m.screen().out2), "out2");
    QTEST(int(rig.m.state().result1), "result1");
    QTEST(int(rig.m.state().result2), "result2");
    QTEST(int(rig.p1()), "p1After");
    QTEST(int(rig.p2()), "p2After");
    // The input is stored even when the operation ends in "impossibile", so this holds for every
    // row.
    QCOMPARE(int(rig.m.state().lastInput), x);
    // An elementary operation asks nothing of the outside: no sound, speech, movie or change
    // notice is logged.
    QCOMPARE(rig.log.events, QStringList{});
}

// clang-format off
void TestOperations::noCellComputesNothing_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("col");
    QTest::newRow("before any gear pick") << 0 << 0;
    QTest::newRow("row 5") << 5 << 1;
    QTest::newRow("col 5") << 1 << 5;
    QTest::newRow("row negative") << -1 << 2;
    QTest::newRow("col 9") << 4 << 9;
    QTest::newRow("row 32767") << 32767 << 1;
}
// clang-format on

void TestOperations::noCellComputesNothing()
{
    QFETCH(int, row);
    QFETCH(int, col);
    // Only the first sixteen Op values are tried. The cascades that follow them do write a text
    // without a cell, which cascadeWithoutCell checks.
    for (std::size_t i = 0; i < 16; ++i) {
        const Op op = static_cast<Op>(i);
        Rig rig;
        // The cells get distinct values from 11 to 44, so a write to a wrong place cannot go
        // unnoticed.
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 4; ++c)
                restore(rig.m,
                        [&](MachineState& s, DisplayTexts&) { s.paramTable.at(r, c) = static_cast<i16>(r * 10 + c); });
        // A copy, taken after the fill, because the table itself is what the operation might
        // alter.
        const ParamTable before = rig.m.state().paramTable;
        restore(rig.m, [&](MachineState& s, DisplayTexts& d) {
            s.row1 = s.row2 = static_cast<i16>(row);
            s.col1 = s.col2 = static_cast<i16>(col);
            s.result1 = s.result2 = kOldResult;
            d.out1 = "a";
            d.out2 = "b";
        });
        rig.in.slider = 20;
        rig.m.setControls(rig.in);
        rig.m.run(op);
        const QByteArray name(opName(op).data(), qsizetype(opName(op).size()));
        // Each text names the operation, so a failure shows which.
        const QString who = QString::fromLatin1(name) + ": ";
        QCOMPARE(who + q(rig.m.screen().out1 + " " + rig.m.screen().out2), who + "a b");
        // One arg() call replaces both %1 markers, so the expected text reads "-99 -99".
        QCOMPARE(who + QStringLiteral("%1 %2").arg(rig.m.state().result1).arg(rig.m.state().result2),
                 who + QStringLiteral("%1 %1").arg(kOldResult));
        QCOMPARE(who + cellsText(rig.m.state().paramTable), who + cellsText(before));
    }
}

// clang-format off
void TestOperations::cascade_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("out1");
    QTest::addColumn<int>("p2");
    QTest::addColumn<QString>("out2");

    QTest::newRow("add") << "cascadeAdd" << "12" << 2 << "14";
    QTest::newRow("mul") << "cascadeMul" << "12" << 2 << "24";
    QTest::newRow("abs sub") << "cascadeAbsSub" << "12" << 2 << "10";
    // The difference is taken without its sign: 3 - 7 shows as 4.
    QTest::newRow("abs sub, P2 above v") << "cascadeAbsSub" << "3" << 7 << "4";
    QTest::newRow("int div") << "cascadeIntDiv" << "12" << 5 << "2";
    // The doubling of a divisor of 1 does not apply to cascades: 12 / 1 shows 12, and the table
    // comparison in cascade() confirms that the cell stays 1.
    QTest::newRow("int div by 1 stays 1") << "cascadeIntDiv" << "12" << 1 << "12";
    // A text that holds no number counts as 0, so an impossible first step still lets the cascade
    // compute: 0 + 2 = 2.
    QTest::newRow("impossibile is 0, add") << "cascadeAdd" << "impossibile" << 2 << "2";
    QTest::newRow("impossibile is 0, mul") << "cascadeMul" << "impossibile" << 2 << "0";
    QTest::newRow("impossibile is 0, abs") << "cascadeAbsSub" << "impossibile" << 2 << "2";
    QTest::newRow("impossibile is 0, div") << "cascadeIntDiv" << "impossibile" << 2 << "0";
    QTest::newRow("empty display is 0") << "cascadeAdd" << "" << 4 << "4";
    QTest::newRow("beyond 500") << "cascadeMul" << "450" << 9 << "4050";
    QTest::newRow("leading number only") << "cascadeAdd" << "  15 km" << 1 << "16";
    // Rounds down as the elementary division does: -17 / 3 is -5.67 and gives -6.
    QTest::newRow("negative v") << "cascadeIntDiv" << "-17" << 3 << "-6";
    QTest::newRow("negative v, abs") << "cascadeAbsSub" << "-17" << 3 << "20";
    QTest::newRow("int div by 0") << "cascadeIntDiv" << "12" << 0 << "impossibile";
    // The 16-bit limit does not bind here, since a cascade's answer is only shown as text and not
    // stored in a result.
    QTest::newRow("sum past 32767, in full") << "cascadeAdd" << "32767" << 1 << "32768";
    QTest::newRow("sum at 32767") << "cascadeAdd" << "32766" << 1 << "32767";
    QTest::newRow("product past 32767, in full") << "cascadeMul" << "4050" << 9 << "36450";
    QTest::newRow("largest product of two displays") << "cascadeMul" << "32767" << 32767 << "1073676289";
    QTest::newRow("huge text") << "cascadeMul" << "99999999999999999999999" << 2 << "impossibile";
    QTest::newRow("below -32768, in full") << "cascadeMul" << "-32768" << 2 << "-65536";
    // Doubles hold every whole number only up to 9007199254740992. This text is one more, so an
    // exact sum cannot be promised and the cascade refuses it.
    QTest::newRow("past the exact doubles") << "cascadeAdd" << "9007199254740993" << 1 << "impossibile";
}
// clang-format on

void TestOperations::cascade()
{
    QFETCH(QString, op);
    QFETCH(QString, out1);
    QFETCH(int, p2);

    Rig rig;
    rig.setChannels(3, p2);
    restore(rig.m, [&](MachineState& s, DisplayTexts& d) {
        s.result1 = s.result2 = kOldResult;
        // The stored input is 7 while the slider stands at 40. If a cascade took in the slider,
        // the check on lastInput below would find 40.
        s.lastInput = 7;
        d.out1 = out1.toStdString();
    });
    rig.in.slider = 40;
    rig.m.setControls(rig.in);
    const ParamTable before = rig.m.state().paramTable;
    rig.m.run(*opFromName(op.toStdString()));

    QTEST(q(rig.m.screen().out2), "out2");
    QCOMPARE(q(rig.m.screen().out1), out1);
    // The answer lives only in out2; result2 keeps its old value even though channel 2 supplied
    // the operand.
    QCOMPARE(int(rig.m.state().result2), int(kOldResult));
    QCOMPARE(int(rig.m.state().result1), int(kOldResult));
    QCOMPARE(int(rig.m.state().lastInput), 7);
    QCOMPARE(cellsText(rig.m.state().paramTable), cellsText(before));
}

void TestOperations::cascadeWithoutCell()
{
    for (Op op : {Op::cascadeAdd, Op::cascadeMul, Op::cascadeAbsSub, Op::cascadeIntDiv}) {
        Rig rig;
        rig.setChannels(3, 4);
        restore(rig.m, [&](MachineState& s, DisplayTexts& d) {
            // Only channel 2's row is pushed outside the table. Channel 1 keeps its cell, which
            // shows that it does not help a cascade.
            s.row2 = 5;
            d.out1 = "12";
        });
        rig.m.run(op);
        QCOMPARE(q(rig.m.screen().out2), QStringLiteral("impossibile"));
        QCOMPARE(q(rig.m.screen().out1), QStringLiteral("12"));
    }
}

void TestOperations::opNames()
{
    for (std::size_t i = 0; i < kOpNames.size(); ++i)
        QCOMPARE(opFromName(kOpNames[i]), std::optional<Op>(static_cast<Op>(i)));
    // Names are matched with case and in full, and an unknown name yields an empty optional.
    QCOMPARE(opFromName("calc1add"), std::optional<Op>());
    QCOMPARE(opFromName(""), std::optional<Op>());
}

// The shape the solution sheet writes each operation's formula from, read
// here from the operation's own name: "calc1MulSwap" is channel 1's product
// shown in the other display, "cascadeAbsSub" the level-3 difference. An
// operation added to Op and kOpNames with no shape of its own is caught.
void TestOperations::everyOperationHasItsShape()
{
    // A word is compared with the whole remaining name, so "Sub" cannot match inside "AbsSub" and
    // the order of the pairs does not matter.
    const std::pair<std::string_view, Rule> kRuleWords[] = {
        {"Add", Rule::add}, {"Mul", Rule::mul},    {"AbsSub", Rule::sub},
        {"Sub", Rule::sub}, {"IntDiv", Rule::div}, {"Div", Rule::div},
    };
    for (std::size_t i = 0; i < kOpNames.size(); ++i) {
        // The name is cut down step by step. "calc2DivSwap" loses "Swap" and is crossed, loses
        // "calc", gives up "2" as its channel, and leaves "Div" for the rule.
        std::string_view name = kOpNames[i];
        const QString who = QString::fromLatin1(name.data(), qsizetype(name.size())) + ": ";
        OpShape expected;
        expected.cascade = name.starts_with("cascade");
        expected.crossed = name.ends_with("Swap");
        if (expected.crossed)
            name.remove_suffix(4);
        // "cascade" has 7 letters and "calc" has 4. A cascade name carries no channel digit, so
        // its channel is set to 2 instead.
        name.remove_prefix(expected.cascade ? 7 : 4);
        if (expected.cascade) {
            expected.channel = 2;
        } else {
            expected.channel = name.front() - '0';
            name.remove_prefix(1);
        }
        // Without this flag, a name with an unknown rule word would be compared using whatever
        // rule expected happened to hold.
        bool ruleNamed = false;
        for (const auto& [word, rule] : kRuleWords)
            if (!ruleNamed && name == word) {
                expected.rule = rule;
                ruleNamed = true;
            }
        QVERIFY2(ruleNamed, qPrintable(who + "no rule in the name"));

        const OpShape shape = opShape(static_cast<Op>(i));
        // Turns a shape into text, so that a failed comparison prints the fields of both shapes
        // beside the operation's name.
        const auto text = [](const OpShape& s) {
            return QStringLiteral("channel %1 rule %2%3%4")
                .arg(s.channel)
                .arg(int(s.rule))
                .arg(s.crossed ? " crossed" : "")
                .arg(s.cascade ? " cascade" : "");
        };
        QCOMPARE(who + text(shape), who + text(expected));
    }
}

// Supplies a main without an application object. The .moc include must stay below it or the class,
// since Q_OBJECT is used in a .cpp file.
QTEST_APPLESS_MAIN(TestOperations)
#include "test_operations.moc"
