#include "model/machine_state.h"

#include <algorithm>
#include <limits>

namespace rz47 {

std::optional<i16> checked16(long long value)
{
    if (value < std::numeric_limits<i16>::min() || value > std::numeric_limits<i16>::max())
        return std::nullopt;
    return static_cast<i16>(value);
}

std::optional<i16> floorQuotient(long long dividend, long long divisor)
{
    if (divisor == 0)
        return std::nullopt;
    long long quotient = dividend / divisor;
    // C++ division cuts toward zero; below zero that is one too high.
    if (dividend % divisor != 0 && ((dividend < 0) != (divisor < 0)))
        --quotient;
    return checked16(quotient);
}

std::optional<Level> levelFromText(std::string_view text)
{
    for (std::size_t i = 0; i < kLevelTexts.size(); ++i)
        if (text == kLevelTexts[i])
            return static_cast<Level>(i + 1);
    return std::nullopt;
}

std::optional<Gear> gearFromText(std::string_view text)
{
    for (std::size_t i = 0; i < kGearTexts.size(); ++i)
        if (text == kGearTexts[i])
            return static_cast<Gear>(i);
    return std::nullopt;
}

std::optional<std::string> movieFileName(std::string_view gearText)
{
    // The gear box is editable: whatever the pupil types ends up in a file
    // name, so only a bare name inside the program folder is let through.
    if (gearText.empty() || gearText.size() > 64)
        return std::nullopt;
    if (gearText.find('/') != std::string_view::npos || gearText.find('\\') != std::string_view::npos ||
        gearText.find("..") != std::string_view::npos)
        return std::nullopt;
    const bool control = std::any_of(gearText.begin(), gearText.end(), [](char ch) {
        const auto u = static_cast<unsigned char>(ch);
        return u < 0x20 || u == 0x7f;
    });
    if (control)
        return std::nullopt;
    return std::string(gearText) + std::string(kMovieSuffix);
}

}  // namespace rz47
