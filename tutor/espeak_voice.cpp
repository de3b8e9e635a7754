/*
 * Turns text into speech on a worker thread and lets the caller follow how far the listener has
 * heard. say() leaves words in Shared and wakes run(), whose espeak calls hand samples and word
 * marks to collect(); these pile up in Shared while PcmSource, or a clock in paced mode, takes
 * them out. progress() compares the marks with what has been taken. Each say() and stop() raises a
 * generation number, and chunks made for an older number are thrown away, so new words never mix
 * with old samples.
 */
#include "tutor/espeak_voice.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QMediaDevices>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <espeak-ng/speak_lib.h>
#include <mutex>
#include <thread>
#include <vector>

#include "tutor/speech_script.h"

namespace rz47 {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The library keeps global state: one owner at a time.
std::mutex g_libraryOwner;

// Monotonic, so a change of the wall clock cannot make paced playback jump.
std::int64_t nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now().time_since_epoch()).count();
}

} // namespace

// Meeting point of the caller, the worker and the audio device. `m` guards the plain fields; the
// atomics may be read without it, though generation is raised only while it is held.
struct EspeakVoice::Shared {
    // One word: when it begins in the audio, and where it ends in the text.
    struct Mark {
        int audioMs = 0;
        std::size_t endByte = 0;
    };

    std::mutex m;
    std::condition_variable wake;
    bool quit = false;
    std::string language = "it";
    bool languageChanged = false;
    std::atomic<unsigned> generation{0};
    std::atomic<int> state{0};  // 0 starting, 1 ready, -1 failed
    std::atomic<int> rate{0};

    // The words under way, written by the synthesiser, read by playback.
    unsigned utterance = 0;
    std::string words;
    bool pending = false;  // words waiting for the synthesiser
    std::vector<short> pcm;
    // Must not exceed pcm.size(), since readData() subtracts the two unsigned values; both are
    // therefore reset together.
    std::size_t played = 0;  // samples of pcm taken by playback
    std::vector<Mark> marks;
    bool made = true;        // the synthesiser is done with these words
    std::int64_t pacedSince = 0;

    std::thread worker;
};

namespace {

// Context for collect(), which gets no pointer of ours. In synchronous mode espeak calls it on the
// thread inside espeak_Synth, so the worker finds its own values here.
thread_local EspeakVoice::Shared* t_shared = nullptr;
thread_local unsigned t_generation = 0;
thread_local const std::string* t_words = nullptr;

int collect(short* wav, int count, espeak_EVENT* events)
{
    EspeakVoice::Shared* s = t_shared;
    if (!s || s->generation.load() != t_generation)
        return 1;  // stopped: espeak abandons the rest of the text
    std::lock_guard lock(s->m);
    // Checked again under the lock: a say() or stop() may have come since the first test, and old
    // samples would land in the freshly cleared buffer.
    if (s->utterance != t_generation)
        return 1;
    if (wav && count > 0)
        s->pcm.insert(s->pcm.end(), wav, wav + count);
    for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        // A position below 1 could make the character count negative, which turns huge as a
        // size_t.
        if (e->type != espeakEVENT_WORD || e->text_position < 1)
            continue;
        // Positions count characters from 1; the balloon wants bytes.
        const std::size_t end = tutor::utf8Prefix(*t_words, static_cast<std::size_t>(e->text_position - 1 + std::max(0, e->length)));
        // In "Ciao io" the second word has position 6 and length 2, so its mark covers 6 - 1 + 2 =
        // 7 characters, the first word included.
        s->marks.push_back({e->audio_position, end});
    }
    return 0;
}

