// Fakes of the machine's ports, shared by every folder of tests: each says
// what the test wants, and writes down every request it gets, in order.
#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <initializer_list>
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

// Hands out `texts` in order, then `whenEmpty`; counts its readings.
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

// Hands out `draws` in order, then 0; counts its draws.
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

class FakeBeeper : public Beeper {
public:
    QStringList calls;
    void beep(int hz, int ms) override { calls << QStringLiteral("beep %1 %2").arg(hz).arg(ms); }
};

// Writes down the movie calls, then passes them on to `next` (the real
// player) when there is one.
class FakeMovie : public MoviePlayer {
public:
    MoviePlayer* next = nullptr;
    QStringList calls;
    std::vector<std::string> loads;  // the file names alone

    void load(const std::string& name) override
    {
        calls << QStringLiteral("load %1").arg(q(name));
        loads.push_back(name);
        if (next)
            next->load(name);
    }
    void gotoFrame(int frame) override
    {
        calls << QStringLiteral("goto %1").arg(frame);
        if (next)
            next->gotoFrame(frame);
    }
    void stop() override
    {
        calls << QStringLiteral("stop");
        if (next)
            next->stop();
    }
    void play() override
    {
        calls << QStringLiteral("play");
        if (next)
            next->play();
    }
};

class FakeObserver : public MachineObserver {
public:
    std::vector<ConfigurationChange> changes;
    void configurationChanged(ConfigurationChange change) override { changes.push_back(change); }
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

}  // namespace rz47::test
