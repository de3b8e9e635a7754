// The lamp timer: each tick blinks the lamps into the other pattern.
#include <limits>

#include "model/lamps.h"
#include "model/machine.h"

namespace rz47 {

void Machine::timer1Tick()
{
    bool odd;
    if (m_state.tickCount < std::numeric_limits<i16>::max()) {
        ++m_state.tickCount;
        odd = m_state.tickCount % 2 != 0;
    } else {
        // The count stops at its limit after nine hours; the lamps must go on
        // blinking, so they simply take the other pattern.
        odd = m_screen.lamps[0] != kLampsOdd[0];
    }
    const LampPattern& pattern = odd ? kLampsOdd : kLampsEven;
    for (std::size_t i = 0; i < pattern.size(); ++i)
        m_screen.lamps[i] = pattern[i];
}

}  // namespace rz47
