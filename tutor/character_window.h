// The window Bix lives in: frameless, on top of everything, shaped to the
// figure, showing one pre-drawn frame at a time.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QWidget>
#include <vector>

namespace rz47 {

// Whether the windowing system can shape, fade and stack our windows: the
// headless platforms of tests and servers cannot, and say so on every call.
bool windowEffectsAvailable();

class CharacterWindow : public QWidget {
    Q_OBJECT
public:
    // One image per frame, all of one size.
    explicit CharacterWindow(const std::vector<QImage>& frames, QWidget* parent = nullptr);

    void setFrame(int index);
    int frame() const { return m_frame; }

signals:
    // The pupil dragged Bix out of the way; the new top-left corner.
    void dragged(QPoint topLeft);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::vector<QPixmap> m_frames;
    // The figure's outline per frame: where the desktop cannot blend windows,
    // the window takes this shape instead of showing a box around Bix.
    std::vector<QRegion> m_shapes;
    int m_frame = -1;
    QPoint m_grab;  // where in the window the drag took hold
    bool m_dragging = false;
};

} // namespace rz47
