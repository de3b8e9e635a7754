/*
 * Places boxes by trying a finite list of coordinates on each axis and keeping the free spot
 * nearest to the one wanted. standingPlace sends figure and balloon through nearestSpot as one
 * rigid group, scale by scale, and falls back to the figure alone; nearestFreeSpot is the same
 * search with a single part. Both the group search and balloonSpot take the balloon's position
 * from balloonOffset, so they agree on what each side means. balloonLines is separate: it collects
 * the distinct texts a balloon has to hold.
 */
#include "tutor/standing_place.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "model/tutor_lines.h"
#include "tutor/introduction.h"
#include "tutor/speech_script.h"

namespace rz47::tutor {

namespace {

// Boxes that merely touch do not overlap, and the search relies on it: its candidates put parts
// exactly against taken areas.
bool coversNothing(const Area& box, std::span<const Area> taken)
{
    return std::none_of(taken.begin(), taken.end(), [&](const Area& t) { return box.overlaps(t); });
}

// Bounds narrower than twice `by` give a negative size, inside which no real box lies, so the
// searches then find nothing.
Area inset(const Area& bounds, int by)
{
    return {bounds.left + by, bounds.top + by, bounds.width - 2 * by, bounds.height - 2 * by};
}

// One of the boxes placed together: at `offset` from the spot sought, to lie
// inside `within`.
struct Part {
    // Fixed during a search, so the parts move together and one spot settles the place of them
    // all.
    Spot offset;
    Extent size;
    Area within;
    Area at(Spot s) const { return {s.x + offset.x, s.y + offset.y, size.width, size.height}; }
};

// One axis of a box: where it starts and how long it is.
struct Span {
    int start = 0, length = 0;
    int end() const { return start + length; }
};

Span along(const Area& a, bool vertical) { return vertical ? Span{a.top, a.height} : Span{a.left, a.width}; }

// The coordinates on one axis worth trying, nearest to `want` first: the
// nearest free place is where it is wanted, or where a part touches an edge
// of its bounds or of a taken area, on one axis or both.
std::vector<int> candidates(int want, std::span<const Part> parts, std::span<const Area> taken, bool vertical)
{
    std::vector<int> all = {want};
    for (const Part& p : parts) {
        const int off = vertical ? p.offset.y : p.offset.x;
        const int length = vertical ? p.size.height : p.size.width;
        const Span within = along(p.within, vertical);
        // These are coordinates of the spot, not of the part, hence the subtracted offset: a part
        // 100 long at offset 168, within 0 to 1024, touches the edges at -168 and 756.
        all.insert(all.end(), {within.start - off, within.end() - length - off});
        // Just before and just after each taken area: for one from 300 to 400, a part 160 long at
        // offset 0 gets 140 and 400.
        for (const Area& t : taken)
            all.insert(all.end(), {along(t, vertical).start - length - off, along(t, vertical).end() - off});
    }
    // Coordinates that push a part out of its bounds go here, so nearestSpot has only the taken
    // areas left to test. A part longer than its bounds empties the list, and no spot is found.
    std::erase_if(all, [&](int c) {
        return std::any_of(parts.begin(), parts.end(), [&](const Part& p) {
            const int start = c + (vertical ? p.offset.y : p.offset.x);
            const Span within = along(p.within, vertical);
            return start < within.start || start + (vertical ? p.size.height : p.size.width) > within.end();
        });
    });
    // Of two as near, the one before it (left of it, above it) first.
    std::sort(all.begin(), all.end(), [want](int a, int b) {
        return std::abs(a - want) != std::abs(b - want) ? std::abs(a - want) < std::abs(b - want) : a < b;
    });
    // unique drops only neighbours; the sort has put equal numbers side by side, since it falls
    // back on the value itself when distances tie.
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all;
}

// The spot nearest to `want` at which every part lies inside its bounds and
// covers nothing taken, if it is nearer than `best` (squared) already is;
// `best` then tells how near it is.
std::optional<Spot> nearestSpot(Spot want, std::span<const Part> parts, std::span<const Area> taken,
                                std::optional<long long>& best)
{
    const auto xs = candidates(want.x, parts, taken, false);
    const auto ys = candidates(want.y, parts, taken, true);
    std::optional<Spot> found;
    for (const int x : xs) {
        // Squares need 64 bits: a distance of 50000 pixels squared is 2500000000, more than a
        // 32-bit int holds.
        const long long dx = x - want.x;
        // The xs come nearest first, so once the horizontal distance alone is no better than
        // `best`, no later x can help. Stopping on equality too lets the spot found earlier win a
        // tie.
        if (best && dx * dx >= *best)
            break;
        for (const int y : ys) {
            const long long dy = y - want.y;
            if (best && dx * dx + dy * dy >= *best)
                break;
            if (std::all_of(parts.begin(), parts.end(), [&](const Part& p) {
                    return coversNothing(p.at({x, y}), taken);
                })) {
                found = Spot{x, y};
                best = dx * dx + dy * dy;
                // Later ys are at least as far away, so the first free one is the best for this x;
                // the next x may still beat it.
                break;
            }
        }
    }
    return found;
}

Spot balloonOffset(BalloonSide side, Extent bix, Extent size)
{
    // With Bix 160 by 200 and a balloon 200 by 80, `right` is 168, `left` is -208 and `feet` is
    // 120, which puts both bottom edges level.
    const int right = bix.width + kBalloonGap, left = -size.width - kBalloonGap;
    const int feet = bix.height - size.height;
    // Centred on him, halves rounded up as the page's pixels are.
    const int middle = static_cast<int>(std::floor(bix.width / 2.0 - size.width / 2.0 + 0.5));
    switch (side) {
    case BalloonSide::rightOfHead: return {right, 0};
    case BalloonSide::leftOfHead: return {left, 0};
    case BalloonSide::rightOfFeet: return {right, feet};
    case BalloonSide::leftOfFeet: return {left, feet};
    case BalloonSide::over: return {middle, -size.height - kBalloonGap};
    case BalloonSide::under: return {middle, bix.height + kBalloonGap};
    }
    // Each named side has returned above; this covers a value outside the enumeration.
    return {right, 0};
}

}  // namespace

std::optional<Spot> nearestFreeSpot(Spot want, Extent size, const Area& bounds, std::span<const Area> taken)
{
    const Part alone[] = {{{0, 0}, size, bounds}};
    std::optional<long long> best;
    return nearestSpot(want, alone, taken, best);
}

Spot balloonAt(BalloonSide side, const Area& bix, Extent size)
{
    const Spot off = balloonOffset(side, {bix.width, bix.height}, size);
    return {bix.left + off.x, bix.top + off.y};
}

BalloonPlace balloonSpot(const Area& bix, Extent size, const Area& bounds, std::span<const Area> taken)
{
    const Area inner = inset(bounds, kBalloonMargin);
    for (const BalloonSide side : kBalloonSides) {
        const Spot p = balloonAt(side, bix, size);
        const Area box{p.x, p.y, size.width, size.height};
        if (box.inside(inner) && coversNothing(box, taken))
            return {p, side};
    }
    // Doubled on both sides so that an odd width loses no half pixel: in bounds from 0 to 1025, a
    // left edge at 512 keeps the balloon on the right, 513 sends it left.
    const bool leftward = 2 * bix.left > 2 * bounds.left + bounds.width;
    const Spot wide = balloonAt(leftward ? BalloonSide::leftOfHead : BalloonSide::rightOfHead, bix, size);
    // The outer max wins when the balloon is larger than the inner area: its top left corner stays
    // inside and the far end sticks out. Taken areas are not considered here, so the balloon may
    // cover one.
    return {{std::max(inner.left, std::min(inner.right() - size.width, wide.x)),
             std::max(inner.top, std::min(inner.bottom() - size.height, wide.y))},
            leftward ? BalloonSide::leftOfHead : BalloonSide::rightOfHead};
}

std::optional<Standing> standingPlace(Spot want, Extent figure, std::span<const Extent> balloons, const Area& bounds,
                                      std::span<const Area> taken)
{
    double fit = 1.0;
    // The tighter of the two ratios keeps the proportions: a figure of 320 by 250 gives 0.5 and
    // 0.8, so it becomes 160 by 125.
    if (figure.width > kLargestFigure.width || figure.height > kLargestFigure.height)
        fit = std::min(double(kLargestFigure.width) / figure.width, double(kLargestFigure.height) / figure.height);
    const Area inner = inset(bounds, kBalloonMargin);
    const auto sized = [&](double step) {
        return Extent{static_cast<int>(std::lround(figure.width * fit * step)),
                      static_cast<int>(std::lround(figure.height * fit * step))};
    };
    for (const double step : kStandingScales) {
        const Extent bix = sized(step);
        std::optional<Standing> best;
        // Shared by all balloons and sides of one scale, so a later pair must be strictly nearer
        // to replace an earlier one. It starts afresh with the next scale, where the boxes differ.
        std::optional<long long> bestDistance;
        for (std::size_t b = 0; b < balloons.size(); ++b) {
            for (const BalloonSide side : kBalloonSides) {
                // Bix may touch the very edge of the bounds, while his balloon keeps the margin.
                const Part pair[] = {{{0, 0}, bix, bounds},
                                     {balloonOffset(side, bix, balloons[b]), balloons[b], inner}};
                // A spot comes back only if it beats bestDistance, so `best` can be overwritten
                // without comparing again.
                if (const auto spot = nearestSpot(want, pair, taken, bestDistance)) {
                    const Area balloon = pair[1].at(*spot);
                    best = Standing{*spot, fit * step, bix, b, BalloonPlace{{balloon.left, balloon.top}, side}};
                }
            }
        }
        // Size goes before nearness: a larger scale with a distant place wins over a smaller one
        // that would fit closer.
        if (best)
            return best;
    }
    // No room for any balloon: he keeps clear at least, his balloon where
    // balloonSpot finds it room or pushes it.
    for (const double step : kStandingScales) {
        const Extent bix = sized(step);
        if (const auto spot = nearestFreeSpot(want, bix, bounds, taken)) {
            const Area box{spot->x, spot->y, bix.width, bix.height};
            const BalloonPlace place =
                balloons.empty() ? BalloonPlace{balloonAt(BalloonSide::rightOfHead, box, {}), BalloonSide::rightOfHead}
                                 : balloonSpot(box, balloons.front(), bounds, taken);
            // The empty balloon index tells the caller that only Bix himself is sure to be clear;
            // `place` may lie over something taken.
            return Standing{*spot, fit * step, bix, std::nullopt, place};
        }
    }
    return std::nullopt;
}

std::vector<std::string> balloonLines()
{
    std::vector<std::string> lines;
    const auto add = [&lines](std::string_view text) {
        std::string shown = parseSpeech(std::string(text)).shown;
        // The linear search keeps the lines in order of first appearance. A text made only of tags
        // shows nothing and is left out.
        if (!shown.empty() && std::find(lines.begin(), lines.end(), shown) == lines.end())
            lines.push_back(std::move(shown));
    };
    for (const auto& step : kIntroduction)
        if (step.kind == RequestKind::speak)
            add(step.text);
    for (const std::string_view line : kSpokenLines)
        add(line);
    std::vector<std::span<const TutorRequest>> requests(kSpokenRequests.begin(), kSpokenRequests.end());
    requests.insert(requests.end(), kExperimentComments.begin(), kExperimentComments.end());
    for (const auto list : requests)
        for (const TutorRequest& r : list)
            if (r.kind == TutorRequest::Kind::speak)
                add(r.text);
    return lines;
}

}  // namespace rz47::tutor
