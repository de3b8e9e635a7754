// The eight lamps beside the outputs blink between two fixed patterns, one
// step a second. Names are bare file names in the program folder.
#pragma once

#include <array>
#include <string_view>

namespace rz47 {

using LampPattern = std::array<std::string_view, 8>;

// Index 0 is Image1.
inline constexpr LampPattern kLampsOdd = {
    "lucir.gif", "luciv.gif", "lucib.gif", "luciv.gif", "lv.gif", "lg.gif", "lg.gif", "lv.gif",
};
inline constexpr LampPattern kLampsEven = {
    "lucib.gif", "lucig.gif", "lucig.gif", "lucir.gif", "lr.gif", "lb.gif", "lr.gif", "lb.gif",
};

}  // namespace rz47
