// The record format: code page, record lines, first field and record parsing.
#include <QScopeGuard>
#include <QtTest>

#include <iconv.h>

#include "records/cp1252.h"
#include "records/save_and_open.h"
#include "records/record_format.h"
#include "records/record_lines.h"
#include "tests/fakes/machine_setup.h"
#include "tests/records/positional_reference.h"

using rz47::Record;

// Lets Record serve as a column type: addColumn and QFETCH pass values through Qt's metatype
// system.
Q_DECLARE_METATYPE(Record)
Q_DECLARE_METATYPE(std::string)

namespace {

// This helper and its inverse below pass the length explicitly, so a zero byte does not cut the
// text short, and neither changes the encoding.
QByteArray bytes(const std::string& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
std::string str(const QByteArray& b) { return std::string(b.constData(), static_cast<std::size_t>(b.size())); }

// glibc's converter, an oracle for the code page table that shares no code with it.
std::optional<std::string> iconvConvert(const char* to, const char* from, std::string in)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    // Sixteen bytes are plenty for the one-character inputs used here. A result that did not fit
    // would make iconv fail and come back as nullopt, so longer inputs need a larger buffer.
    std::string out(16, '\0');
    // iconv takes a pointer to non-const input and moves it forward, which is why the function
    // works on its own copy of the text.
    char* inp = in.data();
    std::size_t inLeft = in.size();
    char* outp = out.data();
    std::size_t outLeft = out.size();
    const std::size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<std::size_t>(-1))
        return std::nullopt;
    // iconv counts outLeft down as it writes. For the euro sign it goes from 16 to 13, so three
    // bytes are kept.
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

// The tests go up through the layers: single bytes of the code page, then one record line written
// and read back, then the first field and its parsing, and finally the numbering of records in a
// whole file. Most tests take their cases from the _data function of the same name; the code page
// and positional tests loop over their cases themselves.
class TestRecordFormat : public QObject {
    Q_OBJECT

private slots:
    void codePageMatchesSystemConverter();
    void encodeRefuses_data();
    void encodeRefuses();
    void roundTrip_data();
    void roundTrip();
    void lineRefused_data();
    void lineRefused();
    void firstField_data();
    void firstField();
    void malformedRecords_data();
    void malformedRecords();
    void splitAgreesWithPositional();
    void numbering_data();
    void numbering();
};

void TestRecordFormat::codePageMatchesSystemConverter()
{
    // iconvConvert gives nullopt both for a missing converter and for an undefined byte. Trying a
    // plain letter first separates the two; otherwise a missing converter would look like 256
    // undefined bytes.
    if (!iconvConvert("UTF-8", "CP1252", "a"))
        QSKIP("the system converter has no CP1252");
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const auto expected = iconvConvert("UTF-8", "CP1252", byte);
        const auto decoded = rz47::decodeCp1252(byte);
        // A failing QCOMPARE returns from the function at once, and the guard still runs on that
        // way out, so the log names the byte. It must be declared before the checks it reports on.
        const auto sayByte = qScopeGuard([&] {
            if (QTest::currentTestFailed())
                qWarning("for the byte %02x", b);
        });
        // Undefined bytes must be refused by both sides. A defined one goes there and back: 0x80
        // decodes to the three UTF-8 bytes of the euro sign and must encode to 0x80 again.
        QCOMPARE(decoded.has_value(), expected.has_value());
        if (!expected)
            continue;
        QCOMPARE(QByteArray::fromStdString(*decoded), QByteArray::fromStdString(*expected));
        const auto encoded = rz47::encodeCp1252(*decoded);
        QVERIFY(encoded);
        QCOMPARE(QByteArray::fromStdString(*encoded), QByteArray::fromStdString(byte));
    }
}

// clang-format off
void TestRecordFormat::encodeRefuses_data()
{
    QTest::addColumn<QByteArray>("utf8");
    // The first three rows are valid UTF-8 for characters the code page lacks; the other four are
    // malformed UTF-8. Both kinds must give nullopt and not a substitute character.
    QTest::newRow("latin extended a") << QByteArray("liv\xc4\x81llo");
    QTest::newRow("emoji") << QByteArray("\xf0\x9f\x98\x80");
    QTest::newRow("c1 control with no byte") << QByteArray("\xc2\x81");
    QTest::newRow("truncated sequence") << QByteArray("ros\xc3");
    // These two bytes would decode to 0x2F, the slash, if the decoder did not insist on the
    // shortest form.
    QTest::newRow("overlong slash") << QByteArray("\xc0\xaf");
    QTest::newRow("surrogate") << QByteArray("\xed\xa0\x80");
    QTest::newRow("stray continuation") << QByteArray("\x80");
}
// clang-format on

