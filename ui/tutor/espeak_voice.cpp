#include "ui/tutor/espeak_voice.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <dlfcn.h>
#include <espeak-ng/speak_lib.h>
#include <mutex>
#include <pulse/simple.h>
#include <thread>
#include <vector>

#include "tutor/speech_script.h"

namespace rz47 {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A library opened when first needed, by the thread that needs it, and kept
// for the rest of the run; its functions are looked up by name.
class OpenedLibrary {
public:
    explicit OpenedLibrary(const char* file) : m_handle(dlopen(file, RTLD_NOW | RTLD_LOCAL)) {}
    template <typename Function>
    bool find(Function& function, const char* name) const
    {
        function = m_handle ? reinterpret_cast<Function>(dlsym(m_handle, name)) : nullptr;
        return function != nullptr;
    }

private:
    void* m_handle;
};

std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now().time_since_epoch()).count();
}

}  // namespace

struct EspeakVoice::Shared {
    struct Mark {
        int audioMs = 0;
        std::size_t endByte = 0;
    };

    std::mutex m;
    std::atomic<unsigned> generation{0};

    // The words under way, written by the synthesiser, read by playback.
    unsigned utterance = 0;
    std::string words;
    bool pending = false;  // words waiting for the synthesiser
    std::vector<short> pcm;
    std::size_t played = 0;  // samples of pcm taken by playback
    std::int64_t lastTakenAt = 0;  // when playback last took samples
    std::vector<Mark> marks;
    bool made = true;  // the synthesiser is done with these words
    std::int64_t pacedSince = 0;
    bool playing = false;  // the words under way want the audio output
    std::condition_variable changed;  // samples came, words began or stopped
};

namespace {

// The library keeps global state and cannot be started a second time in one
// process (its shutdown then hangs), so one synthesiser thread serves every
// voice and lives until the program ends.
class Synthesiser {
public:
    struct Job {
        std::shared_ptr<EspeakVoice::Shared> voice;
        unsigned generation = 0;
        std::string words;
        std::string language;
    };

    static Synthesiser& instance()
    {
        // Never destroyed: the thread may still wait on it while the program exits.
        static Synthesiser* const s = new Synthesiser;
        return *s;
    }

    void submit(Job job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
    }

    int state() const { return m_state; }  // 0 starting, 1 ready, -1 failed
    int rate() const { return m_rate; }

private:
    Synthesiser()
    {
        std::thread([this] { run(); }).detach();
    }

    // The library's functions, looked up when the thread starts: a game
    // whose tutor never speaks never loads it.
    struct Library {
        decltype(&::espeak_Initialize) initialize = nullptr;
        decltype(&::espeak_SetVoiceByName) setVoiceByName = nullptr;
        decltype(&::espeak_SetSynthCallback) setSynthCallback = nullptr;
        decltype(&::espeak_SetParameter) setParameter = nullptr;
        decltype(&::espeak_Synth) synth = nullptr;

        bool open()
        {
            const OpenedLibrary library("libespeak-ng.so.1");
            return library.find(initialize, "espeak_Initialize") &&
                   library.find(setVoiceByName, "espeak_SetVoiceByName") &&
                   library.find(setSynthCallback, "espeak_SetSynthCallback") &&
                   library.find(setParameter, "espeak_SetParameter") && library.find(synth, "espeak_Synth");
        }
    };

    void run()
    {
        Library espeak;
        const int rate = espeak.open() ? espeak.initialize(AUDIO_OUTPUT_SYNCHRONOUS, 60, nullptr, 0) : 0;
        if (rate <= 0 || espeak.setVoiceByName("it") != EE_OK) {
            m_state = -1;
            return;
        }
        std::string language = "it";
        espeak.setSynthCallback(collect);
        espeak.setParameter(espeakRATE, 170, 0);  // the usual pace, clear enough for children
        m_rate = rate;
        m_state = 1;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_jobs.empty(); });
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            if (job.voice->generation.load() != job.generation)
                continue;  // stopped before it began
            if (!job.language.empty() && job.language != language) {
                if (espeak.setVoiceByName(job.language.c_str()) == EE_OK)
                    language = job.language;
            }
            t_job = &job;
            espeak.synth(job.words.c_str(), job.words.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                         nullptr);
            t_job = nullptr;
            std::lock_guard lock(job.voice->m);
            if (job.voice->utterance == job.generation) {
                job.voice->made = true;
                job.voice->pending = false;
                job.voice->changed.notify_all();
            }
        }
    }

    static int collect(short* wav, int count, espeak_EVENT* events)
    {
        const Job* job = t_job;
        if (!job || job->voice->generation.load() != job->generation)
            return 1;  // stopped: espeak abandons the rest of the text
        EspeakVoice::Shared& s = *job->voice;
        std::lock_guard lock(s.m);
        if (s.utterance != job->generation)
            return 1;
        s.pending = false;
        if (wav && count > 0) {
            s.pcm.insert(s.pcm.end(), wav, wav + count);
            s.changed.notify_all();
        }
        for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
            if (e->type != espeakEVENT_WORD || e->text_position < 1)
                continue;
            // Positions count characters from 1; the balloon wants bytes.
            const std::size_t end =
                tutor::utf8Prefix(job->words, static_cast<std::size_t>(e->text_position - 1 + std::max(0, e->length)));
            s.marks.push_back({e->audio_position, end});
        }
        return 0;
    }

    static thread_local const Job* t_job;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::atomic<int> m_state{0};
    std::atomic<int> m_rate{0};
};

