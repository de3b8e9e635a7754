// Bix's voice: libespeak-ng, synthesising on a thread of its own, played
// through the sound server (PulseAudio) as the samples come.
//
// Neither touches the window's thread: the sound server is looked up, and
// the stream opened and fed, on a thread of the voice's own, so it is never
// waited on where the pupil's clicks are handled; the library is opened by
// the synthesiser's thread once a voice has found the server.
//
// espeak-ng runs in its synchronous mode: espeak_Synth returns when the whole
// text is made, handing the samples and word positions to a callback chunk
// by chunk, so playback starts with the first chunk while the rest is still
// being made. The library is one per process: every voice shares its one
// thread, which starts with the first voice and lasts until the program ends.
#pragma once

#include <QObject>
#include <atomic>
#include <memory>
#include <string>

#include "tutor/request_queue.h"

namespace rz47 {

class EspeakVoice : public QObject, public tutor::Voice {
    Q_OBJECT
public:
    enum class Output {
        device,  // the default audio output; never ready without one
        paced,  // no device: the samples are taken at the pace of real playback
    };

    explicit EspeakVoice(Output output = Output::device, QObject* parent = nullptr);
    ~EspeakVoice() override;

    // An espeak-ng voice name, such as "it"; takes effect from the next words.
    void setLanguage(const std::string& name);

    bool ready() override;
    void say(const std::string& words) override;
    Progress progress() override;
    void stop() override;

    // Whether the synthesiser started with its voice (false while starting).
    bool synthesiserReady() const;
    bool synthesiserFailed() const;
    int sampleRate() const;
    // Samples of the words under way made so far, and a copy of them.
    std::size_t samplesMade() const;
    std::vector<short> samples() const;

    struct Shared;

    struct Device;

private:
    Progress measure();
    void startSink();
    void stopSink();

    Output m_output;
    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<Device> m_device;  // what the audio thread tells
    std::unique_ptr<class PulseOut> m_audio;  // none for the paced output
    std::string m_language = "it";
};

}  // namespace rz47
