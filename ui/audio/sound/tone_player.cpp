// The beep through Qt Multimedia: one short-lived audio sink per tone, on the
// default output, in the format the device takes.
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QObject>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <vector>

#include "ui/audio/tone_wave.h"

namespace rz47 {
namespace {

constexpr int kPreferredRate = 44100;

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

class SinkTonePlayer : public QObject, public TonePlayer {
public:
    ~SinkTonePlayer() override
    {
        if (m_sink) {
            m_sink->disconnect(this);
            m_sink->stop();
            delete m_sink;
        }
    }

    bool play(int hz, int ms) override
    {
        release();
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return false;

        QAudioFormat format;
        format.setSampleRate(kPreferredRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format))
            format = device.preferredFormat();
        const QByteArray samples = encode(toneWave(hz, ms, format.sampleRate()), format);
        if (samples.isEmpty())
            return false;

        // The sink owns the buffer it reads from; both are freed through the
        // event loop, never inside the sink's own signal.
        auto* sink = new QAudioSink(device, format, this);
        auto* buffer = new QBuffer(sink);
        buffer->setData(samples);
        buffer->open(QIODevice::ReadOnly);
        m_sink = sink;
        connect(sink, &QAudioSink::stateChanged, this, [this, sink, format](QAudio::State state) {
            if (sink != m_sink)
                return;
            if (state == QAudio::StoppedState) {
                // The device went away or refused the stream.
                release();
            } else if (state == QAudio::IdleState) {
                // All samples have gone to the device, but its buffer still
                // holds the end of the tone, and stopping now would cut it off.
                const auto drainMs = static_cast<int>(format.durationForBytes(sink->bufferSize()) / 1000) + 50;
                QTimer::singleShot(drainMs, sink, [this, sink] {
                    if (sink == m_sink)
                        release();
                });
            }
        });
        sink->start(buffer);
        if (m_sink == sink && sink->error() == QAudio::NoError && sink->state() != QAudio::StoppedState)
            return true;
        release();
        return false;
    }

private:
    void release()
    {
        if (!m_sink)
            return;
        QAudioSink* sink = m_sink;
        m_sink = nullptr;
        sink->disconnect(this);
        sink->stop();
        sink->deleteLater();
    }

    // The sink of the tone now sounding, if any.
    QAudioSink* m_sink = nullptr;
};

}  // namespace
}  // namespace rz47

extern "C" Q_DECL_EXPORT rz47::TonePlayer* rz47CreateTonePlayer() { return new rz47::SinkTonePlayer; }
