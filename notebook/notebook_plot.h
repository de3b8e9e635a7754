// What the notebook's plot draws for one section, as plain numbers: the
// window only turns these into chart series.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "notebook/notebook.h"

namespace rz47 {

struct PlotPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const PlotPoint&, const PlotPoint&) = default;
};

// A value axis with round steps: from `low` to `high` in steps of `step`,
// both ends on a step.
struct PlotAxis {
    double low = 0;
    double high = 1;
    double step = 1;
};

struct SectionPlot {
    // Output i against the input, one point per different pair of input and
    // number shown, in the order first seen; the same holds for the marks
    // and the cascade's pairs.
    std::array<std::vector<PlotPoint>, kOutputs> outputs;
    // Where output i showed "impossibile": x is the input, y lies on the band
    // below every number, so the marks sit on the bottom of the plot.
    std::array<std::vector<PlotPoint>, kOutputs> impossible;
    PlotAxis inputAxis;
    // When any output was "impossibile" the value axis gets one more step at
    // its bottom, and the marks stand at `impossibleLevel`, inside that step.
    PlotAxis valueAxis;
    std::optional<double> impossibleLevel;

    // The second output against the first, at the level where one is
    // computed from the other; only experiments with two numbers.
    bool cascade = false;
    std::vector<PlotPoint> secondAgainstFirst;
    PlotAxis firstAxis;
    PlotAxis secondAxis;
};

inline constexpr std::string_view kCascadeLevel = "livello3";

// Round steps (1, 2 or 5 times a power of ten, at least 1) covering
// [low, high] in about `ticks` intervals; an empty range still gets one step.
PlotAxis niceAxis(double low, double high, int ticks = 6);

SectionPlot plotSection(const NotebookSection& section);

}  // namespace rz47
