// Level 3: the second output is computed from what the first output shows.
#include <cmath>

#include "model/machine_state.h"

namespace rz47 {

namespace {

// The value of the number that a display text begins with, 0 when it begins
// with none ("impossibile", an empty display). Blanks before it and a sign
// are allowed; only the whole part counts, as the displays show whole
// numbers only.
double leadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    double value = 0.0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10.0 + (text[i] - '0');
    return negative ? -value : value;
}

// 2^53: every whole number below it is a double of its own.
constexpr double kLargestExact = 9007199254740992.0;

enum class CascadeRule { add, mul, absSub, intDiv };

void runCascade(Machine& m, CascadeRule rule)
{
    std::string& display = m.screen.out2;
    const MachineState& s = m.state;
    // Only a loaded record can leave channel 2 without a cell here.
    if (!ParamTable::valid(s.row2, s.col2)) {
        display = kImpossible;
        return;
    }
    const double v = leadingNumber(m.screen.out1);
    const double p2 = s.paramTable.at(s.row2, s.col2);

    double result = 0.0;
    switch (rule) {
    case CascadeRule::add: result = v + p2; break;
    case CascadeRule::mul: result = v * p2; break;
    case CascadeRule::absSub: result = std::fabs(v - p2); break;
    case CascadeRule::intDiv:
        if (p2 == 0.0) {
            display = kImpossible;
            return;
        }
        result = std::floor(v / p2);
        break;
    }

    // Unlike the elementary operations, a cascade is not held to 16 bits: its
    // text shows the result in full. Only a result past the whole numbers a
    // double holds exactly, which no display of the machine can lead to, is
    // shown as "impossibile".
    if (!(std::fabs(result) < kLargestExact)) {
        display = kImpossible;
        return;
    }
    // The result is whole, so its text carries no decimals; adding 0 turns a
    // negative zero into a plain one.
    display = std::to_string(static_cast<long long>(result + 0.0));
}

}  // namespace

void Machine::cascadeAdd() { runCascade(*this, CascadeRule::add); }
void Machine::cascadeMul() { runCascade(*this, CascadeRule::mul); }
void Machine::cascadeAbsSub() { runCascade(*this, CascadeRule::absSub); }
void Machine::cascadeIntDiv() { runCascade(*this, CascadeRule::intDiv); }

}  // namespace rz47
