// Bix's figures: how soon a Speak is heard, what the tutor costs in memory,
// and what it costs in CPU while it rests. Each figure is printed beside a
// baseline measured in the same run.
//
//   rz47-bench-tutor latency | memory | cpu | start | pace [voice]
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "model/machine.h"
#include "model/tutor_lines.h"
#include "ui/tutor/agent.h"
#include "ui/tutor/espeak_voice.h"
#include "ui/tutor/tutor.h"

using namespace rz47;

namespace {

// Keeps the event loop turning for at least ms. processEvents returns as soon as nothing is
// pending, so this polls instead of sleeping and burns CPU itself; the measured spans in cpu() run
// a blocking QEventLoop for that reason.
void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Tests done() before the clock, so a condition that already holds returns true without handling a
// single event. False means more than limitMs went by; callers that ignore the result simply carry
// on after the limit.
template <class Done>
bool spinUntil(Done done, int limitMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
}

// Resident memory of this process in kB, from the kernel's own status text. atol skips the blanks
// after the six characters of "VmRSS:" and stops at the unit. Gives -1 if no such line is found.
long rssKb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

// User plus system time of the whole process, all threads included, so work moved to a background
// thread still counts against the tutor.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

QString folder() { return QCoreApplication::applicationDirPath(); }

// Sorts its own copy. An even count gives the upper middle value, index 6 of 12, and an empty list
// gives 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

int latency()
{
    EspeakVoice voice(EspeakVoice::Output::paced);
    // Waits for the synthesiser to settle one way or the other, so that its start-up does not fall
    // into the first measured run.
    if (!spinUntil([&] { return voice.synthesiserReady() || voice.synthesiserFailed(); }, 10000) ||
        voice.synthesiserFailed()) {
        std::puts("latency: espeak-ng or its Italian voice is missing");
        return 1;
    }
    const std::string line = "Ciao io sono Bix.";

    // Baseline: the synthesiser alone, straight from the caller.
    std::vector<double> direct;
    for (int i = 0; i < 11; ++i) {
        QElapsedTimer t;
        t.start();
        voice.say(line);
        // The clock stops when samples have been made, not when they are heard. A run that reaches
        // the limit is entered at a little over 5000 ms.
        spinUntil([&] { return voice.samplesMade() > 0; }, 5000);
        direct.push_back(double(t.nsecsElapsed()) / 1e6);
        voice.stop();
        spin(20);
    }

    AgentOptions options;
    // The agent speaks through the very voice measured above, so the two medians differ by what
    // the agent adds. The voice is declared first and so outlives the agent that points to it.
    options.voice = &voice;
    Agent agent(options);
    if (!agent.load(QStringLiteral("genie"), folder() + QStringLiteral("/genie.acs"))) {
        std::puts("latency: genie.acs missing beside the program");
        return 1;
    }
    agent.show();
    // Showing himself is a queue of requests too; it must be empty before the first Speak, or that
    // run would also time the appearance.
    spinUntil([&] { return agent.requests().empty(); }, 5000);
    std::vector<double> viaTutor;
    for (int i = 0; i < 11; ++i) {
        QElapsedTimer t;
        t.start();
        agent.speak(QString::fromStdString(line));
        spinUntil([&] { return voice.samplesMade() > 0; }, 5000);
        viaTutor.push_back(double(t.nsecsElapsed()) / 1e6);
        agent.stopAll();
        spin(20);
    }
    // The verdict rests on the median through the agent; the worst run and the ratio to the
    // baseline are only printed.
    const double m = median(viaTutor), b = median(direct);
    std::printf("latency: Speak to first audio sample: median %.1f ms, worst %.1f ms (goal < 150 ms)\n", m,
                *std::max_element(viaTutor.begin(), viaTutor.end()));
    std::printf("latency: baseline, synthesiser alone: median %.1f ms; ratio %.2f\n", b, b > 0 ? m / b : 0.0);
    return m < 150 ? 0 : 1;
}

int memory(bool withVoice)
{
    QLabel window(QStringLiteral("RZ47"));
    window.resize(800, 600);
    window.show();
    // Lets the plain window finish its first painting, so its memory is in the reading before the
    // tutor and not charged to him.
    spin(1500);
    const long before = rssKb();

    // Made after the first reading, so the voice's memory counts as part of what the tutor adds.
    // It is declared before the tutor, who holds only a bare pointer to it, and is therefore
    // destroyed after him.
    std::unique_ptr<EspeakVoice> voice;
    TutorOptions options;
    if (withVoice) {
        voice = std::make_unique<EspeakVoice>(EspeakVoice::Output::paced);
        options.agent.voice = voice.get();
    }
    Tutor tutor(folder(), options);
    tutor.loadTutor();
    if (!tutor.agent()) {
        std::puts("memory: genie.acs missing beside the program");
        return 1;
    }
    tutor.introduceTutor();
    // The reading waits for the introduction to end, with a minute's limit, and then a second more
    // for things to settle.
    spinUntil([&] { return tutor.agent()->requests().empty(); }, 60000);
    spin(1000);
    const long after = rssKb();
    // Kilobytes to megabytes: a growth of 10240 kB prints as +10.0 MB.
    const double addedMb = double(after - before) / 1024.0;
    std::printf(
        "memory%s: resident %.1f MB before the tutor, %.1f MB after its introduction: +%.1f MB (goal < 15 MB)\n",
        withVoice ? " (with the espeak-ng voice)" : " (silent, as without a sound card)", before / 1024.0,
        after / 1024.0, addedMb);
    // The second figure compares the hidden tutor with the peak after the introduction. It is
    // reported only; the exit code depends on the memory added.
    tutor.hideTutor();
    spinUntil([&] { return tutor.agent()->requests().empty(); }, 5000);
    spin(1000);
    const long hidden = rssKb();
    std::printf("memory%s: hidden, %.1f MB: %.1f MB given back of the %.1f MB he added\n", withVoice ? " (voice)" : "",
                hidden / 1024.0, double(after - hidden) / 1024.0, addedMb);
    return addedMb < 15 ? 0 : 1;
}

int cpu()
{
    constexpr int kSeconds = 10;
    QLabel window(QStringLiteral("RZ47"));
    window.resize(800, 600);
    window.show();
    spin(1000);

    // Baseline: the same program with no tutor, its event loop idle.
    double start = cpuSeconds();
    QElapsedTimer t;
    t.start();
    {
        // A blocking loop lets the thread sleep between events, as it would in the real program,
        // and the timer ends it after ten seconds.
        QEventLoop idle;
        QTimer::singleShot(kSeconds * 1000, &idle, &QEventLoop::quit);
        idle.exec();
    }
    // CPU seconds over the seconds that really passed, as a percentage: 0.05 s used in 10 s is 0.5
    // % of a core. Busy threads together can exceed 100.
    const double baseline = (cpuSeconds() - start) / (double(t.elapsed()) / 1000.0) * 100.0;

    Tutor tutor(folder());
    tutor.loadTutor();
    if (!tutor.agent()) {
        std::puts("cpu: genie.acs missing beside the program");
        return 1;
    }
    tutor.agent()->moveTo(400, 300);
    tutor.showTutor();
    // The appearance is played out and half a second let pass before the counters are read again,
    // so only the resting state is measured.
    spinUntil([&] { return tutor.agent()->requests().empty(); }, 5000);
    spin(500);
    start = cpuSeconds();
    t.restart();
    // Resting: floating and blinking, nothing asked of it.
    QEventLoop loop;
    QTimer::singleShot(kSeconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    const double resting = (cpuSeconds() - start) / (double(t.elapsed()) / 1000.0) * 100.0;
    std::printf(
        "cpu: resting tutor %.2f %% of a core; baseline without it %.2f %%; the tutor adds %.2f %% (goal < 1 %%)\n",
        resting, baseline, resting - baseline);
    // Judged on the difference, so whatever the bare window costs is not held against the tutor.
    return resting - baseline < 1.0 ? 0 : 1;
}

// The longest the window's thread is held up while Bix is loaded and first
// shows himself: a timer asks for the thread every millisecond and the widest
// gap between its ticks is what a pupil's click could have waited. Drawing
// his pictures on the window's thread, as he once did, is the baseline; the
// two are run in turns.
double longestStall(bool inBackground)
{
    TutorOptions o;
    o.agent.systemVoice = false;
    o.agent.drawInBackground = inBackground;
    Tutor tutor(folder(), o);
    QElapsedTimer clock;
    clock.start();
    // Both are in nanoseconds and are shared with the probe's handler by reference. The handler
    // runs on this same thread, so they need no lock.
    qint64 last = 0, widest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        widest = std::max(widest, now - last);
        last = now;
    });
    probe.start(1);
    spin(50);
    // Drops what was seen during the 50 ms warm-up, and moves last forward so that the next gap
    // starts here.
    widest = 0;
    last = clock.nsecsElapsed();
    // Handled as the start-up sequence does: inside one event of the window.
    QTimer::singleShot(0, [&] {
        tutor.loadTutor();
        tutor.introduceTutor();
    });
    spinUntil([&] { return tutor.agent() && tutor.agent()->framesReady(); }, 5000);
    // Keeps the probe running after the frames are ready, to catch a hold-up while he is being
    // shown. Even a free thread gives about 1 ms here, the probe's own interval.
    spin(300);
    return double(widest) / 1e6;
}

