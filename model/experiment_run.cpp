// One press of "esperimento".
#include <limits>

#include "model/mechanism_tables.h"
#include "model/machine_state.h"
#include "model/tutor_lines.h"

namespace rz47 {

void Machine::expClick(const Controls& controls)
{
    setControls(controls);
    // Until the pupil has set an input there is nothing to experiment on;
    // the machine says so, and does nothing else.
    if (!state.inputReady) {
        screen.hint = kNoInputHint;
        return;
    }

    screen.hint.clear();
    dropStale(TutorStep::runExperiment);
    if (ports.beeper)
        ports.beeper->beep(kExperimentBeep.hz, kExperimentBeep.ms);
    // Past the limit every experiment gets the same comment, so holding the
    // count changes nothing the pupil sees.
    if (state.experimentCount < std::numeric_limits<i16>::max())
        ++state.experimentCount;
    if (ports.movie)
        ports.movie->play();

    // The input display shows the value this run uses, whatever moved the
    // slider before.
    screen.in1 = std::to_string(state.controls.slider);

    const i16 seconds = timeSeconds();
    const auto level = levelFromText(state.controls.level);
    const auto gear = gearFromText(state.controls.gear);
    const MissingStep* missing = missingStep(level, gear);
    if (!missing) {
        if (const auto ops = cellOps(*level, state.mechanism, *gear, seconds)) {
            for (Op op : *ops)
                run(op);
        }
    }

    if (missing) {
        screen.hint = missing->text;
        if (missing->step != TutorStep::none)
            dropStale(missing->step);
        if (ports.tutor)
            ports.tutor->speakFor(missing->step, std::string(missing->text));
    } else {
        if (state.commentCount < std::numeric_limits<i16>::max())
            ++state.commentCount;
        // The pupil has moved on: what was still to be said of the runs
        // before is said no more.
        dropStale(TutorStep::commentOnRun);
        sendToTutor(experimentComment(state.commentCount));
    }

    if (ports.observer) {
        ExperimentRecord record;
        record.number = state.experimentCount;
        record.level = state.controls.level;
        record.gear = state.controls.gear;
        record.input = state.controls.slider;
        record.out1 = screen.out1;
        record.out2 = screen.out2;
        ports.observer->experimentDone(record);
    }
}

const MissingStep* Machine::missingStep(std::optional<Level> level, std::optional<Gear> gear) const
{
    if (!level)
        return &kMissingLevel;
    if (!gear)
        return &kMissingGear;
    if (!ParamTable::valid(state.row1, state.col1) || !ParamTable::valid(state.row2, state.col2))
        return &kMissingCells;
    if (state.cellsLevel != level)
        return &kMissingCellsForLevel;
    // Every cell of every table names its operations for both clock cases,
    // so with a mechanism in range there is always something to run.
    if (!cellOps(*level, state.mechanism, *gear, 0))
        return &kMissingMechanism;
    return nullptr;
}

}  // namespace rz47
