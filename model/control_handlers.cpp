// The level box, the gear box and the input slider.
#include <algorithm>
#include <cmath>
#include <limits>

#include "model/machine.h"
#include "model/palette.h"
#include "model/tutor_lines.h"

namespace rz47 {

void Machine::combo2Change(const Controls& controls)
{
    setControls(controls);
    m_screen.hint = m_screen.levelUnlisted ? std::string(kUnlistedLevelHint) : std::string();
}

void Machine::combo2Click(const Controls& controls)
{
    setControls(controls);
    m_screen.hint.clear();
    // What the outputs showed belongs to the level before, and so does
    // what was still to be said of them.
    clearOutputs();
    dropComments();
    // A level is set: the introduction's call for one is stale, and so is
    // the call for a colour an earlier pick left waiting; this pick asks anew.
    dropStale(TutorStep::chooseLevel);
    dropStale(TutorStep::chooseGear);
    if (m_ports.tutor)
        m_ports.tutor->speakFor(TutorStep::chooseGear, std::string(kLevelPickedLine));
}

void Machine::loadGearMovie()
{
    clearOutputs();
    m_screen.in1.clear();

    if (m_ports.movie) {
        m_ports.movie->load(movieFileName(m_state.controls.gear).value_or(""));
        m_ports.movie->gotoFrame(1);
        m_ports.movie->stop();
    }
}

void Machine::applyGearColours(std::optional<Gear> gear)
{
    const Palette& colours = palette(m_screen.contrast);
    m_screen.colouredBy = gear;
    if (!gear) {
        m_screen.in1Colour = colours.inputText;
        m_screen.out1Colour = m_screen.out2Colour = colours.outputText;
        m_screen.combo1Back = m_screen.combo2Back = colours.boxBack;
        m_screen.combo1Text = m_screen.combo2Text = colours.boxText;
        return;
    }
    const GearColours& shades = colours.gears[static_cast<std::size_t>(*gear)];
    m_screen.in1Colour = shades.text;
    m_screen.out1Colour = shades.text;
    m_screen.out2Colour = shades.text;
    m_screen.combo1Back = shades.boxBack;
    m_screen.combo2Back = shades.boxBack;
    m_screen.combo1Text = m_screen.combo2Text = shades.boxText;
}

void Machine::setContrast(Contrast contrast)
{
    m_screen.contrast = contrast;
    applyGearColours(m_screen.colouredBy);
}

void Machine::combo1Change(const Controls& controls)
{
    setControls(controls);
    m_screen.hint = m_screen.gearUnlisted ? std::string(kUnlistedGearHint) : std::string();
    loadGearMovie();
    if (const auto gear = gearFromText(m_state.controls.gear))
        applyGearColours(*gear);
}

void Machine::chooseCells(Level level)
{
    // Channel 1's cell follows the clock digit: 0 -> (2,1), 1 -> (1,1),
    // 2 -> (2,2), 3 -> (3,3), 4 -> (4,4), 5..9 -> (3,4).
    i16 col = timeDigit();
    if (col == 0)
        col = 1;
    else if (col > 4)
        col = 4;
    i16 row = timeDigit();
    if (row == 0)
        row = 2;
    else if (row > 4)
        row = 3;
    m_state.col1 = col;
    m_state.row1 = row;
    m_state.cellsLevel = level;

    if (level == Level::livello1) {
        m_state.row2 = m_state.row1;
        m_state.col2 = m_state.col1;
        return;
    }

    // u + 1 rounded to the nearest whole number, a tie going to the even
    // one: 1 or 2.
    m_state.row2 = static_cast<i16>(std::nearbyint(draw() + 1.0));
    m_state.col2 = static_cast<i16>(std::nearbyint(draw() + 1.0));

    // Two channels on equal parameters would hide which is which, so
    // channel 1's is raised; a cell raised to the top of its range stays there.
    i16& p1 = m_state.paramTable.at(m_state.row1, m_state.col1);
    const i16 p2 = m_state.paramTable.at(m_state.row2, m_state.col2);
    if (p1 == p2 && p1 < std::numeric_limits<i16>::max())
        ++p1;
}

void Machine::combo1Click(const Controls& controls)
{
    setControls(controls);
    m_screen.hint.clear();
    loadGearMovie();
    if (const auto gear = gearFromText(m_state.controls.gear))
        applyGearColours(*gear);

    const auto level = levelFromText(m_state.controls.level);
    if (level)
        chooseCells(*level);

    dropStale(TutorStep::chooseGear);
    dropStale(TutorStep::setInput);
    sendToTutor(kGearPickedRequests);

    // Without a level no cell was drawn: a record's machine is still on.
    configurationChanged(ConfigurationChange::gearPicked, level.has_value());
}

void Machine::slider1Change(const Controls& controls)
{
    setControls(controls);
    m_screen.hint.clear();
    clearOutputs();
    if (m_ports.observer)
        m_ports.observer->inputChanged(m_state.controls.slider);
}

void Machine::slider1Click(const Controls& controls)
{
    setControls(controls);
    m_screen.hint.clear();
    m_screen.in1 = std::to_string(m_state.controls.slider);
    dropStale(TutorStep::setInput);
    if (!m_state.inputReady) {
        if (m_ports.tutor)
            m_ports.tutor->speakFor(TutorStep::runExperiment, std::string(kFirstInputLine));
        m_state.inputReady = true;
    }
    if (m_ports.observer)
        m_ports.observer->inputChanged(m_state.controls.slider);
}

void Machine::slider1MouseMove(const Controls& controls)
{
    setControls(controls);
    m_screen.in1 = std::to_string(m_state.controls.slider);
}

}  // namespace rz47
