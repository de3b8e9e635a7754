// The one window of the game: the operating machine drawn from the control
// table, its menus and its info panel.
//
// The window decides nothing. Each event of a control runs the machine's
// handler for that event with the controls as they are (level text, gear
// text, slider value), then draws the machine's screen data again.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>
#include <QTimer>

#include "model/hint_line.h"
#include "model/machine.h"
#include "tutor/tutor_hooks.h"

class QAction;
class QLabel;
class QPushButton;

namespace rz47 {

class AccessSupport;
class CaptionLabel;
class GearMovie;
class InfoFrame;
class InputSlider;
class LampPictures;
class Menus;
class PictureBox;
class TextCombo;
struct ControlRow;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // `mediaFolder` holds the lamp pictures, the info panel's picture and the
    // gear movies. `tutor` may be null: the game then runs without Bix.
    // The machine's ports are the caller's, the gear movie among them: the
    // window only shows it (movie()).
    MainWindow(Machine& machine, QString mediaFolder, TutorHooks* tutor, QWidget* parent = nullptr);
    ~MainWindow() override;

    Machine& machine() { return m_machine; }
    // The gear movie's player, for the machine's movie port.
    MoviePlayer* movie() const;

    // Draws every display, box, slider and lamp again from the machine's
    // screen data. Call it after changing the machine from outside (a record
    // loaded, say).
    void render();

    // The machine drawn in its high-contrast palette, or its normal one; the
    // "contrasto alto" entry shows which.
    void setHighContrast(bool high);
    bool highContrast() const { return m_machine.screen().contrast == Contrast::high; }

    // The lamp timer, started at construction. Tests stop it and call tick().
    QTimer& lampTimer() { return m_lampTimer; }
    // The lamps' pictures, decoded once for each change of their files.
    LampPictures& lampPictures() const { return *m_lampPictures; }
    bool startedUp() const { return m_startedUp; }
    bool ended() const { return m_ended; }

    // The machine drawing, laid out at the scale that fits the machine area
    // (zoomed from there); its bare margins lie outside the area's view.
    QWidget* canvas() const { return m_canvas; }
    // The part of the client area that shows the drawing: all of it but the
    // side panel while that is shown and the strip under it kept for Bix.
    QWidget* machineArea() const { return m_client; }
    // A panel beside the machine, right of the drawing (the notebook); the
    // window takes it over and shows or hides it with the panel's own
    // show() and hide(). While shown it has the room the drawing fitted to
    // the window's height leaves, or the width of its sizeHint() if that is
    // more, within its minimumWidth() and 60 % of the window; the drawing
    // shrinks to fit the rest. Its font grows with the zoom.
    void setSidePanel(QWidget* panel);
    // Shows the side panel as its show() does, placed first where it will
    // stand: its parts are laid out once, at the size they are painted at,
    // not at the panel's own size and then again beside the drawing.
    void showSidePanel();
    // What Bix must keep off, in screen pixels: the menu bar, the drawing as
    // far as it is shown, the side panel while shown.
    std::vector<QRect> coveredAreas() const;
    QWidget* sidePanel() const { return m_sidePanel; }
    // The layer under every windowed control that holds the drawn items.
    QWidget* drawnLayer() const { return m_drawn; }
    // A control of the drawing by its name in the control table, or null.
    QWidget* control(std::string_view name) const;
    // Keyboard play, names for assistive technology, focus ring and zoom.
    AccessSupport& access() const { return *m_access; }
    // The menu bar's titles and entries; a part beside the window puts its
    // own titles on the bar through it.
    Menus& menus() const { return *m_menus; }

public slots:
    // One step of the lamps: the machine picks the pattern, the pictures are
    // taken as their files are now.
    void tick();
    // Shows a short message on the line under the machine, without a box to
    // close, over the machine's hint until the pupil's next action or for a
    // few seconds (HintLine).
    void showNotice(const QString& text);
    // Presses "esperimento" as the pupil's click does.
    void pressExperiment();

signals:
    void apriTriggered();
    void salvaTriggered();
    // "torna al record": back to the record whose machine the pupil left.
    void tornaTriggered();
    // The start-up sequence has run: the machine is started and the tutor
    // introduced.
    void startUpDone();
    // The pupil chose the other palette.
    void highContrastChosen(bool high);
    // The drawing was laid out at another scale, or the side panel came or went.
    void drawingMoved();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The drawing from the control table, in steps: the desk that holds it,
    // each control as its widget, the controls worked by name, the hint line.
    void buildCanvas();
    void buildDesk();
    QWidget* makeControl(const ControlRow& row, QWidget* parent);
    QWidget* makeSlider(QWidget* parent);
    void findControls();
    void buildHintLine();
    // The line under the machine as HintLine has it now.
    void showHintLine();
    void buildMenus();
    void connectControls();
    void startUp();
    void raiseDisplays();
    void renderLamps(bool reload);
    Controls readControls() const;
    void raiseEvent(const std::function<void(Machine&, const Controls&)>& handler);
    void showLamp(std::size_t index, const std::string& fileName);
    void placeHintLine();
    void applyFixedColours();
    void layOutDesk();
    void layOutDesk(bool panelShown);
    void zoomSidePanel();
    void escape();
    void hideInfo();
    void esci();

    Machine& m_machine;
    QString m_mediaFolder;
    TutorHooks* m_tutor;

    QWidget* m_desk = nullptr;  // the client area: the machine area and the side panel
    QWidget* m_client = nullptr;  // the machine area, holding the canvas
    QWidget* m_strip = nullptr;  // under it, Bix's room where the drawing leaves him none beside it
    QWidget* m_sidePanel = nullptr;
    qreal m_panelPoints = 0;  // the side panel's font size at 100 %
    QWidget* m_canvas = nullptr;
    QWidget* m_drawn = nullptr;  // holds the drawn items, under every windowed control
    std::map<std::string, QWidget*, std::less<>> m_controls;

    CaptionLabel* m_out1 = nullptr;
    CaptionLabel* m_out2 = nullptr;
    CaptionLabel* m_in1 = nullptr;
    TextCombo* m_combo1 = nullptr;
    TextCombo* m_combo2 = nullptr;
    InputSlider* m_slider = nullptr;
    QPushButton* m_exp = nullptr;
    QPushButton* m_cmbm = nullptr;
    GearMovie* m_movie = nullptr;
    InfoFrame* m_frame = nullptr;
    QLabel* m_hint = nullptr;
    HintLine m_hintLine;
    QElapsedTimer m_lineClock;  // the hint line's clock
    QTimer m_noticeTimer;  // draws the line again as a notice's time ends
    AccessSupport* m_access = nullptr;
    std::unique_ptr<Menus> m_menus;
    std::array<PictureBox*, 8> m_lamps{};
    std::array<std::string, 8> m_lampShown{};
    QImage m_startPicture;  // the lamps' picture until the first tick
    LampPictures* m_lampPictures = nullptr;

    QTimer m_lampTimer;
    bool m_rendering = false;
    bool m_startedUp = false;
    bool m_displaysRaised = false;
    bool m_ended = false;
};

}  // namespace rz47
