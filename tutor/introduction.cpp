/*
 * Works out the character's first position on screen from sizes in twips, giving none when a
 * coordinate does not fit.
 */
#include "tutor/introduction.h"

#include <cmath>
#include <limits>

namespace rz47::tutor {

namespace {

std::optional<std::int16_t> round16(float value)
{
    // nearbyint rounds in the default mode, to the nearest with halves to even.
    const float r = std::nearbyint(value);
    // Tested before the cast, which is undefined for values out of range; infinity or NaN from a
    // zero factor ends here too.
    if (!std::isfinite(r) || r < std::numeric_limits<std::int16_t>::min() ||
        r > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<std::int16_t>(r);
}

}  // namespace

std::optional<Position> introductionPosition(float widthTwips, float heightTwips, float twipsPerPixelX,
                                             float twipsPerPixelY)
{
    // A 15360 by 11520 screen at 15 twips per pixel gives y = 384 - 10 = 374 and x = 1024 - 200 =
    // 824.
    const float yValue = heightTwips / 2.0f / twipsPerPixelX - 10.0f;
    const auto y = round16(yValue);
    const float xValue = widthTwips / twipsPerPixelY - 200.0f;
    const auto x = round16(xValue);
    if (!x || !y)
        return std::nullopt;
    return Position{*x, *y};
}

}  // namespace rz47::tutor
