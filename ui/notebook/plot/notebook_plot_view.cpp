#include "ui/notebook/plot/notebook_plot_view.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsEllipseItem>
#include <QGraphicsLayout>
#include <QGraphicsPolygonItem>
#include <QGraphicsRectItem>
#include <QLabel>
#include <QPainter>
#include <QScatterSeries>
#include <QBoxLayout>
#include <QVBoxLayout>
#include <QResizeEvent>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numeric>
#include <utility>

namespace rz47 {

namespace {

QPolygonF triangle(const QRectF& box)
{
    return QPolygonF({box.bottomLeft(), box.bottomRight(), QPointF(box.center().x(), box.top())});
}

// A mark of `shape` filling `box`, with the painter's pen and brush.
void drawMark(QPainter* painter, QScatterSeries::MarkerShape shape, const QRectF& box)
{
    switch (shape) {
    case QScatterSeries::MarkerShapeCircle: painter->drawEllipse(box); break;
    case QScatterSeries::MarkerShapeTriangle: painter->drawPolygon(triangle(box)); break;
    default: painter->drawRect(box); break;
    }
}

}  // namespace

// The marks of a chart's scatter series, all painted by this one item. A
// scatter series of QtCharts makes a graphics item for each of its points,
// and a long notebook paid for them at every first open; so the chart's
// series only give the marks their name, look and legend entry and hold no
// points, and each layer's points are in a series of no chart.
class MarksItem : public QGraphicsItem {
public:
    explicit MarksItem(QChart* chart) : QGraphicsItem(chart), m_chart(chart)
    {
        // Where QtCharts puts its series: over the grid and the axes, under
        // the legend.
        setZValue(chart->legend()->zValue() - 1);
        setAcceptedMouseButtons(Qt::NoButton);
        // The window paints the plot more than once as it opens: kept as a
        // picture, the marks are drawn once and then copied. They change
        // only with their points (update()), the plot area (place) and the
        // axes' ranges.
        setCacheMode(QGraphicsItem::DeviceCoordinateCache);
        for (QAbstractAxis* axis : chart->axes())
            if (auto* values = qobject_cast<QValueAxis*>(axis))
                QObject::connect(values, &QValueAxis::rangeChanged, chart, [this] { update(); });
        place(chart->plotArea());
    }

    // Marks `marks`'s points as `shown` marks its own, after (over) the
    // layers added before.
    void addLayer(QScatterSeries* shown, QScatterSeries* marks) { m_layers.push_back({shown, marks}); }
    const QXYSeries* marksOf(const QAbstractSeries* shown) const
    {
        for (const Layer& layer : m_layers)
            if (layer.shown == shown)
                return layer.marks;
        return nullptr;
    }

    void place(const QRectF& plotArea)
    {
        prepareGeometryChange();
        m_area = plotArea;
        update();
    }

    QRectF boundingRect() const override { return m_area; }

    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        painter->save();
        // As the series clip their marks: to the plot area.
        painter->setClipRect(m_area);
        for (const Layer& layer : m_layers) {
            QScatterSeries* shown = layer.shown;
            if (!shown->isVisible() || layer.marks->count() == 0)
                continue;
            const qreal size = shown->markerSize();
            const QPen pen = shown->pen();
            const QPointF half = cornerOffset(shown->markerShape(), size, pen);
            painter->setPen(pen);
            painter->setBrush(shown->brush());
            painter->setOpacity(shown->opacity());
            for (const QPointF& value : layer.marks->points()) {
                const QPointF corner = m_chart->mapToPosition(value, shown) - half;
                drawMark(painter, shown->markerShape(), QRectF(corner, QSizeF(size, size)));
            }
        }
        painter->restore();
    }

private:
    struct Layer {
        QScatterSeries* shown;
        QScatterSeries* marks;
    };

