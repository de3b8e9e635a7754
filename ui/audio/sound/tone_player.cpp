// The beep through Qt Multimedia: one audio sink kept for every tone, on the
// default output, in the format the device takes.
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <QObject>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "ui/audio/tone_wave.h"

namespace rz47 {
namespace {

constexpr int kPreferredRate = 44100;
// The least silence after each tone, in microseconds (see play()).
constexpr qint64 kFillUs = 1000000;
// How long the sink plays on after a tone before it rests: longer than the
// most a sound server buffers ahead of the device (two seconds).
constexpr int kRestMs = 3000;

// The wave in the layout the device asked for, every channel the same.
QByteArray encode(const std::vector<float>& wave, const QAudioFormat& format)
{
    const int channels = std::max(1, format.channelCount());
    const int bytes = format.bytesPerSample();
    QByteArray out(static_cast<qsizetype>(wave.size()) * channels * bytes, Qt::Uninitialized);
    char* p = out.data();
    for (float v : wave) {
        for (int c = 0; c < channels; ++c) {
            switch (format.sampleFormat()) {
            case QAudioFormat::UInt8:
                *p = static_cast<char>(static_cast<quint8>(std::lround(127.5 + v * 127.0)));
                break;
            case QAudioFormat::Int16: qToLittleEndian(static_cast<qint16>(std::lround(v * 32767.0)), p); break;
            case QAudioFormat::Int32: qToLittleEndian(static_cast<qint32>(std::lround(v * 2147483647.0)), p); break;
            case QAudioFormat::Float: qToLittleEndian(v, p); break;
            default: return {};
            }
            p += bytes;
        }
    }
    return out;
}

// The samples of the tone now asked for, read by the sink as it plays. It
// never ends: once the tone is out it has nothing to give until the next
// one, and the sink, kept open, waits for it.
class ToneSource : public QIODevice {
public:
    explicit ToneSource(QObject* parent) : QIODevice(parent) { open(QIODevice::ReadOnly); }

    // Puts `samples` in place of what is left of the tone before.
    void setTone(QByteArray samples)
    {
        m_samples = std::move(samples);
        m_read = 0;
    }

    bool isSequential() const override { return true; }
    bool atEnd() const override { return false; }
    qint64 bytesAvailable() const override { return m_samples.size() - m_read + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 most) override
    {
        const qint64 n = std::min<qint64>(most, m_samples.size() - m_read);
        std::memcpy(data, m_samples.constData() + m_read, static_cast<std::size_t>(n));
        m_read += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_samples;
    qint64 m_read = 0;
};

// One sink for every tone: it is opened at the first beep, rests (corked)
// once no tone has come for a few seconds, and is opened anew only when the
// device or its format changes, or the device dropped the stream. A sink and a stream of the
// sound server for each beep made a run of fast experiments open and free
// thousands of them.
class SinkTonePlayer : public QObject, public TonePlayer {
public:
    ~SinkTonePlayer() override { release(); }

    bool play(int hz, int ms) override
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            release();
            return false;
        }
        QAudioFormat format;
        format.setSampleRate(kPreferredRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            format = device.preferredFormat();
        QByteArray samples = encode(toneWave(hz, ms, format.sampleRate()), format);
        if (samples.isEmpty())
            return false;

        if (m_sink && (m_device != device || m_sink->format() != format))
            release();
        ++m_tone;
        const bool opening = !m_sink;
        if (opening)
            open(device, format);
        // After running dry the server holds a stream's sound back until it
        // has its prebuffer's worth, and a short tone would wait there for
        // the next: a second of silence after it, more than the server asks
        // for, lets it sound at once and whole.
        const qsizetype silence = std::max<qsizetype>(m_sink->bufferSize(), format.bytesForDuration(kFillUs));
        samples.append(silence, format.sampleFormat() == QAudioFormat::UInt8 ? char(0x80) : char(0));
        m_source->setTone(std::move(samples));
        if (opening)
            m_sink->start(m_source);
        else if (m_sink->state() == QAudio::SuspendedState)
            m_sink->resume();
        // Idle, the sink tells of the underrun that ended the tone before:
        // only a stopped sink has failed.
        if (m_sink && m_sink->state() != QAudio::StoppedState)
            return true;
        release();
        return false;
    }

private:
    void open(const QAudioDevice& device, const QAudioFormat& format)
    {
        m_device = device;
        m_sink = new QAudioSink(device, format, this);
        m_source = new ToneSource(m_sink);
        QAudioSink* sink = m_sink;
        connect(sink, &QAudioSink::stateChanged, this, [this, sink](QAudio::State state) {
            if (sink != m_sink)
                return;
            if (state == QAudio::StoppedState) {
                // The device went away or refused the stream; the next beep
                // opens another.
                QTimer::singleShot(0, this, [this, sink] {
                    if (sink == m_sink)
                        release();
                });
            } else if (state == QAudio::IdleState) {
                // All samples have gone to the server, but it may not have
                // played them yet: resting the stream takes back what it
                // holds unplayed, and that would sound with the next tone.
                // A tone asked for meanwhile keeps the sink playing.
                QTimer::singleShot(kRestMs, sink, [this, sink, tone = m_tone] {
                    if (sink == m_sink && tone == m_tone && sink->state() == QAudio::IdleState)
                        sink->suspend();
                });
            }
        });
    }

    void release()
    {
        if (!m_sink)
            return;
        QAudioSink* sink = m_sink;
        m_sink = nullptr;
        m_source = nullptr;
        sink->disconnect(this);
        sink->stop();
        // Never inside the sink's own signal.
        sink->deleteLater();
    }

    // The sink the tones go through, and what it reads from.
    QAudioSink* m_sink = nullptr;
    ToneSource* m_source = nullptr;
    QAudioDevice m_device;
    // Counts the tones, so a tone's end does not rest the sink under the next.
    unsigned m_tone = 0;
};

}  // namespace
}  // namespace rz47

extern "C" Q_DECL_EXPORT rz47::TonePlayer* rz47CreateTonePlayer() { return new rz47::SinkTonePlayer; }