void run(EspeakVoice::Shared* s)
{
    // Held until the thread ends, because the voice, the parameters and the callback belong to the
    // whole process.
    std::unique_lock owner(g_libraryOwner);
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 60, nullptr, 0);
    std::string language;
    {
        std::lock_guard lock(s->m);
        language = s->language;
    }
    if (rate <= 0 || espeak_SetVoiceByName(language.c_str()) != EE_OK) {
        if (rate > 0)
            espeak_Terminate();
        s->state = -1;
        return;
    }
    espeak_SetSynthCallback(collect);
    espeak_SetParameter(espeakRATE, 155, 0);  // a little slower than usual, for children
    // Set before the state, so whoever sees state 1 also finds a usable sample rate.
    s->rate = rate;
    s->state = 1;
    t_shared = s;

    for (;;) {
        std::string words;
        std::unique_lock lock(s->m);
        s->wake.wait(lock, [s] { return s->quit || s->pending || s->languageChanged; });
        if (s->quit)
            break;
        // Handled before pending words, which stay pending across the `continue` and are then
        // spoken with the new voice.
        if (s->languageChanged) {
            s->languageChanged = false;
            language = s->language;
            lock.unlock();
            espeak_SetVoiceByName(language.c_str());
            continue;
        }
        s->pending = false;
        words = s->words;
        // Taken under the same lock as the words, so text and number belong together.
        t_generation = s->utterance;
        // collect() locks the same mutex from inside espeak_Synth; keeping it here would deadlock.
        lock.unlock();

        t_words = &words;
        espeak_Synth(words.c_str(), words.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
        lock.lock();
        // If a newer say() came meanwhile, `made` belongs to its words and must stay false until
        // they are synthesised.
        if (s->utterance == t_generation)
            s->made = true;
    }
    espeak_Terminate();
}

} // namespace