    // QtCharts centres a marker's item, pen and all, on its point: the
    // shape's corner lies half the item's box, stroke included, before the
    // point. Measured on such an item, so the marks stand where they stood.
    static QPointF cornerOffset(QScatterSeries::MarkerShape shape, qreal size, const QPen& pen)
    {
        std::unique_ptr<QAbstractGraphicsShapeItem> item;
        const QRectF box(0, 0, size, size);
        switch (shape) {
        case QScatterSeries::MarkerShapeCircle: item = std::make_unique<QGraphicsEllipseItem>(box); break;
        case QScatterSeries::MarkerShapeTriangle: item = std::make_unique<QGraphicsPolygonItem>(triangle(box)); break;
        default: item = std::make_unique<QGraphicsRectItem>(box); break;
        }
        item->setPen(pen);
        const QSizeF extent = item->boundingRect().size();
        return QPointF(extent.width() / 2, extent.height() / 2);
    }

    QChart* m_chart;
    QRectF m_area;
    std::vector<Layer> m_layers;
};

namespace {

// A series's mark as its points have it, in a legend's entry.
class MarkSample : public QWidget {
public:
    MarkSample(const QScatterSeries* series, QWidget* parent) : QWidget(parent), m_series(series) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(m_series->pen());
        painter.setBrush(m_series->brush());
        const qreal size = std::min<qreal>(m_series->markerSize(), height() - 2);
        drawMark(&painter, m_series->markerShape(), QRectF((width() - size) / 2, (height() - size) / 2, size, size));
    }

private:
    const QScatterSeries* m_series;
};

}  // namespace

// A chart's legend beneath it, in place of the chart's own: each shown
// series of the chart by its mark and name. QtCharts keeps a legend on one
// line and cuts the names short where a narrow chart has not the room; here
// an entry that would pass the right edge starts a new line.
class PlotLegend : public QWidget {
public:
    PlotLegend(QChart* chart, QWidget* parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        chart->legend()->hide();
        for (QAbstractSeries* shown : chart->series())
            if (const auto* series = qobject_cast<const QScatterSeries*>(shown))
                m_entries.push_back({series, true, new MarkSample(series, this), new QLabel(series->name(), this)});
    }

    // Shows `series`'s entry or leaves it out.
    void showEntry(const QAbstractSeries* series, bool shown)
    {
        for (Entry& entry : m_entries)
            if (entry.series == series) {
                entry.shown = shown;
                entry.mark->setVisible(shown);
                entry.name->setVisible(shown);
            }
        arrange(width(), true);
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(width, false); }
    QSize sizeHint() const override
    {
        const int width =
            kEdge * 2 + std::accumulate(m_entries.begin(), m_entries.end(), 0, [this](int sum, const Entry& e) {
                return sum + (e.shown ? entryWidth(e) + kApart : 0);
            });
        return {width, heightForWidth(width)};
    }
    QSize minimumSizeHint() const override
    {
        int width = 0;
        for (const Entry& entry : m_entries)
            width = std::max(width, entryWidth(entry));
        return {kEdge * 2 + width, heightForWidth(kEdge * 2 + width)};
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        arrange(width(), true);
    }
    // The names grow and shrink with the notebook's zoom.
    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::FontChange) {
            arrange(width(), true);
            updateGeometry();
        }
    }

private:
    struct Entry {
        const QAbstractSeries* series;
        bool shown;
        MarkSample* mark;
        QLabel* name;
    };
    static constexpr int kEdge = 8;  // from the sides, as the chart's plot
    static constexpr int kApart = 14;  // between entries on a line
    static constexpr int kGap = 4;  // between an entry's mark and its name

    int lineHeight() const { return fontMetrics().height() + 2; }
    int entryWidth(const Entry& entry) const { return lineHeight() + kGap + entry.name->sizeHint().width(); }

    // Lays the visible entries out in lines of `width`, placing them where
    // `place`; the height they take.
    int arrange(int width, bool place) const
    {
        const int line = lineHeight();
        int x = kEdge;
        int y = 2;
        for (const Entry& entry : m_entries) {
            if (!entry.shown)
                continue;
            const int wide = entryWidth(entry);
            if (x > kEdge && x + wide > width - kEdge) {
                x = kEdge;
                y += line;
            }
            if (place) {
                entry.mark->setGeometry(x, y, line, line);
                entry.name->setGeometry(x + line + kGap, y, wide - line - kGap, line);
            }
            x += wide + kApart;
        }
        return y + line + 2;
    }

    std::vector<Entry> m_entries;
};

