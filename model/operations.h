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

}  // namespace rz47
