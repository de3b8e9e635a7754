#include "model/operations.h"

#include <algorithm>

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

enum class Rule { add, mul, sub, div };

// An elementary operation is its channel, its rule, and whether it shows its
// result in the other channel's display.
struct OpShape {
    int channel;
    Rule rule;
    bool crossed;
};

// In the order of the first sixteen entries of Op.
constexpr std::array<OpShape, 16> kShapes = {{
    {1, Rule::add, false},
    {1, Rule::mul, false},
    {1, Rule::sub, false},
    {1, Rule::div, false},
    {2, Rule::add, false},
    {2, Rule::mul, false},
    {2, Rule::sub, false},
    {2, Rule::div, false},
    {1, Rule::add, true},
    {1, Rule::mul, true},
    {1, Rule::sub, true},
    {1, Rule::div, true},
    {2, Rule::add, true},
    {2, Rule::mul, true},
    {2, Rule::sub, true},
    {2, Rule::div, true},
}};

void runElementary(Machine& m, OpShape shape)
{
    // The slider's own range is 0 to 50; the clamp only keeps a caller that
    // set some other value from reaching the arithmetic.
    const i16 x = static_cast<i16>(std::clamp(m.state.controls.slider, 0, 50));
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
    const auto index = static_cast<std::size_t>(op);
    if (index < kShapes.size()) {
        runElementary(*this, kShapes[index]);
        return;
    }
    using Cascade = void (Machine::*)();
    static constexpr std::array<Cascade, 4> kCascades = {
        &Machine::cascadeAdd,
        &Machine::cascadeMul,
        &Machine::cascadeAbsSub,
        &Machine::cascadeIntDiv,
    };
    const std::size_t cascade = index - kShapes.size();
    if (cascade < kCascades.size())
        (this->*kCascades[cascade])();
}

}  // namespace rz47
