// Zoom for pupils who see poorly: the whole machine drawing (places, sizes,
// fonts, borders and pictures alike) drawn at 100 % to 300 % of its size.
//
// At 100 %, the drawing as designed, nothing here changes what the window
// shows: the canvas sits at the client area's corner and never scrolls.
// Larger, the canvas may not fit, and the client area gets scroll bars of its
// own and keeps the focused control in sight.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

#include "ui/machine/control_table.h"

class QScrollBar;

namespace rz47 {

inline constexpr int kZoomNormal = 100;
inline constexpr int kZoomLargest = 300;
inline constexpr int kZoomStep = 25;

// The zoom a step up or down from `percent`, held within 100 % to 300 %.
constexpr int zoomedIn(int percent) { return percent + kZoomStep > kZoomLargest ? kZoomLargest : percent + kZoomStep; }
constexpr int zoomedOut(int percent) { return percent - kZoomStep < kZoomNormal ? kZoomNormal : percent - kZoomStep; }

// A rectangle in twips as pixels at `percent`. The edges are rounded, not the
// size, so neighbours that touch in the drawing still touch when zoomed, and
// a control at 200 % has exactly twice its rectangle at 100 %.
QRect zoomedRect(const TwipRect& twips, int percent);
// The machine canvas at `percent`.
QSize zoomedCanvasSize(int percent);

// Places one control of the drawing at `percent`: its box (a label its top
// left corner, its size following its caption in the zoomed font), its font
// and a shape's border width.
void placeControl(QWidget& widget, const ControlRow& row, int percent);

// The client area's own scrolling of the canvas, for a zoomed drawing that
// does not fit: two scroll bars, the mouse wheel, and following the focus.
class CanvasScroller : public QObject {
    Q_OBJECT
public:
    CanvasScroller(QWidget* client, QWidget* canvas);

    // Scrolling is on only while the drawing is zoomed.
    void setZoomed(bool zoomed);
    // Scrolls the least needed to show `widget`, a control of the canvas.
    void ensureVisible(const QWidget* widget);
    QPoint offset() const;
    // Lays the scroll bars out again after the canvas or client changed size.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveCanvas();

    QPointer<QWidget> m_client;
    QPointer<QWidget> m_canvas;
    QScrollBar* m_horizontal;
    QScrollBar* m_vertical;
    bool m_zoomed = false;
};

}  // namespace rz47
