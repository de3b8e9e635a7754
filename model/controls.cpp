// The level box, the gear box and the input slider.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "model/machine_state.h"
#include "model/palette.h"
#include "model/tutor_lines.h"

namespace rz47 {


std::string recordOnHint(const std::string& name) { return "Ora la macchina è quella del " + name + "."; }

std::string recordLeftHint(const std::string& name)
{
    return "La macchina non è più quella del " + name +
           ": ora calcola in un modo nuovo. Per tornarci: menù file › torna al record.";
}

std::string recordLeftPhrase(const std::string& name) { return "non più il " + name; }

// A record's name leaves machineName on the first new draw, so a second draw finds it empty and
// does not repeat the hint. The observer then hears an empty phrase.
void Machine::configurationChanged(ConfigurationChange change, bool drawsAnew)
{
    std::string phrase = screen.machineName;
    if (drawsAnew && !screen.machineName.empty()) {
        screen.leftRecord = std::exchange(screen.machineName, {});
        screen.hint = recordLeftHint(screen.leftRecord);
        phrase = recordLeftPhrase(screen.leftRecord);
    }
    if (ports.observer) {
        // The name goes out before the change, so an observer reacting to the change already knows
        // which machine it concerns.
        ports.observer->machineNamed(phrase);
        ports.observer->configurationChanged(change);
    }
}

void Machine::sendToTutor(std::span<const TutorRequest> requests)
{
    for (const TutorRequest& request : requests) {
        if (!ports.tutor)
            return;
        const std::string text(request.text);
        if (request.kind == TutorRequest::Kind::speak)
            ports.tutor->speakFor(request.step, text);
        else
            ports.tutor->playFor(request.step, text);
    }
}

void Machine::dropStale(TutorStep step)
{
    if (ports.tutor)
        ports.tutor->dropStale(step);
}

void Machine::setControls(const Controls& controls)
{
    state.controls = controls;
    screen.level = controls.level;
    screen.gear = controls.gear;
    screen.slider = controls.slider;
    // The box's initial text is exempt, so a box nobody has touched is not reported as unlisted.
    screen.levelUnlisted = controls.level != kInitialLevelText && !levelFromText(controls.level);
    screen.gearUnlisted = controls.gear != kInitialGearText && !gearFromText(controls.gear);
}

void Machine::combo2Change(const Controls& controls)
{
    setControls(controls);
    screen.hint = screen.levelUnlisted ? std::string(kUnlistedLevelHint) : std::string();
}

// No cells are drawn here: the channels keep the old ones, and cellsLevel the old level, until
// combo1Click draws again.
void Machine::combo2Click(const Controls& controls)
{
    setControls(controls);
    screen.hint.clear();
    // What the outputs showed belongs to the level before.
    screen.out1.clear();
    screen.out2.clear();
    // A level is set: the introduction's call for one is stale, and so is
    // the call for a colour an earlier pick left waiting; this pick asks anew.
    dropStale(TutorStep::chooseLevel);
    dropStale(TutorStep::chooseGear);
    if (ports.tutor)
        ports.tutor->speakFor(TutorStep::chooseGear, std::string(kLevelPickedLine));
}

void Machine::loadGearMovie()
{
    screen.out1.clear();
    screen.out2.clear();
    screen.in1.clear();

    if (ports.movie) {
        // The name comes from the box's text, listed or not; without a file name the player gets
        // an empty one.
        ports.movie->load(movieFileName(state.controls.gear).value_or(""));
        ports.movie->gotoFrame(1);
        // The gears stand still on frame 1 until expClick plays the movie.
        ports.movie->stop();
    }
}

void Machine::applyGearColours(std::optional<Gear> gear)
{
    const Palette& colours = palette(screen.contrast);
    // Kept so that setContrast can repaint the same choice in the other palette; an empty value
    // stands for the neutral colours.
    screen.colouredBy = gear;
    if (!gear) {
        screen.in1Colour = colours.inputText;
        screen.out1Colour = screen.out2Colour = colours.outputText;
        screen.combo1Back = screen.combo2Back = colours.boxBack;
        screen.combo1Text = screen.combo2Text = colours.boxText;
        return;
    }
    // The gear's value is the index, so the palette's rows must follow the order of Gear.
    const GearColours& shades = colours.gears[static_cast<std::size_t>(*gear)];
    screen.in1Colour = shades.text;
    screen.out1Colour = shades.text;
    screen.out2Colour = shades.text;
    screen.combo1Back = shades.boxBack;
    screen.combo2Back = shades.boxBack;
    screen.combo1Text = screen.combo2Text = shades.boxText;
}

void Machine::setContrast(Contrast contrast)
{
    // Stored first, because applyGearColours picks its palette from screen.contrast.
    screen.contrast = contrast;
    applyGearColours(screen.colouredBy);
}

void Machine::combo1Change(const Controls& controls)
{
    setControls(controls);
    screen.hint = screen.gearUnlisted ? std::string(kUnlistedGearHint) : std::string();
    loadGearMovie();
    // An unlisted text leaves the colours of the last listed gear in place.
    if (const auto gear = gearFromText(state.controls.gear))
        applyGearColours(*gear);
}

void Machine::chooseCells(Level level)
{
    // Channel 1's cell follows the clock digit: 0 -> (2,1), 1 -> (1,1),
    // 2 -> (2,2), 3 -> (3,3), 4 -> (4,4), 5..9 -> (3,4).
    i16 col = timeDigit();
    // The pairs above are row, then column: digit 7 gives column 4 here and row 3 below, digit 0
    // column 1 and row 2.
    if (col == 0)
        col = 1;
    else if (col > 4)
        col = 4;
    i16 row = timeDigit();
    if (row == 0)
        row = 2;
    else if (row > 4)
        row = 3;
    state.col1 = col;
    state.row1 = row;
    // Remembered so that missingStep can refuse a run once the level box no longer matches these
    // cells.
    state.cellsLevel = level;

    // At this level both channels read one cell. Returning here also skips the raise below, which
    // would find the cell equal to itself and increase it at every pick.
    if (level == Level::livello1) {
        state.row2 = state.row1;
        state.col2 = state.col1;
        return;
    }

    // u + 1 rounded to the nearest whole number, a tie going to the even
    // one: 1 or 2.
    state.row2 = static_cast<i16>(std::nearbyint(draw() + 1.0));
    // The column has its own draw, after the row's: draws of 0.2 and 0.5 give 1.2 and 1.5, hence
    // row 1, column 2.
    state.col2 = static_cast<i16>(std::nearbyint(draw() + 1.0));

    // Two channels on equal parameters would hide which is which, so
    // channel 1's is raised; a cell raised to the top of its range stays there.
    i16& p1 = state.paramTable.at(state.row1, state.col1);
    const i16 p2 = state.paramTable.at(state.row2, state.col2);
    // p1 refers into the table, so the raise outlasts this pick: separate cells holding 5 and 5
    // become 6 and 5.
    if (p1 == p2 && p1 < std::numeric_limits<i16>::max())
        ++p1;
}

void Machine::combo1Click(const Controls& controls)
{
    setControls(controls);
    screen.hint.clear();
    loadGearMovie();
    if (const auto gear = gearFromText(state.controls.gear))
        applyGearColours(*gear);

    const auto level = levelFromText(state.controls.level);
    // The draw depends on the level alone; an unlisted gear text does not prevent it.
    if (level)
        chooseCells(*level);

    // Dropping comes before sending, or it could discard the requests this very pick makes.
    dropStale(TutorStep::chooseGear);
    dropStale(TutorStep::setInput);
    sendToTutor(kGearPickedRequests);

    // Without a level no cell was drawn: a record's machine is still on.
    configurationChanged(ConfigurationChange::gearPicked, level.has_value());
}

// The caller sets the cells beforehand, as loadConfiguration does; taking cellsLevel from the
// level text then marks them as fitting that level.
void Machine::recordLoaded(const Controls& controls, const std::string& name)
{
    setControls(controls);
    state.cellsLevel = levelFromText(state.controls.level);
    screen.machineName = name;
    screen.leftRecord.clear();
    screen.hint = name.empty() ? std::string() : recordOnHint(name);
    // Needs machineName already stored, since the observer's phrase is read from it; false keeps
    // the record's name on.
    configurationChanged(ConfigurationChange::recordLoaded, false);
    // A call is dropped only if the record brings a listed text; otherwise the pupil still has
    // that choice to make.
    if (levelFromText(state.controls.level))
        dropStale(TutorStep::chooseLevel);
    if (gearFromText(state.controls.gear))
        dropStale(TutorStep::chooseGear);
}

void Machine::slider1Change(const Controls& controls)
{
    setControls(controls);
    screen.hint.clear();
    // The outputs belong to the previous input. in1 is left alone: the click and mouse-move
    // handlers write it.
    screen.out1.clear();
    screen.out2.clear();
    if (ports.observer)
        ports.observer->inputChanged(state.controls.slider);
}

void Machine::slider1Click(const Controls& controls)
{
    setControls(controls);
    screen.hint.clear();
    screen.in1 = std::to_string(state.controls.slider);
    dropStale(TutorStep::setInput);
    // Only the first click gets this line. The flag is set even without a tutor, because expClick
    // refuses to run until it is.
    if (!state.inputReady) {
        if (ports.tutor)
            ports.tutor->speakFor(TutorStep::runExperiment, std::string(kFirstInputLine));
        state.inputReady = true;
    }
    if (ports.observer)
        ports.observer->inputChanged(state.controls.slider);
}

// Keeps the number in step with the slider during a drag, without telling the observer or marking
// the input as ready.
void Machine::slider1MouseMove(const Controls& controls)
{
    setControls(controls);
    screen.in1 = std::to_string(state.controls.slider);
}

}  // namespace rz47
