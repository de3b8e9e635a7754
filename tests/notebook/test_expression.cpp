// The formulas of the pupil's model: what they compute and how they fail.
#include <QScopeGuard>
#include <QTest>

#include "notebook/expression.h"

using namespace rz47;

namespace {

// Runs formulas through parseFormula and checks what comes back: a value from evaluate, an error
// with its column, or the text written out by canonical. Each function ending in _data fills the
// table for the test of the same name, which runs once per row. The column "second" picks the
// output the formula belongs to, because a formula of output 2 may read output 1 while output 1's
// own may not. An impossible result is a ModelValue that holds nothing, which kNone stands for.
const ModelValue kNone = std::nullopt;

QString valueText(const ModelValue& value) { return QString::fromStdString(modelValueText(value)); }

}  // namespace

class TestExpression : public QObject {
    Q_OBJECT
private slots:
    void values_data();
    void values();
    void errors_data();
    void errors();
    void canonicalReadsBack_data();
    void canonicalReadsBack();
    void ownNameInFront();
};

// clang-format off
void TestExpression::values_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("second");  // the formula of output 2
    QTest::addColumn<int>("input");
    QTest::addColumn<int>("output1");  // -1: output 1 is impossibile
    QTest::addColumn<QString>("value");

    QTest::newRow("a number") << "7" << false << 3 << -1 << "7";
    QTest::newRow("the input") << "x" << false << 12 << -1 << "12";
    QTest::newRow("ingresso, any case") << "Ingresso + 1" << false << 12 << -1 << "13";
    QTest::newRow("capital X") << "X×2" << false << 4 << -1 << "8";
    QTest::newRow("times before plus") << "2 + 3 × x" << false << 4 << -1 << "14";
    // Multiplication and division rank alike and go from the left: 15 : 2 gives 7. Dividing first
    // would give 5 × 1 = 5.
    QTest::newRow("star and slash") << "x * 3 / 2" << false << 5 << -1 << "7";
    QTest::newRow("left to right") << "x − 3 − 2" << false << 10 << -1 << "5";
    // 15 : 2 is 7 and 7 : 2 is 3, rounding at each step. From the right it would be 15 : 1 = 15.
    QTest::newRow("division left to right") << "x : 2 : 2" << false << 15 << -1 << "3";
    QTest::newRow("brackets") << "(2 + 3) × x" << false << 4 << -1 << "20";
    QTest::newRow("square and curly brackets") << "{[x + 1] × 2} − 1" << false << 4 << -1 << "9";
    QTest::newRow("division rounds down") << "x : 2" << false << 7 << -1 << "3";
    QTest::newRow("50 by 3") << "x : 3" << false << 50 << -1 << "16";
    QTest::newRow("exact division") << "x÷7" << false << 49 << -1 << "7";
    QTest::newRow("division by one divides") << "x : 1" << false << 9 << -1 << "9";
    // (2 − 5) : 2 is −1.5 and goes down to −2, so the result is 3. C++ integer division would cut
    // it to −1 and give 4.
    QTest::newRow("below zero rounds down, not to zero") << "(2 − x) : 2 + 5" << false << 5 << -1 << "3";
    QTest::newRow("division by zero") << "x : (x − x)" << false << 8 << -1 << "impossibile";
    // Once a step is impossible the whole formula is: multiplying by 0 doesn't bring it back to 0.
    QTest::newRow("impossibile spreads") << "x : 0 × 0 + 4" << false << 8 << -1 << "impossibile";
    QTest::newRow("the word itself") << "impossibile" << false << 8 << -1 << "impossibile";
    QTest::newRow("below zero shows impossibile") << "x − 3" << false << 2 << -1 << "impossibile";
    QTest::newRow("equal gives zero") << "x − 3" << false << 3 << -1 << "0";
    // Only the final result must not be negative: 2 − 10 is −8 on the way, and adding 10 gives 2.
    QTest::newRow("below zero on the way is fine") << "x − 10 + 10" << false << 2 << -1 << "2";
    QTest::newRow("unary minus") << "−x + 20" << false << 5 << -1 << "15";
    QTest::newRow("two unary minus") << "- -x" << false << 5 << -1 << "5";
    QTest::newRow("unary plus") << "+x" << false << 5 << -1 << "5";
    QTest::newRow("minus binds tighter than times") << "−2 × x + 30" << false << 5 << -1 << "20";
    QTest::newRow("en dash and minus sign") << "x – 1 − 1" << false << 5 << -1 << "3";
    QTest::newRow("distance") << "|x − 7|" << false << 3 << -1 << "4";
    // The same sign opens and closes a distance, so the parser must tell them apart by place: |3 −
    // 9| is 6 and |2 − 6| is 4.
    QTest::newRow("nested distance") << "|2 − |x − 9||" << false << 3 << -1 << "4";
    // 33 × 1000 is 33000, past the 16-bit limit of 32767.
    QTest::newRow("out of the machine's range") << "x × 1000" << false << 33 << -1 << "impossibile";
    QTest::newRow("largest number") << "32767" << false << 0 << -1 << "32767";
    QTest::newRow("output 1 read") << "uscita 1 × 2" << true << 5 << 9 << "18";
    QTest::newRow("output 1 written together") << "uscita1 + x" << true << 5 << 9 << "14";
    // 700 × 80 is 56000, also past 32767, yet it is given in full because the formula reads output
    // 1.
    QTest::newRow("read from output 1: a cascade, in full") << "uscita 1 × 80" << true << 5 << 700 << "56000";
    // 32767 : 7 is exactly 4681, and 5 × 1000 brings it to 9681.
    QTest::newRow("a cascade's division") << "uscita 1 : 7 + x × 1000" << true << 5 << 32767 << "9681";
    // Four factors of nearly 2^15 come close to 2^60, which fits in 64 bits but is still refused.
    QTest::newRow("a cascade past 2^53") << "uscita 1 × 32767 × 32767 × 32767" << true << 5 << 32767 << "impossibile";
    // Six such factors come close to 2^90. The overflow has to end as impossibile and not wrap
    // round to some number.
    QTest::newRow("a cascade past 64 bits") << "uscita 1 × 32767 × 32767 × 32767 × 32767 × 32767" << true << 5 << 32767 << "impossibile";
    // The wider range depends on reading output 1, not on being output 2's formula: 33000 is
    // refused here as it is for output 1.
    QTest::newRow("output 2 without output 1 keeps 16 bits") << "x × 1000" << true << 33 << -1 << "impossibile";
    QTest::newRow("impossibile output 1 spreads") << "uscita 1 × 0 + 3" << true << 5 << -1 << "impossibile";
    QTest::newRow("blanks everywhere") << "  ( x\t+ 1 )  " << false << 1 << -1 << "2";
}
// clang-format on