void TestRecordFormat::encodeRefuses()
{
    QFETCH(QByteArray, utf8);
    QVERIFY(!rz47::encodeCp1252(str(utf8)).has_value());
}

// clang-format off
void TestRecordFormat::roundTrip_data()
{
    QTest::addColumn<Record>("record");
    QTest::addColumn<QByteArray>("line");  // empty: only the round trip is checked

    // The values stand in the order in which the line writes them: level, gear, row2, col2, row1,
    // col1, mechanism, p1, p2.
    QTest::newRow("worked example") << Record{"livello3", "blu", 2, 1, 3, 4, 7, 5, 9}
                                    << QByteArray("\"livello3*blu*2*1*3*4*7*5*9\"\r\n");
    // Each pair of known texts is tried twice. When both selections are cell 3,4 the two
    // parameters are the same number; with cells 1,2 and 4,4 they differ, so an exchange of p1 and
    // p2 would be noticed.
    for (const auto level : rz47::kLevelTexts)
        for (const auto gear : rz47::kGearTexts) {
            const std::string name = std::string(level) + " " + std::string(gear);
            QTest::newRow((name + " same cell").c_str())
                << Record{std::string(level), std::string(gear), 3, 4, 3, 4, 5, 6, 6} << QByteArray();
            QTest::newRow((name + " two cells").c_str())
                << Record{std::string(level), std::string(gear), 1, 2, 4, 4, 9, 8, 3} << QByteArray();
        }
    QTest::newRow("raised parameters") << Record{"livello2", "verde", 1, 2, 3, 4, 5, 12, 7}
                                       << QByteArray("\"livello2*verde*1*2*3*4*5*12*7\"\r\n");
    // 32767 is the largest value a signed 16-bit parameter can hold; malformedRecords_data() has
    // 32768 refused.
    QTest::newRow("largest parameters") << Record{"livello4", "grigio", 2, 2, 1, 1, 1, 32767, 10000}
                                        << QByteArray();
    // A Record holds UTF-8 while the file holds code page bytes, so the accented letter shrinks
    // from two bytes to E8 and the euro sign from three to 80.
    QTest::newRow("accents in code page") << Record{"livèllo1", "€ rossò", 1, 1, 1, 1, 2, 3, 3}
                                          << QByteArray("\"liv\xe8llo1*\x80 ross\xf2*1*1*1*1*2*3*3\"\r\n");
    // Leading blanks must survive, and the comma must not end the field, which holds only because
    // the line is written in quotes.
    QTest::newRow("typed level with blanks and comma")
        << Record{"   Livello, 2", "rosso", 1, 1, 2, 2, 3, 4, 5} << QByteArray();
    // Splitting must keep empty parts. Dropping them would leave seven fields instead of nine.
    QTest::newRow("empty texts") << Record{"", "", 4, 4, 4, 4, 9, 1, 1} << QByteArray("\"**4*4*4*4*9*1*1\"\r\n");
}
// clang-format on

void TestRecordFormat::roundTrip()
{
    QFETCH(Record, record);
    QFETCH(QByteArray, line);
    const auto written = rz47::recordLine(record);
    QVERIFY(written.has_value());
    if (!line.isEmpty())
        QCOMPARE(bytes(*written), line);
    // Reading back starts from the bytes just written, so writer and reader are checked against
    // each other even in rows that give no expected line.
    QCOMPARE(rz47::recordFromFileStart(*written), std::optional<Record>(record));
    // Later lines never reach the first record.
    QCOMPARE(rz47::recordFromFileStart(*written + "\"x*y*1*1*1*1*1*1*1\"\r\n"), std::optional<Record>(record));
}

