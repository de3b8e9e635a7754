// The machine's beep: a short sine tone played through the default audio
// output, without ever holding up the window.
#pragma once

#include "model/ports.h"

#include <QByteArray>
#include <QObject>

class QAudioSink;

namespace rz47 {

// Mono 16-bit signed little-endian PCM of a sine tone of `hz` lasting `ms`
// at `sampleRate`, with a short fade at both ends so it does not click.
// Non-positive or absurd arguments give an empty (silent) buffer.
QByteArray toneSamples(int hz, int ms, int sampleRate);

class ToneBeeper : public QObject, public Beeper {
    Q_OBJECT
public:
    explicit ToneBeeper(QObject* parent = nullptr);
    ~ToneBeeper() override;

    // A new beep while one still sounds replaces it: the machine's beeps are
    // short signals of an action, and the latest action is the one to hear.
    // Without an audio device this does nothing, quietly.
    void beep(int hz, int ms) override;

    // How many tones reached an audio device.
    int tonesStarted() const;

private:
    void release();

    // The sink of the tone now sounding, if any. It owns the buffer it reads
    // from; both are freed through the event loop, never inside the sink's
    // own signal.
    QAudioSink* m_sink = nullptr;
    int m_tonesStarted = 0;
};

} // namespace rz47