namespace {

// A chart's view that tells, once it has resized its chart, that it did.
class SettlingView : public QChartView {
public:
    SettlingView(QChart* chart, std::function<void()> resized, QWidget* parent)
        : QChartView(chart, parent), m_resized(std::move(resized))
    {
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QChartView::resizeEvent(event);
        m_resized();
    }

private:
    std::function<void()> m_resized;
};

struct SeriesStyle {
    const char* name;
    QColor colour;
    QScatterSeries::MarkerShape shape;
    qreal size;
};

// Output 1 in blue circles, output 2 in orange squares; their "impossibile"
// marks in the same colours as triangles, so a glance tells them apart.
const std::array<SeriesStyle, kOutputs> kOutputStyles = {{
    {"uscita 1", QColor(0x1f, 0x5f, 0xbf), QScatterSeries::MarkerShapeCircle, 11},
    {"uscita 2", QColor(0xe0, 0x7b, 0x00), QScatterSeries::MarkerShapeRectangle, 10},
}};
const std::array<SeriesStyle, kOutputs> kImpossibleStyles = {{
    {"uscita 1 impossibile", QColor(0x1f, 0x5f, 0xbf), QScatterSeries::MarkerShapeTriangle, 13},
    {"uscita 2 impossibile", QColor(0xe0, 0x7b, 0x00), QScatterSeries::MarkerShapeTriangle, 13},
}};
const SeriesStyle kCascadeStyle = {"uscita 2 rispetto a uscita 1", QColor(0x2e, 0x8b, 0x57),
                                   QScatterSeries::MarkerShapeCircle, 11};

QScatterSeries* makeSeries(const SeriesStyle& style)
{
    auto* series = new QScatterSeries;
    series->setName(QString::fromUtf8(style.name));
    series->setColor(style.colour);
    series->setBorderColor(style.colour.darker(140));
    series->setMarkerShape(style.shape);
    series->setMarkerSize(style.size);
    return series;
}

QChart* makeChart()
{
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->legend()->setAlignment(Qt::AlignBottom);
    chart->legend()->setMarkerShape(QLegend::MarkerShapeFromSeries);
    chart->setBackgroundRoundness(4);
    chart->setMargins(QMargins(6, 6, 6, 6));
    QFont font = chart->titleFont();
    font.setPointSizeF(font.pointSizeF() * 1.15);
    font.setBold(true);
    chart->setTitleFont(font);
    return chart;
}

void attach(QChart* chart, QScatterSeries* series, QAbstractAxis* x, QAbstractAxis* y)
{
    chart->addSeries(series);
    series->attachAxis(x);
    series->attachAxis(y);
}

QList<QPointF> toPoints(const std::vector<PlotPoint>& points, std::size_t from = 0)
{
    QList<QPointF> out;
    out.reserve(static_cast<qsizetype>(points.size() - std::min(from, points.size())));
    for (std::size_t i = from; i < points.size(); ++i)
        out.append(QPointF(points[i].x, points[i].y));
    return out;
}

// Brings `series` to `points`: appends when they only add to what it holds,
// else replaces them all.
void follow(QXYSeries* series, const std::vector<PlotPoint>& points)
{
    const qsizetype held = series->count();
    bool extends = static_cast<std::size_t>(held) <= points.size();
    for (qsizetype i = held; extends && i-- > 0;) {
        const QPointF& p = series->at(i);
        const PlotPoint& q = points[static_cast<std::size_t>(i)];
        extends = p.x() == q.x && p.y() == q.y;
    }
    if (!extends)
        series->replace(toPoints(points));
    else if (static_cast<std::size_t>(held) < points.size())
        series->append(toPoints(points, static_cast<std::size_t>(held)));
}

bool same(const PlotAxis& a, const PlotAxis& b) { return a.low == b.low && a.high == b.high && a.step == b.step; }

constexpr double kEndRoom = 0.04;
// The least size of a chart at the font it is made with.
const QSizeF kLeastPlot(200, 220);

QString number(double value) { return QString::number(std::llround(value)); }

// The next round step above `step`: 1, 2 and 5 times a power of ten.
double coarser(double step)
{
    const double magnitude = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    const double mantissa = step / magnitude;
    return (mantissa < 1.5 ? 2 : mantissa < 3.5 ? 5 : 10) * magnitude;
}

// What a chart's rounded background's edges take of its width or height
// within its margins.
constexpr double kBackgroundEdges = 16;

double insideWidth(const QChart* chart)
{
    return chart->size().width() - chart->margins().left() - chart->margins().right() - kBackgroundEdges;
}

std::vector<double> labelledNumbers(const PlotAxis& range, const NumberLabels& labels)
{
    std::vector<double> numbers;
    for (double value = std::ceil(labels.from / labels.step - 1e-9) * labels.step;
         value <= range.high + range.step / 2; value += labels.step)
        if (labels.longest == 0 || number(value).size() <= labels.longest)
            numbers.push_back(value);
    return numbers;
}

// The numbers `axis` shows whole and apart on a plot at `plot`, the most
// there is room for, on the coarsest round step they need. QtCharts gives
// each label of an axis an equal share of the axis's length, one share more
// than there are labels, and cuts a label to "..." where it is longer than
// its share less 4 pixels at each end. A left axis is as long as the
// chart's top down to below the plot, a bottom axis as wide as the chart's
// inside: reckoning with the plot's bottom edge and its width leaves some
// room to spare. A label's box is its text's with half a pixel all round.
// Numbers too near the "impossibile" label to stand clear of it are left
// out, and on a left axis those longer than its room across: QtCharts
// gives a left axis at most 40 % of the chart's inside width. A narrow plot
// may have room for one number only.
NumberLabels fittingLabels(const QChart* chart, const QCategoryAxis* axis, const PlotAxis& range,
                           std::optional<double> impossibleLevel)
{
    const QRectF plot = chart->plotArea();
    constexpr double kLabelPadding = 4;
    const bool vertical = axis->orientation() == Qt::Vertical;
    const QFontMetricsF metrics(axis->labelsFont());
    const double textHeight = std::ceil(metrics.height()) + 1;
    const double span = (range.high - range.low) * (1 + 2 * kEndRoom);
    const double length = vertical ? plot.height() : plot.width();
    NumberLabels labels{range.low, range.step};
    if (vertical) {
        const double across = 0.4 * insideWidth(chart) - kLabelPadding - 1;
        double digit = metrics.horizontalAdvance(QLatin1Char('-'));
        for (char d = '0'; d <= '9'; ++d)
            digit = std::max(digit, metrics.horizontalAdvance(QLatin1Char(d)));
        labels.longest = std::max<qsizetype>(1, static_cast<qsizetype>(across / digit));
    }
    if (impossibleLevel)
        labels.from = std::max(range.low + range.step, *impossibleLevel + textHeight * span / std::max(length, 1.0));
    for (;;) {
        const std::vector<double> numbers = labelledNumbers(range, labels);
        if (numbers.size() <= 1)
            return labels;
        double extent = textHeight;
        if (!vertical)
            for (double value : {numbers.front(), numbers.back()})
                extent = std::max(extent, std::ceil(metrics.horizontalAdvance(number(value))) + 1);
        const auto count = static_cast<double>(numbers.size() + (impossibleLevel ? 1 : 0));
        const double share = (vertical ? plot.bottom() : plot.width()) / (count + 1) - 2 * kLabelPadding;
        // Apart: each label starts past its neighbour's end.
        const double apart = length * labels.step / span - (vertical ? 0 : 2 * kLabelPadding);
        if (share >= extent && apart >= extent)
            return labels;
        labels.step = coarser(labels.step);
    }
}

// A category axis labelled on round values, every `step`, so one label can
// be a word: "impossibile" stands at the level of the marks it names.
void setValueAxis(QCategoryAxis* axis, const PlotAxis& range, std::optional<double> impossibleLevel,
                  const NumberLabels& labels)
{
    for (const QString& label : axis->categoriesLabels())
        axis->remove(label);
    // The first label needs a category that ends on it; start just below.
    axis->setStartValue(range.low - range.step / 1000);
    if (impossibleLevel)
        axis->append(QStringLiteral("impossibile"), *impossibleLevel);
    for (double value : labelledNumbers(range, labels))
        axis->append(number(value), value);
    // Set last: the chart measures the labels' room when the range changes.
    // A little room past both ends keeps a mark on an end whole.
    const double pad = (range.high - range.low) * kEndRoom;
    axis->setRange(range.low - pad, range.high + pad);
}

QCategoryAxis* makeValueAxis(const QString& title)
{
    auto* axis = new QCategoryAxis;
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setTitleText(title);
    axis->setGridLineColor(QColor(0xdd, 0xdd, 0xdd));
    return axis;
}

}  // namespace

