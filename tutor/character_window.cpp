/*
 * Draws SVG frames into pictures with matching outlines, and shows one at a time in a frameless
 * window that can be dragged or clicked. Pictures and outlines share an index: setFrame() chooses
 * it, cuts the window to the outline and asks for a repaint, and paintEvent() copies the picture.
 * An index chosen before the pictures arrive is kept until setFrames() brings them. A press ends
 * as a drag or a click, not both.
 */
#include "tutor/character_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

namespace rz47 {

namespace {

// Only solid pixels, one rectangle per run of them on each line: the drawing
// is opaque with dark outlines, so the soft edge left outside the shape is a
// fraction of a pixel. In the window's own pixels, whatever the screen's
// scale the frame was drawn at.
QRegion outline(const QImage& image)
{
    // 320 x 400 pixels at a ratio of 2 give 160 x 200, the units a window mask is measured in.
    const QSize logical = (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
    const QImage sized = (image.size() == logical ? image : image.scaled(logical, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
                             .convertToFormat(QImage::Format_ARGB32);
    std::vector<QRect> runs;
    for (int y = 0; y < sized.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(sized.constScanLine(y));
        int x = 0;
        // Alphas of 0, 200, 255, 90, 255 give two runs: one at 1, two wide, and one at 4, one
        // wide.
        while (x < sized.width()) {
            while (x < sized.width() && qAlpha(line[x]) < 128)
                ++x;
            const int start = x;
            while (x < sized.width() && qAlpha(line[x]) >= 128)
                ++x;
            if (x > start)
                runs.emplace_back(start, y, x - start, 1);
        }
    }
    QRegion region;
    // setRects() needs rectangles that do not overlap, sorted by line and then from left to right,
    // which is the order of the scan above.
    region.setRects(runs.data(), static_cast<int>(runs.size()));
    return region;
}

} // namespace

// One bad frame empties the whole result, and setFrames() ignores an empty set, so the window
// never holds half a character.
DrawnFrames drawFrames(const std::vector<std::string>& svgs, QSize size, qreal pixelRatio)
{
    DrawnFrames out;
    out.images.reserve(svgs.size());
    out.shapes.reserve(svgs.size());
    for (const auto& svg : svgs) {
        QSvgRenderer renderer(QByteArray::fromStdString(svg));
        QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
        if (!renderer.isValid() || image.isNull())
            return {};
        image.setDevicePixelRatio(pixelRatio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
        painter.end();
        // The outline is read first, as the next line moves the picture away.
        out.shapes.push_back(outline(image));
        out.images.push_back(std::move(image));
    }
    return out;
}

// The first answer is kept for good, so the application object must exist before the first call.
bool windowEffectsAvailable()
{
    static const bool available = [] {
        const QString platform = QGuiApplication::platformName();
        return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    }();
    return available;
}

CharacterWindow::CharacterWindow(QSize size, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Appearing must not take the keyboard from the window in use.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    // Bix never keeps the program running once the game's window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Bix"));
    setFixedSize(size);
}

void CharacterWindow::setFrames(DrawnFrames frames)
{
    if (frames.images.empty())
        return;
    m_frames = std::move(frames);
    setFixedSize((QSizeF(m_frames.images.front().size()) / m_frames.images.front().devicePixelRatio()).toSize());
    const int wanted = m_frame;
    // Forgetting the old index makes setFrame() apply the new picture and mask even when the
    // number is unchanged.
    m_frame = -1;
    setFrame(std::max(0, wanted));
}

// m_frame is kept, so a later setFrames() returns to the same frame. Until then nothing is
// painted.
void CharacterWindow::releaseFrames()
{
    m_frames = {};
}

void CharacterWindow::setFrame(int index)
{
    if (index < 0 || index >= static_cast<int>(m_frames.images.size())) {
        m_frame = index;  // shown once the pictures are there
        return;
    }
    if (index == m_frame)
        return;
    const auto& shapes = m_frames.shapes;
    // m_frame may be an index kept from before the pictures came, hence the range test. Frames
    // with equal outlines leave the mask alone.
    const bool sameShape = m_frame >= 0 && m_frame < static_cast<int>(shapes.size()) &&
                           shapes[static_cast<std::size_t>(m_frame)] == shapes[static_cast<std::size_t>(index)];
    m_frame = index;
    if (!sameShape && windowEffectsAvailable())
        setMask(shapes[static_cast<std::size_t>(index)]);
    update();
}

void CharacterWindow::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton;
    m_dragging = false;
    m_grab = event->position().toPoint();
}

void CharacterWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_pressed || !(event->buttons() & Qt::LeftButton))
        return;
    // Small movements still count as a click. With a drag distance of 10, moving 6 across and 3
    // down does not start a drag; 6 and 4 does.
    if (!m_dragging && (event->position().toPoint() - m_grab).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    // The grabbed point stays under the pointer: held at (40, 60) with the pointer at (500, 300),
    // the window goes to (460, 240).
    const QPoint topLeft = event->globalPosition().toPoint() - m_grab;
    move(topLeft);
    emit dragged(topLeft);
}

void CharacterWindow::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click = m_pressed && !m_dragging && event->button() == Qt::LeftButton;
    m_pressed = m_dragging = false;
    if (click)
        emit clicked();
}

void CharacterWindow::paintEvent(QPaintEvent*)
{
    if (m_frame < 0 || m_frame >= static_cast<int>(m_frames.images.size()))
        return;
    QPainter painter(this);
    // Copies the clear pixels too instead of blending, so no earlier frame shows through them.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_frames.images[static_cast<std::size_t>(m_frame)]);
}

} // namespace rz47
