// Ports: the few things the machine needs from the world outside it.
//
// The core never talks to a clock, a sound card, a movie player or the tutor
// directly; it is handed these small interfaces. The program gives it the
// real ones (ui/, tutor/), the tests give it fakes that record every call.
#pragma once

#include <string>

namespace rz47 {

// The local time as text. Only its tail matters: the core reads the units
// digit of the second (timeDigit) and the last two characters (timeSeconds).
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::string localTimeText() = 0;
};

// Uniform numbers in [0, 1). The program's generator starts from the same
// fixed state on every run, so every run draws the same sequence.
class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double next() = 0;
};

// A tone of the given frequency and length. Must not block the caller.
class Beeper {
public:
    virtual ~Beeper() = default;
    virtual void beep(int hz, int ms) = 0;
};

// The gear movie. `load` receives a bare file name in the program folder
// ("rosso.swf"), or an empty name when the gear text names no usable file:
// the player then shows its empty screen.
class MoviePlayer {
public:
    virtual ~MoviePlayer() = default;
    virtual void load(const std::string& fileName) = 0;
    virtual void gotoFrame(int frame) = 0;
    virtual void stop() = 0;
    virtual void play() = 0;
};

// What an instruction of the tutor asks the pupil to do next. Once the pupil
// has done it, the instruction is stale: "pick a colour" after the colour is
// picked only confuses. Requests of no step are never dropped.
//
// commentOnRun marks the comment on an experiment: once a newer experiment
// is commented on, or the pupil picks a level or starts another machine (a
// gear picked, a new mechanism, a record), the older comment's lines still
// waiting speak of the past and are dropped; a line under way is said to its end, since what it
// says is still true.
//
// buildModel is the invitation to write a model: a pupil whose notebook has
// a model in force has taken it, so it is neither sent nor, if waiting,
// spoken.
//
// drawMechanism asks for a new mechanism, the one way out of a record that
// left the machine without one.
enum class TutorStep { none, chooseLevel, chooseGear, setInput, runExperiment, commentOnRun, buildModel, drawMechanism };

// The tutor's requests as the machine sends them. The tutor carries them out
// one after another, later; the machine never waits and reads nothing back.
class TutorPort {
public:
    virtual ~TutorPort() = default;
    virtual void speak(const std::string& text) = 0;
    virtual void play(const std::string& animation) = 0;
    // A request that belongs to `step`: the tutor drops it, unstarted, when
    // dropStale(step) comes first. A tutor that keeps no steps just speaks.
    virtual void speakFor(TutorStep /*step*/, const std::string& text) { speak(text); }
    virtual void playFor(TutorStep /*step*/, const std::string& animation) { play(animation); }
    // The pupil has done `step`, or the machine is about to ask for it anew:
    // every request of that step not yet started is dropped, and one of that
    // step under way ends there.
    virtual void dropStale(TutorStep /*step*/) {}
};

// What may have changed the hidden configuration: a new mechanism drawn, a
// gear picked from its list (new cells), a record loaded.
enum class ConfigurationChange { newMechanism, gearPicked, recordLoaded };

// Observes what the pupil does with the machine, for the experiment notebook.
// Every function has an empty default so an observer overrides only what it
// needs.
struct ExperimentRecord;
class MachineObserver {
public:
    virtual ~MachineObserver() = default;
    // An experiment passed its guard and has finished writing the displays.
    virtual void experimentDone(const ExperimentRecord&) {}
    // The hidden configuration may have changed. Just before, machineNamed
    // tells what the pupil is told of the machine now on: the record it came
    // from ("record 2 di classe.txt"), the record it no longer is ("non più
    // il record 2 di classe.txt"), or nothing (empty).
    virtual void machineNamed(const std::string& /*phrase*/) {}
    virtual void configurationChanged(ConfigurationChange /*change*/) {}
    // The input slider holds a new value (or was clicked on it).
    virtual void inputChanged(int /*input*/) {}
};

}  // namespace rz47
