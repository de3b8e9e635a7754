// The operating machine: the handlers of every event the pupil can raise,
// on a state of its own and what it shows (model/machine_state.h).
//
// Its state is its own: the window, the driver, the record loader and the
// tests read it, and change it only through the entries below. The handlers
// are defined by topic: machine.cpp (the loads, the ports, the clock and the
// draw), start_and_mechanism.cpp, control_handlers.cpp, experiment_run.cpp,
// elementary_operations.cpp, cascades.cpp, lamp_timer.cpp.
#pragma once

#include <span>
#include <string>

#include "model/machine_state.h"
#include "model/operations.h"
#include "model/ports.h"

namespace rz47 {

struct TutorRequest;
struct MissingStep;

// The hidden configuration a record holds: the cells channel 1 and channel 2
// read (row and column, 1 to 4), the parameters in them, and the mechanism.
struct Configuration {
    i16 row1 = 0;
    i16 col1 = 0;
    i16 row2 = 0;
    i16 col2 = 0;
    i16 mechanism = 0;
    i16 p1 = 0;
    i16 p2 = 0;
};

// What the outputs show once a configuration is loaded: what they showed,
// or nothing, as on the way back to a record whose outputs came from the
// machine left.
enum class OutputsOnLoad { kept, cleared };

// The three displays' texts, as a whole state brings them (restoreState).
struct DisplayTexts {
    std::string out1;
    std::string out2;
    std::string in1;
};

class Machine {
public:
    explicit Machine(Ports ports = {});

    const MachineState& state() const { return m_state; }
    const Screen& screen() const { return m_screen; }
    const Ports& ports() const { return m_ports; }
    DisplayTexts displays() const { return {m_screen.out1, m_screen.out2, m_screen.in1}; }
    // Wires the machine anew, as the program does once its window (the movie
    // player) is built.
    void setPorts(const Ports& ports) { m_ports = ports; }

    // Clock readings.
    i16 timeDigit();
    i16 timeSeconds();

    // Start-up and the cmbm button ("cambia meccanismo": a new mechanism).
    void startMachine();
    void newMechanism();
    void cmbmClick();

    // Controls: Combo2 is the level box, Combo1 the gear box, Slider1 the
    // input slider. Each event brings the controls as they are when it is
    // raised; the machine keeps them and shows them back on the screen.
    // setControls takes them with no event: text typed into the level box,
    // which has no handler of its own, only changes what later readers (an
    // experiment, a save) see.
    void setControls(const Controls& controls);
    void combo2Click(const Controls& controls);
    void combo1Change(const Controls& controls);
    void combo1Click(const Controls& controls);
    void slider1Change(const Controls& controls);
    void slider1Click(const Controls& controls);
    void slider1MouseMove(const Controls& controls);

    // Text typed into the level box: no event of the machine's, only the
    // text later readers see, and a word when it is no entry of the list.
    void combo2Change(const Controls& controls);

    // A record put into the machine: the level text, then the gear text,
    // which raises the gear box's Change when it differs from the box's
    // text, then the cells, the mechanism and the two parameters, channel 1's
    // first. The tutor's calls for a level and a colour are then stale, and
    // the observer hears "record". `name` ("record 2 di classe.txt") says
    // which machine is now on; empty for a record of no file.
    // Precondition: both cells are valid subscripts of paramTable.
    void loadConfiguration(const Controls& controls, const Configuration& configuration, const std::string& name = {},
                           OutputsOnLoad outputs = OutputsOnLoad::kept);

    // A whole state and the displays' texts as given, with the controls
    // shown back: no event, nobody told. The driver's state line (and a test
    // setting up a machine) starts from here; the number output 1 shows is
    // read from its text.
    void restoreState(const MachineState& state, const DisplayTexts& displays);

    // Draws the machine in the other palette: the displays and boxes take
    // the same gear colour's shades in it. Changes nothing hidden.
    void setContrast(Contrast contrast);

    // The experiment (exp button) and the lamp timer (Timer1).
    void expClick(const Controls& controls);
    void timer1Tick();

    // The pupil's notebook has a model in force, or no longer has one. With
    // one in force the invitation to write a model (TutorStep::buildModel)
    // is not sent, and one still waiting is dropped.
    void pupilModelChanged(bool inForce);

    // The sixteen elementary operations and the four level-3 cascades, on
    // the input of the controls last given.
    void run(Op op);
    void cascadeAdd();
    void cascadeMul();
    void cascadeAbsSub();
    void cascadeIntDiv();

private:
    // The next number of the random generator, kept inside [0, 1).
    double draw();
    void chooseCells(Level level);
    void loadGearMovie();
    void applyGearColours(std::optional<Gear> gear);
    void clearOutputs();
    void runElementary(OpShape shape);
    void runCascade(Rule rule);
    void sendToTutor(std::span<const TutorRequest> requests);
    // The hidden configuration has changed by `change`, which `drawsAnew`
    // when it drew new cells or a new mechanism: a record's machine that was
    // on is left then, and the pupil told so, once.
    void configurationChanged(ConfigurationChange change, bool drawsAnew);
    // A record has set the channels' cells and brings its level and gear
    // texts in `controls`.
    void recordLoaded(const Controls& controls, const std::string& name);
    // Drops the tutor's waiting requests that belong to `step`.
    void dropStale(TutorStep step);
    // The pupil has moved on from the runs before (a newer run, another
    // level, another machine): what was still to be said of them is said no
    // more.
    void dropComments();
    // The observer hears of the experiment just run, its outputs written.
    void reportExperiment();
    // Why the run about to happen would compute nothing, or none when it
    // will show outputs.
    const MissingStep* missingStep(std::optional<Level> level, std::optional<Gear> gear) const;

    MachineState m_state;
    Screen m_screen;
    Ports m_ports;
    // Not the machine's own: what the pupil's notebook holds, as last told.
    bool m_pupilModel = false;
};

}  // namespace rz47
