// The core tests' machine, wired to the port fakes.
#pragma once

#include "tests/fakes/ports.h"

namespace rz47::test {

// A machine wired to the fakes, with a tutor.
struct Rig {
    FakeClock clock;
    FakeRandom random;
    EventLog log;
    Machine m{Ports{&clock, &random, &log, &log, &log, &log}};
    // The controls the next event brings.
    Controls in;

    Rig() = default;
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Channel 1 on (1,1) holding p1, channel 2 on (2,2) holding p2, or both
    // on (1,1) holding p1 when shared.
    void setChannels(int p1, int p2, bool shared = false)
    {
        m.state.row1 = m.state.col1 = 1;
        m.state.row2 = m.state.col2 = shared ? 1 : 2;
        m.state.paramTable.at(1, 1) = static_cast<i16>(p1);
        if (!shared)
            m.state.paramTable.at(2, 2) = static_cast<i16>(p2);
    }
    i16 p1() const { return m.state.paramTable.at(m.state.row1, m.state.col1); }
    i16 p2() const { return m.state.paramTable.at(m.state.row2, m.state.col2); }
};

} // namespace rz47::test
