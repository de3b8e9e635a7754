// The machine the record tests and the record benchmark save and load: one
// configured in every field a record holds, with none of the toolkit, so
// that the benchmark times what the tests check.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "model/machine.h"
#include "tests/fakes/machine_setup.h"

namespace rz47::test {

// The level or the gear text set as typing into its box sets it, with no
// event.
inline void typeLevel(Machine& m, std::string text)
{
    Controls controls = m.state().controls;
    controls.level = std::move(text);
    m.setControls(controls);
}
inline void typeGear(Machine& m, std::string text)
{
    Controls controls = m.state().controls;
    controls.gear = std::move(text);
    m.setControls(controls);
}

// Level "livello3", gear "blu", channel 2 on (2,1) holding 9, channel 1 on
// (3,4) holding 5, mechanism 7; the other cells hold 10 * row + column, and
// the displays show an earlier experiment.
inline void configure(Machine& m)
{
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            restore(m, [&](MachineState& s, DisplayTexts&) { s.paramTable.at(r, c) = static_cast<i16>(10 * r + c); });
    typeLevel(m, "livello3");
    typeGear(m, "blu");
    restore(m, [&](MachineState& s, DisplayTexts& d) {
        s.row2 = 2;
        s.col2 = 1;
        s.row1 = 3;
        s.col1 = 4;
        s.mechanism = 7;
        s.paramTable.at(3, 4) = 5;
        s.paramTable.at(2, 1) = 9;
        s.experimentCount = 3;
        s.inputReady = true;
        d.in1 = "20";
        d.out1 = "25";
        d.out2 = "29";
    });
}

// The same machine as the driver's state line sets it up.
inline constexpr std::string_view kWorkedExampleState =
    R"({"state":{"level":"livello3","gear":"blu","row2":2,"col2":1,"row1":3,"col1":4,)"
    R"("mechanism":7,"paramTable":[[11,12,13,14],[9,22,23,24],[31,32,33,5],[41,42,43,44]]}})";

}  // namespace rz47::test