int start()
{
    QLabel window(QStringLiteral("RZ47"));
    window.resize(800, 600);
    window.show();
    spin(500);
    std::vector<double> background, inline_;
    // The two ways alternate within each pass, so a change in the machine's load reaches both
    // lists.
    for (int i = 0; i < 12; ++i) {
        background.push_back(longestStall(true));
        inline_.push_back(longestStall(false));
    }
    // front() and back() below serve as minimum and maximum, so the lists themselves must be
    // sorted; median() sorts only its copy.
    std::sort(background.begin(), background.end());
    std::sort(inline_.begin(), inline_.end());
    const double m = median(background), b = median(inline_);
    std::printf("start: longest hold-up of the window's thread while Bix loads and shows: min %.1f / median %.1f / max "
                "%.1f ms\n",
                background.front(), m, background.back());
    std::printf("start: baseline, pictures drawn on the window's thread: min %.1f / median %.1f / max %.1f ms; ratio "
                "%.2f (goal <= 0.25)\n",
                inline_.front(), b, inline_.back(), b > 0 ? m / b : 0.0);
    // Medians of 5 ms and 25 ms give 0.2 and pass. A baseline of zero gives no ratio and counts as
    // a miss.
    return b > 0 && m / b <= 0.25 ? 0 : 1;
}

