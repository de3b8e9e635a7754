// The sixteen elementary operations: the input and one channel's parameter,
// the result shown in a display.
#include "model/machine.h"

namespace rz47 {

void Machine::runElementary(OpShape shape)
{
    // The slider keeps to the input range itself; the clamp only keeps a
    // caller that set some other value from reaching the arithmetic.
    const i16 x = static_cast<i16>(kInputRange.clamp(m_state.controls.slider));
    m_state.lastInput = x;

    const bool first = shape.channel == 1;
    const int row = first ? m_state.row1 : m_state.row2;
    const int col = first ? m_state.col1 : m_state.col2;
    // Before the first gear pick, or after a bad record, the channel names
    // no cell: nothing to compute and nothing to show.
    if (!ParamTable::valid(row, col))
        return;

    i16& cell = m_state.paramTable.at(row, col);
    i16& result = first ? m_state.result1 : m_state.result2;
    const bool shownInOut1 = first != shape.crossed;
    std::string& display = shownInOut1 ? m_screen.out1 : m_screen.out2;

    std::optional<i16> value;
    switch (shape.rule) {
    case Rule::add: value = checked16(static_cast<long long>(cell) + x); break;
    case Rule::mul: value = checked16(static_cast<long long>(cell) * x); break;
    case Rule::sub:
        if (x >= cell)
            value = checked16(static_cast<long long>(x) - cell);
        break;
    case Rule::div:
        // A divisor of 1 would teach nothing, so the machine doubles it for good.
        if (cell == 1)
            cell = 2;
        value = floorQuotient(x, cell);
        break;
    }

    if (shownInOut1)
        m_state.out1Value = value ? *value : 0.0;
    if (!value) {
        display = kImpossible;
        return;
    }
    result = *value;
    display = std::to_string(*value);
}

}  // namespace rz47
