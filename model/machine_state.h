// What the machine is made of: its hidden state (`MachineState`), what it
// shows (`Screen`), the controls an event brings, the ports it is wired to,
// and the arithmetic and texts its handlers (model/machine.h) share.
//
// Plain C++ with no toolkit: the window only renders `Screen`; everything
// outside (clock, random numbers, beep, movie, tutor) is reached through the
// ports of ports.h.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/gear_table.h"
#include "model/ports.h"
#include "model/rgb.h"

namespace rz47 {

using i16 = std::int16_t;

// Every sum, product, difference and quotient the machine stores goes through
// here: a value outside the 16-bit range becomes "no value" (shown as
// "impossibile"), never undefined behaviour.
std::optional<i16> checked16(long long value);

// The machine's whole-number division: the largest whole number not greater
// than dividend / divisor, or no value for a divisor of 0 or a quotient
// outside the 16-bit range.
std::optional<i16> floorQuotient(long long dividend, long long divisor);

inline constexpr std::string_view kImpossible = "impossibile";

// The machine's two beeps: an experiment, and a new mechanism drawn.
struct Tone {
    int hz;
    int ms;
};
inline constexpr Tone kExperimentBeep{400, 100};
inline constexpr Tone kMechanismBeep{300, 100};

// The level texts the machine recognises, compared exactly; the gear texts
// are the rows of the gear table (model/gear_table.h).
inline constexpr std::array<std::string_view, 4> kLevelTexts = {"livello1", "livello2", "livello3", "livello4"};
inline constexpr std::string_view kInitialLevelText = "   Livello";
inline constexpr std::string_view kInitialGearText = "Ingranaggi";

enum class Level { livello1 = 1, livello2, livello3, livello4 };
std::optional<Level> levelFromText(std::string_view text);
std::optional<Gear> gearFromText(std::string_view text);

// The hidden 4x4 parameter table, both subscripts 1 to 4.
struct ParamTable {
    std::array<std::array<i16, 4>, 4> cells{};

    static constexpr bool valid(int r, int c) { return r >= 1 && r <= 4 && c >= 1 && c <= 4; }
    // Precondition: valid(r, c).
    i16& at(int r, int c) { return cells[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)]; }
    i16 at(int r, int c) const { return cells[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)]; }
};

// The input slider's range (Slider1): the window's slider, the driver's
// lines, the operations, the notebook's plot and the solution sheet all keep
// to it.
struct InputRange {
    int lowest;
    int highest;
    constexpr bool contains(int value) const { return value >= lowest && value <= highest; }
    constexpr int clamp(int value) const { return value < lowest ? lowest : value > highest ? highest : value; }
};
inline constexpr InputRange kInputRange{0, 50};

// What the pupil has set on the controls: the texts of the level box
// (Combo2) and of the gear box (Combo1), both editable, and the value of the
// input slider (Slider1, within kInputRange).
struct Controls {
    std::string level{kInitialLevelText};
    std::string gear{kInitialGearText};
    int slider = 0;
};

// The machine's whole state; every field but the controls starts at 0,
// false or absent.
struct MachineState {
    // The controls as the last event brought them; at first the boxes'
    // starting texts and 0.
    Controls controls;
    // Ticks of the lamp timer (Timer1), which blink the lamps.
    i16 tickCount = 0;
    // Which of the nine hidden ways of computing is on (1 to 9): the row of
    // the mechanism tables, drawn anew by cmbm.
    i16 mechanism = 0;
    // The input the last operation computed on.
    i16 lastInput = 0;
    // The hidden parameters; each channel reads one cell.
    ParamTable paramTable;
    // The last values channels 1 and 2 computed (kept when a run shows
    // "impossibile").
    i16 result1 = 0;
    i16 result2 = 0;
    // The cells of paramTable channel 1 (row1, col1) and channel 2 (row2,
    // col2) read; 0 until a gear pick under a level chooses them.
    i16 col1 = 0;
    i16 row1 = 0;
    i16 row2 = 0;
    i16 col2 = 0;
    // The pupil has set an input with the slider: only then does an
    // experiment run.
    bool inputReady = false;
    i16 experimentCount = 0;
    // The number output 1 shows, 0 while it shows none ("impossibile", an
    // empty display, its starting text): the level-3 cascades start from it.
    // Not held to 16 bits, as a display text given whole may show more.
    double out1Value = 0.0;
    std::optional<Level> cellsLevel;
    // Runs that showed outputs. The comments of counts 1 to 5 follow this
    // count, not experimentCount, so that a run that computed nothing never
    // uses up the first lesson ("la macchina ha prodotto due output").
    i16 commentCount = 0;
};

// Which of the machine's two palettes it is drawn in (model/palette.h).
enum class Contrast { normal, high };

// Everything of the machine the pupil sees, as data. The machine writes it,
// the window draws it.
struct Screen {
    std::string out1 = "Output";
    std::string out2 = "Output";
    std::string in1 = "Input";
    // A line under the machine saying what the pupil should do next when the
    // machine could not do what was asked, or what has just changed in it
    // (the machine of a record loaded or left); empty when all went well.
    std::string hint;
    // Which machine is on, while it is a record's: "record 2 di classe.txt".
    // Empty on a machine of the pupil's own.
    std::string machineName;
    // The record whose machine the pupil left by a pick, for the way back to
    // it; empty when there is none to go back to.
    std::string leftRecord;
    // A box holds a text the pupil typed that is no entry of its list (its
    // starting text aside): shown as not chosen.
    bool levelUnlisted = false;
    bool gearUnlisted = false;
    // What the level box, the gear box and the slider show: the controls the
    // machine was last given, or a loaded record's texts.
    std::string level{kInitialLevelText};  // text of Combo2
    std::string gear{kInitialGearText};  // text of Combo1
    int slider = 0;  // value of Slider1, within kInputRange

    Rgb out1Colour{255, 0, 0};
    Rgb out2Colour{255, 0, 0};
    Rgb in1Colour{192, 0, 0};
    Rgb combo1Back{255, 0, 0};
    Rgb combo2Back{255, 0, 0};
    Rgb combo1Text{0, 0, 0};
    Rgb combo2Text{0, 0, 0};
    // The palette, and the gear colour the displays and boxes took last
    // (none: still their starting colours).
    Contrast contrast = Contrast::normal;
    std::optional<Gear> colouredBy;

    // Picture file names of the lamps Image1..Image8 (index 0 is Image1);
    // empty until the first tick, when they show the stored starting picture.
    std::array<std::string, 8> lamps{};
};

// One experiment as the notebook sees it, after the outputs are written.
struct ExperimentRecord {
    int number = 0;  // experimentCount after the run
    std::string level;  // Combo2 text at the press
    std::string gear;  // Combo1 text at the press
    int input = 0;  // slider value
    std::string out1;  // display texts after the run
    std::string out2;
    bool operator==(const ExperimentRecord&) const = default;
};

// The outside world the machine is wired to; a port left out is not
// reached.
struct Ports {
    Clock* clock = nullptr;
    RandomSource* random = nullptr;
    Beeper* beeper = nullptr;
    MoviePlayer* movie = nullptr;
    MachineObserver* observer = nullptr;
    TutorPort* tutor = nullptr;
};

// The gear movie's file name for a gear text: the text followed by ".swf",
// but only when the text is a plain file name (no "/", "\\", "..", control
// characters, at most 64 characters); otherwise none.
std::optional<std::string> movieFileName(std::string_view gearText);

}  // namespace rz47
