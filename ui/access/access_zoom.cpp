#include "ui/access/access_zoom.h"

#include <algorithm>

#include <QEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "ui/machine/machine_widgets.h"

namespace rz47 {

namespace {

// twips * percent / (15 * 100), to the nearest pixel, halves away from zero.
int zoomedPixels(int twips, int percent)
{
    const long long scaled = static_cast<long long>(twips) * percent;
    const long long unit = static_cast<long long>(kTwipsPerPixel) * 100;
    const long long rounded = scaled >= 0 ? (scaled + unit / 2) / unit : -((-scaled + unit / 2) / unit);
    return static_cast<int>(rounded);
}

int zoomedWidth(int pixels, int percent)
{
    // A border or a line never vanishes, however it rounds.
    return pixels <= 0 ? 0 : std::max(1, (pixels * percent + 50) / 100);
}

}  // namespace

QRect zoomedRect(const TwipRect& twips, int percent)
{
    const int left = zoomedPixels(twips.left, percent);
    const int top = zoomedPixels(twips.top, percent);
    const int right = zoomedPixels(twips.left + twips.width, percent);
    const int bottom = zoomedPixels(twips.top + twips.height, percent);
    return {left, top, right - left, bottom - top};
}

QSize zoomedCanvasSize(int percent) { return zoomedRect(canvasTwips(), percent).size(); }

void placeControl(QWidget& widget, const ControlRow& row, int percent)
{
    QFont font = controlFont(row);
    font.setPointSizeF(row.pointSize * percent / 100.0);
    widget.setFont(font);

    const QRect box = zoomedRect(row.rect, percent);
    switch (row.kind) {
    case ControlKind::label: widget.setGeometry(QRect(box.topLeft(), widget.sizeHint())); break;
    case ControlKind::line: widget.setGeometry(box.left(), box.top(), box.width(), zoomedWidth(1, percent)); break;
    case ControlKind::shape:
        if (auto* shape = qobject_cast<ShapeItem*>(&widget))
            shape->setBorderWidth(zoomedWidth(row.border, percent));
        widget.setGeometry(box);
        break;
    default: widget.setGeometry(box); break;
    }
}

CanvasScroller::CanvasScroller(QWidget* client, QWidget* canvas)
    : QObject(client), m_client(client), m_canvas(canvas), m_horizontal(new QScrollBar(Qt::Horizontal, client)),
      m_vertical(new QScrollBar(Qt::Vertical, client))
{
    for (QScrollBar* bar : {m_horizontal, m_vertical}) {
        bar->hide();
        bar->setFocusPolicy(Qt::NoFocus);
        connect(bar, &QScrollBar::valueChanged, this, &CanvasScroller::moveCanvas);
    }
    client->installEventFilter(this);
    canvas->installEventFilter(this);
}

void CanvasScroller::setZoomed(bool zoomed)
{
    m_zoomed = zoomed;
    refresh();
}

QPoint CanvasScroller::offset() const { return {m_horizontal->value(), m_vertical->value()}; }

void CanvasScroller::refresh()
{
    if (!m_client || !m_canvas)
        return;
    const QSize canvas = m_canvas->size();
    const QSize client = m_client->size();
    const int across = m_vertical->sizeHint().width();
    const int down = m_horizontal->sizeHint().height();

    // A bar along one edge takes room from the other direction, which may
    // then need its own bar too.
    bool horizontal = m_zoomed && canvas.width() > client.width();
    bool vertical = m_zoomed && canvas.height() > client.height() - (horizontal ? down : 0);
    horizontal = m_zoomed && canvas.width() > client.width() - (vertical ? across : 0);
    const int shownWidth = client.width() - (vertical ? across : 0);
    const int shownHeight = client.height() - (horizontal ? down : 0);

    m_horizontal->setRange(0, horizontal ? canvas.width() - shownWidth : 0);
    m_horizontal->setPageStep(std::max(1, shownWidth));
    m_horizontal->setSingleStep(20);
    m_vertical->setRange(0, vertical ? canvas.height() - shownHeight : 0);
    m_vertical->setPageStep(std::max(1, shownHeight));
    m_vertical->setSingleStep(20);

    m_horizontal->setGeometry(0, client.height() - down, shownWidth, down);
    m_vertical->setGeometry(client.width() - across, 0, across, shownHeight);
    m_horizontal->setVisible(horizontal);
    m_vertical->setVisible(vertical);
    m_horizontal->raise();
    m_vertical->raise();
    moveCanvas();
}

void CanvasScroller::ensureVisible(const QWidget* widget)
{
    if (!m_zoomed || !m_canvas || !widget || !m_canvas->isAncestorOf(widget))
        return;
    const int margin = 8;
    const QRect box(widget->mapTo(m_canvas, QPoint(0, 0)), widget->size());
    const auto follow = [margin](QScrollBar* bar, int start, int length) {
        const int shown = bar->pageStep();
        if (start - margin < bar->value())
            bar->setValue(start - margin);
        else if (start + length + margin > bar->value() + shown)
            bar->setValue(std::min(start - margin, start + length + margin - shown));
    };
    follow(m_horizontal, box.left(), box.width());
    follow(m_vertical, box.top(), box.height());
}

void CanvasScroller::moveCanvas()
{
    if (m_canvas)
        m_canvas->move(-m_horizontal->value(), -m_vertical->value());
}

bool CanvasScroller::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        refresh();
    else if (watched == m_client && event->type() == QEvent::Wheel && m_zoomed) {
        // Only turns no control took for itself reach the client area.
        auto* wheel = static_cast<QWheelEvent*>(event);
        // A notch of the wheel (120) moves the drawing 60 pixels.
        const QPoint steps = wheel->angleDelta() / 2;
        const bool sideways = steps.y() == 0 || (wheel->modifiers() & Qt::ShiftModifier);
        QScrollBar* bar = sideways ? m_horizontal : m_vertical;
        bar->setValue(bar->value() - (steps.y() != 0 ? steps.y() : steps.x()));
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace rz47
