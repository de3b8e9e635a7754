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

QSize BalloonWindow::sizeBeside(const QFont& font, const QString& words, int textWidth)
{
    const QFontMetrics metrics(font);
    const QRect text = metrics.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, words);
    return {std::max(text.width(), 60) + 2 * kPadding + 2 + kTail,
            std::max(text.height(), metrics.height()) + 2 * kPadding + 2};
}

void BalloonWindow::reshape()
{
    const QFontMetrics metrics(font());
    const QRect text = metrics.boundingRect(QRect(0, 0, m_textWidth, 100000), Qt::TextWordWrap, m_words);
    const int width = std::max(text.width(), 60) + 2 * kPadding;
    const int height = std::max(text.height(), metrics.height()) + 2 * kPadding;
    const bool left = m_tail == Tail::left;
    setFixedSize(width + 2 + (left ? kTail : 0), height + (left ? 0 : kTail) + 2);
    const int top = m_tail == Tail::up ? kTail + 1 : 1;
    const int leftEdge = left ? kTail + 1 : 1;
    m_textRect = QRect(leftEdge + kPadding, top + kPadding, width - 2 * kPadding, height - 2 * kPadding);

    const QRectF bubble(leftEdge, top, width, height);
    QPainterPath path;
    path.addRoundedRect(bubble, kRadius, kRadius);
    QPainterPath tail;
    if (left) {
        const double ty = std::clamp(m_tailAt, kRadius + 14, height - kRadius - 4);
        tail.moveTo(bubble.left() + 2, ty - 12);
        tail.lineTo(bubble.left() - kTail, ty - 16);
        tail.lineTo(bubble.left() + 2, ty + 2);
    } else {
        const double tx = std::clamp(m_tailAt, kRadius + 14, width - kRadius - 4);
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
    p.setPen(QPen(Qt::color1, 3));
    p.setBrush(Qt::color1);
    p.drawPath(m_shape);
    p.end();
    if (windowEffectsAvailable())
        setMask(shape);
    update();
}

void BalloonWindow::placeBeside(const QRect& character, const QRect& screen)
{
    // The tail points at the character's head, a little right of its middle.
    const int head = character.left() + character.width() / 2 + 8;
    const bool above = character.top() - height() >= screen.top();
    int x = std::clamp(head - 40, screen.left(), std::max(screen.left(), screen.right() + 1 - width()));
    const int tailX = head - x + 8;
    const Tail tail = above ? Tail::down : Tail::up;
    if (tail != m_tail || tailX != m_tailAt || m_textWidth != kTextWidth) {
        m_tail = tail;
        m_tailAt = tailX;
        m_textWidth = kTextWidth;
        reshape();
    }
    const int y = above ? character.top() - height() + 6 : character.top() + character.height() - 6;
    move(x, std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - height())));
}

void BalloonWindow::placeRightOf(const QRect& character, const QRect& room)
{
    const int x = character.right() + 1 - character.width() / 8;
    const int textWidth = std::clamp(room.right() + 1 - x - kTail - 2 * kPadding - 4, 120, 3 * kTextWidth);
    // The tail points at the character's face, in its upper third.
    const int head = character.top() + character.height() / 3;
    const int top = std::clamp(head - 24, room.top(), std::max(room.top(), room.bottom() + 1 - height()));
    const int tailY = head - top + 8;
    if (m_tail != Tail::left || m_tailAt != tailY || m_textWidth != textWidth) {
        m_tail = Tail::left;
        m_tailAt = tailY;
        m_textWidth = textWidth;
        reshape();
        // The height may have changed with the width.
        const int settled = std::clamp(head - 24, room.top(), std::max(room.top(), room.bottom() + 1 - height()));
        if (settled != top) {
            m_tailAt = head - settled + 8;
            reshape();
        }
        move(x, settled);
        return;
    }
    move(x, top);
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