NotebookPlotView::NotebookPlotView(QWidget* parent) : NotebookPlotArea(parent)
{
    m_inputChart = makeChart();
    m_inputAxis = new QValueAxis;
    m_inputAxis->setTitleText(QStringLiteral("ingresso"));
    m_inputAxis->setLabelFormat(QStringLiteral("%.0f"));
    m_inputAxis->setTickType(QValueAxis::TicksDynamic);
    m_inputAxis->setTickAnchor(0);
    m_inputAxis->setGridLineColor(QColor(0xdd, 0xdd, 0xdd));
    m_valueAxis = makeValueAxis(QStringLiteral("uscita"));
    m_inputChart->addAxis(m_inputAxis, Qt::AlignBottom);
    m_inputChart->addAxis(m_valueAxis, Qt::AlignLeft);
    for (std::size_t i = 0; i < kOutputs; ++i) {
        m_impossible[i] = makeSeries(kImpossibleStyles[i]);
        m_outputs[i] = makeSeries(kOutputStyles[i]);
    }
    for (QScatterSeries* s : m_outputs)
        attach(m_inputChart, s, m_inputAxis, m_valueAxis);
    for (QScatterSeries* s : m_impossible)
        attach(m_inputChart, s, m_inputAxis, m_valueAxis);
    m_inputMarks = new MarksItem(m_inputChart);
    for (std::size_t i = 0; i < kOutputs; ++i) {
        m_outputMarks[i] = new QScatterSeries(this);
        m_impossibleMarks[i] = new QScatterSeries(this);
    }
    for (std::size_t i = 0; i < kOutputs; ++i)
        m_inputMarks->addLayer(m_outputs[i], m_outputMarks[i]);
    for (std::size_t i = 0; i < kOutputs; ++i)
        m_inputMarks->addLayer(m_impossible[i], m_impossibleMarks[i]);

    m_cascadeChart = makeChart();
    m_firstAxis = makeValueAxis(QStringLiteral("uscita 1"));
    m_secondAxis = makeValueAxis(QStringLiteral("uscita 2"));
    m_cascadeChart->addAxis(m_firstAxis, Qt::AlignBottom);
    m_cascadeChart->addAxis(m_secondAxis, Qt::AlignLeft);
    m_cascade = makeSeries(kCascadeStyle);
    attach(m_cascadeChart, m_cascade, m_firstAxis, m_secondAxis);
    m_cascadeMarks = new MarksItem(m_cascadeChart);
    m_cascadePoints = new QScatterSeries(this);
    m_cascadeMarks->addLayer(m_cascade, m_cascadePoints);
    connect(m_inputChart, &QChart::plotAreaChanged, this, [this](const QRectF& area) { m_inputMarks->place(area); });
    connect(m_cascadeChart, &QChart::plotAreaChanged, this,
            [this](const QRectF& area) { m_cascadeMarks->place(area); });
    // The labels a plot has room for are known once the chart is laid out.
    // A view's resize lays its chart out and labels it at once (settle);
    // after other changes, such as a new experiment's axes, the chart lays
    // itself out later, and its labels follow, queued so that the chart is
    // not changed in the middle of its layout.
    for (QChart* chart : {m_inputChart, m_cascadeChart})
        connect(
            chart, &QChart::plotAreaChanged, this, [this, chart] { fitValueLabels(chart); }, Qt::QueuedConnection);
    m_titles[1] = QString::fromUtf8(kCascadeStyle.name);
    // Its one series is what the title names: a legend would only say it
    // again, in less room.
    m_cascadeChart->legend()->hide();

    m_inputView = new SettlingView(m_inputChart, [this] { settle(m_inputChart); }, this);
    m_cascadeView = new SettlingView(m_cascadeChart, [this] { settle(m_cascadeChart); }, this);
    for (QChartView* view : {m_inputView, m_cascadeView}) {
        view->setRenderHint(QPainter::Antialiasing);
        // Below this the axes cut their labels to "...".
        view->setMinimumSize(kLeastPlot.toSize());
        view->setFocusPolicy(Qt::NoFocus);
    }
    m_inputView->setObjectName(QStringLiteral("inputPlot"));
    // The input chart with its legend under it.
    m_inputColumn = new QWidget(this);
    m_legend = new PlotLegend(m_inputChart, m_inputColumn);
    auto* column = new QVBoxLayout(m_inputColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_inputView, 1);
    column->addWidget(m_legend);
    m_cascadeView->setObjectName(QStringLiteral("cascadePlot"));
    m_cascadeView->hide();

    m_layout = new QBoxLayout(QBoxLayout::TopToBottom, this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addWidget(m_inputColumn, 1);
    m_layout->addWidget(m_cascadeView, 1);

    m_madePoints = font().pointSizeF();
    const std::array<QChart*, 2> charts{m_inputChart, m_cascadeChart};
    for (std::size_t i = 0; i < charts.size(); ++i) {
        m_madeFonts[i].title = charts[i]->titleFont();
        for (const QAbstractAxis* axis : charts[i]->axes())
            m_madeFonts[i].axes.emplace_back(axis->labelsFont(), axis->titleFont());
    }

    showPlot(SectionPlot{}, QString());
}

qreal NotebookPlotView::grownFonts() const
{
    return m_madePoints > 0 && font().pointSizeF() > 0 ? font().pointSizeF() / m_madePoints : 1.0;
}

void NotebookPlotView::changeEvent(QEvent* event)
{
    NotebookPlotArea::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        zoomChartFonts();
}

void NotebookPlotView::zoomChartFonts()
{
    const qreal grown = grownFonts();
    const auto scaled = [grown](QFont f) {
        f.setPointSizeF(f.pointSizeF() * grown);
        return f;
    };
    const std::array<QChart*, 2> charts{m_inputChart, m_cascadeChart};
    for (std::size_t i = 0; i < charts.size(); ++i) {
        charts[i]->setTitleFont(scaled(m_madeFonts[i].title));
        const QList<QAbstractAxis*> axes = charts[i]->axes();
        for (qsizetype a = 0; a < axes.size() && std::size_t(a) < m_madeFonts[i].axes.size(); ++a) {
            axes[a]->setLabelsFont(scaled(m_madeFonts[i].axes[std::size_t(a)].first));
            axes[a]->setTitleFont(scaled(m_madeFonts[i].axes[std::size_t(a)].second));
        }
    }
    // Below this the axes cut their labels to "...".
    for (QChartView* view : {m_inputView, m_cascadeView})
        view->setMinimumSize((kLeastPlot * grown).toSize());
    fitTitles();
    fitInputTicks();
    for (std::size_t i = 0; i < 3; ++i)
        if (m_axesShown)
            labelValueAxis(i);
}

void NotebookPlotView::showPlot(const SectionPlot& plot, const QString& title)
{
    const QString heading = title.isEmpty() ? QStringLiteral("uscite e ingresso") : title;
    if (m_titles[0] != heading) {
        m_titles[0] = heading;
        fitTitles();
    }

    AxesShown now{plot.inputAxis, plot.valueAxis, plot.firstAxis, plot.secondAxis, plot.impossibleLevel, {},
                  plot.cascade};
    for (std::size_t i = 0; i < kOutputs; ++i)
        now.impossibleMarked[i] = !plot.impossible[i].empty();
    const AxesShown* was = m_axesShown ? &*m_axesShown : nullptr;

    if (!was || !same(was->input, now.input)) {
        const double pad = (plot.inputAxis.high - plot.inputAxis.low) * kEndRoom;
        m_inputAxis->setRange(plot.inputAxis.low - pad, plot.inputAxis.high + pad);
        m_inputRange = plot.inputAxis;
        fitInputTicks();
    }
    const bool valueMoved = !was || !same(was->value, now.value) || was->impossibleLevel != now.impossibleLevel;
    for (std::size_t i = 0; i < kOutputs; ++i) {
        follow(m_outputMarks[i], plot.outputs[i]);
        follow(m_impossibleMarks[i], plot.impossible[i]);
    }
    m_inputMarks->update();
    if (!was || was->impossibleMarked != now.impossibleMarked) {
        // An empty "impossibile" series would only crowd the legend.
        for (std::size_t i = 0; i < kOutputs; ++i)
            m_legend->showEntry(m_impossible[i], now.impossibleMarked[i]);
    }

    const std::array<bool, 3> axisMoved = {valueMoved, !was || !same(was->first, now.first),
                                           !was || !same(was->second, now.second)};
    follow(m_cascadePoints, plot.secondAgainstFirst);
    m_cascadeMarks->update();
    // Not yet shown, this view asks for the room of the input chart alone:
    // the second chart joins once the view is shown (see showEvent).
    if (!plot.cascade || isVisible())
        m_cascadeView->setVisible(plot.cascade);
    if (!was || was->cascade != now.cascade || axisMoved[1] || axisMoved[2])
        m_cascadeChart->layout()->invalidate();
    m_axesShown = now;
    for (std::size_t i = 0; i < axisMoved.size(); ++i)
        if (axisMoved[i])
            labelValueAxis(i);
}

NotebookPlotView::ValueAxis NotebookPlotView::valueAxis(std::size_t index) const
{
    const AxesShown& shown = *m_axesShown;
    switch (index) {
    case 0: return {m_inputChart, m_valueAxis, shown.value, shown.impossibleLevel};
    case 1: return {m_cascadeChart, m_firstAxis, shown.first, std::nullopt};
    default: return {m_cascadeChart, m_secondAxis, shown.second, std::nullopt};
    }
}

void NotebookPlotView::labelValueAxis(std::size_t index)
{
    const ValueAxis a = valueAxis(index);
    const NumberLabels labels = fittingLabels(a.chart, a.axis, a.range, a.impossibleLevel);
    m_labelSteps[index] = labels;
    setValueAxis(a.axis, a.range, a.impossibleLevel, labels);
    // QtCharts gives a left axis at most 40 % of the chart's inside width,
    // a bottom one as much of its height below the title, and cuts the
    // labels to that: where the axis's title would leave the labels too
    // little room, the axis goes without it (the legend and the chart's
    // title name what it shows).
    const bool vertical = a.axis->orientation() == Qt::Vertical;
    const QFontMetricsF metrics(a.axis->labelsFont());
    double across = std::ceil(metrics.height()) + 1;
    if (vertical)
        for (const QString& label : a.axis->categoriesLabels())
            across = std::max(across, std::ceil(metrics.horizontalAdvance(label)) + 1);
    const double title = std::ceil(QFontMetricsF(a.axis->titleFont()).height()) + 1;
    const QMarginsF margins = a.chart->margins();
    const double inside = vertical ? insideWidth(a.chart)
                                   : a.chart->size().height() - margins.top() - margins.bottom() - kBackgroundEdges -
                                         2 * QFontMetricsF(a.chart->titleFont()).height();
    a.axis->setTitleVisible(across + 4 + title + 2 * 2 <= 0.4 * inside);
    a.chart->layout()->invalidate();
}

bool NotebookPlotView::fitValueLabels(const QChart* chart)
{
    if (!m_axesShown)
        return false;
    bool changed = false;
    for (std::size_t i = 0; i < m_labelSteps.size(); ++i) {
        const ValueAxis a = valueAxis(i);
        if (a.chart != chart)
            continue;
        const NumberLabels labels = fittingLabels(a.chart, a.axis, a.range, a.impossibleLevel);
        if (m_labelSteps[i] != labels) {
            labelValueAxis(i);
            changed = true;
        }
    }
    return changed;
}

void NotebookPlotView::fitInputTicks()
{
    // As many labels as the width holds, each some 40 pixels: the step
    // doubles until they fit.
    const double span = m_inputRange.high - m_inputRange.low;
    const double room = std::max(2.0, m_inputView->width() / (40 * grownFonts()) - 2);
    double step = m_inputRange.step;
    while (span / step > room)
        step *= 2;
    if (m_inputAxis->tickInterval() != step)
        m_inputAxis->setTickInterval(step);
}

void NotebookPlotView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Two charts side by side where the room is wide, one above the other
    // where it is tall. Zoomed, the input chart's legend may want more than
    // the chart's least width for its longest entry.
    const int least = m_inputColumn->minimumSizeHint().width() + m_cascadeView->minimumWidth() + m_layout->spacing();
    const bool wide = width() >= least && width() > height() * 3 / 2;
    m_layout->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
}

