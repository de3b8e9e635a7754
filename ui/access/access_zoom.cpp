#include "ui/access/access_zoom.h"

#include <algorithm>

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <cmath>
#include <QScrollBar>
#include <QWheelEvent>

#include "ui/access/access_focus.h"
#include "ui/machine/machine_widgets.h"

namespace rz47 {

namespace {

// twips * scale / 15, to the nearest pixel, halves away from zero.
int zoomedPixels(int twips, double scale)
{
    return static_cast<int>(std::lround(twips * scale / kTwipsPerPixel));
}

int zoomedWidth(int pixels, double scale)
{
    // A border or a line never vanishes, however it rounds.
    return pixels <= 0 ? 0 : std::max(1, static_cast<int>(std::lround(pixels * scale)));
}

}  // namespace

QRect zoomedRect(const TwipRect& twips, double scale)
{
    const int left = zoomedPixels(twips.left, scale);
    const int top = zoomedPixels(twips.top, scale);
    const int right = zoomedPixels(twips.left + twips.width, scale);
    const int bottom = zoomedPixels(twips.top + twips.height, scale);
    return {left, top, right - left, bottom - top};
}

QSize zoomedCanvasSize(double scale) { return zoomedRect(canvasTwips(), scale).size(); }

QRect drawingRect(double scale) { return zoomedRect(drawingTwips(), scale); }

double fittedScale(QSize room)
{
    const QRect drawing = drawingRect(1.0);
    const double across = double(room.width()) / drawing.width();
    const double down = double(room.height()) / drawing.height();
    return std::clamp(std::min(across, down), kLeastFit, kMostFit);
}

void placeControl(QWidget& widget, const ControlRow& row, double scale)
{
    QFont font = controlFont(row);
    font.setPointSizeF(row.pointSize * scale);
    auto* caption = row.kind == ControlKind::label ? qobject_cast<CaptionLabel*>(&widget) : nullptr;
    if (!caption)
        widget.setFont(font);

    const QRect box = zoomedRect(row.rect, scale);
    switch (row.kind) {
    case ControlKind::label:
        if (caption) {
            // Inside its screen, short of the screen's border and a little air.
            const ControlRow* screen = row.screen.empty() ? nullptr : findControl(row.screen);
            const int right = screen ? zoomedRect(screen->rect, scale).right() + 1 - zoomedWidth(4, scale) : 0;
            caption->setFontAndRoom(font, screen ? std::max(1, right - box.left()) : 0);
        }
        widget.setGeometry(QRect(box.topLeft(), widget.sizeHint()));
        break;
    case ControlKind::line: widget.setGeometry(box.left(), box.top(), box.width(), zoomedWidth(1, scale)); break;
    case ControlKind::shape:
        if (auto* shape = qobject_cast<ShapeItem*>(&widget))
            shape->setBorderWidth(zoomedWidth(row.border, scale));
        widget.setGeometry(box);
        break;
    case ControlKind::slider:
        if (auto* slider = qobject_cast<InputSlider*>(&widget))
            slider->setScale(scale);
        widget.setGeometry(box);
        break;
    case ControlKind::combo:
        if (auto* combo = qobject_cast<TextCombo*>(&widget))
            combo->setScale(scale);
        widget.setGeometry(box);
        break;
    default: widget.setGeometry(box); break;
    }
}

CanvasScroller::CanvasScroller(QWidget* client, QWidget* canvas)
    : QObject(client), m_client(client), m_canvas(canvas), m_horizontal(new QScrollBar(Qt::Horizontal, client)),
      m_vertical(new QScrollBar(Qt::Vertical, client)), m_ring(new FocusRing(client))
{
    for (QScrollBar* bar : {m_horizontal, m_vertical}) {
        bar->hide();
        bar->setFocusPolicy(Qt::NoFocus);
        connect(bar, &QScrollBar::valueChanged, this, &CanvasScroller::moveCanvas);
    }
    m_content = QRect(QPoint(0, 0), canvas->size());
    client->installEventFilter(this);
    canvas->installEventFilter(this);
}

void CanvasScroller::setContent(const QRect& content)
{
    m_content = content;
    refresh();
}

QPoint CanvasScroller::offset() const { return {m_horizontal->value(), m_vertical->value()}; }

bool CanvasScroller::scrolling() const { return m_horizontal->maximum() > 0 || m_vertical->maximum() > 0; }

void CanvasScroller::refresh()
{
    if (!m_client || !m_canvas)
        return;
    const QSize client = m_client->size();
    const int across = m_vertical->sizeHint().width();
    const int down = m_horizontal->sizeHint().height();

    // A bar along one edge takes room from the other direction, which may
    // then need its own bar too. The line under the drawing, wrapped to the
    // width shown, may reach below the drawing and so need the vertical bar,
    // which narrows the width it wraps to: a second round settles both.
    QRect content = m_content;
    bool horizontal = false;
    bool vertical = false;
    int shownWidth = client.width();
    for (int round = 0; round < 2; ++round) {
        horizontal = content.width() > client.width();
        vertical = content.height() > client.height() - (horizontal ? down : 0);
        horizontal = content.width() > client.width() - (vertical ? across : 0);
        shownWidth = client.width() - (vertical ? across : 0);
        if (!m_line)
            break;
        m_linePlaced = lineBox(shownWidth);
        content = m_content;
        // The drawing's own margin under the line stays under its last line.
        content.setBottom(
            std::max(m_content.bottom(), m_linePlaced.bottom() + m_content.bottom() - m_lineBox.bottom()));
    }
    const int shownHeight = client.height() - (horizontal ? down : 0);

    m_horizontal->setRange(0, horizontal ? content.width() - shownWidth : 0);
    m_horizontal->setPageStep(std::max(1, shownWidth));
    m_horizontal->setSingleStep(20);
    m_vertical->setRange(0, vertical ? content.height() - shownHeight : 0);
    m_vertical->setPageStep(std::max(1, shownHeight));
    m_vertical->setSingleStep(20);

    m_horizontal->setGeometry(0, client.height() - down, shownWidth, down);
    m_vertical->setGeometry(client.width() - across, 0, across, shownHeight);
    m_horizontal->setVisible(horizontal);
    m_vertical->setVisible(vertical);
    m_horizontal->raise();
    m_vertical->raise();

    // The area takes the focus, for the keys that scroll it, only while
    // there is something to scroll.
    const bool scrolls = horizontal || vertical;
    m_client->setFocusPolicy(scrolls ? Qt::StrongFocus : Qt::NoFocus);
    // Nothing to scroll any more: the focus goes on to the machine's first control.
    if (!scrolls && m_client->hasFocus())
        for (QWidget* next = m_client->nextInFocusChain(); next && next != m_client; next = next->nextInFocusChain())
            if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()) {
                next->setFocus(Qt::TabFocusReason);
                break;
            }
    m_ring->setGeometry(m_client->rect());
    m_ring->setVisible(m_client->hasFocus());
    m_ring->raise();
    moveCanvas();
}

