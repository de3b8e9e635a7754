// Bix, drawn: the frames and animations of the genie character, as SVG.
#pragma once

#include "tutor/character_file.h"
#include "tutor/standing_place.h"

namespace rz47::tutor {

inline constexpr int kGenieWidth = kLargestFigure.width;
inline constexpr int kGenieHeight = kLargestFigure.height;

// The whole character "genie", ready for writeCharacterFile.
CharacterFile makeGenie();

}  // namespace rz47::tutor
