#include "model/machine_state.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/tutor_lines.h"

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

Machine::Machine(Ports ports) : ports(ports) {}

namespace {

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

}  // namespace

i16 Machine::timeDigit()
{
    if (!ports.clock)
        return 0;
    const std::string text = ports.clock->localTimeText();
    if (text.empty() || !isDigit(text.back()))
        return 0;
    return static_cast<i16>(text.back() - '0');
}

i16 Machine::timeSeconds()
{
    if (!ports.clock)
        return 0;
    const std::string text = ports.clock->localTimeText();
    if (text.size() < 2)
        return 0;
    const char tens = text[text.size() - 2];
    const char units = text.back();
    if (!isDigit(tens) || !isDigit(units))
        return 0;
    return static_cast<i16>((tens - '0') * 10 + (units - '0'));
}

double Machine::draw()
{
    if (!ports.random)
        return 0.0;
    const double u = ports.random->next();
    // A generator that strays outside [0, 1) would break the 1-to-9 range
    // of the table and the 1-or-2 range of the subscripts.
    if (!(u >= 0.0))
        return 0.0;
    return std::min(u, std::nextafter(1.0, 0.0));
}

void Machine::startMachine()
{
    state.inputReady = false;
    i16 d = 1;
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 4; ++c) {
            d = timeDigit();
            if (d == 0)
                d = 1;
            const int k = static_cast<int>(std::floor(10.0 * draw()));
            int v = d + k;
            if (v >= 10)
                v -= 9;
            state.paramTable.at(r, c) = static_cast<i16>(v);
        }
    }
    state.mechanism = d;
}

void Machine::newMechanism()
{
    i16 d = timeDigit();
    state.mechanism = d == 0 ? i16{1} : d;
    if (ports.beeper)
        ports.beeper->beep(kMechanismBeep.hz, kMechanismBeep.ms);
    configurationChanged(ConfigurationChange::newMechanism, true);
}

void Machine::cmbmClick()
{
    screen.hint.clear();
    newMechanism();
}

}  // namespace rz47
