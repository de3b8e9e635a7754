#include "ui/tone_beeper.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace rz47 {

namespace {

constexpr int kPreferredRate = 44100;
// Long enough to take the edge off the start and end of the wave, short
// enough to leave a 10 ms beep audible.
constexpr double kFadeMs = 4.0;
// The kernel's beep accepted tones of up to about half a minute; nothing in
// the machine asks for more than a fraction of a second.
constexpr int kMaxMs = 30000;
constexpr double kAmplitude = 0.45;

// The tone as floating-point samples in [-1, 1], one channel.
std::vector<float> toneWave(int hz, int ms, int sampleRate)
{
    std::vector<float> wave;
    if (hz <= 0 || ms <= 0 || sampleRate <= 0 || ms > kMaxMs || hz * 2 >= sampleRate)
        return wave;
    const auto count = static_cast<std::size_t>(static_cast<long long>(sampleRate) * ms / 1000);
    const double fade = std::min(kFadeMs * sampleRate / 1000.0, count / 2.0);
    wave.resize(count);
    const double step = 2.0 * std::numbers::pi * hz / sampleRate;
    for (std::size_t i = 0; i < count; ++i) {
        const double fromEdge = std::min<double>(i, count - 1 - i);
        // A raised-cosine ramp: no step in the wave and none in its slope.
        const double gain = fromEdge >= fade ? 1.0 : 0.5 - 0.5 * std::cos(std::numbers::pi * fromEdge / fade);
        wave[i] = static_cast<float>(kAmplitude * gain * std::sin(step * static_cast<double>(i)));
    }
    return wave;
}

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
            case QAudioFormat::Int16:
                qToLittleEndian(static_cast<qint16>(std::lround(v * 32767.0)), p);
                break;
            case QAudioFormat::Int32:
                qToLittleEndian(static_cast<qint32>(std::lround(v * 2147483647.0)), p);
                break;
            case QAudioFormat::Float:
                qToLittleEndian(v, p);
                break;
            default:
                return {};
            }
            p += bytes;
        }
    }
    return out;
}

} // namespace

QByteArray toneSamples(int hz, int ms, int sampleRate)
{
    QAudioFormat format;
    format.setSampleRate(sampleRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    return encode(toneWave(hz, ms, sampleRate), format);
}

ToneBeeper::ToneBeeper(QObject* parent) : QObject(parent) {}

ToneBeeper::~ToneBeeper()
{
    if (m_sink) {
        m_sink->disconnect(this);
        m_sink->stop();
        delete m_sink;
    }
}

void ToneBeeper::beep(int hz, int ms)
{
    release();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return;

    QAudioFormat format;
    format.setSampleRate(kPreferredRate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        format = device.preferredFormat();
    const QByteArray samples = encode(toneWave(hz, ms, format.sampleRate()), format);
    if (samples.isEmpty())
        return;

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
            // All samples have gone to the device, but its buffer still holds
            // the end of the tone, and stopping now would cut it off.
            const auto drainMs = static_cast<int>(format.durationForBytes(sink->bufferSize()) / 1000) + 50;
            QTimer::singleShot(drainMs, sink, [this, sink] {
                if (sink == m_sink)
                    release();
            });
        }
    });
    sink->start(buffer);
    if (m_sink == sink && sink->error() == QAudio::NoError && sink->state() != QAudio::StoppedState)
        ++m_tonesStarted;
    else
        release();
}

int ToneBeeper::tonesStarted() const
{
    return m_tonesStarted;
}

void ToneBeeper::release()
{
    if (!m_sink)
        return;
    QAudioSink* sink = m_sink;
    m_sink = nullptr;
    sink->disconnect(this);
    sink->stop();
    sink->deleteLater();
}

} // namespace rz47
