// Bix as the game sees it: set up at start-up, introduced, shown and hidden
// from the Bix menu, and spoken to by the machine as its tutor port.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

#include "ui/tutor/agent.h"
#include "tutor/tutor_hooks.h"

namespace rz47 {

struct TutorOptions {
    AgentOptions agent;
    // The screen the introduction measures, in pixels, and its twips per
    // pixel; by default the primary screen's (1440 twips an inch).
    std::optional<QSize> screenPixels;
    float twipsPerPixelX = 0;
    float twipsPerPixelY = 0;
};

// Where Bix rests after his introduction: in the strip under the machine's
// drawing, at its left, so he covers none of its controls, and short of the
// drawing's right side, where the notebook lies. He is shrunk to the strip
// where the screen leaves little room under the machine, or where the
// character is drawn larger than the strip.
struct RestingPlace {
    QRect room;  // Bix and his balloon stay inside it, screen pixels
    QPoint topLeft;  // where Bix rests
    double scale = 1;  // Bix's size against his drawing
    friend bool operator==(const RestingPlace&, const RestingPlace&) = default;
};
// The drawing is `canvas` on screen (any zoom), `available` the free area of its screen.
RestingPlace restingPlaceUnder(const QRect& canvas, const QRect& available, QSize figure);

// The machine's tutor port from the start: requests go to the loaded
// character, and are dropped while there is none (not loaded yet, or its file
// is missing or corrupt).
class Tutor : public QObject, public TutorHooks, public TutorPort {
    Q_OBJECT
public:
    // `programFolder` is where "genie.acs" lies.
    explicit Tutor(QString programFolder, TutorOptions options = {}, QObject* parent = nullptr);
    ~Tutor() override;

    void loadTutor() override;
    void introduceTutor() override;
    void showTutor() override;
    void hideTutor() override;

    void speak(const std::string& text) override;
    void play(const std::string& animation) override;
    void speakFor(TutorStep step, const std::string& text) override;
    void playFor(TutorStep step, const std::string& animation) override;
    void dropStale(TutorStep step) override;

    // The component, once loaded; null before or when loading failed.
    Agent* agent() const { return m_agent.get(); }

    // Bix rests under this drawing of the machine instead of where he always
    // went, follows it when its window moves or zooms, and stays above that
    // window only, below its dialogs. Call before loadTutor.
    void restBelow(QWidget* canvas);
    std::optional<RestingPlace> restingPlace() const;

    // The machine's drawing at 100 %, and the strip under it Bix rests in.
    static constexpr QSize kDrawing{785, 573};
    static constexpr int kStripLeft = 10, kStripTop = 575, kStripRight = 740;
    // The least height Bix is shrunk to, in pixels.
    static constexpr int kSmallestFigure = 100;

    static constexpr const char* kCharacterId = "genie";
    static constexpr int kLanguageId = 1040;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QString m_folder;
    TutorOptions m_options;
    std::unique_ptr<Agent> m_agent;
    QPointer<QWidget> m_canvas;
    std::optional<RestingPlace> m_rest;  // the place last given to Bix
};

}  // namespace rz47
