// Which operations an experiment runs, by level, mechanism and gear colour.
//
// Every cell runs exactly two operations, channel 1's first. A few cells
// depend on the second of the clock at the press: they hold a clock flag
// and one pair for each of its values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "model/machine_state.h"
#include "model/operations.h"

namespace rz47 {

enum class ClockFlag : std::uint8_t { none, secondsMod31Zero, secondsEven, secondsMod3Zero };

constexpr bool secondsMod31Zero(i16 timeSeconds) { return timeSeconds % 31 == 0; }
constexpr bool secondsEven(i16 timeSeconds) { return timeSeconds % 2 == 0; }
constexpr bool secondsMod3Zero(i16 timeSeconds) { return timeSeconds % 3 == 0; }

constexpr bool flagValue(ClockFlag flag, i16 timeSeconds)
{
    switch (flag) {
    case ClockFlag::none: return true;
    case ClockFlag::secondsMod31Zero: return secondsMod31Zero(timeSeconds);
    case ClockFlag::secondsEven: return secondsEven(timeSeconds);
    case ClockFlag::secondsMod3Zero: return secondsMod3Zero(timeSeconds);
    }
    return true;
}

using OpPair = std::array<Op, 2>;

struct MechanismCell {
    ClockFlag flag = ClockFlag::none;
    OpPair whenTrue{};  // the only pair of a cell without a flag
    OpPair whenFalse{};
};

inline constexpr int kMechanisms = 9;

// The cell of a level, mechanism (1 to 9) and gear; none for a mechanism
// outside the table.
std::optional<MechanismCell> mechanismCell(Level level, int mechanism, Gear gear);

// The two operations that cell runs at this second, in call order.
std::optional<OpPair> cellOps(Level level, int mechanism, Gear gear, i16 timeSeconds);

}  // namespace rz47