// clang-format off
void TestRecordFormat::lineRefused_data()
{
    QTest::addColumn<Record>("record");
    const Record ok{"livello1", "rosso", 1, 1, 1, 1, 1, 1, 1};
    // Every row alters one field of a record that is otherwise valid, so a refusal can have only
    // that cause.
    const auto with = [&](auto change) {
        Record r = ok;
        change(r);
        return r;
    };
    // These four characters shape the line itself: a quote closes the field, a star separates
    // values, and CR or LF ends the line. Written inside a text, they would come back as a
    // different record.
    QTest::newRow("quote in level") << with([](Record& r) { r.level = "livel\"lo1"; });
    QTest::newRow("star in gear") << with([](Record& r) { r.gear = "ros*so"; });
    QTest::newRow("line feed in gear") << with([](Record& r) { r.gear = "ros\nso"; });
    QTest::newRow("carriage return in level") << with([](Record& r) { r.level = "livello1\r"; });
    QTest::newRow("level outside code page") << with([](Record& r) { r.level = "liv\xc4\x81llo"; });
    QTest::newRow("gear outside code page") << with([](Record& r) { r.gear = "\xe2\x9c\x93"; });
    // The level alone uses up the whole line limit, so the stars and numbers push the line past
    // it. The writer has to refuse what a later load could not read.
    QTest::newRow("level too long for a load") << with([](Record& r) { r.level = std::string(rz47::kMaxLineBytes, 'l'); });
    QTest::newRow("subscript 0") << with([](Record& r) { r.row1 = 0; });
    QTest::newRow("subscript 5") << with([](Record& r) { r.col2 = 5; });
    QTest::newRow("mechanism 0") << with([](Record& r) { r.mechanism = 0; });
    QTest::newRow("parameter 0") << with([](Record& r) { r.p2 = 0; });
    QTest::newRow("negative parameter") << with([](Record& r) { r.p1 = -3; });
}
// clang-format on

void TestRecordFormat::lineRefused()
{
    QFETCH(Record, record);
    QVERIFY(!rz47::recordLine(record).has_value());
}

// clang-format off
void TestRecordFormat::firstField_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QByteArray>("field");

    // A comma inside quotes belongs to the field, while in unquoted text it ends the field, as the
    // third row shows.
    QTest::newRow("quoted") << QByteArray("\"a*b,c*1\"\r\nnext") << true << QByteArray("a*b,c*1");
    QTest::newRow("text after closing quote") << QByteArray("\"ab\",\"cd\"\r\n") << true << QByteArray("ab");
    QTest::newRow("unquoted up to comma") << QByteArray("livello1*rosso,*1\r\n") << true << QByteArray("livello1*rosso");
    QTest::newRow("unquoted whole line") << QByteArray("abc\r\ndef") << true << QByteArray("abc");
    QTest::newRow("line feed only") << QByteArray("\"abc\"\ndef") << true << QByteArray("abc");
    QTest::newRow("no line end") << QByteArray("abc") << true << QByteArray("abc");
    // An empty file or an empty first line gives an empty field, not a failure. Refusing it is
    // left to parseRecord, which has its own row for empty text.
    QTest::newRow("empty file") << QByteArray() << true << QByteArray();
    QTest::newRow("empty first line") << QByteArray("\r\n\"abc\"\r\n") << true << QByteArray();
    QTest::newRow("quote not closed on the line") << QByteArray("\"abc\r\ndef\"") << false << QByteArray();
    // The limit of 4096 leaves out the line end: this row is 4098 bytes long and is read, while
    // 4097 characters before the CR LF are refused.
    QTest::newRow("longest line") << QByteArray(4096, 'x') + "\r\n" << true << QByteArray(4096, 'x');
    QTest::newRow("line over the limit") << QByteArray(4097, 'x') + "\r\n" << false << QByteArray();
    // As many bytes as the longest line with its CR LF, but with no line end among them, so the
    // line is over the limit wherever it ends.
    QTest::newRow("cut at the limit with no line end") << QByteArray(4098, 'x') << false << QByteArray();
}
// clang-format on

void TestRecordFormat::firstField()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, read);
    QFETCH(QByteArray, field);
    const auto got = rz47::firstField(str(file));
    QCOMPARE(got.has_value(), read);
    if (read)
        QCOMPARE(bytes(*got), field);
}

