#include "notebook/notebook_plot.h"

#include <algorithm>
#include <cmath>

namespace rz47 {

namespace {

constexpr double kInputLow = 0;
constexpr double kInputHigh = 50;

struct Span {
    bool any = false;
    double low = 0;
    double high = 0;
    void add(double v) {
        low = any ? std::min(low, v) : v;
        high = any ? std::max(high, v) : v;
        any = true;
    }
};

} // namespace

PlotAxis niceAxis(double low, double high, int ticks) {
    if (high < low) std::swap(low, high);
    const double span = std::max(high - low, 1.0);
    const double raw = span / std::max(ticks, 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude;
    for (double factor : {1.0, 2.0, 5.0, 10.0}) {
        step = factor * magnitude;
        if (step >= raw) break;
    }
    PlotAxis axis;
    axis.step = step;
    axis.low = std::floor(low / step) * step;
    axis.high = std::ceil(high / step) * step;
    if (axis.high <= axis.low) axis.high = axis.low + step;
    return axis;
}

SectionPlot plotSection(const NotebookSection& section) {
    SectionPlot plot;
    Span inputs, values, firsts, seconds;
    inputs.add(kInputLow);
    inputs.add(kInputHigh);
    bool anyImpossible = false;

    for (const NotebookRow& row : section.rows) {
        const double x = row.record.input;
        inputs.add(x);
        const std::array<OutputReading, kOutputs> shown = {readOutput(row.record.out1), readOutput(row.record.out2)};
        for (std::size_t i = 0; i < kOutputs; ++i) {
            if (shown[i].kind == OutputReading::Kind::number) {
                const auto y = static_cast<double>(shown[i].value);
                plot.outputs[i].push_back({x, y});
                values.add(y);
            } else if (shown[i].kind == OutputReading::Kind::impossible) {
                plot.impossible[i].push_back({x, 0});
                anyImpossible = true;
            }
        }
        if (shown[0].kind == OutputReading::Kind::number && shown[1].kind == OutputReading::Kind::number) {
            const auto a = static_cast<double>(shown[0].value);
            const auto b = static_cast<double>(shown[1].value);
            plot.secondAgainstFirst.push_back({a, b});
            firsts.add(a);
            seconds.add(b);
        }
    }

    plot.inputAxis = niceAxis(inputs.low, inputs.high, 10);
    if (!values.any) values.add(0);
    plot.valueAxis = niceAxis(values.low, values.high);
    if (anyImpossible) {
        // One extra step at the bottom holds the "impossibile" marks, in its middle.
        plot.valueAxis.low -= plot.valueAxis.step;
        const double band = plot.valueAxis.low + plot.valueAxis.step / 2;
        for (auto& marks : plot.impossible)
            for (PlotPoint& p : marks) p.y = band;
    }

    plot.cascade = !section.rows.empty() && section.rows.front().record.level == kCascadeLevel;
    if (!firsts.any) {
        firsts.add(0);
        seconds.add(0);
    }
    plot.firstAxis = niceAxis(firsts.low, firsts.high);
    plot.secondAxis = niceAxis(seconds.low, seconds.high);
    return plot;
}

} // namespace rz47
