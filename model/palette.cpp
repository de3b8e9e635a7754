#include "model/palette.h"

#include <algorithm>
#include <cmath>

#include "model/control_table.h"

namespace rz47 {

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

constexpr Rgb kWindowBack{192, 0, 0};

// One palette's column of the gear table.
constexpr std::array<GearColours, kGearCount> gearColumn(GearColours GearRow::*column)
{
    std::array<GearColours, kGearCount> out{};
    for (std::size_t i = 0; i < kGearCount; ++i)
        out[i] = kGears[i].*column;
    return out;
}
constexpr Rgb kHintText{255, 240, 160};

constexpr Palette kNormal{
    kWindowBack,
    kHintText,
    {255, 0, 0},
    {192, 0, 0},
    {255, 0, 0},
    kBlack,
    gearColumn(&GearRow::normal),
    {},
};

// The screens of the displays turn white, so the gear colours can keep
// their hue in darker shades; text on the dark red (buttons) turns white,
// and the info panel's orange turns brown.
constexpr Rgb kDarkRedText{176, 0, 0};
constexpr Rgb kBrown{140, 60, 0};
constexpr Palette::Fixed kHighFixed[] = {
    {"Shape1", kWhite, {}},
    {"Shape4", kWhite, {}},
    {"Shape6", kWhite, {}},
    {control_name::exp, {}, kWhite},
    {control_name::cmbm, {}, kWhite},
    {"Label8", {}, Rgb{255, 224, 128}},
    {"Label2", {}, kBrown},
    {"Label3", {}, kBrown},
    {"Label4", {}, kBrown},
    {"Label5", {}, kBrown},
    {"Label1", {}, kBrown},
    {"Label7", {}, kBrown},
    {"Label6", {}, kBrown},
    {control_name::Text1, {}, kDarkRedText},
};

constexpr Palette kHigh{
    kWindowBack,
    kHintText,
    kDarkRedText,
    kDarkRedText,
    {255, 0, 0},
    kBlack,
    gearColumn(&GearRow::high),
    kHighFixed,
};

double luminance(Rgb c)
{
    const auto channel = [](std::uint8_t v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}

}  // namespace

const Palette& palette(Contrast contrast) { return contrast == Contrast::high ? kHigh : kNormal; }

double contrastRatio(Rgb a, Rgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace rz47
