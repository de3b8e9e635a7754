// The notebook's plot of one section: both outputs against the input, and at
// the cascade level also the second output against the first.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <QFont>
#include <QPixmap>

#include "ui/notebook/notebook_plot_area.h"

QT_BEGIN_NAMESPACE
class QBoxLayout;
class QChart;
class QChartView;
class QScatterSeries;
class QValueAxis;
class QCategoryAxis;
QT_END_NAMESPACE

namespace rz47 {

class MarksItem;
class PlotLegend;

// Where a value axis's numbers are, from the lowest up: every `step` (a
// round multiple of the plot's own) from `from` on.
struct NumberLabels {
    double from = 0;
    double step = 1;
    qsizetype longest = 0;  // characters a number may have, 0 for any
    friend bool operator==(const NumberLabels&, const NumberLabels&) = default;
};

class NotebookPlotView : public NotebookPlotArea {
    Q_OBJECT
public:
    explicit NotebookPlotView(QWidget* parent = nullptr);

    // Draws `plot`; `title` names the section. Points that extend what is
    // drawn are appended, and axes, title and legend are touched only when
    // they change, so a new experiment costs one point, not a new chart.
    void showPlot(const SectionPlot& plot, const QString& title) override;
    void placed() override;

    QChart* inputChart() const override { return m_inputChart; }
    QChart* cascadeChart() const override { return m_cascadeChart; }
    bool cascadeShown() const override;
    const QXYSeries* marks(const QAbstractSeries* series) const override;

    // The charts as they stand, for saving as a picture.
    QPixmap picture() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void fitInputTicks();
    // The value axes (the input chart's left one, the cascade's bottom and
    // left ones) by index, as shown now.
    struct ValueAxis {
        QChart* chart;
        QCategoryAxis* axis;
        const PlotAxis& range;
        std::optional<double> impossibleLevel;
    };
    ValueAxis valueAxis(std::size_t index) const;
    // Labels value axis `index` every step its plot has room for.
    void labelValueAxis(std::size_t index);
    // Labels again each value axis of `chart` whose plot's room calls for
    // other numbers; true when one was.
    bool fitValueLabels(const QChart* chart);
    // Fits `chart` to its view's new size before it is painted.
    void settle(QChart* chart);
    // Each chart's title on one line where it fits, else broken onto two.
    void fitTitles();
    // The charts' titles and axes in fonts grown as the view's has from
    // the size it was made with: the charts' texts are the scene's, which
    // the widgets' fonts do not reach.
    void zoomChartFonts();
    // The view's font to the one it was made with.
    qreal grownFonts() const;

private:
    QBoxLayout* m_layout = nullptr;
    QChart* m_inputChart = nullptr;
    QChartView* m_inputView = nullptr;
    QValueAxis* m_inputAxis = nullptr;
    QCategoryAxis* m_valueAxis = nullptr;
    std::array<QScatterSeries*, kOutputs> m_outputs{};
    std::array<QScatterSeries*, kOutputs> m_impossible{};
    // The points of the series above, painted by m_inputMarks.
    std::array<QScatterSeries*, kOutputs> m_outputMarks{};
    std::array<QScatterSeries*, kOutputs> m_impossibleMarks{};
    MarksItem* m_inputMarks = nullptr;
    QWidget* m_inputColumn = nullptr;  // the input chart's view over its legend
    PlotLegend* m_legend = nullptr;

    QChart* m_cascadeChart = nullptr;
    QChartView* m_cascadeView = nullptr;
    QCategoryAxis* m_firstAxis = nullptr;
    QCategoryAxis* m_secondAxis = nullptr;
    QScatterSeries* m_cascade = nullptr;
    QScatterSeries* m_cascadePoints = nullptr;
    MarksItem* m_cascadeMarks = nullptr;

    // What the axes and legend show now, to leave them alone when unchanged.
    struct AxesShown {
        PlotAxis input, value, first, second;
        std::optional<double> impossibleLevel;
        std::array<bool, kOutputs> impossibleMarked{};
        bool cascade = false;
    };
    std::optional<AxesShown> m_axesShown;
    PlotAxis m_inputRange;
    // Each value axis's numbers, by index.
    std::array<NumberLabels, 3> m_labelSteps{};
    std::array<QString, 2> m_titles;  // the input chart's and the cascade's, on one line
    // The view's point size it was made with, and the charts' fonts then.
    qreal m_madePoints = 0;
    struct MadeFonts {
        QFont title;
        std::vector<std::pair<QFont, QFont>> axes;  // labels, title; in the chart's order of axes
    };
    std::array<MadeFonts, 2> m_madeFonts;
};

}  // namespace rz47
