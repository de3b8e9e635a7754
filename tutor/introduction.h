// How Bix introduces itself when the game starts: the first position, worked
// out from the screen's size, and the requests that follow it, as data.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "tutor/request_queue.h"

namespace rz47::tutor {

struct Position {
    std::int16_t x = 0, y = 0;
    friend bool operator==(Position, Position) = default;
};

// From the screen's width and height in twips and its twips-per-pixel
// factors, in single precision and in this order, as the game always did:
// the height is divided by the horizontal factor and the width by the
// vertical one. Rounded to the nearest, halves to even. None when either
// coordinate falls outside the 16-bit range.
std::optional<Position> introductionPosition(float widthTwips, float heightTwips, float twipsPerPixelX,
                                             float twipsPerPixelY);

struct IntroductionStep {
    RequestKind kind;
    int x = 0, y = 0;
    std::string_view text;
    TutorStep step = TutorStep::none;  // what the line asks the pupil to do
};

// After the move to the first position. The pause-only text gives the pupil
// a breath before Bix moves off to the controls.
inline constexpr std::array<IntroductionStep, 9> kIntroduction = {{
    {RequestKind::show, 0, 0, {}},
    {RequestKind::speak, 0, 0, R"(Ciao\Pau=500\ io sono Bix.)"},
    {RequestKind::speak, 0, 0, "ti accompagno negli esperimenti..."},
    {RequestKind::speak, 0, 0,
     R"(\Pau=200\la prima cosa da fare è scegliere il tipo di livello....... livello1 .... livello2 ....eccetera)",
     TutorStep::chooseLevel},
    {RequestKind::speak, 0, 0, R"(\Pau=300\)"},
    {RequestKind::moveTo, 50, 400, {}},
    {RequestKind::play, 0, 0, "getattention"},
    {RequestKind::play, 0, 0, "getattention"},
    {RequestKind::play, 0, 0, "gestureleft"},
}};

}  // namespace rz47::tutor
