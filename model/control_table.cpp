/*
 * Lays out the main window as a constant table of rows and answers questions about it. Small
 * helpers fill in the fields that similar rows share, and the table is built from them at compile
 * time. Callers get views or pointers into that table, never copies of rows. The two extent
 * functions walk the same rows, so moving or enlarging a canvas control changes the computed sizes
 * with it.
 */
#include "model/control_table.h"

#include <algorithm>
#include <array>

namespace rz47 {

namespace {

using K = ControlKind;
namespace N = control_name;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kRed{255, 0, 0};
constexpr Rgb kDarkRed{192, 0, 0};
constexpr Rgb kOrange{255, 128, 0};
// Used for both the frame and its close box, so the box blends into the panel.
constexpr Rgb kPanelBack{255, 224, 192};

// A filled shape on the canvas. The fill is always solid here, so an outline with nothing inside,
// such as Shape7, is written out as a full ControlRow instead.
constexpr ControlRow shape(std::string_view name, TwipRect rect, Rgb back, int border = 1)
{
    return {name, K::shape, "", rect, back, kBlack, 8.25, false, false, border, Fill::solid, ""};
}

constexpr ControlRow lamp(std::string_view name, TwipRect rect)
{
    // The empty braces leave both colours unset, which differs from black. For a picture row the
    // text field carries the image's file name, not a caption.
    return {name, K::picture, "", rect, {}, {}, 8.25, false, false, 0, Fill::none, "stelle.gif"};
}

// A caption inside the info panel: its rect is measured from the panel's corner, not the canvas's,
// and it has no fill, so the panel's colour shows behind it.
constexpr ControlRow panelLabel(std::string_view name, TwipRect rect, std::string_view text, bool centred = false)
{
    return {name, K::label, N::Frame1, rect, {}, kOrange, 8.25, true, centred, 0, Fill::none, text};
}

// Creation order matters: it is the stacking order from the back.
// clang-format off
constexpr std::array kRows = {
    // Drawn items of the machine.
    ControlRow{N::out1, K::label, "", {1815, 1680, 1170, 435}, {}, kRed, 18, true, true, 0, Fill::none, "Output", {},
               "Shape1"},
    shape("Shape1", {1080, 1080, 2655, 1695}, {192, 255, 255}),
    shape("Shape2", {720, 720, 3375, 2655}, kBlack),
    shape("Shape3", {7680, 720, 3375, 2655}, kBlack),
    shape("Shape4", {8160, 1200, 2415, 1695}, {192, 192, 255}),
    ControlRow{N::out2, K::label, "", {8775, 1800, 1170, 435}, {}, kRed, 18, true, true, 0, Fill::none, "Output", {},
               "Shape4"},
    lamp(N::lamps[0], {720, 2880, 495, 495}),
    lamp(N::lamps[1], {1560, 2880, 495, 495}),
    lamp(N::lamps[2], {3360, 2880, 495, 495}),
    lamp(N::lamps[3], {2520, 2880, 495, 495}),
    lamp(N::lamps[4], {7920, 2880, 495, 495}),
    lamp(N::lamps[5], {8640, 2880, 495, 495}),
    lamp(N::lamps[6], {9480, 2880, 495, 495}),
    lamp(N::lamps[7], {10320, 2880, 495, 495}),
    ControlRow{N::in1, K::label, "", {5325, 4080, 1095, 555}, {}, kDarkRed, 24, false, true, 0, Fill::none, "Input", {},
               "Shape6"},
    shape("Shape5", {4200, 3600, 3375, 1935}, kBlack),
    shape("Shape6", {4440, 3720, 2895, 1695}, {224, 224, 224}),
    ControlRow{"Shape7", K::shape, "", {720, 720, 10335, 6615}, {}, kBlack, 8.25, false, false, 3, Fill::none, ""},
    shape("Shape8", {2160, 5520, 7335, 1815}, kBlack, 2),
    shape("Shape9", {5760, 3120, 255, 495}, kBlack),
    shape("Shape10", {4080, 1680, 135, 375}, kBlack),
    shape("Shape11", {7440, 1800, 255, 375}, kBlack),
    ControlRow{"Label8", K::label, "", {3360, 7320, 4665, 555}, {}, kOrange, 24, true, false, 0, Fill::none,
               "esperimenti e modelli"},

    // Windowed controls of the machine.
    ControlRow{N::Slider1, K::slider, "", {4320, 5640, 3375, 495}, {}, {}, 8.25, false, false, 0, Fill::none, ""},
    ControlRow{N::shock2, K::movie, "", {4215, 720, 3255, 2415}, {}, {}, 8.25, false, false, 0, Fill::none, ""},
    ControlRow{N::exp, K::button, "", {2400, 6600, 3015, 495}, kDarkRed, {}, 8.25, true, false, 0, Fill::none,
               "esperimento"},
    ControlRow{N::Combo1, K::combo, "", {7800, 5760, 1575, 315}, kRed, {}, 8.25, true, false, 0, Fill::none,
               kInitialGearText, kGearTexts},
    ControlRow{N::Combo2, K::combo, "", {2400, 5760, 1695, 315}, kRed, {}, 8.25, true, false, 0, Fill::none,
               kInitialLevelText, kLevelTexts},
    ControlRow{N::cmbm, K::button, "", {6240, 6600, 2775, 495}, kDarkRed, {}, 8.25, true, false, 0, Fill::none,
               "cambia meccanismo di calcolo"},
    ControlRow{N::Frame1, K::frame, "", {2160, 360, 6255, 3375}, kPanelBack, {}, 8.25, false, false, 0, Fill::solid,
               "informazioni"},

    // The info panel's own controls, placed relative to the panel.
    ControlRow{"Image9", K::picture, N::Frame1, {0, 0, 1335, 1095}, {}, {}, 8.25, false, false, 0, Fill::none,
               "image9.gif"},
    panelLabel("Label2", {1440, 120, 2340, 195}, "Zavorizo Revazeruze RZ47"),
    panelLabel("Label3", {1440, 480, 1230, 195}, "versione 1.0.1"),
    panelLabel("Label4", {1560, 960, 3300, 195}, "gioco didattico sul concetto di modello"),
    panelLabel("Label5", {1560, 1320, 3495, 195}, "ideato e realizzato per la scuola", true),
    panelLabel("Label1", {2160, 1680, 2055, 195}, "con la collaborazione di", true),
    panelLabel("Label7", {1320, 2040, 3675, 195}, "gli insegnanti e gli alunni", true),
    ControlRow{"Label6", K::label, N::Frame1, {720, 2640, 4665, 555}, {}, kOrange, 24, true, false, 0, Fill::none,
               "modelli a scuola"},
    ControlRow{"Line1", K::line, N::Frame1, {-120, 3240, 6240, 15}, {}, kBlack, 8.25, false, false, 1, Fill::none,
               ""},
    ControlRow{N::Text1, K::textBox, N::Frame1, {5640, 120, 615, 495}, kPanelBack, kRed, 13.5, true, true, 0,
               Fill::solid, "X"},
};
// clang-format on

constexpr std::array<std::string_view, 7> kRaised = {"Shape1",  N::out1, N::in1,    N::Combo1,
                                                     N::Combo2, N::exp,  N::Slider1};

}  // namespace

std::span<const ControlRow> controlTable() { return kRows; }

// Matches the exact name, case included. The pointer refers to the static table, so it stays valid
// for the whole run; an unlisted name gives null, which callers have to check.
const ControlRow* findControl(std::string_view name)
{
    for (const ControlRow& row : kRows)
        if (row.name == name)
            return &row;
    return nullptr;
}

// The order counts, as the last one raised ends up in front. Shape1 is created before the black
// Shape2 that covers it, and out1 before Shape1, so Shape1 is raised first and out1 after it. in1
// likewise has to come out from under the filled Shape6. out2 needs no raising, being created
// after Shape4.
std::span<const std::string_view> raisedAtStartUp() { return kRaised; }

TwipRect canvasTwips()
{
    // The hint line has no row in the table, so the extent starts from it: right 720 + 10335 =
    // 11055, bottom 7935 + 600 = 8535.
    int right = kHintLine.left + kHintLine.width;
    int bottom = kHintLine.top + kHintLine.height;
    for (const ControlRow& row : kRows) {
        // Rows with a parent are placed relative to the panel, so their numbers can't be compared
        // with canvas positions.
        if (!row.parent.empty())
            continue;
        right = std::max(right, row.rect.left + row.rect.width);
        bottom = std::max(bottom, row.rect.top + row.rect.height);
    }
    // The 720 added equals the machine's left and top offset. With the present rows nothing
    // reaches past the hint line, giving 11055 + 720 = 11775 by 8535 + 720 = 9255 twips.
    return {0, 0, right + 720, bottom + 720};
}

TwipRect drawingTwips()
{
    // Starting from a real rectangle rather than from zero matters for the minimums: a zero start
    // would hold left and top at 0 and keep the bare margin in.
    int left = kHintLine.left, top = kHintLine.top;
    int right = kHintLine.left + kHintLine.width, bottom = kHintLine.top + kHintLine.height;
    for (const ControlRow& row : kRows) {
        // Counting the panel's children would spoil the result: Line1 starts at -120 within the
        // panel and would drag the left edge out to there.
        if (!row.parent.empty())
            continue;
        // Left settles at 720, the machine's outline, and top at 360, where the info panel begins.
        // The panel counts whether or not it is being shown.
        left = std::min(left, row.rect.left);
        top = std::min(top, row.rect.top);
        right = std::max(right, row.rect.left + row.rect.width);
        bottom = std::max(bottom, row.rect.top + row.rect.height);
    }
    // Eight pixels at 100 %, one side of the focus ring and a little air.
    constexpr int margin = 120;
    // The margin is taken off the origin once but added to each size twice, for both sides. With
    // edges 720, 360, 11055 and 8535 this gives origin (600, 240) and size 10575 by 8415 twips, or
    // 705 by 561 pixels.
    return {left - margin, top - margin, right - left + 2 * margin, bottom - top + 2 * margin};
}

}  // namespace rz47
