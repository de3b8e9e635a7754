#include "tutor/standing_place.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace rz47::tutor {

namespace {

bool coversNothing(const Area& box, std::span<const Area> taken)
{
    return std::none_of(taken.begin(), taken.end(), [&](const Area& t) { return box.overlaps(t); });
}

}  // namespace

std::optional<Spot> nearestFreeSpot(Spot want, Extent size, const Area& bounds, std::span<const Area> taken)
{
    if (size.width > bounds.width || size.height > bounds.height)
        return std::nullopt;
    // The nearest free place is where it is wanted, or against an edge of
    // the bounds or of a taken area on one axis or both: on each axis, the
    // wanted coordinate and every such edge are all the candidates there are.
    std::vector<int> xs = {want.x, bounds.left, bounds.right() - size.width};
    std::vector<int> ys = {want.y, bounds.top, bounds.bottom() - size.height};
    for (const Area& t : taken) {
        xs.insert(xs.end(), {t.left - size.width, t.right()});
        ys.insert(ys.end(), {t.top - size.height, t.bottom()});
    }
    std::optional<Spot> best;
    long long bestDistance = 0;
    for (const int x : xs) {
        if (x < bounds.left || x + size.width > bounds.right())
            continue;
        for (const int y : ys) {
            if (y < bounds.top || y + size.height > bounds.bottom())
                continue;
            const long long dx = x - want.x, dy = y - want.y;
            const long long distance = dx * dx + dy * dy;
            if (best && distance >= bestDistance)
                continue;
            if (coversNothing(Area{x, y, size.width, size.height}, taken)) {
                best = Spot{x, y};
                bestDistance = distance;
            }
        }
    }
    return best;
}

std::optional<Standing> standingPlace(Spot want, Extent figure, std::span<const Extent> balloons, const Area& bounds,
                                      std::span<const Area> taken)
{
    double fit = 1.0;
    if (figure.width > kLargestFigure.width || figure.height > kLargestFigure.height)
        fit = std::min(double(kLargestFigure.width) / figure.width, double(kLargestFigure.height) / figure.height);
    for (const double step : kStandingScales) {
        const double scale = fit * step;
        const Extent bix{static_cast<int>(std::lround(figure.width * scale)),
                         static_cast<int>(std::lround(figure.height * scale))};
        std::optional<Standing> best;
        long long bestDistance = 0;
        for (const Extent& balloon : balloons) {
            const Extent both{bix.width + balloon.width, std::max(bix.height, balloon.height)};
            const auto spot = nearestFreeSpot(want, both, bounds, taken);
            if (!spot)
                continue;
            const long long dx = spot->x - want.x, dy = spot->y - want.y;
            if (best && dx * dx + dy * dy >= bestDistance)
                continue;
            best = Standing{*spot, scale, Area{spot->x, spot->y, both.width, both.height}};
            bestDistance = dx * dx + dy * dy;
        }
        if (best)
            return best;
    }
    return std::nullopt;
}

Spot balloonSpot(const Area& bix, Extent size, const Area& bounds, std::span<const Area> taken)
{
    const int right = bix.right() + kBalloonGap, left = bix.left - size.width - kBalloonGap;
    const int head = bix.top, feet = bix.bottom() - size.height;
    // Centred on him, halves rounded up as the page's pixels are.
    const int middle = static_cast<int>(std::floor(bix.left + bix.width / 2.0 - size.width / 2.0 + 0.5));
    const Spot places[] = {{right, head},  {left, head}, {right, feet}, {left, feet},
                           {middle, bix.top - size.height - kBalloonGap}, {middle, bix.bottom() + kBalloonGap}};
    const Area inner{bounds.left + kBalloonMargin, bounds.top + kBalloonMargin, bounds.width - 2 * kBalloonMargin,
                     bounds.height - 2 * kBalloonMargin};
    for (const Spot& p : places) {
        const Area box{p.x, p.y, size.width, size.height};
        if (box.inside(inner) && coversNothing(box, taken))
            return p;
    }
    const int wide = 2 * bix.left > 2 * bounds.left + bounds.width ? left : right;
    return {std::max(inner.left, std::min(inner.right() - size.width, wide)),
            std::max(inner.top, std::min(inner.bottom() - size.height, head))};
}

}  // namespace rz47::tutor
