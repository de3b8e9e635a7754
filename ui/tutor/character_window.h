// The window Bix lives in: frameless, shaped to the figure, showing one
// pre-drawn frame at a time. It stays above the game's window it is given
// as owner, and below that window's dialogs.
#pragma once

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/tutor/frame_drawing.h"

namespace rz47 {

// Whether the windowing system can shape, fade and stack our windows: the
// headless platforms of tests and servers cannot, and say so on every call.
bool windowEffectsAvailable();

// A drawn frame kept small while it waits to be shown: of each line only the
// pixels from its first to its last that are not fully transparent, the rest
// of the line being transparent. Bix fills under a third of his box. Frames
// packed into one pool share the lines they have in common at the same height
// (most of Bix stays still from one frame to the next).
class PackedPicture {
    struct Line {
        std::uint32_t first = 0;  // into the pool's pixels
        std::uint16_t start = 0;
        std::uint16_t length = 0;
    };

public:
    class Pool {
    public:
        // Gives back the room kept for further pictures; those packed later
        // share no line with the earlier ones.
        void finish();

    private:
        friend class PackedPicture;
        // The pixels in blocks of one size, a line never split across two:
        // a pool that grows never holds its old pixels and a larger copy at
        // once, as one growing array would.
        static constexpr std::size_t kBlockPixels = std::size_t(1) << 18;
        std::uint32_t append(const QRgb* pixels, std::size_t count);
        const QRgb* at(std::uint32_t first) const { return m_blocks[first / kBlockPixels].data() + first % kBlockPixels; }

        std::vector<std::vector<QRgb>> m_blocks;
        std::vector<std::vector<Line>> m_rows;  // the lines kept so far, by height
    };

    PackedPicture() = default;
    // From a premultiplied ARGB picture, into a pool of its own or a shared one.
    explicit PackedPicture(const QImage& image, std::shared_ptr<Pool> pool = std::make_shared<Pool>());

    QSize size() const { return m_size; }
    qreal devicePixelRatio() const { return m_ratio; }
    // The picture again, pixel for pixel, written into `image`, which is made
    // anew only when it is not already of this size and format.
    void unpackInto(QImage& image) const;

private:
    QSize m_size;
    qreal m_ratio = 1.0;
    std::vector<Line> m_lines;
    std::shared_ptr<const Pool> m_pool;
};

// The character's pictures, drawn from its SVG frames at one size, with the
// outline of each. Safe to make on any thread.
struct DrawnFrames {
    std::vector<PackedPicture> pictures;
    std::vector<QRegion> shapes;
};
// Drawn with `draw`, the SVG module's function (frame_drawing.h). Empty when
// there is no such function, when any frame is not a drawing, or when
// `stopped`, asked before each frame, says to give up.
DrawnFrames drawFrames(const std::vector<std::string>& svgs, QSize size, qreal pixelRatio, DrawSvg draw,
                       const std::function<bool()>& stopped = {});

class CharacterWindow : public QWidget {
    Q_OBJECT
public:
    explicit CharacterWindow(QSize size, QWidget* parent = nullptr);

    // All of one size, which becomes the window's.
    void setFrames(DrawnFrames frames);
    // Lets the pictures go (the window must be hidden); setFrames brings them back.
    void releaseFrames();
    bool hasFrames() const { return !m_frames.pictures.empty(); }

    void setFrame(int index);
    int frame() const { return m_frame; }

signals:
    // The pupil dragged Bix out of the way; the new top-left corner.
    void dragged(QPoint topLeft);
    // A click that dragged nothing.
    void clicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void applyShape();

    // The figure's outline per frame: where the desktop cannot blend windows,
    // the window takes this shape instead of showing a box around Bix.
    DrawnFrames m_frames;
    QImage m_shown;  // the frame on screen, unpacked
    int m_frame = -1;
    QPoint m_grab;  // where in the window the press took hold
    bool m_pressed = false;
    bool m_dragging = false;
};

}  // namespace rz47
