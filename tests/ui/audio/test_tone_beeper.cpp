// The beep: the tone's samples are checked for pitch, length and clean edges,
// and the beeper is checked to stay quiet where there is no sound card.

#include "ui/audio/tone_beeper.h"
#include "tests/ui/audio/goertzel.h"

#include <QAudioDevice>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <vector>

using rz47::ToneBeeper;
using rz47::toneSamples;

using rz47::test::powerAt;

namespace {

std::vector<int> decode(const QByteArray& bytes)
{
    std::vector<int> samples;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        samples.push_back(qFromLittleEndian<qint16>(bytes.constData() + i));
    return samples;
}

}  // namespace

class ToneBeeperTest : public QObject {
    Q_OBJECT
private slots:
    void samplesHaveThePitchAndLength_data()
    {
        QTest::addColumn<int>("hz");
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("rate");
        QTest::newRow("new mechanism 300 Hz") << 300 << 100 << 44100;
        QTest::newRow("experiment 400 Hz") << 400 << 100 << 44100;
        QTest::newRow("other rate") << 400 << 100 << 48000;
        QTest::newRow("high and long") << 2500 << 750 << 22050;
        QTest::newRow("low") << 40 << 500 << 8000;
    }
    void samplesHaveThePitchAndLength()
    {
        QFETCH(int, hz);
        QFETCH(int, ms);
        QFETCH(int, rate);
        const std::vector<int> s = decode(toneSamples(hz, ms, rate));
        QCOMPARE(qsizetype(s.size()), qsizetype(qint64(rate) * ms / 1000));

        int crossings = 0, peak = 0;
        for (std::size_t i = 1; i < s.size(); ++i) {
            if ((s[i - 1] < 0) != (s[i] < 0))
                ++crossings;
            peak = std::max(peak, std::abs(s[i]));
        }
        const double expected = 2.0 * hz * ms / 1000;
        QVERIFY2(std::abs(crossings - expected) <= 2,
                 qPrintable(QStringLiteral("%1 crossings, %2 expected").arg(crossings).arg(expected)));
        QVERIFY2(peak > 8000 && peak < 32767, qPrintable(QString::number(peak)));
        // One clean tone: its own frequency dominates a third and an octave away.
        const double at = powerAt(s, hz, rate);
        QVERIFY(at > 50 * powerAt(s, hz * 1.25, rate));
        QVERIFY(at > 50 * powerAt(s, hz * 2.0, rate));
        // Faded in and out: no click at either end.
        QVERIFY2(std::abs(s.front()) < 200 && std::abs(s.back()) < 200,
                 qPrintable(QStringLiteral("%1 .. %2").arg(s.front()).arg(s.back())));
        const int window = std::max(1, rate / 1000);  // the first millisecond
        for (int i = 0; i < window; ++i)
            QVERIFY(std::abs(s[std::size_t(i)]) < peak / 2);
    }

    void impossibleTonesAreSilent_data()
    {
        QTest::addColumn<int>("hz");
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("rate");
        QTest::newRow("no pitch") << 0 << 100 << 44100;
        QTest::newRow("negative pitch") << -400 << 100 << 44100;
        QTest::newRow("no length") << 400 << 0 << 44100;
        QTest::newRow("negative length") << 400 << -5 << 44100;
        QTest::newRow("above half the rate") << 30000 << 100 << 44100;
        QTest::newRow("no rate") << 400 << 100 << 0;
        QTest::newRow("absurdly long") << 400 << 100000000 << 44100;
    }
    void impossibleTonesAreSilent()
    {
        QFETCH(int, hz);
        QFETCH(int, ms);
        QFETCH(int, rate);
        QVERIFY(toneSamples(hz, ms, rate).isEmpty());
    }

    void beeperNeverHoldsUpTheWindow()
    {
        ToneBeeper beeper(QStringLiteral(RZ47_SOUND_MODULE));
        QElapsedTimer clock;
        clock.start();
        beeper.beep(400, 100);
        beeper.beep(300, 100);  // replaces the one still sounding
        beeper.beep(0, 100);
        beeper.beep(400, -1);
        // A blocking beep would take at least the 200 ms of the two tones.
        QVERIFY2(clock.elapsed() < 190, qPrintable(QString::number(clock.elapsed())));
        if (QMediaDevices::defaultAudioOutput().isNull())
            QCOMPARE(beeper.tonesStarted(), 0);
        else
            QVERIFY(beeper.tonesStarted() <= 2);
        QTest::qWait(250);  // the tones end and their sinks are freed
    }
};

QTEST_MAIN(ToneBeeperTest)
#include "test_tone_beeper.moc"