// clang-format off
void TestRecordFormat::malformedRecords_data()
{
    QTest::addColumn<QByteArray>("field");
    // The rows give the field without its surrounding quotes, in the form firstField() returns.
    // All but the empty one depart in one place from a valid record of two texts and seven
    // numbers.
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("eight fields") << QByteArray("livello1*rosso*1*1*1*1*1*1");
    QTest::newRow("ten fields") << QByteArray("livello1*rosso*1*1*1*1*1*1*1*1");
    QTest::newRow("trailing star") << QByteArray("livello1*rosso*1*1*1*1*1*1*1*");
    QTest::newRow("empty number") << QByteArray("livello1*rosso*1**1*1*1*1*1");
    QTest::newRow("letter for a digit") << QByteArray("livello1*rosso*1*1*x*1*1*1*1");
    // Only digits may stand in a number. Common conversion routines skip a leading blank or accept
    // a sign, so this row and the next two would catch a switch to one of them.
    QTest::newRow("blank in number") << QByteArray("livello1*rosso*1*1*1*1*1* 1*1");
    QTest::newRow("plus sign") << QByteArray("livello1*rosso*1*1*1*1*+1*1*1");
    QTest::newRow("minus sign") << QByteArray("livello1*rosso*1*1*1*1*1*-1*1");
    QTest::newRow("row2 zero") << QByteArray("livello1*rosso*0*1*1*1*1*1*1");
    QTest::newRow("col2 five") << QByteArray("livello1*rosso*1*5*1*1*1*1*1");
    QTest::newRow("row1 nine") << QByteArray("livello1*rosso*1*1*9*1*1*1*1");
    QTest::newRow("col1 zero") << QByteArray("livello1*rosso*1*1*1*0*1*1*1");
    QTest::newRow("mechanism zero") << QByteArray("livello1*rosso*1*1*1*1*0*1*1");
    QTest::newRow("mechanism ten") << QByteArray("livello1*rosso*1*1*1*1*10*1*1");
    QTest::newRow("parameter zero") << QByteArray("livello1*rosso*1*1*1*1*1*0*1");
    QTest::newRow("parameter above 16 bits") << QByteArray("livello1*rosso*1*1*1*1*1*1*32768");
    // Too long for any built-in integer type, so the parser must notice the overflow while reading
    // and not after a conversion that has wrapped.
    QTest::newRow("parameter of many digits") << QByteArray("livello1*rosso*1*1*1*1*1*1*99999999999999999999999");
    QTest::newRow("decimal point") << QByteArray("livello1*rosso*1*1*1*1*1*1.5*1");
    QTest::newRow("undefined code page byte") << QByteArray("livello1*ros\x81*1*1*1*1*1*1*1");
    QTest::newRow("quote inside unquoted text") << QByteArray("liv\"ello1*rosso*1*1*1*1*1*1*1");
    QTest::newRow("carriage return in text") << QByteArray("livello1*ro\rsso*1*1*1*1*1*1*1");
    QTest::newRow("carriage return after number") << QByteArray("livello1*rosso*1*1*1*1*1*1*1\r");
}
// clang-format on

void TestRecordFormat::malformedRecords()
{
    QFETCH(QByteArray, field);
    QVERIFY(!rz47::parseRecord(str(field)).has_value());
}