void TestExpression::values()
{
    QFETCH(QString, text);
    QFETCH(bool, second);
    QFETCH(int, input);
    QFETCH(int, output1);
    QFETCH(QString, value);
    const FormulaParse parse = parseFormula(text.toStdString(), second ? FormulaOutput::second : FormulaOutput::first);
    // Runs on every way out, including the early return of a failed QCOMPARE, and logs the
    // parser's own error for the row. It refers to parse, so it must be declared after it.
    const auto sayWhy = qScopeGuard([&] {
        if (QTest::currentTestFailed() && parse.error)
            qWarning("%s", formulaErrorText(*parse.error).c_str());
    });
    QCOMPARE(parse.status, FormulaParse::Status::valid);
    // The cast loses nothing, since the table stays within 32767; -1 becomes no value.
    const ModelValue out1 = output1 < 0 ? kNone : ModelValue(static_cast<std::int16_t>(output1));
    QCOMPARE(valueText(parse.formula->evaluate(input, out1)), value);
}

// clang-format off
void TestExpression::errors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("second");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("message");  // a part of it

    // When something is missing at the end, the column is one past the last character: three
    // typed, error at 4.
    QTest::newRow("ends after plus") << "x +" << false << 4 << "dopo «+» manca un numero";
    QTest::newRow("two operators") << "x + × 2" << false << 5 << "prima di «×» manca un numero";
    QTest::newRow("number next to x") << "3x" << false << 2 << "prima di «x» manca un segno";
    QTest::newRow("number next to bracket") << "2(x + 1)" << false << 2 << "prima di «(» manca un segno";
    // The column is where the bracket should have been closed, while the message names the place
    // where it was opened.
    QTest::newRow("bracket not closed") << "(x + 1" << false << 7 << "manca la parentesi «)» che chiude la «(» aperta al carattere 1";
    QTest::newRow("bracket never opened") << "x + 1)" << false << 6 << "non è mai stata aperta";
    QTest::newRow("wrong bracket") << "[x + 1)" << false << 7 << "non chiude la «[»";
    QTest::newRow("empty brackets") << "x × ()" << false << 6 << "tra le parentesi manca la formula";
    QTest::newRow("bar not closed") << "|x − 3" << false << 7 << "manca la sbarra «|»";
    QTest::newRow("unknown name") << "x + y" << false << 5 << "«y» non è un nome";
    QTest::newRow("unknown sign") << "x % 2" << false << 3 << "il segno «%» non si può usare";
    QTest::newRow("comma") << "2,5 × x" << false << 2 << "il segno «,» non si può usare";
    QTest::newRow("number too large") << "x + 40000" << false << 5 << "troppo grande";
    // The second × is the fifth character but starts at the sixth byte, because the first × takes
    // two bytes in UTF-8.
    QTest::newRow("position counts characters, not bytes") << "x × × 2" << false << 5 << "prima di «×»";
    QTest::newRow("output 1 in its own formula") << "uscita 1 + 1" << false << 1 << "non può usare l'uscita 1 stessa";
    QTest::newRow("output 2 in any formula") << "x + uscita 2" << true << 5 << "non può usare l'uscita 2";
    QTest::newRow("uscita without number") << "uscita + 1" << true << 1 << "uscita 1";
    QTest::newRow("equals in the middle") << "x = 3" << false << 3 << "«=» va solo dopo";
    QTest::newRow("other output's name") << "uscita 2 = x" << false << 1 << "questa è la formula dell'uscita 1";
    QTest::newRow("name with nothing after") << "uscita 1 =" << false << 11 << "dopo «=» manca la formula";
    // Column 66 falls on an opening bracket, so the depth is refused before the missing closing
    // ones are noticed. The text has 111 characters and so doesn't run into the length limit that
    // the next row tests.
    QTest::newRow("too deep") << QString(70, QChar(0x28)) + "x" + QString(40, QChar(0x29)) << false << 66 << "troppe parentesi";
    // 201 characters; the error points at the first one past 120.
    QTest::newRow("too long") << QStringLiteral("x+").repeated(100) + "x" << false << 121 << "troppo lunga";
    // 120 signs as typed, but each distance is written out with brackets.
    QTest::newRow("too long once written out") << QStringLiteral("|+|x-9|-2|+").repeated(10) + "|+|x-9|-2|" << false << 120 << "troppo lunga";
    QTest::newRow("control character") << "x\x01" << false << 2 << "carattere che non si può usare";
}
// clang-format on