// Hands the sink the samples made so far; silence while the synthesiser is
// behind, so the device never stalls and restarts mid-word.
class PcmSource : public QIODevice {
public:
    explicit PcmSource(std::shared_ptr<EspeakVoice::Shared> shared, QObject* parent)
        : QIODevice(parent), m_shared(std::move(shared))
    {
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return 4096 + QIODevice::bytesAvailable(); }

protected:
    // Always fills the whole request: with 480 samples wanted and 300 left, it copies 300, adds
    // 180 zeros and moves `played` on by 300 only.
    qint64 readData(char* data, qint64 maxSize) override
    {
        const std::size_t want = static_cast<std::size_t>(maxSize) / sizeof(short);
        std::lock_guard lock(m_shared->m);
        const std::size_t have = std::min(want, m_shared->pcm.size() - m_shared->played);
        std::memcpy(data, m_shared->pcm.data() + m_shared->played, have * sizeof(short));
        m_shared->played += have;
        std::memset(data + have * sizeof(short), 0, (want - have) * sizeof(short));
        return static_cast<qint64>(want * sizeof(short));
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::shared_ptr<EspeakVoice::Shared> m_shared;
};

EspeakVoice::EspeakVoice(Output output, QObject* parent)
    : QObject(parent), m_output(output), m_shared(std::make_shared<Shared>())
{
    if (output == Output::device && QMediaDevices::defaultAudioOutput().isNull()) {
        m_shared->state = -1;  // nothing to play through: do not load the synthesiser at all
        return;
    }
    // The thread gets a bare pointer, so the destructor must join it before letting go of Shared.
    m_shared->worker = std::thread(run, m_shared.get());
}

EspeakVoice::~EspeakVoice()
{
    stopSink();
    {
        std::lock_guard lock(m_shared->m);
        m_shared->quit = true;
        // Makes collect() break off a text still being synthesised, so the join need not wait for
        // its end.
        ++m_shared->generation;
    }
    m_shared->wake.notify_all();
    if (m_shared->worker.joinable())
        m_shared->worker.join();
}

void EspeakVoice::setLanguage(const std::string& name)
{
    {
        std::lock_guard lock(m_shared->m);
        if (m_shared->language == name)
            return;
        m_shared->language = name;
        m_shared->languageChanged = true;
    }
    m_shared->wake.notify_all();
}

bool EspeakVoice::ready()
{
    // A sink failure is never cleared. RequestQueue asks this before each stretch of words and
    // falls back to reading pace when the answer is false.
    return m_shared->state == 1 && !m_sinkFailed;
}

void EspeakVoice::say(const std::string& words)
{
    {
        std::lock_guard lock(m_shared->m);
        // There is one slot, not a queue: new words replace those waiting and cut off those being
        // synthesised.
        m_shared->utterance = ++m_shared->generation;
        m_shared->words = words;
        m_shared->pending = true;
        m_shared->made = false;
        m_shared->pcm.clear();
        m_shared->played = 0;
        m_shared->marks.clear();
        m_shared->pacedSince = nowMs();
    }
    m_shared->wake.notify_all();
    // Called after the lock is released, because the sink may pull samples while starting and
    // readData() takes the same mutex.
    if (m_output == Output::device)
        startSink();
}

tutor::Voice::Progress EspeakVoice::progress()
{
    const Progress p = measure();
    // Free the device between texts instead of feeding it silence.
    if (p.finished && m_sink)
        stopSink();
    return p;
}

tutor::Voice::Progress EspeakVoice::measure()
{
    Progress p;
    // The rate is 0 until the synthesiser has started; 1 avoids dividing by zero.
    const int rate = std::max(1, m_shared->rate.load());
    // What the listener hears lags what the sink took by the device's buffer.
    const std::int64_t lagMs = m_sink ? m_sink->bufferSize() / qint64(sizeof(short)) * 1000 / rate : 0;
    std::lock_guard lock(m_shared->m);
    if (m_output == Output::paced) {
        // Samples a real device would have taken since say(): 500 ms at 22050 Hz gives 11025. The
        // clamp keeps the count from going back or passing what has been made.
        const std::int64_t due = std::max<std::int64_t>(0, (nowMs() - m_shared->pacedSince) * rate / 1000);
        m_shared->played = std::clamp<std::size_t>(static_cast<std::size_t>(due), m_shared->played, m_shared->pcm.size());
    }
    // With 22050 samples taken at 22050 Hz and a lag of 100 ms, 900 ms have been heard, so a word
    // starting at 950 ms does not count yet.
    const std::int64_t heardMs = static_cast<std::int64_t>(m_shared->played) * 1000 / rate - lagMs;
    for (const auto& mark : m_shared->marks) {
        if (mark.audioMs <= heardMs)
            p.spokenBytes = std::max(p.spokenBytes, mark.endByte);
    }
    const bool drained = m_shared->played >= m_shared->pcm.size() &&
                         heardMs >= static_cast<std::int64_t>(m_shared->pcm.size()) * 1000 / rate;
    // Playback can catch up with the synthesiser, and the buffer is empty just after say(), so
    // running out of samples alone does not mean the end.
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
    // A running sink is kept for the next words, as its source reads whatever Shared holds. A rate
    // still at 0 is not recorded as a failure.
    if (m_sink || m_sinkFailed || m_shared->rate <= 0)
        return;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    QAudioFormat format;
    format.setSampleRate(m_shared->rate);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (device.isNull() || !device.isFormatSupported(format)) {
        m_sinkFailed = true;
        return;
    }
    m_sink = new QAudioSink(device, format, this);
    // At 22050 Hz: 2205 samples of 2 bytes, 4410 bytes. measure() turns the size back into a lag.
    m_sink->setBufferSize(m_shared->rate / 10 * static_cast<int>(sizeof(short)));  // 100 ms
    m_source = new PcmSource(m_shared, this);
    m_source->open(QIODevice::ReadOnly);
    m_sink->start(m_source);
    if (m_sink->error() != QAudio::NoError) {
        stopSink();
        m_sinkFailed = true;
    }
}

void EspeakVoice::stopSink()
{
    // The sink goes first, since it reads from the source. Calling this with neither present does
    // nothing.
    if (m_sink) {
        m_sink->stop();
        delete m_sink;
        m_sink = nullptr;
    }
    delete m_source;
    m_source = nullptr;
}

bool EspeakVoice::synthesiserReady() const { return m_shared->state == 1; }
bool EspeakVoice::synthesiserFailed() const { return m_shared->state == -1; }
int EspeakVoice::sampleRate() const { return m_shared->rate; }

std::size_t EspeakVoice::samplesMade() const
{
    std::lock_guard lock(m_shared->m);
    return m_shared->pcm.size();
}

std::vector<short> EspeakVoice::samples() const
{
    // The worker may be appending, which can move the buffer, so the copy is made under the lock.
    std::lock_guard lock(m_shared->m);
    return m_shared->pcm;
}

} // namespace rz47