// Bix on a clock of his own (silent: the reading pace, run as fast as the
// machine goes) or on the real one with the paced espeak-ng voice.
class PaceRig {
public:
    // The voiced rig waits for its synthesiser before the tutor is built. The silent one hands the
    // agent a clock that reads m_fake through this object, so the rig must stay where it was built
    // for as long as the agent lives.
    explicit PaceRig(bool voiced) : m_voiced(voiced)
    {
        TutorOptions o;
        if (voiced) {
            m_voice = std::make_unique<EspeakVoice>(EspeakVoice::Output::paced);
            spinUntil([&] { return m_voice->synthesiserReady() || m_voice->synthesiserFailed(); }, 10000);
            o.agent.voice = m_voice.get();
        } else {
            o.agent.clock = [this] { return m_fake; };
            o.agent.systemVoice = false;
            // With the agent's own timer off, its ticks come from advance(), one for each step of
            // the fake clock.
            o.agent.ownTimer = false;
            o.agent.drawInBackground = false;  // on this clock, nothing may wait for another thread
        }
        m_real.start();
        m_tutor = std::make_unique<Tutor>(folder(), o);
        m_tutor->loadTutor();
    }
    // Needs the character loaded and, when voiced, a working synthesiser. busy(), watch() and the
    // silent steps of advance() go straight through the agent pointer, so they need the former.
    bool ok() const { return m_tutor->agent() && (!m_voiced || m_voice->synthesiserReady()); }
    Tutor& tutor() { return *m_tutor; }
    // Milliseconds on the rig's own time: the real clock with a voice, the fake one without. Times
    // from two rigs cannot be compared.
    std::int64_t now() const { return m_voiced ? m_real.elapsed() : m_fake; }
    // Voiced, this lets real time pass while events are handled. Silent, it moves the fake clock
    // 10 ms and ticks the agent once per step, so advance(2000) is 200 ticks with no waiting, and
    // advance(15) ends at 20. The balloon is looked at after every step, so one that shows only
    // briefly is still noted.
    void advance(std::int64_t ms)
    {
        const std::int64_t until = now() + ms;
        while (now() < until) {
            if (m_voiced) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            } else {
                m_fake += 10;
                m_tutor->agent()->tick();
            }
            watch();
        }
    }
    bool busy() const { return !m_tutor->agent()->requests().empty(); }
    // Gives up after ten minutes on the rig's clock and returns the time passed in either case.
    // The result is 0 if nothing was queued.
    std::int64_t untilIdle()
    {
        const std::int64_t start = now();
        while (busy() && now() - start < 600000)
            advance(10);
        return now() - start;
    }
    // When a balloon holding `words` first showed, or -1.
    std::int64_t firstShown(const std::string& words) const
    {
        // Entries are added in order of time, so the first match is the earliest. The words may
        // stand anywhere in the balloon.
        for (const auto& [t, w] : m_balloons)
            if (w.find(words) != std::string::npos)
                return t;
        return -1;
    }

private:
    // Adds an entry only when a balloon with visible text holds other words than the last one
    // noted. A balloon that stays up for many steps, or fills in gradually, thus gives one entry,
    // timed at its first sight.
    void watch()
    {
        const tutor::Look* look = m_tutor->agent()->look();
        if (look && look->balloon && !look->balloonText.empty() &&
            (m_balloons.empty() || m_balloons.back().second != look->balloonWords))
            m_balloons.emplace_back(now(), look->balloonWords);
    }

    bool m_voiced;
    std::int64_t m_fake = 0;
    QElapsedTimer m_real;
    std::unique_ptr<EspeakVoice> m_voice;
    std::unique_ptr<Tutor> m_tutor;
    std::vector<std::pair<std::int64_t, std::string>> m_balloons;
};

