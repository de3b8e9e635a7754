// Everything that opens the machine to pupils who cannot use a mouse or see
// it well, in one place beside the window: keyboard play, names for
// assistive technology, the visible focus and the zoom.
//
// It adds to the window and changes none of its rules: every key ends in the
// same event of the machine a mouse click raises.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include <QFont>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSize>

#include "model/control_table.h"

class QAction;
class QMainWindow;
class QWidget;

namespace rz47 {

class CanvasScroller;
class FocusRing;
class Menus;

// The machine's window as the access code sees it: the widgets it works on,
// which live as long as the window, and the controls by their names in the
// control table.
struct MachineView {
    QMainWindow& window;
    QWidget& machineArea;  // the part of the client area that shows the drawing
    QWidget& canvas;  // the fixed drawing
    QWidget& drawnLayer;  // the drawing's layer of drawn items
    std::function<QWidget*(std::string_view)> control;  // null for a name not in the table
};

class AccessSupport : public QObject {
    Q_OBJECT
public:
    // Puts the "vista" titles on the bar through `menus`.
    AccessSupport(MachineView view, Menus& menus);

    // The drawing's zoom in percent of its fitted size, 100 to 300 in steps of 25.
    int zoom() const { return m_zoom; }
    void setZoom(int percent);
    // The scale at which the drawing fills the machine's area; the window
    // sets it as its room changes.
    double fittedScale() const { return m_fit; }
    void setFittedScale(double scale);
    // The scale the drawing is laid out at: the fitted one, zoomed.
    double scale() const { return m_fit * m_zoom / 100.0; }

    // Tells assistive technology of every display whose caption changed
    // since the last call. The window calls it after it draws.
    void captionsShown();

    FocusRing* focusRing() const;
    CanvasScroller* scroller() const;

    // "vista › contrasto alto": whether it is ticked. Setting it raises no
    // signal.
    bool highContrast() const;
    void showHighContrast(bool high);

signals:
    // A display's caption changed and assistive technology was told.
    void captionAnnounced(QWidget* display);
    // The zoom went to another step.
    void zoomChanged(int percent);
    // The pupil ticked or cleared "contrasto alto".
    void highContrastChosen(bool high);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildViewMenu(Menus& menus);
    void focusMoved(QWidget* now);
    void openFaces();
    void startPlacing();
    void layOut();
    void placeInside(QWidget* panel);
    QWidget* controlOf(QWidget* widget) const;

    MachineView m_view;
    // Both live in the window's client area, which goes before this object
    // when the window is destroyed; focus may still move meanwhile.
    QPointer<FocusRing> m_ring;
    QPointer<CanvasScroller> m_scroller;
    QAction* m_zoomIn = nullptr;
    QAction* m_zoomOut = nullptr;
    QAction* m_zoomNormal = nullptr;
    QAction* m_contrast = nullptr;
    QHash<QWidget*, QString> m_captions;  // the display captions last announced
    int m_zoom = 100;
    double m_fit = 1.0;
    double m_laidOut = 0;  // the scale the controls were last placed at
    bool m_placing = false;  // set once the window is first exposed, or has its size as maximized
    bool m_shown = false;
    QSize m_shownAt;  // the window's size as it was first shown
    std::vector<QFont> m_faces;  // opened while the window is mapped, until the controls are placed
    QHash<QWidget*, double> m_placedInside;  // the scale each panel's own controls were last placed at
};

}  // namespace rz47