// Every well-formed record of the positional form, read by splitting and by
// positions, must give the same machine.
void TestRecordFormat::splitAgreesWithPositional()
{
    // The texts are code page bytes, not UTF-8. Each level is eight bytes long, whereas the gear
    // runs from empty to 24 bytes, so the numbers start at varying positions.
    const std::array<std::string, 6> levels = {"livello1", "livello2",    "livello3",
                                               "livello4", "liv\xe8llo9", "  L,vel "};
    const std::array<std::string, 7> gears = {"rosso", "verde", "blu", "grigio", "", "x", "grigio scuro, quasi nero"};

    rz47::Machine baseline;
    baseline.setControls(rz47::Controls{std::string(rz47::kInitialLevelText), "rosso", 0});
    // Each cell gets its own value from 11 to 44. The loaded parameters are 1 to 9, so a write to
    // a wrong cell, or one left out, always changes the comparison.
    rz47::test::restore(baseline, [](rz47::MachineState& s, rz47::DisplayTexts&) {
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 4; ++c)
                s.paramTable.at(r, c) = static_cast<rz47::i16>(10 * r + c);
    });

    // Runs through all 186624 combinations of four subscripts, the mechanism and two parameters,
    // treating the counter as a number with mixed bases.
    for (int digits = 0; digits < 4 * 4 * 4 * 4 * 9 * 9 * 9; ++digits) {
        int rest = digits;
        // Takes the lowest digit in base count and shifts it to start at least. For digits = 5 the
        // first call gives row2 = 5 % 4 + 1 = 2 and leaves 1, the second gives col2 = 2 and leaves
        // 0, and the later calls all give 1.
        const auto take = [&rest](int count, int least) {
            const int v = rest % count + least;
            rest /= count;
            return v;
        };
        const int row2 = take(4, 1), col2 = take(4, 1), row1 = take(4, 1), col1 = take(4, 1);
        const int mechanism = take(9, 1), p1 = take(9, 1), p2 = take(9, 1);
        const std::string& level = levels[static_cast<std::size_t>(digits) % levels.size()];
        // Dividing by 5 first makes the gear change at another pace than the level, so the pairs
        // vary. For digits = 5 the level is the sixth and the gear is verde.
        const std::string& gear = gears[static_cast<std::size_t>(digits / 5) % gears.size()];

        std::string s = level + "*" + gear;
        for (const int d : {row2, col2, row1, col1, mechanism, p1, p2})
            s += "*" + std::to_string(d);
        const auto describe = [&] { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); };

        // The expected state starts as a copy of the baseline, so whatever the positional reader
        // leaves alone must be left alone by applyRecord too. Its cells count from 0, the
        // machine's from 1.
        rz47::test::PositionalState expected;
        expected.level = baseline.screen().level;
        expected.gear = baseline.screen().gear;
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 4; ++c)
                expected.cells[r - 1][c - 1] = baseline.state().paramTable.at(r, c);
        rz47::test::positionalLoad(s, expected);

        const auto record = rz47::parseRecord(s);
        QVERIFY2(record.has_value(), qPrintable(describe()));
        // A fresh copy for each record, since applyRecord changes the machine in place and values
        // from an earlier record would otherwise remain.
        rz47::Machine machine = baseline;
        rz47::applyRecord(machine, *record);

        const auto sayRecord = qScopeGuard([&] {
            if (QTest::currentTestFailed())
                qWarning("for the record %s", qPrintable(describe()));
        });
        // The positional reader yields code page bytes and the screen holds UTF-8, so the expected
        // texts are decoded before the comparison.
        const auto expectedLevel = rz47::decodeCp1252(expected.level);
        const auto expectedGear = rz47::decodeCp1252(expected.gear);
        QVERIFY(expectedLevel);
        QVERIFY(expectedGear);
        QCOMPARE(QByteArray::fromStdString(machine.screen().level), QByteArray::fromStdString(*expectedLevel));
        QCOMPARE(QByteArray::fromStdString(machine.screen().gear), QByteArray::fromStdString(*expectedGear));
        QCOMPARE(int(machine.state().row2), expected.row2);
        QCOMPARE(int(machine.state().col2), expected.col2);
        QCOMPARE(int(machine.state().row1), expected.row1);
        QCOMPARE(int(machine.state().col1), expected.col1);
        QCOMPARE(int(machine.state().mechanism), expected.mechanism);
        // All sixteen cells are compared, not just the two the record names. When both selections
        // are the same cell but p1 and p2 differ, this also checks which of the two stays.
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 4; ++c)
                QCOMPARE(int(machine.state().paramTable.at(r, c)), expected.cells[r - 1][c - 1]);
    }
}

namespace {

// A complete record whose P1 serves as its label, so that the numbering rows can tell which
// records were delivered.
QByteArray numbered(int p) { return "\"livello1*rosso*1*1*1*1*1*" + QByteArray::number(p) + "*1\"\r\n"; }

}  // namespace

