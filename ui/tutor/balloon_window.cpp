/*
 * Shows a line of speech in a bubble with a tail, in a frameless window of its own. A change of
 * font, words, line width or tail ends in reshape(), which fixes the window's size, the text's
 * rectangle and the outline that paintEvent() draws. setShown() only repaints, so the bubble keeps
 * its size while the text fills in. placeBeside() turns the chosen side into a tail direction
 * before it moves the window.
 */
#include "ui/tutor/balloon_window.h"

#include "ui/tutor/character_window.h"

#include <QBitmap>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace rz47 {

namespace {

constexpr int kPadding = 10;
constexpr int kTail = 16;  // height of the tail below (or above) the bubble
constexpr int kRadius = 12;
const QColor kPaper(255, 251, 230);
const QColor kInk(28, 32, 48);
const QColor kEdge(18, 77, 102);

}  // namespace

QFont balloonFont(const QString& family, int points)
{
    QFont font(family);
    // Where the named face is missing, its free metric twin keeps the lines
    // breaking where they would.
    font.setFamilies({family, QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    // Qt refuses a point size of 0 or less, so 0 becomes 6 here, and 100 becomes 48.
    font.setPointSize(std::clamp(points, 6, 48));
    return font;
}

BalloonWindow::BalloonWindow(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Bix"));
    setAccessibleName(QStringLiteral("Bix"));
    setFont(balloonFont(QStringLiteral("Arial"), 12));
    reshape();
}

void BalloonWindow::setBalloonFont(const QFont& font)
{
    setFont(font);
    reshape();
}

void BalloonWindow::setWords(const QString& words)
{
    if (words == m_words)
        return;
    m_words = words;
    // The part said so far belongs to the old words and must not appear in a bubble sized for the
    // new ones.
    m_shown.clear();
    // A screen reader gets the whole line at once, not word by word.
    setAccessibleDescription(words);
    reshape();
}

void BalloonWindow::setShown(const QString& shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    update();
}

QSize BalloonWindow::boxFor(const QFont& font, const QString& words, int textWidth)
{
    const QFontMetrics metrics(font);
    // The height of 100000 is only room to wrap downwards. Text measured at 200 by 54 gives a box
    // of 200 + 20 + 2 + 16 = 238 by 54 + 20 + 2 + 16 = 92; empty words still get 60 pixels and one
    // line's height.
    const QRect text = metrics.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, words);
    // The tail's room on both axes, so the box is the same on every side.
    return {std::max(text.width(), 60) + 2 * kPadding + 2 + kTail,
            std::max(text.height(), metrics.height()) + 2 * kPadding + 2 + kTail};
}

void BalloonWindow::setTextWidth(int textWidth)
{
    if (textWidth == m_textWidth)
        return;
    m_textWidth = textWidth;
    reshape();
}

void BalloonWindow::reshape()
{
    setFixedSize(boxFor(font(), m_words, m_textWidth));
    // Takes the edge and the tail's room off again: a box of 238 by 92 holds a bubble of 220 by
    // 74.
    const int width = this->width() - 2 - kTail, height = this->height() - 2 - kTail;
    // The bubble lies against the edge away from the tail; the tail fills
    // the strip between it and the character.
    const int leftEdge = m_tail == Tail::left ? kTail + 1 : m_tail == Tail::right ? 1 : kTail / 2 + 1;
    // On the axis the tail does not use, its 16 pixels are split evenly, so the bubble starts at
    // 9.
    const int top = m_tail == Tail::up ? kTail + 1 : m_tail == Tail::down ? 1 : kTail / 2 + 1;
    // Has to undo the same padding as boxFor() adds, or the text could wrap into more lines than
    // were measured.
    m_textRect = QRect(leftEdge + kPadding, top + kPadding, width - 2 * kPadding, height - 2 * kPadding);

    const QRectF bubble(leftEdge, top, width, height);
    QPainterPath path;
    path.addRoundedRect(bubble, kRadius, kRadius);
    QPainterPath tail;
    if (m_tail == Tail::left || m_tail == Tail::right) {
        const double ty = std::clamp(m_tailAt - top, kRadius + 14, height - kRadius - 4) + top;
        // The tail starts 2 pixels inside the bubble, so that united() joins them without an edge
        // drawn between.
        const double edge = m_tail == Tail::left ? bubble.left() + 2 : bubble.right() - 2;
        const double tip = m_tail == Tail::left ? bubble.left() - kTail : bubble.right() + kTail;
        tail.moveTo(edge, ty - 12);
        tail.lineTo(tip, ty - 16);
        tail.lineTo(edge, ty + 2);
    } else {
        // Keeps the tail's foot, from tx - 12 to tx + 2, clear of the rounded corners: in a bubble
        // 220 wide, tx stays 26 to 204 from its left edge.
        const double tx = std::clamp(m_tailAt - leftEdge, kRadius + 14, width - kRadius - 4) + leftEdge;
        const double edge = m_tail == Tail::down ? bubble.bottom() - 2 : bubble.top() + 2;
        const double tip = m_tail == Tail::down ? bubble.bottom() + kTail : bubble.top() - kTail;
        tail.moveTo(tx - 12, edge);
        tail.lineTo(tx - 16, tip);
        tail.lineTo(tx + 2, edge);
    }
    tail.closeSubpath();
    m_shape = path.united(tail).simplified();

    QBitmap shape(size());
    shape.fill(Qt::color0);
    QPainter p(&shape);
    p.setRenderHint(QPainter::Antialiasing, false);
    // A pixel wider than the pen in paintEvent(), so that the mask does not cut into the painted
    // edge.
    p.setPen(QPen(Qt::color1, 3));
    p.setBrush(Qt::color1);
    p.drawPath(m_shape);
    p.end();
    if (windowEffectsAvailable())
        setMask(shape);
    update();
}

void BalloonWindow::placeBeside(const QRect& character, const tutor::BalloonPlace& place)
{
    using tutor::BalloonSide;
    // The tail's position is counted from the balloon's own corner: with the character's top at
    // 300, a height of 240 and the balloon at y 320, it is 300 + 80 - 320 + 8 = 68.
    const BalloonSide side = place.side;
    const Tail tail = side == BalloonSide::over                                            ? Tail::down
                      : side == BalloonSide::under                                         ? Tail::up
                      : side == BalloonSide::leftOfHead || side == BalloonSide::leftOfFeet ? Tail::right
                                                                                           : Tail::left;
    // The tail points at his face, in his upper third, or from over or under
    // him at a little right of his middle.
    const int tailAt = tail == Tail::left || tail == Tail::right
                           ? character.top() + character.height() / 3 - place.at.y + 8
                           : character.left() + character.width() / 2 + 8 - place.at.x;
    // While balloon and character move together both values stay the same, and the outline need
    // not be built again.
    if (tail != m_tail || tailAt != m_tailAt) {
        m_tail = tail;
        m_tailAt = tailAt;
        reshape();
    }
    move(place.at.x, place.at.y);
}

void BalloonWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void BalloonWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Source mode overwrites the old pixels, alpha included; painting transparent over them would
    // change nothing.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(rect(), Qt::transparent);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    p.setPen(QPen(kEdge, 2));
    p.setBrush(kPaper);
    p.drawPath(m_shape);
    p.setPen(kInk);
    p.setFont(font());
    p.drawText(m_textRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_shown);
}

}  // namespace rz47
