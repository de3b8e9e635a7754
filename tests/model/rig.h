// The core tests' machine, wired to the port fakes.
#pragma once

#include <QTest>

#include <cstdio>
#include <vector>

#include "tests/fakes/machine_setup.h"
#include "tests/fakes/ports.h"

namespace rz47 {

// How QCOMPARE prints the core's values when they differ (found by
// argument-dependent lookup).
inline char* toString(Rgb c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return qstrdup(text);
}

inline char* toString(const std::vector<TutorStep>& steps)
{
    static constexpr const char* kNames[] = {"none", "chooseLevel", "chooseGear", "setInput", "runExperiment", "commentOnRun", "buildModel", "drawMechanism"};
    QByteArray text = "{";
    for (const TutorStep step : steps)
        text += QByteArray(text.size() > 1 ? " " : "") + kNames[static_cast<int>(step)];
    return qstrdup(text + "}");
}

}  // namespace rz47

namespace rz47::test {

// The sixteen cells, row by row, for a comparison that shows them.
inline QString cellsText(const ParamTable& table)
{
    QStringList rows;
    for (const auto& row : table.cells)
        rows << QStringLiteral("%1 %2 %3 %4").arg(row[0]).arg(row[1]).arg(row[2]).arg(row[3]);
    return rows.join(QStringLiteral(" / "));
}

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
        restore(m, [&](MachineState& s, DisplayTexts&) {
            s.row1 = s.col1 = 1;
            s.row2 = s.col2 = shared ? 1 : 2;
            s.paramTable.at(1, 1) = static_cast<i16>(p1);
            if (!shared)
                s.paramTable.at(2, 2) = static_cast<i16>(p2);
        });
    }
    i16 p1() const { return m.state().paramTable.at(m.state().row1, m.state().col1); }
    i16 p2() const { return m.state().paramTable.at(m.state().row2, m.state().col2); }
};

}  // namespace rz47::test
