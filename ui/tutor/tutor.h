// Bix as the game sees it: set up at start-up, introduced, shown and hidden
// from the Bix menu, and spoken to by the machine as its tutor port.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "ui/tutor/agent.h"
#include "tutor/standing_place.h"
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

    // Bix stays above `window` only, below its dialogs, and keeps off what
    // `covered` names (screen pixels) and off every dialog of the program:
    // wherever he is sent onto any of it, he stands at the nearest free
    // place instead, smaller if he must (tutor/standing_place.h). Call
    // before loadTutor.
    void keepClear(QWidget* window, std::function<std::vector<QRect>()> covered);
    // Where Bix stands when sent to `sentTo`, as things lie now; none when
    // he keeps clear of nothing or finds no free place.
    std::optional<Agent::Placed> placeFor(QPoint sentTo) const;

public slots:
    // What Bix keeps off has moved: he is placed again.
    void coveredChanged();

public:

    static constexpr const char* kCharacterId = "genie";
    static constexpr int kLanguageId = 1040;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isBix(const QWidget* window) const;
    void keepAgentClear();
    // What Bix keeps clear of now, inside the screen he stands on.
    struct Kept {
        tutor::Area bounds;
        std::vector<tutor::Area> taken;
    };
    Kept kept() const;
    tutor::BalloonPlace balloonFor(const QRect& figure, QSize balloon) const;

    // How wide the lines of his balloon may be, narrow and tall to wide and low.
    static constexpr int kBalloonTextWidths[] = {230, 360, 520};

    QString m_folder;
    TutorOptions m_options;
    std::unique_ptr<Agent> m_agent;
    QPointer<QWidget> m_window;
    std::function<std::vector<QRect>()> m_covered;
    std::vector<QSize> m_balloons;  // the room his balloon needs at those widths
};

}  // namespace rz47