thread_local const Synthesiser::Job* Synthesiser::t_job = nullptr;

}  // namespace

struct EspeakVoice::Device {
    std::atomic<bool> probed{false};
    std::atomic<bool> missing{false};  // no sound server to play through
    std::atomic<bool> failed{false};  // the server refused the voice's samples
    std::atomic<int> lagMs{0};  // what the server holds before it is heard
};

// Plays the samples through the sound server, on a thread of its own: every
// call that may wait on the server is made there. The stream is opened when
// words begin and closed when they are done, so nothing is held while Bix
// is silent.
class PulseOut {
public:
    PulseOut(std::shared_ptr<EspeakVoice::Shared> shared, std::shared_ptr<EspeakVoice::Device> device)
        : m_shared(std::move(shared)), m_device(std::move(device)), m_thread([this] { run(); })
    {
    }
    ~PulseOut()
    {
        {
            std::lock_guard lock(m_shared->m);
            m_quit = true;
        }
        m_shared->changed.notify_all();
        m_thread.join();
    }

private:
    // The sound server's library, looked up on this thread when it starts:
    // nothing of it is loaded while the window starts, nor ever without a
    // tutor's voice.
    struct Library {
        decltype(&::pa_simple_new) simpleNew = nullptr;
        decltype(&::pa_simple_free) simpleFree = nullptr;
        decltype(&::pa_simple_write) write = nullptr;
        decltype(&::pa_simple_drain) drain = nullptr;
        decltype(&::pa_simple_flush) flush = nullptr;
        decltype(&::pa_simple_get_latency) latency = nullptr;

        bool open()
        {
            const OpenedLibrary library("libpulse-simple.so.0");
            return library.find(simpleNew, "pa_simple_new") && library.find(simpleFree, "pa_simple_free") &&
                   library.find(write, "pa_simple_write") && library.find(drain, "pa_simple_drain") &&
                   library.find(flush, "pa_simple_flush") && library.find(latency, "pa_simple_get_latency");
        }
    };

    pa_simple* open(int rate)
    {
        const pa_sample_spec format{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(rate), 1};
        // A short buffer, so the balloon keeps up with what is heard and a
        // stop is silent at once.
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<std::uint32_t>(-1);
        attr.tlength = static_cast<std::uint32_t>(rate / 10 * sizeof(short));
        attr.prebuf = static_cast<std::uint32_t>(-1);
        attr.minreq = static_cast<std::uint32_t>(-1);
        attr.fragsize = static_cast<std::uint32_t>(-1);
        return m_pulse.simpleNew(nullptr, "RZ47", PA_STREAM_PLAYBACK, nullptr, "Bix", &format, nullptr, &attr, nullptr);
    }

    void close(pa_simple*& stream, bool drain)
    {
        if (!stream)
            return;
        if (drain)
            m_pulse.drain(stream, nullptr);
        else
            m_pulse.flush(stream, nullptr);
        m_pulse.simpleFree(stream);
        stream = nullptr;
        m_device->lagMs = 0;
    }

    void run()
    {
        // Whether there is a server at all; the synthesiser is not even
        // started without one.
        pa_simple* probe = m_pulse.open() ? open(22050) : nullptr;
        if (probe) {
            m_pulse.simpleFree(probe);
            Synthesiser::instance();
        } else {
            m_device->missing = true;
        }
        m_device->probed = true;

        pa_simple* stream = nullptr;
        std::vector<short> chunk;
        std::unique_lock lock(m_shared->m);
        for (;;) {
            EspeakVoice::Shared& s = *m_shared;
            const auto toPlay = [&] { return s.playing && s.played < s.pcm.size(); };
            const auto allPlayed = [&] { return s.playing && s.made && !s.pending && s.played >= s.pcm.size(); };
            s.changed.wait(lock, [&] { return m_quit || toPlay() || (stream && (!s.playing || allPlayed())); });
            if (m_quit)
                break;
            if (!toPlay()) {
                // Done or stopped: the last samples are heard out, or cut short.
                const bool drain = allPlayed();
                lock.unlock();
                close(stream, drain);
                lock.lock();
                continue;
            }
            if (!stream && m_device->failed) {
                s.played = s.pcm.size();  // nothing will be heard; let the words end
                continue;
            }
            if (!stream) {
                const int rate = Synthesiser::instance().rate();
                lock.unlock();
                stream = rate > 0 ? open(rate) : nullptr;
                lock.lock();
                if (!stream) {
                    m_device->failed = true;
                    s.played = s.pcm.size();  // nothing will be heard; let the words end
                    continue;
                }
            }
            // 20 ms at a time: a stop waits no longer than that.
            const std::size_t n = std::min<std::size_t>(s.pcm.size() - s.played, 441);
            chunk.assign(s.pcm.begin() + static_cast<std::ptrdiff_t>(s.played),
                         s.pcm.begin() + static_cast<std::ptrdiff_t>(s.played + n));
            s.played += n;
            s.lastTakenAt = nowMs();
            lock.unlock();
            int error = 0;
            if (m_pulse.write(stream, chunk.data(), chunk.size() * sizeof(short), &error) < 0)
                m_device->failed = true;
            const pa_usec_t latency = m_pulse.latency(stream, &error);
            m_device->lagMs = latency == static_cast<pa_usec_t>(-1) ? 0 : static_cast<int>(latency / 1000);
            lock.lock();
        }
        lock.unlock();
        close(stream, false);
    }

