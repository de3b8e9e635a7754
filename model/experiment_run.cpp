// One press of "esperimento", and the run of each operation it makes.
#include <limits>

#include "model/machine.h"
#include "model/mechanism_tables.h"
#include "model/tutor_lines.h"

namespace rz47 {

void Machine::expClick(const Controls& controls)
{
    setControls(controls);
    // Until the pupil has set an input there is nothing to experiment on;
    // the machine says so, and does nothing else.
    if (!m_state.inputReady) {
        m_screen.hint = kNoInputHint;
        return;
    }

    m_screen.hint.clear();
    dropStale(TutorStep::runExperiment);
    if (m_ports.beeper)
        m_ports.beeper->beep(kExperimentBeep.hz, kExperimentBeep.ms);
    // Past the limit every experiment gets the same comment, so holding the
    // count changes nothing the pupil sees.
    if (m_state.experimentCount < std::numeric_limits<i16>::max())
        ++m_state.experimentCount;
    if (m_ports.movie)
        m_ports.movie->play();

    // The input display shows the value this run uses, whatever moved the
    // slider before.
    m_screen.in1 = std::to_string(m_state.controls.slider);

    const i16 seconds = timeSeconds();
    const auto level = levelFromText(m_state.controls.level);
    const auto gear = gearFromText(m_state.controls.gear);
    const MissingStep* missing = missingStep(level, gear);
    if (!missing) {
        if (const auto ops = cellOps(*level, m_state.mechanism, *gear, seconds)) {
            for (Op op : *ops)
                run(op);
        }
    }

    if (missing) {
        m_screen.hint = missing->text;
        if (missing->step != TutorStep::none)
            dropStale(missing->step);
        if (m_ports.tutor)
            m_ports.tutor->speakFor(missing->step, std::string(missing->text));
    } else {
        if (m_state.commentCount < std::numeric_limits<i16>::max())
            ++m_state.commentCount;
        dropComments();
        sendToTutor(experimentComment(m_state.commentCount));
    }

    reportExperiment();
}

void Machine::reportExperiment()
{
    if (!m_ports.observer)
        return;
    ExperimentRecord record;
    record.number = m_state.experimentCount;
    record.level = m_state.controls.level;
    record.gear = m_state.controls.gear;
    record.input = m_state.controls.slider;
    record.out1 = m_screen.out1;
    record.out2 = m_screen.out2;
    m_ports.observer->experimentDone(record);
}

const MissingStep* Machine::missingStep(std::optional<Level> level, std::optional<Gear> gear) const
{
    if (!level)
        return &kMissingLevel;
    if (!gear)
        return &kMissingGear;
    if (!ParamTable::valid(m_state.row1, m_state.col1) || !ParamTable::valid(m_state.row2, m_state.col2))
        return &kMissingCells;
    if (m_state.cellsLevel != level)
        return &kMissingCellsForLevel;
    // Every cell of every table names its operations for both clock cases,
    // so with a mechanism in range there is always something to run.
    if (!cellOps(*level, m_state.mechanism, *gear, 0))
        return &kMissingMechanism;
    return nullptr;
}

void Machine::run(Op op)
{
    if (static_cast<std::size_t>(op) >= kOpShapes.size())
        return;
    const OpShape shape = opShape(op);
    if (!shape.cascade) {
        runElementary(shape);
        return;
    }
    switch (shape.rule) {
    case Rule::add: cascadeAdd(); break;
    case Rule::mul: cascadeMul(); break;
    case Rule::sub: cascadeAbsSub(); break;
    case Rule::div: cascadeIntDiv(); break;
    }
}

}  // namespace rz47
