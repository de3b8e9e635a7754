// The gear colours: one row a colour, holding everything the program knows
// of it. The gear box's list, the colours of the displays and boxes in both
// palettes, the gear movie and its drawing, the name a screen reader says:
// all are read from here, and every array kept per colour (the columns of
// the mechanism tables, the sheets of the solution sheet) takes its size
// from this table.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "model/rgb.h"

namespace rz47 {

// In the order of the rows below, which is the order of the gear box's list.
enum class Gear { rosso = 0, verde, blu, grigio };

// What a gear colour paints: the displays' text (in1, out1, out2), and the
// two boxes' ground and text (Combo1, Combo2).
struct GearColours {
    Rgb text;
    Rgb boxBack;
    Rgb boxText;
};

// A gear movie's file in the program folder is the gear text followed by
// this; the pupil may type any text, so the machine asks for the movie of
// whatever the box holds.
inline constexpr std::string_view kMovieSuffix = ".swf";

struct GearRow {
    Gear gear;
    std::string_view text;  // the entry of Combo1's list, compared exactly
    std::string_view movie;  // the gear movie: `text` followed by kMovieSuffix
    std::string_view spoken;  // the colour as a screen reader names it in the gear box's description
    GearColours normal;  // the boxes' text stands out 4.5:1 here too: the ground is the machine's, the text ours
    GearColours high;  // in the high-contrast palette, where every text stands out 4.5:1
    std::array<Rgb, 3> movieGears;  // the movie's three gears, the big one first
};

namespace gear_colour {
inline constexpr Rgb black{0, 0, 0};
inline constexpr Rgb white{255, 255, 255};
}  // namespace gear_colour

// clang-format off
inline constexpr auto kGears = std::to_array<GearRow>({
    {.gear = Gear::rosso, .text = "rosso", .movie = "rosso.swf", .spoken = "rosso",
     .normal = {{255, 0, 0}, {255, 0, 0}, gear_colour::black},
     .high = {{176, 0, 0}, {255, 0, 0}, gear_colour::black},
     .movieGears = {{{205, 38, 30}, {225, 70, 50}, {170, 25, 25}}}},
    {.gear = Gear::verde, .text = "verde", .movie = "verde.swf", .spoken = "verde",
     .normal = {{0, 255, 0}, {0, 255, 0}, gear_colour::black},
     .high = {{0, 110, 0}, {0, 255, 0}, gear_colour::black},
     .movieGears = {{{40, 165, 60}, {70, 190, 80}, {30, 130, 50}}}},
    {.gear = Gear::blu, .text = "blu", .movie = "blu.swf", .spoken = "blu",
     .normal = {{0, 0, 255}, {0, 0, 255}, gear_colour::white},
     .high = {{0, 0, 255}, {0, 0, 255}, gear_colour::white},
     .movieGears = {{{40, 95, 210}, {70, 130, 230}, {30, 70, 170}}}},
    // Black text on a white ground: the grey is the movie's alone.
    {.gear = Gear::grigio, .text = "grigio", .movie = "grigio.swf", .spoken = "grigio",
     .normal = {gear_colour::black, gear_colour::white, gear_colour::black},
     .high = {gear_colour::black, gear_colour::white, gear_colour::black},
     .movieGears = {{{120, 123, 130}, {160, 163, 170}, {55, 57, 62}}}},
});
// clang-format on

inline constexpr std::size_t kGearCount = kGears.size();

constexpr const GearRow& gearRow(Gear gear) { return kGears[static_cast<std::size_t>(gear)]; }

// The gear box's list, in the table's order.
inline constexpr auto kGearTexts = [] {
    std::array<std::string_view, kGearCount> texts{};
    for (std::size_t i = 0; i < kGearCount; ++i)
        texts[i] = kGears[i].text;
    return texts;
}();

namespace detail {
constexpr bool gearRowsInEnumOrder()
{
    for (std::size_t i = 0; i < kGearCount; ++i)
        if (static_cast<std::size_t>(kGears[i].gear) != i)
            return false;
    return true;
}
constexpr bool moviesNamedAfterTexts()
{
    for (const GearRow& row : kGears)
        if (row.text.empty() || row.movie.size() != row.text.size() + kMovieSuffix.size() ||
            !row.movie.starts_with(row.text) || !row.movie.ends_with(kMovieSuffix) || row.spoken.empty())
            return false;
    return true;
}
}  // namespace detail
// Gear values index the rows, and the machine asks for a movie by the gear
// text: a row out of place, or a movie named otherwise, would go unseen.
static_assert(detail::gearRowsInEnumOrder(), "the rows of kGears must follow the values of Gear");
static_assert(detail::moviesNamedAfterTexts(), "a gear's movie is its text followed by kMovieSuffix");

}  // namespace rz47
