// rz47-drive: the machine without its window. Each JSON line on stdin is a
// state to set, an event to raise, an operation to run or texts to set; each
// gets one JSON line on stdout with the snapshot after it and what it sent
// outside, or an error.
#include <iostream>
#include <string>

#include "records/record_file.h"
#include "tools/drive_events.h"

namespace rz47::drive {
namespace {

void combo2Click(LineContext& line)
{
    line.machine.screen.level = line.text("text");
    line.machine.combo2Click();
}

void combo1Change(LineContext& line)
{
    line.machine.screen.gear = line.text("text");
    line.machine.combo1Change();
}

void combo1Click(LineContext& line)
{
    line.machine.screen.gear = line.text("text");
    line.feedTimeDigits("timeDigits");
    line.feedDraws("draws");
    line.machine.combo1Click();
}

void slider1Change(LineContext& line)
{
    line.machine.screen.slider = line.integer("value", 0, 50);
    line.machine.slider1Change();
}

void slider1Click(LineContext& line) { line.machine.slider1Click(); }
void slider1MouseMove(LineContext& line) { line.machine.slider1MouseMove(); }

void expClick(LineContext& line)
{
    line.feedTimeSeconds("timeSeconds");
    line.machine.expClick();
}

void cmbmClick(LineContext& line)
{
    line.feedTimeDigit("timeDigit");
    line.machine.cmbmClick();
}

void startMachine(LineContext& line)
{
    line.feedTimeDigits("timeDigits");
    line.feedDraws("draws");
    line.machine.startMachine();
}

const bool registered = registerEvent("Combo2.Click", combo2Click)
                        && registerEvent("Combo1.Change", combo1Change)
                        && registerEvent("Combo1.Click", combo1Click)
                        && registerEvent("Slider1.Change", slider1Change)
                        && registerEvent("Slider1.Click", slider1Click)
                        && registerEvent("Slider1.MouseMove", slider1MouseMove)
                        && registerEvent("exp.Click", expClick)
                        && registerEvent("cmbm.Click", cmbmClick)
                        && registerEvent("startMachine", startMachine);

} // namespace
} // namespace rz47::drive

int main()
{
    using namespace rz47::drive;
    std::ios::sync_with_stdio(false);
    rz47::ignoreFileSizeSignal();

    DriveFakes fakes;
    rz47::Machine machine(rz47::Ports{&fakes, &fakes, &fakes, &fakes, nullptr});
    machine.state.tutor = &fakes;

    std::string text;
    while (std::getline(std::cin, text)) {
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        std::cout << processLine(text, machine, fakes) << '\n' << std::flush;
    }
    return 0;
}
