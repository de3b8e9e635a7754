// The character file: Bix survives a round trip, and every kind of damage is
// refused as a whole.
#include <QTest>

#include "tutor/character_file.h"
#include "media/genie_art.h"

using namespace rz47::tutor;

namespace {

// A small character file, as text, with its check computed.
std::string sealed(std::string body)
{
    // Eight digits and the terminating zero. The %08x pads a small hash with zeros, so the check
    // has the same width for every body.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(fnv1a32(body)));
    // The hash covers the body alone, not the check line. The body has to end in a newline, or
    // "check" would be glued to its last line.
    return body + "check " + hex + "\n";
}

// The number after a frame's name is the length of its drawing in bytes: 4 for "<sv>", 3 for
// "<x>". A changed drawing needs its number changed too.
const std::string kBody = "RZ47 character 1\nid genie\nsize 16 16\n"
                          "frame a 4\n<sv>\nframe b 3\n<x>\n"
                          "animation rest loop a:100 b:50\n"
                          "animation Wave once b:10\n";

}  // namespace

class TestCharacterFile : public QObject {
    Q_OBJECT
private slots:
    void genieRoundTripsWithEveryAnimationTheGameNames()
    {
        const CharacterFile genie = makeGenie();
        const std::string bytes = writeCharacterFile(genie);
        const auto back = parseCharacterFile(bytes);
        QVERIFY(back);
        QCOMPARE(back->id, std::string("genie"));
        QCOMPARE(back->frames.size(), genie.frames.size());
        // Drawings are found by their stated lengths, so a miscount in an earlier frame would show
        // up in the last one.
        QCOMPARE(back->frames.back().svg, genie.frames.back().svg);
        QVERIFY(hasTutorAnimations(*back));
        for (const char* name : {"getattention", "gestureleft", "congratulate", "processing"}) {
            const Animation* a = back->animation(name);
            QVERIFY2(a && !a->loops && a->durationMs() > 300 && a->durationMs() < 4000, name);
        }
        QVERIFY(back->animation("rest")->loops);
    }

    void smallFileReads()
    {
        const auto c = parseCharacterFile(sealed(kBody));
        QVERIFY(c);
        QCOMPARE(c->frames[0].svg, std::string("<sv>"));
        QCOMPARE(c->frames[1].svg, std::string("<x>"));
        QVERIFY(c->animation("WAVE"));  // names match in any letter case
        // A prefix of "wave" is no match; the whole name has to agree.
        QVERIFY(!c->animation("wav"));
        QCOMPARE(c->animation("rest")->steps.size(), std::size_t(2));
    }

    void damageIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const std::string good = sealed(kBody);
        auto bytes = [](const std::string& s) { return QByteArray::fromStdString(s); };
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("truncated") << bytes(good.substr(0, good.size() / 2));
        QTest::newRow("last byte missing") << bytes(good.substr(0, good.size() - 1));
        std::string flipped = good;
        // Byte 60 is the 3 in "frame b 3", which becomes 0x13. The check line keeps the hash of
        // the undamaged body.
        flipped[60] = char(flipped[60] ^ 0x20);
        QTest::newRow("one byte changed") << bytes(flipped);
        QTest::newRow("garbage after the check") << bytes(good + "x");
        // From here on the damaged bodies are sealed again, so their checks agree and the refusal
        // has to come from the content. The first line without its newline is 16 characters long,
        // so substr(16) keeps the rest from that newline on.
        QTest::newRow("wrong magic") << bytes(sealed("RZ47 character 2" + kBody.substr(16)));
        // 99 bytes are announced, but only 19 follow: 4 of drawing and newline, 15 of check line.
        QTest::newRow("frame longer than the file")
            << bytes(sealed("RZ47 character 1\nid g\nsize 16 16\nframe a 99\n<s>\n"));
        QTest::newRow("step names no frame") << bytes(sealed(kBody + "animation x once zz:10\n"));
        QTest::newRow("zero-length step") << bytes(sealed(kBody + "animation x once a:0\n"));
        // REST clashes with the rest already in kBody because names ignore letter case.
        QTest::newRow("duplicate animation") << bytes(sealed(kBody + "animation REST once a:5\n"));
        QTest::newRow("size too small") << bytes(sealed("RZ47 character 1\nid g\nsize 2 16\nframe a 1\nx\n"));
        QTest::newRow("no frames") << bytes(sealed("RZ47 character 1\nid g\nsize 16 16\n"));
        QTest::newRow("binary noise") << QByteArray(4096, '\xff');
    }

    void damageIsRefused()
    {
        QFETCH(QByteArray, bytes);
        // The view carries the size, so parsing doesn't depend on a terminating zero.
        QVERIFY(!parseCharacterFile(std::string_view(bytes.constData(), std::size_t(bytes.size()))));
    }

    void aCharacterWithoutTheTutorsOwnAnimationsIsNotATutor()
    {
        const auto c = parseCharacterFile(sealed(kBody));
        QVERIFY(c);
        QVERIFY(!hasTutorAnimations(*c));  // no speak, show, hide
    }

    void animationTiming_data()
    {
        QTest::addColumn<bool>("loops");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("nextChange");  // -1: never
        // Steps: frame 0 for 100 ms, frame 1 for 50 ms.
        QTest::newRow("start") << false << 0 << 0 << 100;
        // Times count from the start of the animation: 120 lies in the second step, which ends at
        // 100 + 50 = 150.
        QTest::newRow("second step") << false << 120 << 1 << 150;
        QTest::newRow("once holds the last frame") << false << 500 << 1 << -1;
        // One round takes 150 ms, so 160 is 10 ms into the second round; frame 0 gives way at 150
        // + 100 = 250.
        QTest::newRow("loop wraps") << true << 160 << 0 << 250;
        // 290 is 140 ms into the second round, hence frame 1 until that round ends at 300.
        QTest::newRow("loop second round, second step") << true << 290 << 1 << 300;
    }

    void animationTiming()
    {
        QFETCH(bool, loops);
        QFETCH(int, at);
        QFETCH(int, frame);
        QFETCH(int, nextChange);
        const Animation a{"x", loops, {{0, 100}, {1, 50}}};
        QCOMPARE(a.frameAt(at), frame);
        QCOMPARE(a.nextChangeAfter(at), std::int64_t(nextChange));
    }
};

QTEST_APPLESS_MAIN(TestCharacterFile)
#include "test_character_file.moc"
