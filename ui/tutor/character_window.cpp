/*
 * Draws a character's SVG frames into packed pictures and shows them one at a time in a frameless
 * window that can be clicked or dragged. drawFrames() renders each SVG, takes its outline as the
 * window's shape and packs its pixels into a pool the frames share. setFrames() gives the result
 * to the window; setFrame() then unpacks one picture into m_shown for paintEvent() and hands its
 * shape to the window system. Pictures and shapes share one index, and a frame number set before
 * the pictures arrive is kept until they do.
 */
#include "ui/tutor/character_window.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <algorithm>

namespace rz47 {

namespace {

// Only solid pixels, one rectangle per run of them on each line: the drawing
// is opaque with dark outlines, so the soft edge left outside the shape is a
// fraction of a pixel. In the window's own pixels, whatever the screen's
// scale the frame was drawn at.
QRegion outline(const QImage& image)
{
    // A frame of 300 by 400 pixels at a ratio of 2 covers 150 by 200 in the window.
    const QSize logical = (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
    const QImage sized =
        (image.size() == logical ? image : image.scaled(logical, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))
            .convertToFormat(QImage::Format_ARGB32);
    std::vector<QRect> runs;
    for (int y = 0; y < sized.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(sized.constScanLine(y));
        int x = 0;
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
    // setRects() expects its rectangles sorted by line, then from left to right, without overlaps,
    // which is the order the loops above produce.
    region.setRects(runs.data(), static_cast<int>(runs.size()));
    return region;
}

}  // namespace

// To be called after the last picture is packed: the rows serve only to find equal lines while
// packing. Lines hold positions, not pointers, so the last block may move as it shrinks.
void PackedPicture::Pool::finish()
{
    if (!m_blocks.empty())
        m_blocks.back().shrink_to_fit();
    m_rows = {};
}

std::uint32_t PackedPicture::Pool::append(const QRgb* pixels, std::size_t count)
{
    // A line is at most 65535 pixels, well within a block; a block is never
    // quite full, so that even an empty line starts inside one.
    if (m_blocks.empty() || m_blocks.back().size() + count >= kBlockPixels) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(kBlockPixels);
    }
    std::vector<QRgb>& block = m_blocks.back();
    // Counts whole blocks, including the unused end of earlier ones: with 100 pixels in the third
    // block the position is 2 * kBlockPixels + 100.
    const auto first = static_cast<std::uint32_t>((m_blocks.size() - 1) * kBlockPixels + block.size());
    block.insert(block.end(), pixels, pixels + count);
    return first;
}

PackedPicture::PackedPicture(const QImage& image, std::shared_ptr<Pool> pool)
    : m_size(image.size()), m_ratio(image.devicePixelRatio())
{
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    Q_ASSERT(image.width() <= 0xFFFF);
    if (pool->m_rows.size() < static_cast<std::size_t>(image.height()))
        pool->m_rows.resize(static_cast<std::size_t>(image.height()));
    m_lines.resize(static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        int start = 0;
        int end = image.width();
        // Only the stretch between the transparent ends is stored: pixels 40 to 99 of a line give
        // start 40 and length 60. In an empty line start runs to the full width and the length is
        // 0.
        while (start < end && line[start] == 0)
            ++start;
        while (end > start && line[end - 1] == 0)
            --end;
        Line l;
        l.start = static_cast<std::uint16_t>(start);
        l.length = static_cast<std::uint16_t>(end - start);
        // A line is compared only with those kept at the same height, from this pool's earlier
        // pictures; an equal line at another height is stored again.
        auto& kept = pool->m_rows[static_cast<std::size_t>(y)];
        const auto same = std::find_if(kept.begin(), kept.end(), [&](const Line& k) {
            return k.start == l.start && k.length == l.length && std::equal(line + start, line + end, pool->at(k.first));
        });
        if (same != kept.end()) {
            l.first = same->first;
        } else {
            l.first = pool->append(line + start, static_cast<std::size_t>(end - start));
            kept.push_back(l);
        }
        m_lines[static_cast<std::size_t>(y)] = l;
    }
    m_pool = std::move(pool);
}

void PackedPicture::unpackInto(QImage& image) const
{
    // An image that fits is used again, so changing frames need not allocate; a null one, as after
    // releaseFrames(), is made here.
    if (image.size() != m_size || image.format() != QImage::Format_ARGB32_Premultiplied)
        image = QImage(m_size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(m_ratio);
    for (int y = 0; y < m_size.height(); ++y) {
        const Line& l = m_lines[static_cast<std::size_t>(y)];
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Every pixel of the line is written, since the image may still hold another frame: for
        // start 40, length 60 and width 300, zeros go to 0-39 and 100-299.
        std::fill(line, line + l.start, QRgb(0));
        if (l.length > 0)
            std::copy_n(m_pool->at(l.first), l.length, line + l.start);
        std::fill(line + l.start + l.length, line + m_size.width(), QRgb(0));
    }
}

// Gives a picture and a shape for every SVG or nothing at all: a missing draw function, a stop or
// one failed frame returns an empty result, which setFrames() ignores.
DrawnFrames drawFrames(const std::vector<std::string>& svgs, QSize size, qreal pixelRatio, DrawSvg draw,
                       const std::function<bool()>& stopped)
{
    if (!draw)
        return {};
    DrawnFrames out;
    const auto pool = std::make_shared<PackedPicture::Pool>();
    out.pictures.reserve(svgs.size());
    out.shapes.reserve(svgs.size());
    for (const auto& svg : svgs) {
        // Asked once before each frame, so a stop waits for the frame being drawn.
        if (stopped && stopped())
            return {};
        QImage image(size * pixelRatio, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return {};
        // Set before the painter starts, so that the target is in window units and still fills the
        // larger image.
        image.setDevicePixelRatio(pixelRatio);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF target(QPointF(0, 0), QSizeF(size));
        if (!draw(svg.data(), svg.size(), &painter, &target))
            return {};
        painter.end();
        out.shapes.push_back(outline(image));
        out.pictures.emplace_back(image, pool);
    }
    pool->finish();
    return out;
}

bool windowEffectsAvailable()
{
    // The first answer is kept, so the first call must come once the application object exists and
    // the platform is known.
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
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    // Bix never keeps the program running once the game's window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Bix"));
    setFixedSize(size);
}

void CharacterWindow::setFrames(DrawnFrames frames)
{
    if (frames.pictures.empty())
        return;
    m_frames = std::move(frames);
    const PackedPicture& first = m_frames.pictures.front();
    setFixedSize((QSizeF(first.size()) / first.devicePixelRatio()).toSize());
    const int wanted = m_frame;
    // The old index refers to the old shapes; -1 keeps setFrame() from returning early or
    // comparing with them.
    m_frame = -1;
    setFrame(std::max(0, wanted));
}

void CharacterWindow::releaseFrames()
{
    // m_frame stays, so that the next setFrames() opens on the same frame.
    m_frames = {};
    m_shown = QImage();
}

void CharacterWindow::setFrame(int index)
{
    if (index < 0 || index >= static_cast<int>(m_frames.pictures.size())) {
        m_frame = index;  // shown once the pictures are there
        m_shown = QImage();
        return;
    }
    if (index == m_frame)
        return;
    const auto& shapes = m_frames.shapes;
    // An unchanged shape is not sent to the window system again. The old index is checked first,
    // as it may be -1 or a number that waited for its pictures.
    const bool sameShape = m_frame >= 0 && m_frame < static_cast<int>(shapes.size()) &&
                           shapes[static_cast<std::size_t>(m_frame)] == shapes[static_cast<std::size_t>(index)];
    m_frame = index;
    m_frames.pictures[static_cast<std::size_t>(index)].unpackInto(m_shown);
    if (!sameShape)
        applyShape();
    update();
}

void CharacterWindow::applyShape()
{
    // The shape goes to the window system only. As the widget's own mask it
    // would clip every paint too, and the painter keeps a copy of a clip of
    // many pieces, line by line, several times the frame's own size.
    if (m_frame < 0 || m_frame >= static_cast<int>(m_frames.shapes.size()) || !windowEffectsAvailable())
        return;
    // Before the native window exists there is nothing to shape; event() calls again when it does.
    if (QWindow* window = windowHandle())
        window->setMask(m_frames.shapes[static_cast<std::size_t>(m_frame)]);
}

bool CharacterWindow::event(QEvent* event)
{
    // A native window made anew (the first show, a change of stacking)
    // takes the frame's shape again.
    if (event->type() == QEvent::WinIdChange)
        applyShape();
    return QWidget::event(event);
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
    // A small shake of the hand still counts as a click. Once dragging has begun, the distance no
    // longer matters.
    if (!m_dragging && (event->position().toPoint() - m_grab).manhattanLength() < QApplication::startDragDistance())
        return;
    m_dragging = true;
    // Keeps the grabbed point under the pointer: a pointer at (500, 400) with a grab at (30, 50)
    // puts the corner at (470, 350).
    const QPoint topLeft = event->globalPosition().toPoint() - m_grab;
    move(topLeft);
    emit dragged(topLeft);
}

void CharacterWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // Worked out before the flags are cleared, and the end of a drag is no click.
    const bool click = m_pressed && !m_dragging && event->button() == Qt::LeftButton;
    m_pressed = m_dragging = false;
    if (click)
        emit clicked();
}

void CharacterWindow::paintEvent(QPaintEvent*)
{
    if (m_shown.isNull())
        return;
    QPainter painter(this);
    // Copies the frame's alpha as it is, so nothing of the previous frame shows through.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_shown);
}

}  // namespace rz47
