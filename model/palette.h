// The machine's colours in its two palettes: the normal one, the colours
// the machine has always had, and a high-contrast one for pupils who see
// little, in which every text stands out from its ground at least 4.5:1
// (the WCAG AA measure). The high-contrast palette keeps the drawing as it
// is and changes only colours: the gear colours of the displays and boxes,
// and a few fixed colours of the drawing, named by control.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "model/gear_table.h"
#include "model/machine_state.h"

namespace rz47 {

struct Palette {
    // The window's ground around the drawing, and the line under the
    // machine that tells the pupil what to do.
    Rgb windowBack;
    Rgb hintText;
    // Before any gear colour is chosen: out1 and out2, in1, the boxes.
    Rgb outputText;
    Rgb inputText;
    Rgb boxBack;
    Rgb boxText;
    // Indexed by Gear: the palette's column of the gear table.
    std::array<GearColours, kGearCount> gears;
    // Colours of the drawing that differ from the control table's own:
    // the control's name, its new ground or its new text colour.
    struct Fixed {
        std::string_view control;
        std::optional<Rgb> back;
        std::optional<Rgb> fore;
    };
    std::span<const Fixed> fixed;
};

const Palette& palette(Contrast contrast);

// The WCAG contrast ratio of two colours, 1 to 21.
double contrastRatio(Rgb a, Rgb b);
inline constexpr double kLeastTextContrast = 4.5;

}  // namespace rz47
