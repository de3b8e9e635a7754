// The driver's events of the machine's own controls: each brings the
// controls as the machine last had them, with the one the line names
// changed, and the clock readings and draws the handler will ask for.
#include "tools/drive_events.h"

namespace rz47::drive {
namespace {

void combo2Click(LineContext& line)
{
    Controls controls = line.machine.state().controls;
    controls.level = line.text("text");
    line.machine.combo2Click(controls);
}

// Text typed into the level box.
void combo2Change(LineContext& line)
{
    Controls controls = line.machine.state().controls;
    controls.level = line.text("text");
    line.machine.combo2Change(controls);
}

void combo1Change(LineContext& line)
{
    Controls controls = line.machine.state().controls;
    controls.gear = line.text("text");
    line.machine.combo1Change(controls);
}

void combo1Click(LineContext& line)
{
    Controls controls = line.machine.state().controls;
    controls.gear = line.text("text");
    line.feedTimeDigits("timeDigits");
    line.feedDraws("draws");
    line.machine.combo1Click(controls);
}

void slider1Change(LineContext& line)
{
    Controls controls = line.machine.state().controls;
    controls.slider = line.integer("value", kInputRange.lowest, kInputRange.highest);
    line.machine.slider1Change(controls);
}

void slider1Click(LineContext& line) { line.machine.slider1Click(line.machine.state().controls); }
void slider1MouseMove(LineContext& line) { line.machine.slider1MouseMove(line.machine.state().controls); }

void expClick(LineContext& line)
{
    line.feedTimeSeconds("timeSeconds");
    line.machine.expClick(line.machine.state().controls);
}

void cmbmClick(LineContext& line)
{
    line.feedTimeDigit("timeDigit");
    line.machine.cmbmClick();
}

void timer1Tick(LineContext& line) { line.machine.timer1Tick(); }

void startMachine(LineContext& line)
{
    line.feedTimeDigits("timeDigits");
    line.feedDraws("draws");
    line.machine.startMachine();
}

// Each handler reads its fields and feeds its readings before it raises the
// event, so all of them can be served from flat lines.
const bool registered =
    registerFlatEvent("Combo2.Click", combo2Click) && registerFlatEvent("Combo2.Change", combo2Change) &&
    registerFlatEvent("Combo1.Change", combo1Change) &&
    registerFlatEvent("Combo1.Click", combo1Click) && registerFlatEvent("Slider1.Change", slider1Change) &&
    registerFlatEvent("Slider1.Click", slider1Click) && registerFlatEvent("Slider1.MouseMove", slider1MouseMove) &&
    registerFlatEvent("exp.Click", expClick) && registerFlatEvent("cmbm.Click", cmbmClick) &&
    registerFlatEvent("startMachine", startMachine) && registerFlatEvent("Timer1.Tick", timer1Tick);

}  // namespace
}  // namespace rz47::drive
