// What assistive technology is told about the machine: an Italian name and
// description for every control a pupil reads or works, for both front ends.
#pragma once

#include <span>
#include <string_view>

namespace rz47 {

struct AccessText {
    std::string_view control;  // name in the control table ("canvas": the whole drawing)
    std::string_view name;
    std::string_view description;
};

// One row per control a pupil reads or works; the drawing's plain shapes are
// decoration and have none.
std::span<const AccessText> accessTexts();

}  // namespace rz47
