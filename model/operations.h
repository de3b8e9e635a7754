// The machine's elementary operations and the level-3 cascades, as values,
// so the mechanism tables can hold them as data.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace rz47 {

enum class Op {
    calc1Add,
    calc1Mul,
    calc1Sub,
    calc1Div,
    calc2Add,
    calc2Mul,
    calc2Sub,
    calc2Div,
    calc1AddSwap,
    calc1MulSwap,
    calc1SubSwap,
    calc1DivSwap,
    calc2AddSwap,
    calc2MulSwap,
    calc2SubSwap,
    calc2DivSwap,
    cascadeAdd,
    cascadeMul,
    cascadeAbsSub,
    cascadeIntDiv,
};

inline constexpr std::array<std::string_view, 20> kOpNames = {
    "calc1Add",     "calc1Mul",     "calc1Sub",     "calc1Div",     "calc2Add",      "calc2Mul",      "calc2Sub",
    "calc2Div",     "calc1AddSwap", "calc1MulSwap", "calc1SubSwap", "calc1DivSwap",  "calc2AddSwap",  "calc2MulSwap",
    "calc2SubSwap", "calc2DivSwap", "cascadeAdd",   "cascadeMul",   "cascadeAbsSub", "cascadeIntDiv",
};

constexpr std::string_view opName(Op op) { return kOpNames[static_cast<std::size_t>(op)]; }
std::optional<Op> opFromName(std::string_view name);

enum class Rule { add, mul, sub, div };

// What an operation does, as the machine runs it and the solution sheet
// writes it: an elementary operation combines the input with its channel's
// parameter and shows the result in its channel's display, or in the other
// one when crossed; a cascade (level 3) combines what out1 shows with P2 and
// shows it in out2. Channel 0 marks an operation with no shape given.
struct OpShape {
    int channel = 0;
    Rule rule = Rule::add;
    bool crossed = false;
    bool cascade = false;
};

// Indexed by Op, one shape for every name of kOpNames.
// clang-format off
inline constexpr std::array<OpShape, kOpNames.size()> kOpShapes = {{
    {1, Rule::add}, {1, Rule::mul}, {1, Rule::sub}, {1, Rule::div},
    {2, Rule::add}, {2, Rule::mul}, {2, Rule::sub}, {2, Rule::div},
    {1, Rule::add, true}, {1, Rule::mul, true}, {1, Rule::sub, true}, {1, Rule::div, true},
    {2, Rule::add, true}, {2, Rule::mul, true}, {2, Rule::sub, true}, {2, Rule::div, true},
    // |out1 − P2| and out1 : P2 rounded down: the cascades' subtraction and division.
    {2, Rule::add, false, true}, {2, Rule::mul, false, true}, {2, Rule::sub, false, true}, {2, Rule::div, false, true},
}};
// clang-format on

constexpr OpShape opShape(Op op) { return kOpShapes[static_cast<std::size_t>(op)]; }

}  // namespace rz47