// Passes the requests on in their given order; every kind other than speak is sent as play.
void send(TutorPort& port, std::span<const TutorRequest> requests)
{
    for (const auto& r : requests) {
        if (r.kind == TutorRequest::Kind::speak)
            port.speak(std::string(r.text));
        else
            port.play(std::string(r.text));
    }
}

int pace(bool voiced)
{
    const char* how = voiced ? "pace (espeak-ng voice)" : "pace (silent reading)";
    {
        // This rig lives only in this block, so the brisk pupil below starts with a fresh tutor
        // and a clock near zero.
        PaceRig rig(voiced);
        if (!rig.ok()) {
            std::printf("%s: no tutor or no voice\n", how);
            return 1;
        }
        rig.tutor().introduceTutor();
        std::printf("%s: introduction %.1f s\n", how, double(rig.untilIdle()) / 1000);
        double total = 0;
        for (int n = 1; n <= 5; ++n) {
            // Each comment is sent once the one before has run out, so its figure holds no waiting
            // behind earlier speech.
            send(rig.tutor(), experimentComment(n));
            const double s = double(rig.untilIdle()) / 1000;
            total += s;
            std::printf("%s: comment on experiment %d %.1f s\n", how, n, s);
        }
        std::printf("%s: comments 1-5 together %.1f s\n", how, total);
    }

    // A brisk pupil: level at 4 s, gear at 6 s, input at 8 s, then an
    // experiment every 4 s, while Bix is still introducing himself.
    PaceRig rig(voiced);
    // Only the tutor's port is wired, so the machine's lines go straight to this rig. The machine
    // is declared after the rig and is gone before the port it points to.
    Machine machine(Ports{nullptr, nullptr, nullptr, nullptr, nullptr, &rig.tutor()});
    rig.tutor().introduceTutor();
    rig.advance(4000);
    // One set of controls is filled in step by step, so each click also carries the choices made
    // before it.
    Controls controls;
    controls.level = "livello1";
    machine.combo2Click(controls);
    rig.advance(2000);
    // Read just before the click, so a balloon first noted later than this came too late to guide
    // the choice.
    const std::int64_t gearAt = rig.now();
    controls.gear = "rosso";
    machine.combo1Click(controls);
    rig.advance(2000);
    const std::int64_t sliderAt = rig.now();
    controls.slider = 10;
    machine.slider1Click(controls);
    std::int64_t lastClick = 0;
    for (int n = 1; n <= 5; ++n) {
        // Two seconds on each side of the click put the experiments 4 s apart: on the silent clock
        // at 10, 14, 18, 22 and 26 s.
        rig.advance(2000);
        lastClick = rig.now();
        machine.expClick(controls);
        rig.advance(2000);
    }
    rig.untilIdle();
    // The last pass waits 2 s after its click, so the time printed from that click is at least 2 s
    // even if Bix was already done.
    const std::int64_t end = rig.now();
    const std::int64_t colour = rig.firstShown("Adesso scegli un colore");
    const std::int64_t cursor = rig.firstShown("agisci sul cursore");
    std::printf("%s: brisk pupil: Bix done %.1f s after the 5th experiment's click\n", how,
                double(end - lastClick) / 1000);
    // The -1 of a balloon that never showed is tested first; it is smaller than any click time and
    // would otherwise read as shown in time.
    std::printf("%s: brisk pupil: \"scegli un colore\" %s; \"agisci sul cursore\" %s\n", how,
                colour < 0        ? "never shown"
                : colour > gearAt ? "shown after the gear was picked"
                                  : "shown in time",
                cursor < 0          ? "never shown"
                : cursor > sliderAt ? "shown after the input was set"
                                    : "shown in time");
    // This mode has no goal to meet; it fails only when the first rig could not be set up.
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Must exist before any mode runs, since they make widgets and folder() asks the application
    // for its path.
    QApplication app(argc, argv);
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "latency")
        return latency();
    if (what == "memory")
        return memory(argc > 2 && std::strcmp(argv[2], "voice") == 0);
    if (what == "cpu")
        return cpu();
    if (what == "start")
        return start();
    if (what == "pace")
        return pace(argc > 2 && std::strcmp(argv[2], "voice") == 0);
    std::fputs("usage: rz47-bench-tutor latency | memory [voice] | cpu | start | pace [voice]\n", stderr);
    // 2 means a wrong call, while the modes return 1 for a missed goal or a missing piece.
    return 2;
}