    std::shared_ptr<EspeakVoice::Shared> m_shared;
    std::shared_ptr<EspeakVoice::Device> m_device;
    Library m_pulse;  // filled by the thread before it opens anything
    bool m_quit = false;  // under m_shared->m
    std::thread m_thread;
};

EspeakVoice::EspeakVoice(Output output, QObject* parent)
    : QObject(parent), m_output(output), m_shared(std::make_shared<Shared>()), m_device(std::make_shared<Device>())
{
    if (output == Output::device) {
        m_audio = std::make_unique<PulseOut>(m_shared, m_device);
    } else {
        Synthesiser::instance();
        m_device->probed = true;
    }
}

EspeakVoice::~EspeakVoice()
{
    stop();
    m_audio.reset();
}

void EspeakVoice::setLanguage(const std::string& name) { m_language = name; }

bool EspeakVoice::ready() { return synthesiserReady() && !m_device->failed; }

void EspeakVoice::say(const std::string& words)
{
    unsigned generation = 0;
    {
        std::lock_guard lock(m_shared->m);
        generation = m_shared->utterance = ++m_shared->generation;
        m_shared->words = words;
        m_shared->pending = true;
        m_shared->made = false;
        m_shared->pcm.clear();
        m_shared->played = 0;
        m_shared->marks.clear();
        m_shared->pacedSince = nowMs();
    }
    Synthesiser::instance().submit({m_shared, generation, words, m_language});
    if (m_output == Output::device)
        startSink();
}

tutor::Voice::Progress EspeakVoice::progress()
{
    const Progress p = measure();
    // Free the device between texts instead of feeding it silence.
    if (p.finished)
        stopSink();
    return p;
}

tutor::Voice::Progress EspeakVoice::measure()
{
    Progress p;
    const int rate = std::max(1, sampleRate());
    // What the listener hears lags what the sink took by the device's buffer.
    const std::int64_t lagMs = m_audio ? m_device->lagMs.load() : 0;
    std::lock_guard lock(m_shared->m);
    if (m_output == Output::paced) {
        const std::int64_t due = std::max<std::int64_t>(0, (nowMs() - m_shared->pacedSince) * rate / 1000);
        m_shared->played =
            std::clamp<std::size_t>(static_cast<std::size_t>(due), m_shared->played, m_shared->pcm.size());
    }
    const std::int64_t heardMs = static_cast<std::int64_t>(m_shared->played) * 1000 / rate - lagMs;
    for (const auto& mark : m_shared->marks) {
        if (mark.audioMs <= heardMs)
            p.spokenBytes = std::max(p.spokenBytes, mark.endByte);
    }
    // Every sample taken, and the last of them through the device's buffer.
    const bool drained = m_shared->played >= m_shared->pcm.size() && nowMs() - m_shared->lastTakenAt >= lagMs;
    p.finished = m_shared->made && !m_shared->pending && drained;
    if (p.finished)
        p.spokenBytes = m_shared->words.size();
    return p;
}

void EspeakVoice::stop()
{
    {
        std::lock_guard lock(m_shared->m);
        m_shared->utterance = ++m_shared->generation;
        m_shared->pending = false;
        m_shared->made = true;
        m_shared->pcm.clear();
        m_shared->played = 0;
        m_shared->marks.clear();
    }
    stopSink();
}

void EspeakVoice::startSink()
{
    {
        std::lock_guard lock(m_shared->m);
        m_shared->playing = true;
    }
    m_shared->changed.notify_all();
}

void EspeakVoice::stopSink()
{
    {
        std::lock_guard lock(m_shared->m);
        if (!m_shared->playing)
            return;
        m_shared->playing = false;
    }
    m_shared->changed.notify_all();
}

bool EspeakVoice::synthesiserReady() const
{
    return m_device->probed && !m_device->missing && Synthesiser::instance().state() == 1;
}
bool EspeakVoice::synthesiserFailed() const
{
    return m_device->missing || (m_device->probed && Synthesiser::instance().state() == -1);
}
int EspeakVoice::sampleRate() const
{
    return m_device->probed && !m_device->missing ? Synthesiser::instance().rate() : 0;
}

std::size_t EspeakVoice::samplesMade() const
{
    std::lock_guard lock(m_shared->m);
    return m_shared->pcm.size();
}

std::vector<short> EspeakVoice::samples() const
{
    std::lock_guard lock(m_shared->m);
    return m_shared->pcm;
}

}  // namespace rz47
