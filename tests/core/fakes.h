// Fakes of the machine's ports that record every request, in order, as text.
#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <string>
#include <vector>

#include "model/machine_state.h"

namespace rz47::test {

inline QString q(const std::string& text) { return QString::fromStdString(text); }

// A time text ending in the given digit, or in the two digits of a second.
inline std::string digitText(int digit) { return "10:20:3" + std::to_string(digit); }
inline std::string secondsText(int seconds)
{
    const std::string two = std::to_string(100 + seconds).substr(1);
    return "10:20:" + two;
}

class FakeClock : public Clock {
public:
    std::deque<std::string> texts;
    std::string whenEmpty = "10:20:30";
    int reads = 0;

    void pushDigits(std::initializer_list<int> digits)
    {
        for (int d : digits)
            texts.push_back(digitText(d));
    }
    std::string localTimeText() override
    {
        ++reads;
        if (texts.empty())
            return whenEmpty;
        std::string t = texts.front();
        texts.pop_front();
        return t;
    }
};

class FakeRandom : public RandomSource {
public:
    std::deque<double> draws;
    int count = 0;
    double next() override
    {
        ++count;
        if (draws.empty())
            return 0.0;
        const double u = draws.front();
        draws.pop_front();
        return u;
    }
};

// Beeper, movie, tutor and observer in one, so the log shows their order.
class EventLog : public Beeper, public MoviePlayer, public TutorPort, public MachineObserver {
public:
    QStringList events;

    void beep(int hz, int ms) override { events << QStringLiteral("beep %1 %2").arg(hz).arg(ms); }
    // What the movie player holds and shows, apart from `events`: a player
    // with no file has nothing to run.
    std::string movieFile;
    int movieFrame = 0;
    bool moviePlaying = false;
    void load(const std::string& file) override
    {
        events << "load " + q(file);
        movieFile = file;
        movieFrame = 0;
        moviePlaying = false;
    }
    void gotoFrame(int frame) override
    {
        events << QStringLiteral("frame %1").arg(frame);
        movieFrame = frame;
    }
    void stop() override
    {
        events << "stop";
        moviePlaying = false;
    }
    void play() override
    {
        events << "play";
        moviePlaying = !movieFile.empty();
    }
    void speak(const std::string& text) override { events << "speak " + q(text); }
    void play(const std::string& animation) override { events << "anim " + q(animation); }
    // The steps of the tutor's requests and the steps dropped, apart from
    // `events` so that the order of everything else reads as before.
    // (Vectors, not lists: an empty QList of an enum compares through a null
    // pointer, which the sanitizers rightly flag.)
    std::vector<TutorStep> steps;  // one per speak or play, in order
    std::vector<TutorStep> drops;
    void speakFor(TutorStep step, const std::string& text) override
    {
        steps.push_back(step);
        speak(text);
    }
    void playFor(TutorStep step, const std::string& animation) override
    {
        steps.push_back(step);
        play(animation);
    }
    void dropStale(TutorStep step) override { drops.push_back(step); }
    void experimentDone(const ExperimentRecord& r) override
    {
        events << QStringLiteral("done %1 %2 %3 %4 %5 %6")
                      .arg(r.number)
                      .arg(q(r.level), q(r.gear))
                      .arg(r.input)
                      .arg(q(r.out1), q(r.out2));
    }
    void configurationChanged(ConfigurationChange change) override
    {
        switch (change) {
        case ConfigurationChange::newMechanism: events << "changed meccanismo"; break;
        case ConfigurationChange::gearPicked: events << "changed ingranaggi"; break;
        case ConfigurationChange::recordLoaded: events << "changed record"; break;
        }
    }
};

// A machine wired to the fakes, with a tutor.
struct Rig {
    FakeClock clock;
    FakeRandom random;
    EventLog log;
    Machine m{Ports{&clock, &random, &log, &log, &log, &log}};
    // The controls the next event brings.
    Controls in;

    Rig() = default;
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Channel 1 on (1,1) holding p1, channel 2 on (2,2) holding p2, or both
    // on (1,1) holding p1 when shared.
    void setChannels(int p1, int p2, bool shared = false)
    {
        m.state.row1 = m.state.col1 = 1;
        m.state.row2 = m.state.col2 = shared ? 1 : 2;
        m.state.paramTable.at(1, 1) = static_cast<i16>(p1);
        if (!shared)
            m.state.paramTable.at(2, 2) = static_cast<i16>(p2);
    }
    i16 p1() const { return m.state.paramTable.at(m.state.row1, m.state.col1); }
    i16 p2() const { return m.state.paramTable.at(m.state.row2, m.state.col2); }
};

} // namespace rz47::test
