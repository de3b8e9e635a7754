#include "model/lamps.h"

#include <limits>

#include "model/machine_state.h"

namespace rz47 {

void Machine::timer1Tick()
{
    bool odd;
    if (state.tickCount < std::numeric_limits<i16>::max()) {
        ++state.tickCount;
        odd = state.tickCount % 2 != 0;
    } else {
        // The count stops at its limit after nine hours; the lamps must go on
        // blinking, so they simply take the other pattern.
        odd = screen.lamps[0] != kLampsOdd[0];
    }
    const LampPattern& pattern = odd ? kLampsOdd : kLampsEven;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        screen.lamps[i] = pattern[i];
}

}  // namespace rz47
