// A colour as the machine names it: red, green and blue, 0 to 255 each.
#pragma once

#include <cstdint>

namespace rz47 {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend constexpr bool operator==(Rgb, Rgb) = default;
};

}  // namespace rz47
