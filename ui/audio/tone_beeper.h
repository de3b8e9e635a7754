// The machine's beep: a short sine tone played through the default audio
// output, without ever holding up the window.
#pragma once

#include "model/ports.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <memory>

class QThread;

namespace rz47 {

// Mono 16-bit signed little-endian PCM of a sine tone of `hz` lasting `ms`
// at `sampleRate`, with a short fade at both ends so it does not click.
// Non-positive or absurd arguments give an empty (silent) buffer.
QByteArray toneSamples(int hz, int ms, int sampleRate);

// The tones are played on a thread of the beeper's own, started at the first
// beep, through the sound module (rz47-sound.so in the program folder) that
// this thread loads then. Until a pupil's first beep, the program has neither
// the audio libraries loaded nor a word with the sound server.
class ToneBeeper : public QObject, public Beeper {
    Q_OBJECT
public:
    explicit ToneBeeper(QObject* parent = nullptr);
    // `module` names the sound module's file; by default the one in the
    // program folder.
    explicit ToneBeeper(const QString& module, QObject* parent = nullptr);
    ~ToneBeeper() override;

    // A new beep while one still sounds replaces it, and one still waiting
    // to start is dropped: the machine's beeps are short signals of an
    // action, and the latest action is the one to hear.
    // Without an audio device or the module this does nothing, quietly.
    // Returns at once; the tone starts on the sound thread.
    void beep(int hz, int ms) override;

    // How many tones reached an audio device.
    int tonesStarted() const;

private:
    struct SoundThread;
    QString m_module;
    std::unique_ptr<SoundThread> m_sound;
    std::shared_ptr<std::atomic<int>> m_tonesStarted;
};

}  // namespace rz47
