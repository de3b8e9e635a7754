// Bix, drawn: the frames and animations of the genie character, as SVG.
#pragma once

#include "tutor/character_file.h"

namespace rz47::tutor {

inline constexpr int kGenieWidth = 160;
inline constexpr int kGenieHeight = 200;

// The whole character "genie", ready for writeCharacterFile.
CharacterFile makeGenie();

}  // namespace rz47::tutor
