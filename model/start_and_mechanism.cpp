// Start-up (the hidden table drawn) and a new mechanism (the cmbm button).
#include <cmath>

#include "model/machine.h"

namespace rz47 {

void Machine::startMachine()
{
    m_state.inputReady = false;
    i16 d = 1;
    for (int r = 1; r <= 4; ++r) {
        for (int c = 1; c <= 4; ++c) {
            d = timeDigit();
            if (d == 0)
                d = 1;
            // With d from 1 to 9 and k from 0 to 9, the sum runs from 1 to 18 and is folded back
            // into 1 to 9: d = 7 and k = 6 give 13, stored as 4.
            const int k = static_cast<int>(std::floor(10.0 * draw()));
            int v = d + k;
            if (v >= 10)
                v -= 9;
            m_state.paramTable.at(r, c) = static_cast<i16>(v);
        }
    }
    // The digit read for the last cell, already moved off 0, also becomes the mechanism.
    m_state.mechanism = d;
}

void Machine::newMechanism()
{
    i16 d = timeDigit();
    m_state.mechanism = d == 0 ? i16{1} : d;
    dropStale(TutorStep::drawMechanism);
    if (m_ports.beeper)
        m_ports.beeper->beep(kMechanismBeep.hz, kMechanismBeep.ms);
    configurationChanged(ConfigurationChange::newMechanism, true);
}

void Machine::cmbmClick()
{
    m_screen.hint.clear();
    newMechanism();
}

}  // namespace rz47
