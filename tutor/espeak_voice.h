// Bix's voice: libespeak-ng, synthesising on a thread of its own, played
// through the audio device as the samples come.
//
// espeak-ng runs in its synchronous mode: espeak_Synth returns when the whole
// text is made, handing the samples and word positions to a callback chunk
// by chunk, so playback starts with the first chunk while the rest is still
// being made. The library is one per process: every voice shares its one
// thread, which starts with the first voice and lasts until the program ends.
#pragma once

#include <QObject>
#include <memory>
#include <string>

#include "tutor/request_queue.h"

class QAudioSink;

namespace rz47 {

class EspeakVoice : public QObject, public tutor::Voice {
    Q_OBJECT
public:
    enum class Output {
        device,  // the default audio output; never ready without one
        paced,   // no device: the samples are taken at the pace of real playback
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

private:
    Progress measure();
    void startSink();
    void stopSink();

    Output m_output;
    std::shared_ptr<Shared> m_shared;
    QAudioSink* m_sink = nullptr;
    class PcmSource* m_source = nullptr;
    bool m_sinkFailed = false;
    bool m_noDevice = false;
    std::string m_language = "it";
};

} // namespace rz47
