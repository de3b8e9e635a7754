// One press of "esperimento".
#include <limits>

#include "experiment/mechanism_tables.h"
#include "model/machine_state.h"
#include "model/tutor_lines.h"

namespace rz47 {

void Machine::expClick()
{
    // Until the pupil has set an input there is nothing to experiment on.
    if (!state.inputReady)
        return;

    dropStale(TutorStep::runExperiment);
    if (ports.beeper)
        ports.beeper->beep(kExperimentBeep.hz, kExperimentBeep.ms);
    // Past the limit every experiment gets the same comment, so holding the
    // count changes nothing the pupil sees.
    if (state.experimentCount < std::numeric_limits<i16>::max())
        ++state.experimentCount;
    if (ports.movie)
        ports.movie->play();
    screen.moviePlaying = !screen.movieFile.empty();

    const i16 seconds = timeSeconds();
    const auto level = levelFromText(screen.level);
    const auto gear = gearFromText(screen.gear);
    if (level && gear) {
        if (const auto ops = cellOps(*level, state.mechanism, *gear, seconds)) {
            for (Op op : *ops)
                run(op);
        }
    }

    sendToTutor(experimentComment(state.experimentCount));

    if (ports.observer) {
        ExperimentRecord record;
        record.number = state.experimentCount;
        record.level = screen.level;
        record.gear = screen.gear;
        record.input = screen.slider;
        record.out1 = screen.out1;
        record.out2 = screen.out2;
        ports.observer->experimentDone(record);
    }
}

} // namespace rz47
