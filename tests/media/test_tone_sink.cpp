// The beep through a real sound server: the tone is played on a null sink
// and recorded back from its monitor, and the recording must carry the pitch.

#include "ui/tone_beeper.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QBuffer>
#include <QMediaDevices>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <memory>
#include <vector>

using rz47::ToneBeeper;

namespace {

constexpr int kRate = 44100;

double powerAt(const std::vector<double>& s, double hz)
{
    const double k = 2 * std::cos(2 * M_PI * hz / kRate);
    double a = 0, b = 0;
    for (double v : s) {
        const double c = v + k * a - b;
        b = a;
        a = c;
    }
    return a * a + b * b - k * a * b;
}

// The null sink's monitor: what is being played, as an input.
QAudioDevice monitorInput()
{
    for (const QAudioDevice& d : QMediaDevices::audioInputs()) {
        if (d.id() == "rz47_record")
            return d;
    }
    return {};
}

} // namespace

class ToneSinkTest : public QObject {
    Q_OBJECT
private slots:
    void aBeepIsHeard_data()
    {
        QTest::addColumn<int>("hz");
        QTest::newRow("new mechanism") << 300;
        QTest::newRow("experiment") << 400;
    }
    void aBeepIsHeard()
    {
        QFETCH(int, hz);
        QVERIFY(!QMediaDevices::defaultAudioOutput().isNull());
        const QAudioDevice monitor = monitorInput();
        QVERIFY(!monitor.isNull());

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
        QTRY_VERIFY_WITH_TIMEOUT(recording.size() > 0, 10000);
        const qsizetype before = recording.size();

        ToneBeeper beeper;
        beeper.beep(hz, 250);
        QCOMPARE(beeper.tonesStarted(), 1);

        QTest::qWait(1000);
        recorder.stop();
        const QByteArray bytes = recording.data().mid(before);
        std::vector<double> s;
        double peak = 0;
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
            s.push_back(qFromLittleEndian<qint16>(bytes.constData() + i));
            peak = std::max(peak, std::fabs(s.back()));
        }
        QVERIFY2(s.size() > std::size_t(kRate / 4), qPrintable(QString::number(s.size())));
        QVERIFY2(peak > 2000, qPrintable(QString::number(peak)));
        const double at = powerAt(s, hz);
        QVERIFY(at > 50 * powerAt(s, hz * 1.25));
        QVERIFY(at > 50 * powerAt(s, hz * 0.8));
    }

    void aNewBeepReplacesTheOneSounding()
    {
        ToneBeeper beeper;
        beeper.beep(400, 2000);
        beeper.beep(300, 100);
        QCOMPARE(beeper.tonesStarted(), 2);
        QTest::qWait(300);
    }
};

QTEST_MAIN(ToneSinkTest)
#include "test_tone_sink.moc"