// clang-format off
void TestRecordFormat::numbering_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QList<int>>("records");  // P1 of record 1, 2, ...
    QTest::addColumn<int>("otherLines");
    QTest::addColumn<QByteArray>("breakBefore");
    QTest::addColumn<bool>("pastLimit");
    const QByteArray two = numbered(1) + numbered(2);
    QTest::newRow("empty file") << QByteArray() << QList<int>{} << 0 << QByteArray() << false;
    QTest::newRow("records only") << two << QList<int>{1, 2} << 0 << QByteArray() << false;
    QTest::newRow("heading first") << "Classe 3A, marzo\r\n" + two << QList<int>{1, 2} << 1 << QByteArray() << false;
    // Two empty lines, the second ended by LF alone. Each counts as another line and neither takes
    // a record number.
    QTest::newRow("empty lines first") << "\r\n\n" + two << QList<int>{1, 2} << 2 << QByteArray() << false;
    // The first 12 bytes are an opening quote and part of the texts. The open quote must not run
    // on into the next line, or record 2 would be lost.
    QTest::newRow("line cut by a kill between")
        << numbered(1) + numbered(9).left(12) + "\r\n" + numbered(2) << QList<int>{1, 2} << 1 << QByteArray() << false;
    // 9000 quotes exceed the line limit. The line must be skipped up to its end and counted once,
    // with the next record still found and numbered 2.
    QTest::newRow("line over the limit between")
        << numbered(1) + QByteArray(9000, '"') + "\r\n" + numbered(2) << QList<int>{1, 2} << 1 << QByteArray() << false;
    // breakBefore is what is lacking to end the last line: CR LF when both are absent, only LF
    // when the CR is already there, and nothing after a complete line.
    QTest::newRow("last record with no line end") << two.chopped(2) << QList<int>{1, 2} << 0 << QByteArray("\r\n") << false;
    QTest::newRow("cut between CR and LF") << two.chopped(1) << QList<int>{1, 2} << 0 << QByteArray("\n") << false;
    // Dropping five bytes removes the last star, its digit, the closing quote and the line end, so
    // what remains is no record but one other line.
    QTest::newRow("cut inside the last record") << two.chopped(5) << QList<int>{1} << 1 << QByteArray("\r\n") << false;
    // For this row numbering() compares only pastLimit and the last number, so the values given
    // for records, otherLines and breakBefore are not looked at.
    QTest::newRow("one record past the most")
        << numbered(1).repeated(qsizetype(rz47::kMaxRecords)) + numbered(2) << QList<int>{} << 0 << QByteArray("\r\n")
        << true;
}
// clang-format on

// The same numbers however the bytes come in: whole, one at a time, in odd
// pieces.
void TestRecordFormat::numbering()
{
    QFETCH(QByteArray, file);
    QFETCH(QList<int>, records);
    QFETCH(int, otherLines);
    QFETCH(QByteArray, breakBefore);
    QFETCH(bool, pastLimit);
    const bool large = file.size() > 65536;
    // The first size exceeds the file, so everything arrives in one call. Single bytes, or 4093 at
    // a time for a large file, and pieces of 7 make calls end inside lines, numbers and CR LF
    // pairs.
    for (const qsizetype piece : {file.size() + 1, large ? qsizetype(4093) : 1, qsizetype(7)}) {
        QList<int> got;
        std::size_t lastNumber = 0;
        bool inOrder = true;
        // Numbers must start at 1 and rise by one without gaps, whatever other lines lie between
        // the records.
        rz47::RecordLines lines([&](std::size_t number, Record&& record) {
            inOrder = inOrder && number == lastNumber + 1;
            lastNumber = number;
            if (!large)
                got << record.p1;
            return true;
        });
        for (qsizetype at = 0; at < file.size(); at += piece)
            lines.feed(str(file.mid(at, piece)));
        // A last line with no line end cannot be judged until the input is known to be over, so
        // the results are read only after this call.
        lines.finish();
        QVERIFY(inOrder);
        QCOMPARE(lines.pastLimit(), pastLimit);
        if (pastLimit) {
            // Exactly the most allowed were delivered; the record beyond that sets pastLimit and
            // never reaches the callback.
            QCOMPARE(lastNumber, rz47::kMaxRecords);
            continue;
        }
        QCOMPARE(got, records);
        QCOMPARE(lines.records(), std::size_t(records.size()));
        QCOMPARE(int(lines.otherLines()), otherLines);
        QCOMPARE(bytes(std::string(lines.breakBefore())), breakBefore);
    }
}

QTEST_APPLESS_MAIN(TestRecordFormat)
#include "test_record_format.moc"
