#include "notebook/notebook_plot.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

namespace rz47 {

namespace {

// Few labels on a value axis: each must stay readable on a small chart.
constexpr int kValueTicks = 4;

struct Span {
    bool any = false;
    double low = 0;
    double high = 0;
    void add(double v)
    {
        low = any ? std::min(low, v) : v;
        high = any ? std::max(high, v) : v;
        any = true;
    }
};

}  // namespace

PlotAxis niceAxis(double low, double high, int ticks)
{
    if (high < low)
        std::swap(low, high);
    const double span = std::max(high - low, 1.0);
    // The machine's values are whole numbers: no step below 1.
    const double raw = std::max(span / std::max(ticks, 1), 1.0);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude;
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * magnitude;
        if (step >= raw)
            break;
    }
    PlotAxis axis;
    axis.step = step;
    axis.low = std::floor(low / step) * step;
    axis.high = std::ceil(high / step) * step;
    if (axis.high <= axis.low)
        axis.high = axis.low + step;
    return axis;
}

namespace {

// Adds `point` unless `points` holds it already: the same experiment run
// again shows the same mark, and a long section stays as many points as it
// has different observations.
class PointSet {
public:
    explicit PointSet(std::vector<PlotPoint>& points) : m_points(points) {}
    void add(PlotPoint point)
    {
        if (m_seen.insert({point.x, point.y}).second)
            m_points.push_back(point);
    }

private:
    std::vector<PlotPoint>& m_points;
    std::set<std::pair<double, double>> m_seen;
};

}  // namespace

SectionPlot plotSection(const NotebookSection& section)
{
    SectionPlot plot;
    std::array<PointSet, kOutputs> outputs = {PointSet(plot.outputs[0]), PointSet(plot.outputs[1])};
    std::array<PointSet, kOutputs> impossible = {PointSet(plot.impossible[0]), PointSet(plot.impossible[1])};
    PointSet pairs(plot.secondAgainstFirst);
    Span inputs, values, firsts, seconds;
    inputs.add(kInputRange.lowest);
    inputs.add(kInputRange.highest);
    bool anyImpossible = false;

    for (const NotebookRow& row : section.rows) {
        const double x = row.record.input;
        inputs.add(x);
        const std::array<OutputReading, kOutputs> shown = {readOutput(row.record.out1), readOutput(row.record.out2)};
        for (std::size_t i = 0; i < kOutputs; ++i) {
            if (shown[i].kind == OutputReading::Kind::number) {
                const auto y = static_cast<double>(shown[i].value);
                outputs[i].add({x, y});
                values.add(y);
            } else if (shown[i].kind == OutputReading::Kind::impossible) {
                impossible[i].add({x, 0});
                anyImpossible = true;
            }
        }
        if (shown[0].kind == OutputReading::Kind::number && shown[1].kind == OutputReading::Kind::number) {
            const auto a = static_cast<double>(shown[0].value);
            const auto b = static_cast<double>(shown[1].value);
            pairs.add({a, b});
            firsts.add(a);
            seconds.add(b);
        }
    }

    plot.inputAxis = niceAxis(inputs.low, inputs.high, 10);
    if (!values.any)
        values.add(0);
    plot.valueAxis = niceAxis(values.low, values.high, kValueTicks);
    if (anyImpossible) {
        // One extra step at the bottom holds the "impossibile" marks, low in
        // it, so that their label and the lowest number both have room.
        plot.valueAxis.low -= plot.valueAxis.step;
        plot.impossibleLevel = plot.valueAxis.low + plot.valueAxis.step / 4;
        for (auto& marks : plot.impossible)
            for (PlotPoint& p : marks)
                p.y = *plot.impossibleLevel;
    }

    plot.cascade = !section.rows.empty() && section.rows.front().record.level == kCascadeLevel;
    if (!firsts.any) {
        firsts.add(0);
        seconds.add(0);
    }
    plot.firstAxis = niceAxis(firsts.low, firsts.high, kValueTicks);
    plot.secondAxis = niceAxis(seconds.low, seconds.high, kValueTicks);
    return plot;
}

}  // namespace rz47
