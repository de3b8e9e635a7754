#include "model/operations.h"

#include "model/machine_state.h"

namespace rz47 {

std::optional<Op> opFromName(std::string_view name)
{
    for (std::size_t i = 0; i < kOpNames.size(); ++i)
        if (kOpNames[i] == name)
            return static_cast<Op>(i);
    return std::nullopt;
}

namespace {

void runElementary(Machine& m, OpShape shape)
{
    // The slider keeps to the input range itself; the clamp only keeps a
    // caller that set some other value from reaching the arithmetic.
    const i16 x = static_cast<i16>(kInputRange.clamp(m.state.controls.slider));
    m.state.lastInput = x;

    const bool first = shape.channel == 1;
    const int row = first ? m.state.row1 : m.state.row2;
    const int col = first ? m.state.col1 : m.state.col2;
    // Before the first gear pick, or after a bad record, the channel names
    // no cell: nothing to compute and nothing to show.
    if (!ParamTable::valid(row, col))
        return;

    i16& cell = m.state.paramTable.at(row, col);
    i16& result = first ? m.state.result1 : m.state.result2;
    std::string& display = (first != shape.crossed) ? m.screen.out1 : m.screen.out2;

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

    if (!value) {
        display = kImpossible;
        return;
    }
    result = *value;
    display = std::to_string(*value);
}

}  // namespace

void Machine::run(Op op)
{
    if (static_cast<std::size_t>(op) >= kOpShapes.size())
        return;
    const OpShape shape = opShape(op);
    if (!shape.cascade) {
        runElementary(*this, shape);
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
