// The driver writes its replies by hand; every text must come out as the
// JSON library writes it (compact, UTF-8 kept, ill-formed bytes replaced).
#include <QScopeGuard>
#include <QTest>

#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/json_out.h"

namespace {

// Puts the same text through two writers and demands equal bytes: the JSON library gives the
// reference, and appendString or appendInteger the result. Named rows try one kind of text each,
// then seeded random byte strings mix them. No expected output is spelled out here, so the library
// alone decides what is right, ill-formed UTF-8 included.
std::string byLibrary(const std::string& text)
{
    // Indent -1 gives the compact form and false keeps non-ASCII text as UTF-8. Without the
    // replace handler, dump would throw on ill-formed bytes.
    return nlohmann::ordered_json(text).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string byWriter(const std::string& text)
{
    // Starting from a filled string makes the text land behind earlier content; substr(6) then
    // cuts off the six letters of "prefix".
    std::string out = "prefix";
    rz47::drive::appendString(out, text);
    return out.substr(6);
}

}  // namespace

class TestJsonOut : public QObject {
    Q_OBJECT

private slots:
    void textsAsTheLibraryWritesThem_data();
    void textsAsTheLibraryWritesThem();
    void randomBytesAsTheLibraryWritesThem();
    void integers();
};

// clang-format off
void TestJsonOut::textsAsTheLibraryWritesThem_data()
{
    QTest::addColumn<QByteArray>("text");
    const auto row = [](const char* name, std::string text) {
        QTest::newRow(name) << QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    };
    row("empty", "");
    row("plain", "livello1");
    row("quote and backslash", "a\"b\\c");
    row("short escapes", "\b\t\n\f\r");
    // The length 4 is needed because the text begins with a zero byte, where a plain literal would
    // end as an empty string.
    row("other controls and DEL", std::string("\x00\x01\x1f\x7f", 4));
    row("accents and euro", "livell\xC3\xB2 \xE2\x82\xAC");
    row("four bytes", "\xF0\x9F\x98\x80");
    row("line separator", "\xE2\x80\xA8");
    row("lone continuation", "a\x80z");
    row("lead cut by ascii", "a\xC3z");
    row("three-byte lead cut after one", "\xE2\x82z");
    row("cut at the end", "ok\xE2\x82");
    row("overlong", "\xC0\xAF\xE0\x80\xAF");
    row("surrogate", "\xED\xA0\x80");
    // F4 90 80 80 would decode to U+110000, one past the last code point, and F5 can't begin any
    // sequence.
    row("past U+10FFFF", "\xF4\x90\x80\x80\xF5\x80");
    row("lead after lead", "\xC3\xC3\xA9");
    row("cp1252 bytes", "livell\xF2 \x80*bl\xF9");
}
// clang-format on

void TestJsonOut::textsAsTheLibraryWritesThem()
{
    QFETCH(QByteArray, text);
    const std::string s = text.toStdString();
    QCOMPARE(byWriter(s), byLibrary(s));
}

void TestJsonOut::randomBytesAsTheLibraryWritesThem()
{
    // Short strings over a small alphabet of the bytes that matter, so every
    // way of breaking a sequence turns up.
    static constexpr unsigned char kBytes[] = {'a',  '"',  '\\', 0x00, 0x1f, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0,
                                               0xbf, 0xc1, 0xc2, 0xdf, 0xe0, 0xed, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
    std::mt19937 random(47);
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kBytes - 1), length(0, 8);
    for (int i = 0; i < 20000; ++i) {
        std::string s(length(random), '\0');
        for (char& c : s)
            c = static_cast<char>(kBytes[pick(random)]);
        const std::string want = byLibrary(s);
        const std::string got = byWriter(s);
        // QCOMPARE returns from the function when it fails, so only a guard set up before it can
        // still print the input.
        const auto sayInput = qScopeGuard([&] {
            if (QTest::currentTestFailed())
                qWarning("for the bytes %s", QByteArray::fromStdString(s).toHex(' ').constData());
        });
        QCOMPARE(QByteArray::fromStdString(got), QByteArray::fromStdString(want));
    }
}

void TestJsonOut::integers()
{
    // Zero, both signs, the ends of the 16-bit range and a number too large for 32 bits.
    for (const long long n : {0LL, 7LL, -1LL, 32767LL, -32768LL, 1234567890123LL}) {
        std::string out;
        rz47::drive::appendInteger(out, n);
        QCOMPARE(out, nlohmann::ordered_json(n).dump());
    }
}

QTEST_APPLESS_MAIN(TestJsonOut)

#include "test_json_out.moc"