void NotebookPlotView::showEvent(QShowEvent* event)
{
    NotebookPlotArea::showEvent(event);
    // A view given its plot before it was shown asks for the room of the
    // input chart alone, as it did before the plot came: the second chart
    // joins once the view stands where its parent laid it out (placed(),
    // the next plot drawn, or else right after this), so where that is wide
    // the two stand side by side rather than asking the height of the two
    // one above the other.
    if (m_axesShown && m_axesShown->cascade && m_cascadeView->isHidden())
        QMetaObject::invokeMethod(this, [this] { placed(); }, Qt::QueuedConnection);
}

void NotebookPlotView::placed()
{
    if (m_axesShown && m_axesShown->cascade && isVisible()) {
        m_cascadeView->show();
    }
}

void NotebookPlotView::fitTitles()
{
    const std::array<std::pair<QChart*, QChartView*>, 2> charts{{{m_inputChart, m_inputView},
                                                                 {m_cascadeChart, m_cascadeView}}};
    for (std::size_t i = 0; i < charts.size(); ++i) {
        const auto [chart, view] = charts[i];
        const QString& title = m_titles[i];
        const int room = view->width() - chart->margins().left() - chart->margins().right() -
                         static_cast<int>(kBackgroundEdges);
        QString shown = title.toHtmlEscaped();
        const int middle = static_cast<int>(title.size()) / 2;
        if (QFontMetrics(chart->titleFont()).horizontalAdvance(title) > room) {
            // At the space nearest the middle, so both lines are short.
            const int before = static_cast<int>(title.lastIndexOf(QLatin1Char(' '), middle));
            const int after = static_cast<int>(title.indexOf(QLatin1Char(' '), middle));
            const int at = before < 0 ? after : after < 0 || middle - before <= after - middle ? before : after;
            if (at > 0)
                shown = title.left(at).toHtmlEscaped() + QStringLiteral("<br>") + title.mid(at + 1).toHtmlEscaped();
        }
        if (chart->title() != shown)
            chart->setTitle(shown);
    }
}

