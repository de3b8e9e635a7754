// Where Bix and his balloon stand on the screen: the place he is sent to,
// or, where he and his balloon would cover something the pupil works with (a
// control, a display, the notebook, a dialog), the nearest place where they
// cover nothing, smaller if he must; and where his balloon opens beside him.
// The one rule both the desktop and the page follow: they hand it their
// boxes (what is kept clear, the screen or page, his size and his balloon's)
// and draw what it answers. Plain geometry in pixels, tested on tables.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace rz47::tutor {

struct Spot {
    int x = 0, y = 0;
    friend bool operator==(Spot, Spot) = default;
};

struct Extent {
    int width = 0, height = 0;
    friend bool operator==(Extent, Extent) = default;
};

// A rectangle; right() and bottom() lie one past its last pixel.
struct Area {
    int left = 0, top = 0, width = 0, height = 0;
    int right() const { return left + width; }
    int bottom() const { return top + height; }
    bool overlaps(const Area& other) const
    {
        return left < other.right() && other.left < right() && top < other.bottom() && other.top < bottom();
    }
    bool inside(const Area& other) const
    {
        return left >= other.left && top >= other.top && right() <= other.right() && bottom() <= other.bottom();
    }
    friend bool operator==(const Area&, const Area&) = default;
};

// The top-left corner, nearest to `want` as the crow flies, at which a box of
// `size` lies wholly inside `bounds` and overlaps none of `taken`; the one
// first found among equally near ones. None when there is no such place.
std::optional<Spot> nearestFreeSpot(Spot want, Extent size, const Area& bounds, std::span<const Area> taken);

// How far a balloon stands from Bix, and from the edges of the bounds.
inline constexpr int kBalloonGap = 8;
inline constexpr int kBalloonMargin = 4;

// Where his balloon opens against Bix, in the order tried: at his right, at
// his left, level with his head, then with his feet, then over him, then
// under him, centred. The side tells the balloon where he is.
enum class BalloonSide { rightOfHead, leftOfHead, rightOfFeet, leftOfFeet, over, under };
inline constexpr std::array<BalloonSide, 6> kBalloonSides = {BalloonSide::rightOfHead, BalloonSide::leftOfHead,
                                                             BalloonSide::rightOfFeet, BalloonSide::leftOfFeet,
                                                             BalloonSide::over,        BalloonSide::under};

// The top-left corner of a balloon of `size` on that side of Bix standing in `bix`.
Spot balloonAt(BalloonSide side, const Area& bix, Extent size);

struct BalloonPlace {
    Spot at;
    BalloonSide side = BalloonSide::rightOfHead;
    friend bool operator==(const BalloonPlace&, const BalloonPlace&) = default;
};

// Where a balloon of `size`, sized for its whole text, opens beside Bix
// standing in `bix`: on the first of kBalloonSides where it lies inside
// `bounds` (kBalloonMargin in) covering nothing `taken`. Where none is free,
// beside his head on the side with more room, pushed inside.
BalloonPlace balloonSpot(const Area& bix, Extent size, const Area& bounds, std::span<const Area> taken);

// Bix's sizes against his drawing, tried from the first: he shrinks only
// where there is no free place for him as drawn, and never below half.
inline constexpr std::array<double, 5> kStandingScales = {1.0, 0.85, 0.7, 0.6, 0.5};

// The largest Bix stands on the screen: the size of the genie as we draw him,
// which the room the window keeps for him is made for. A character file drawn
// larger is first shrunk to fit this box, keeping its proportions.
inline constexpr Extent kLargestFigure{160, 200};

struct Standing {
    Spot topLeft;  // Bix's own
    double scale = 1;
    Extent size;  // his, at that scale
    // Which of the balloons offered has room beside him there; none where
    // there is room for him alone.
    std::optional<std::size_t> balloon;
    BalloonPlace balloonPlace;  // where it opens (the first offered, if none has room)
    Area box() const { return {topLeft.x, topLeft.y, size.width, size.height}; }
    friend bool operator==(const Standing&, const Standing&) = default;
};

// Where Bix stands when sent to `want` (his top-left corner): the nearest
// place at which he, shrunk into kLargestFigure if drawn larger, at the
// largest of kStandingScales that has one (`scale` counts both), and his
// balloon on one of kBalloonSides cover nothing `taken`, inside `bounds`.
// `figure` is his size as drawn; `balloons` the boxes his balloon may take
// for any line he says, one for each width its lines may have: the
// nearest place of any of them counts, the earlier on a tie. A balloon no
// larger then opens on the same side or an earlier one. Where no scale leaves room
// for a balloon, the nearest place for him alone, as large as it allows.
// None when not even the smallest of him fits anywhere: he then stands
// where he was sent, as drawn.
std::optional<Standing> standingPlace(Spot want, Extent figure, std::span<const Extent> balloons, const Area& bounds,
                                      std::span<const Area> taken);

// Every line Bix may say, as his balloon shows it (its tags taken out): the
// room his balloon needs beside him is the box that holds the largest.
std::vector<std::string> balloonLines();

}  // namespace rz47::tutor