void CanvasScroller::setLine(QLabel* line, const QRect& box)
{
    m_line = line;
    m_lineBox = box;
    refresh();
}

QRect CanvasScroller::lineBox(int shownWidth) const
{
    // As much air either side as the drawing keeps left of the line.
    const int air = std::max(0, m_lineBox.left() - m_content.left());
    const int width = std::clamp(shownWidth - 2 * air, 1, std::max(1, m_lineBox.width()));
    // Never under its own box, nor past the canvas's end.
    const int room = std::max(m_lineBox.height(), m_canvas->height() - m_lineBox.top());
    const int high = std::min(std::max(m_lineBox.height(), m_line->heightForWidth(width)), room);
    return {m_lineBox.left(), m_lineBox.top(), width, high};
}

void CanvasScroller::ensureVisible(const QWidget* widget)
{
    if (!m_canvas || !widget || !m_canvas->isAncestorOf(widget) || !scrolling())
        return;
    const QRect box(widget->mapTo(m_canvas, QPoint(0, 0)) - m_content.topLeft(), widget->size());
    const auto follow = [](QScrollBar* bar, int start, int length) {
        const int shown = bar->pageStep();
        // A little air either side, less for a control nearly as wide as the
        // view, which would else be left with an end out of it.
        const int margin = std::clamp((shown - length) / 2, 0, 8);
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
    if (!m_canvas)
        return;
    m_canvas->move(-m_content.left() - m_horizontal->value(), -m_content.top() - m_vertical->value());
    if (m_line) {
        // Scrolled sideways, the line moves along its row with the view,
        // its air kept, within the drawing's width.
        const int air = std::max(0, m_lineBox.left() - m_content.left());
        const int viewLeft = m_content.left() + m_horizontal->value();
        const int last = std::max(m_lineBox.left(), m_lineBox.right() + 1 - m_linePlaced.width());
        m_line->setGeometry(
            m_linePlaced.translated(std::clamp(viewLeft + air, m_lineBox.left(), last) - m_lineBox.left(), 0));
    }
}

bool CanvasScroller::scrollByKey(int key)
{
    switch (key) {
    case Qt::Key_Left: m_horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub); return true;
    case Qt::Key_Right: m_horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd); return true;
    case Qt::Key_Up: m_vertical->triggerAction(QAbstractSlider::SliderSingleStepSub); return true;
    case Qt::Key_Down: m_vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd); return true;
    case Qt::Key_PageUp: m_vertical->triggerAction(QAbstractSlider::SliderPageStepSub); return true;
    case Qt::Key_PageDown: m_vertical->triggerAction(QAbstractSlider::SliderPageStepAdd); return true;
    case Qt::Key_Home:
        m_horizontal->setValue(0);
        m_vertical->setValue(0);
        return true;
    case Qt::Key_End:
        m_horizontal->setValue(m_horizontal->maximum());
        m_vertical->setValue(m_vertical->maximum());
        return true;
    default: return false;
    }
}

bool CanvasScroller::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Resize)
        refresh();
    else if (watched == m_client && (type == QEvent::FocusIn || type == QEvent::FocusOut)) {
        m_ring->setGeometry(m_client->rect());
        m_ring->setVisible(type == QEvent::FocusIn);
        m_ring->raise();
    } else if (watched == m_client && type == QEvent::KeyPress && scrolling()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier)
            if (scrollByKey(key->key()))
                return true;
    } else if (watched == m_client && type == QEvent::MouseButtonPress && scrolling()) {
        // A click on the bare drawing puts the focus on the area, for the keys.
        m_client->setFocus(Qt::MouseFocusReason);
    } else if (watched == m_client && type == QEvent::Wheel && scrolling()) {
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