void NotebookPlotView::settle(QChart* chart)
{
    // Titles and ticks for the new width, the chart laid out with them, its
    // labels fitted to the plot that leaves and the chart laid out again
    // where they changed: the first paint at this size shows it all. Labels
    // of other lengths give the plot other room, which may call for other
    // labels again: they are fitted until they hold, a few times at most.
    fitTitles();
    fitInputTicks();
    chart->layout()->activate();
    for (int pass = 0; pass < 3 && fitValueLabels(chart); ++pass)
        chart->layout()->activate();
}

const QXYSeries* NotebookPlotView::marks(const QAbstractSeries* series) const
{
    if (const QXYSeries* found = m_inputMarks->marksOf(series))
        return found;
    return m_cascadeMarks->marksOf(series);
}

bool NotebookPlotView::cascadeShown() const { return m_axesShown && m_axesShown->cascade; }

QPixmap NotebookPlotView::picture() const
{
    if (m_cascadeView->isHidden())
        return m_inputColumn->grab();
    const QPixmap top = m_inputColumn->grab();
    const QPixmap bottom = m_cascadeView->grab();
    QPixmap both(std::max(top.width(), bottom.width()), top.height() + bottom.height());
    both.fill(Qt::white);
    QPainter painter(&both);
    painter.drawPixmap(0, 0, top);
    painter.drawPixmap(0, top.height(), bottom);
    return both;
}

}  // namespace rz47

extern "C" Q_DECL_EXPORT rz47::NotebookPlotArea* rz47_make_notebook_plot(QWidget* parent)
{
    return new rz47::NotebookPlotView(parent);
}
