// Level 3: the second output is computed from the number the first output
// shows (out1Value), never from its text.
#include <cmath>

#include "model/machine.h"

namespace rz47 {

namespace {

// 2^53: every whole number below it is a double of its own.
constexpr double kLargestExact = 9007199254740992.0;

}  // namespace

void Machine::runCascade(Rule rule)
{
    std::string& display = m_screen.out2;
    const MachineState& s = m_state;
    // Only a loaded record can leave channel 2 without a cell here.
    if (!ParamTable::valid(s.row2, s.col2)) {
        display = kImpossible;
        return;
    }
    const double v = s.out1Value;
    const double p2 = s.paramTable.at(s.row2, s.col2);

    double result = 0.0;
    switch (rule) {
    case Rule::add: result = v + p2; break;
    case Rule::mul: result = v * p2; break;
    case Rule::sub: result = std::fabs(v - p2); break;
    case Rule::div:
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

void Machine::cascadeAdd() { runCascade(Rule::add); }
void Machine::cascadeMul() { runCascade(Rule::mul); }
void Machine::cascadeAbsSub() { runCascade(Rule::sub); }
void Machine::cascadeIntDiv() { runCascade(Rule::div); }

}  // namespace rz47