void TestExpression::errors()
{
    QFETCH(QString, text);
    QFETCH(bool, second);
    QFETCH(int, column);
    QFETCH(QString, message);
    const FormulaParse parse = parseFormula(text.toStdString(), second ? FormulaOutput::second : FormulaOutput::first);
    QCOMPARE(parse.status, FormulaParse::Status::invalid);
    QVERIFY(!parse.formula);
    QVERIFY(parse.error);
    const QString said = QString::fromStdString(parse.error->message);
    // The table holds only a telling part of the message, so its other words can change without
    // touching the rows.
    QVERIFY2(said.contains(message), qPrintable(said));
    QCOMPARE(parse.error->column, column);
    QCOMPARE(QString::fromStdString(formulaErrorText(*parse.error)),
             QStringLiteral("carattere %1: %2").arg(column).arg(said));
}

// clang-format off
void TestExpression::canonicalReadsBack_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("canonical");
    QTest::newRow("spacing and signs") << "x*3+2" << "x × 3 + 2";
    QTest::newRow("brackets kept where needed") << "(x+1)*(x-1)" << "(x + 1) × (x − 1)";
    QTest::newRow("brackets dropped where not") << "((x)) + (2*3)" << "x + 2 × 3";
    // These brackets must stay: x − (3 − 2) is x − 1, while x − 3 − 2 is x − 5.
    QTest::newRow("right side of minus") << "x-(3-2)" << "x − (3 − 2)";
    QTest::newRow("division and distance") << "|x/2 - 4|" << "|x : 2 − 4|";
    QTest::newRow("negation of a sum") << "-(x+1)+9" << "−(x + 1) + 9";
    // Two bars side by side would read as an empty distance.
    QTest::newRow("distance opening with a distance") << "|+|x-9| - 2|" << "|(|x − 9| − 2)|";
    QTest::newRow("ingresso is x") << "INGRESSO" << "x";
}
// clang-format on

void TestExpression::canonicalReadsBack()
{
    QFETCH(QString, text);
    QFETCH(QString, canonical);
    const FormulaParse parse = parseFormula(text.toStdString(), FormulaOutput::first);
    QVERIFY(parse.formula);
    QCOMPARE(QString::fromStdString(parse.formula->canonical()), canonical);
    // The written form is parsed anew and compared over the inputs 0 to 50, so a lost bracket
    // shows up as a different value even where the expected text was wrong too.
    const FormulaParse again = parseFormula(parse.formula->canonical(), FormulaOutput::first);
    QVERIFY(again.formula);
    for (int input = 0; input <= 50; ++input)
        QCOMPARE(again.formula->evaluate(input), parse.formula->evaluate(input));
}

// A formula may start with its own output's name and "=", with any capitals and spacing, and the
// name then takes no part in the value.
void TestExpression::ownNameInFront()
{
    const FormulaParse first = parseFormula("uscita 1 = x + 1", FormulaOutput::first);
    QVERIFY(first.formula);
    QCOMPARE(valueText(first.formula->evaluate(4)), QStringLiteral("5"));
    const FormulaParse second = parseFormula("Uscita2= uscita 1 : 2", FormulaOutput::second);
    QVERIFY(second.formula);
    QVERIFY(second.formula->readsOutput1());
    // The 9 is output 1 and the first 4 the input, which this formula doesn't read: 9 : 2 rounds
    // down to 4.
    QCOMPARE(valueText(second.formula->evaluate(4, std::int16_t{9})), QStringLiteral("4"));
    // Blanks alone are neither a formula nor an error, but have a status of their own.
    QCOMPARE(parseFormula("   ", FormulaOutput::first).status, FormulaParse::Status::empty);
}

QTEST_APPLESS_MAIN(TestExpression)
#include "test_expression.moc"
