// The size of the machine drawing: fitted to the window's room, and zoomed
// from there for pupils who see poorly. The whole drawing (places, sizes,
// fonts, borders and pictures alike) is laid out again at each scale, so it
// stays as crisp at three times its size as at its own.
//
// At the fitted size the drawing is whole in its room and nothing scrolls.
// Zoomed (125 % to 300 % of the fitted size), the drawing may not fit: the
// machine's area then scrolls by itself, by the wheel and, with the focus on
// the area, by the arrow and page keys, and keeps the focused control in sight.
// The area takes the focus only then, by a click on the bare drawing or by
// Tab, just before the machine's first control.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "ui/machine/control_table.h"

class QLabel;
class QScrollBar;

namespace rz47 {

inline constexpr int kZoomNormal = 100;
inline constexpr int kZoomLargest = 300;
inline constexpr int kZoomStep = 25;

// The zoom a step up or down from `percent`, held within 100 % to 300 %.
constexpr int zoomedIn(int percent) { return percent + kZoomStep > kZoomLargest ? kZoomLargest : percent + kZoomStep; }
constexpr int zoomedOut(int percent) { return percent - kZoomStep < kZoomNormal ? kZoomNormal : percent - kZoomStep; }

// The least and the most the window shrinks or grows the drawing to fit.
inline constexpr double kLeastFit = 0.5;
inline constexpr double kMostFit = 8.0;

// A rectangle in twips as pixels at `scale` (1 is 15 twips to a pixel). The
// edges are rounded, not the size, so neighbours that touch in the drawing
// still touch when zoomed, and a control at 2 has exactly twice its
// rectangle at 1.
QRect zoomedRect(const TwipRect& twips, double scale);
// The machine canvas at `scale`.
QSize zoomedCanvasSize(double scale);
// What the window fits (drawingTwips()) at `scale`, in the canvas's pixels.
QRect drawingRect(double scale);
// The largest scale at which the drawing fits into `room`, held within
// kLeastFit to kMostFit.
double fittedScale(QSize room);

// Places one control of the drawing at `scale`: its box (a label its top
// left corner, its size following its caption in the zoomed font, within its
// screen), its font and a shape's border width.
void placeControl(QWidget& widget, const ControlRow& row, double scale);

// The machine area's own scrolling of the drawing, for a zoomed drawing that
// does not fit: two scroll bars, the mouse wheel, the keys while the area has
// the focus, and following the focus.
class CanvasScroller : public QObject {
    Q_OBJECT
public:
    CanvasScroller(QWidget* client, QWidget* canvas);

    // The part of the canvas that is shown (drawingRect()), in the canvas's
    // pixels; the canvas's bare margins beyond it stay out of sight.
    void setContent(const QRect& content);
    // Scrolls the least needed to show `widget`, a control of the canvas.
    void ensureVisible(const QWidget* widget);
    QPoint offset() const;
    // Whether the drawing is larger than the area, which then scrolls.
    bool scrolling() const;
    // Lays the scroll bars out again after the canvas or client changed size.
    void refresh();
    // A line of text under the drawing (the hint line), a child of the
    // canvas given its place `box` in the drawing at the scale in force and
    // its font. Zoomed wider than the area, the drawing would carry it out
    // of sight: the line keeps to the part of its row the area shows, wraps
    // to that width, and grows down as its text needs, the area scrolling
    // down as far as its last line. Called again as its box, font or text
    // changes.
    void setLine(QLabel* line, const QRect& box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void moveCanvas();
    bool scrollByKey(int key);
    // The line's box in the canvas for an area `shownWidth` pixels wide,
    // its left still to be set by the scroll.
    QRect lineBox(int shownWidth) const;

    QPointer<QWidget> m_client;
    QPointer<QWidget> m_canvas;
    QScrollBar* m_horizontal;
    QScrollBar* m_vertical;
    QWidget* m_ring;  // shown inside the area's edge while the area has the focus
    QRect m_content;
    QPointer<QLabel> m_line;
    QRect m_lineBox;  // the line's place in the drawing
    QRect m_linePlaced;  // the line's box as the area shows it, less the scroll
};

}  // namespace rz47
