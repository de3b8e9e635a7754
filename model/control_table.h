// The machine drawing as data: one row per control of the main window, in
// the order the controls are created (which is also their stacking order
// from the back, within drawn items and within windowed controls).
//
// Both front ends, the desktop window and the browser page, are built from
// these rows and nothing else, so a control's place, size, colours and font
// are changed here, in one line. Plain data: no toolkit type.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "model/machine_state.h"

namespace rz47 {

// The controls the program works or reads by name, the rest of the table
// being drawing: the rows, the window, the palettes and the screen-reader
// texts name them through these. The names are the system's own.
namespace control_name {
inline constexpr std::string_view out1 = "out1";  // display of the first output
inline constexpr std::string_view out2 = "out2";  // display of the second output
inline constexpr std::string_view in1 = "in1";  // display of the input given
inline constexpr std::string_view Combo1 = "Combo1";  // the gear colour box
inline constexpr std::string_view Combo2 = "Combo2";  // the level box
inline constexpr std::string_view Slider1 = "Slider1";  // the input slider
inline constexpr std::string_view exp = "exp";  // "esperimento"
inline constexpr std::string_view cmbm = "cmbm";  // "cambia meccanismo di calcolo"
inline constexpr std::string_view shock2 = "shock2";  // the gear movie
inline constexpr std::string_view Frame1 = "Frame1";  // the info panel
inline constexpr std::string_view Text1 = "Text1";  // the info panel's close box
// The lamps, Image1 to Image8: four under each output display.
inline constexpr std::array<std::string_view, 8> lamps = {"Image1", "Image2", "Image3", "Image4",
                                                          "Image5", "Image6", "Image7", "Image8"};
}  // namespace control_name

// Positions and sizes are kept in twips, 1/1440 inch: 15 twips to a
// device-independent pixel, so the window has the same proportions on any
// screen and the toolkit's high-DPI scaling does the rest.
inline constexpr int kTwipsPerPixel = 15;

struct TwipRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// Drawn items (shape, label, picture, line) are painted on the canvas and
// always lie under the windowed controls (the other kinds).
enum class ControlKind { shape, label, picture, line, movie, combo, slider, button, frame, textBox };

constexpr bool isDrawn(ControlKind kind)
{
    return kind == ControlKind::shape || kind == ControlKind::label || kind == ControlKind::picture ||
           kind == ControlKind::line;
}

enum class Fill { none, solid };

struct ControlRow {
    std::string_view name;
    ControlKind kind;
    std::string_view parent;  // "" for the machine canvas, else the frame holding it
    TwipRect rect;
    std::optional<Rgb> back;  // filled shapes, buttons, combos, the frame, the text box
    std::optional<Rgb> fore;  // text colour
    double pointSize = 8.25;
    bool bold = false;
    bool centred = false;
    int border = 0;  // shape border width in pixels; 0 for none
    Fill fill = Fill::none;
    std::string_view text;
    std::span<const std::string_view> entries{};  // a combo box's list
    // A display's screen: the shape its caption must stay inside ("" for
    // none). A caption too wide for it is drawn in a smaller font.
    std::string_view screen{};
};

// Every control, canvas first and then the frame's own, in creation order.
std::span<const ControlRow> controlTable();
// The row of a control, or null.
const ControlRow* findControl(std::string_view name);

// The controls the start-up step brings to the front of their own group,
// one after the other.
std::span<const std::string_view> raisedAtStartUp();

// The order Tab moves through the machine's controls: the steps of an
// experiment as the pupil takes them, level, gear, input, run; the info
// panel's close box last, while the panel is shown.
inline constexpr std::string_view kTabOrder[] = {control_name::Combo2, control_name::Combo1, control_name::Slider1,
                                                 control_name::exp,    control_name::cmbm,   control_name::Text1};

// The input slider's steps: an arrow key moves it by `single`, Page Up and
// Page Down by `page`; a tick every `tick`.
struct SliderSteps {
    int single;
    int page;
    int tick;
};
inline constexpr SliderSteps kSliderSteps{1, 5, 5};

// The machine drawing's own extent: every canvas control fits, with the same
// margin right and below as the machine keeps at the left and top.
TwipRect canvasTwips();

// The line under the machine the program writes its notices to, in the
// margin below the footer: as wide as the machine's outline, room for two
// lines of text.
inline constexpr TwipRect kHintLine{720, 7935, 10335, 600};

// What a window fits to its room: the machine's outline with everything on
// it, the footer, the hint line and the info panel (which stands out above
// the outline), with a thin margin. The rest of the canvas is bare margin.
TwipRect drawingTwips();

// The face every control names; each front end maps it to a free face with
// the same metrics.
inline constexpr std::string_view kControlFontFamily = "MS Sans Serif";

constexpr int twipsToPixels(int twips)
{
    // Rounded to the nearest pixel, also for negative positions.
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}

}  // namespace rz47
