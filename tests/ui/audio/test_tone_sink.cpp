// The beep through a real sound server: the tone is played on a null sink
// and recorded back from its monitor, and the recording must carry the pitch.

#include "ui/audio/tone_beeper.h"
#include "tests/ui/audio/goertzel.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QBuffer>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QProcess>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using rz47::ToneBeeper;

namespace {

constexpr int kRate = 44100;

double powerAt(const std::vector<double>& s, double hz) { return rz47::test::powerAt(s, hz, kRate); }

// The null sink's monitor: what is being played, as an input.
QAudioDevice monitorInput()
{
    for (const QAudioDevice& d : QMediaDevices::audioInputs()) {
        if (d.id() == "rz47_record")
            return d;
    }
    return {};
}

// What the sink plays while `act` runs and for `ms` after it, as samples.
std::vector<double> record(const std::function<void()>& act, int ms)
{
    std::vector<double> samples;
    const QAudioDevice monitor = monitorInput();
    if (monitor.isNull())
        return samples;
    QAudioFormat format;
    format.setSampleRate(kRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    QAudioSource recorder(monitor, format);
    recorder.setBufferSize(kRate / 10 * 2);  // a tenth of a second
    QBuffer recording;
    recording.open(QIODevice::WriteOnly);
    recorder.start(&recording);
    // The server starts a recording stream with a delay; only listen once
    // it delivers.
    QElapsedTimer waited;
    waited.start();
    while (recording.size() == 0 && waited.elapsed() < 10000)
        QTest::qWait(10);
    const qsizetype before = recording.size();
    act();
    QTest::qWait(ms);
    recorder.stop();
    const QByteArray bytes = recording.data().mid(before);
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
        samples.push_back(qFromLittleEndian<qint16>(bytes.constData() + i));
    return samples;
}

// The streams the server plays now, by their numbers; the server numbers
// each new stream afresh.
QStringList streamsPlaying()
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0)
        return {QStringLiteral("pactl failed")};
    QStringList numbers;
    for (const QString& line : QString::fromUtf8(pactl.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        numbers << line.section(u'\t', 0, 0);
    return numbers;
}

struct Heard {
    double peak = 0;
    double ms = 0;  // from the first loud sample to the last
};

Heard measure(const std::vector<double>& s)
{
    Heard h;
    for (double v : s)
        h.peak = std::max(h.peak, std::fabs(v));
    std::size_t first = s.size(), last = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (std::fabs(s[i]) > h.peak / 4) {
            first = std::min(first, i);
            last = i;
        }
    if (first < s.size())
        h.ms = 1000.0 * double(last - first) / kRate;
    return h;
}

}  // namespace

class ToneSinkTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(!QMediaDevices::defaultAudioOutput().isNull());
        QVERIFY(!monitorInput().isNull());
    }

    void aBeepIsHeardWhole_data()
    {
        QTest::addColumn<int>("hz");
        QTest::addColumn<int>("ms");
        QTest::newRow("new mechanism") << 300 << 100;
        QTest::newRow("experiment") << 400 << 100;
        QTest::newRow("long") << 1000 << 400;
    }
    void aBeepIsHeardWhole()
    {
        QFETCH(int, hz);
        QFETCH(int, ms);
        ToneBeeper beeper(QStringLiteral(RZ47_SOUND_MODULE));
        const std::vector<double> s = record([&] { beeper.beep(hz, ms); }, 1000);
        QCOMPARE(beeper.tonesStarted(), 1);
        QVERIFY2(s.size() > std::size_t(kRate) * std::size_t(ms) / 1000, qPrintable(QString::number(s.size())));
        const Heard heard = measure(s);
        QVERIFY2(heard.peak > 2000, qPrintable(QString::number(heard.peak)));
        // Not cut short: the sink stays open until the server has played
        // the end of the tone.
        QVERIFY2(heard.ms > 0.9 * ms && heard.ms < 1.1 * ms, qPrintable(QString::number(heard.ms)));
        const double at = powerAt(s, hz);
        QVERIFY(at > 50 * powerAt(s, hz * 1.25));
        QVERIFY(at > 50 * powerAt(s, hz * 0.8));
    }

    void aNewBeepReplacesTheOneSounding()
    {
        ToneBeeper beeper(QStringLiteral(RZ47_SOUND_MODULE));
        const std::vector<double> s = record(
            [&] {
                beeper.beep(400, 2000);
                QTest::qWait(200);
                beeper.beep(300, 100);
            },
            1000);
        QCOMPARE(beeper.tonesStarted(), 2);
        const Heard heard = measure(s);
        QVERIFY2(heard.ms < 800, qPrintable(QString::number(heard.ms)));
        QVERIFY(powerAt(s, 300) > 0.01 * powerAt(s, 400));
    }

    // Beeps asked for faster than the sound thread starts them: each but the
    // latest would be cut off as it began, and only the latest is started.
    void aRunOfBeepsStartsTheLatest()
    {
        ToneBeeper beeper(QStringLiteral(RZ47_SOUND_MODULE));
        const std::vector<double> s = record(
            [&] {
                for (int i = 0; i < 20; ++i)
                    beeper.beep(300, 100);
                beeper.beep(600, 100);
            },
            1000);
        QVERIFY2(beeper.tonesStarted() >= 1 && beeper.tonesStarted() <= 2,
                 qPrintable(QString::number(beeper.tonesStarted())));
        QVERIFY(powerAt(s, 600) > 10 * powerAt(s, 300));
    }

    // Every beep goes through the one stream the first opened: a run of
    // thousands of beeps opens and frees nothing, and the stream keeps
    // playing them whole.
    void beepsShareOneStream()
    {
        ToneBeeper beeper(QStringLiteral(RZ47_SOUND_MODULE));
        QStringList first;
        for (int i = 0; i < 3; ++i) {
            beeper.beep(400, 50);
            QTest::qWait(400);  // the tone has ended and drained
            const QStringList now = streamsPlaying();
            QCOMPARE(now.size(), 1);
            if (first.isEmpty())
                first = now;
            QCOMPARE(now, first);
        }
        // A tone soon after, and one after the stream has rested; the tone
        // before has long left the server's buffers when listening starts.
        for (const int pause : {1000, 4500}) {
            QTest::qWait(pause);
            const std::vector<double> s = record([&] { beeper.beep(600, 200); }, 800);
            QCOMPARE(streamsPlaying(), first);
            const Heard heard = measure(s);
            QVERIFY2(heard.ms > 0.9 * 200 && heard.ms < 1.1 * 200,
                     qPrintable(QStringLiteral("%1 ms after %2 ms").arg(heard.ms).arg(pause)));
            QVERIFY(powerAt(s, 600) > 50 * powerAt(s, 600 * 1.25));
            QVERIFY(powerAt(s, 600) > 50 * powerAt(s, 400));
        }
    }

    // The tones come from the sound module alone: without it, silence.
    void withoutTheModuleNothingSounds()
    {
        ToneBeeper beeper(QStringLiteral("/nonexistent/rz47-sound.so"));
        const std::vector<double> s = record([&] { beeper.beep(400, 100); }, 500);
        QCOMPARE(beeper.tonesStarted(), 0);
        QVERIFY2(measure(s).peak < 200, qPrintable(QString::number(measure(s).peak)));
    }
};

QTEST_MAIN(ToneSinkTest)
#include "test_tone_sink.moc"
