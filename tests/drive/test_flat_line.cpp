// The driver's flat reader: which lines it takes, and that every line it
// takes is read by the JSON library as the same object.
#include <QFile>
#include <QTest>

#include <random>
#include <string>

#include "tests/drive/flat_agreement.h"

using rz47::drive::FlatLine;
using rz47::drive::FlatValue;
using rz47::drive::readFlatLine;
using rz47::drive::test::agreesWithLibrary;

// Checks the flat reader from two sides: a table fixes which lines it takes, and
// agreesWithLibrary() compares what it read from an accepted line with the JSON library's result.
// A declined line counts as agreement, so the tests also look at the accepted flag, or count how
// often it was set. The last test carries the comparison over to a whole script and random changes
// of its lines.
class TestFlatLine : public QObject {
    Q_OBJECT

private slots:
    void takesOrLeaves_data();
    void takesOrLeaves();
    void readsTheMembers();
    void scriptLinesAndTheirMutations();
};

// clang-format off
void TestFlatLine::takesOrLeaves_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("taken");
    const auto row = [](const char* name, std::string line, bool taken) {
        QTest::newRow(name) << QByteArray(line.data(), static_cast<qsizetype>(line.size())) << taken;
    };
    row("experiment", R"({"event":"exp.Click","timeSeconds":12})", true);
    // A carriage return and line end after the object count as blanks too.
    row("blanks everywhere", " \t{ \"event\" : \"exp.Click\" ,\"timeSeconds\" :12 }\r\n", true);
    row("empty object", "{}", true);
    row("booleans", R"({"event":"salva","cancel":false,"x":true})", true);
    row("minus zero", R"({"value":-0})", true);
    // Eighteen digits always fit in a signed 64-bit number, whose largest value has nineteen. The
    // next row would still fit, but is declined by its length alone.
    row("18 digits", R"({"value":-999999999999999999})", true);
    row("19 digits", R"({"value":1000000000000000000})", false);
    row("leading zero", R"({"value":01})", false);
    row("plus sign", R"({"value":+3})", false);
    row("fraction", R"({"value":2.0})", false);
    row("exponent", R"({"value":2e1})", false);
    row("minus alone", R"({"value":-})", false);
    // Being left does not mean being wrong: this row and the next few are valid JSON that the flat
    // reader does not handle.
    row("null", R"({"value":null})", false);
    row("array", R"({"timeDigits":[1,2]})", false);
    row("nested object", R"({"state":{"row1":1}})", false);
    row("escape in a text", R"({"text":"livello\u0031"})", false);
    row("escape in a key", R"({"\u0065vent":"exp.Click"})", false);
    row("tab in a text", "{\"text\":\"a\tb\"}", false);
    row("accented text", "{\"text\":\"citt\xC3\xA0\"}", false);
    row("DEL in a text", "{\"text\":\"a\x7F\"}", false);
    // The library keeps a repeated key once, so a reader that returned two members would disagree
    // with it.
    row("key twice", R"({"value":1,"value":2})", false);
    row("nine members", R"({"a":1,"b":2,"c":3,"d":4,"e":5,"f":6,"g":7,"h":8,"i":9})", false);
    row("trailing comma", R"({"event":"exp.Click",})", false);
    row("text after", R"({"event":"exp.Click"} x)", false);
    row("two objects", R"({}{})", false);
    row("word cut", R"({"x":tru})", false);
    row("word run on", R"({"x":truex})", false);
    row("unclosed", R"({"event":"exp.Click")", false);
    row("not an object", R"([1,2])", false);
    row("empty line", "", false);
    row("single quotes", "{'event':'exp.Click'}", false);
}
// clang-format on

void TestFlatLine::takesOrLeaves()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, taken);
    bool accepted = false;
    // Agreement alone would pass for any declined line, so the flag is compared with the table as
    // well.
    QVERIFY(agreesWithLibrary(std::string_view(line.constData(), static_cast<std::size_t>(line.size())), accepted));
    QCOMPARE(accepted, taken);
}

void TestFlatLine::readsTheMembers()
{
    FlatLine line;
    QVERIFY(readFlatLine(R"({"event":"Combo2.Click","value":-17,"cancel":true,"text":""})", line));
    QCOMPARE(line.count, std::size_t{4});
    QCOMPARE(line.find("event")->text, std::string_view("Combo2.Click"));
    QCOMPARE(line.find("value")->kind, FlatValue::Kind::number);
    QCOMPARE(line.find("value")->number, -17LL);
    QCOMPARE(line.find("cancel")->kind, FlatValue::Kind::boolean);
    QVERIFY(line.find("cancel")->boolean);
    // A member with an empty text is still found, unlike a missing one, for which find() gives
    // null.
    QCOMPARE(line.find("text")->text, std::string_view());
    QVERIFY(!line.find("missing"));
}

// Every line of the driver's reference script, and many near misses of each
// (a byte dropped, doubled or changed), where the reader may go wrong.
void TestFlatLine::scriptLinesAndTheirMutations()
{
    QFile script(QStringLiteral(RZ47_DRIVE_TESTS "/script.jsonl"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = script.readAll().split('\n');
    QVERIFY(lines.size() > 1000);

    // Characters that carry meaning in JSON, digits, letters of its words, and bytes outside
    // printable ASCII, so that a change often lands near a rule of the reader.
    static constexpr char kBytes[] = "{}[]\":,\\ \t-+.0123456789eEtrufalsn\x7F\x80\xC3";
    // The fixed seed makes each run try the same changes, so a failure can be repeated.
    std::mt19937 random(47);
    int taken = 0;
    const auto check = [&](const std::string& line) {
        bool accepted = false;
        // A failure here returns from the lambda only, which is why the loop asks
        // currentTestFailed() after each change.
        QVERIFY2(agreesWithLibrary(line, accepted), line.c_str());
        taken += accepted ? 1 : 0;
    };
    for (const QByteArray& text : lines) {
        const std::string line = text.toStdString();
        check(line);
        // The empty piece after the script's last line end gets no changes: there is no byte to
        // pick, and the remainder by size 0 below would be undefined.
        for (int k = 0; k < 20 && !line.empty(); ++k) {
            std::string mutated = line;
            const std::size_t at = random() % mutated.size();
            switch (random() % 3) {
            case 0: mutated.erase(at, 1); break;
            case 1: mutated.insert(at, 1, mutated[at]); break;
            // The size less one leaves out the string's closing zero byte.
            default: mutated[at] = kBytes[random() % (sizeof kBytes - 1)]; break;
            }
            check(mutated);
            if (QTest::currentTestFailed())
                return;
        }
    }
    // Most of the script is flat lines; a reader that took none would agree
    // trivially.
    QVERIFY(taken > lines.size() / 2);
}

QTEST_APPLESS_MAIN(TestFlatLine)
#include "test_flat_line.moc"
