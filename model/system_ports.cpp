#include "model/system_ports.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace rz47 {

std::string SystemClock::localTimeText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr)
        return "00:00:00";
    std::array<char, 16> text{};
    std::snprintf(text.data(), text.size(), "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
    return text.data();
}

double DefaultRandom::next()
{
    // Two 32-bit outputs make the 53 bits of a double's mantissa, so the
    // sequence is the same with every standard library.
    const auto high = static_cast<std::uint64_t>(m_engine()) >> 5;  // 27 bits
    const auto low = static_cast<std::uint64_t>(m_engine()) >> 6;  // 26 bits
    return static_cast<double>((high << 26) | low) / 9007199254740992.0;  // 2^53
}

}  // namespace rz47
