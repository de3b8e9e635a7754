// The character component: loads a character from its file and carries out
// the requests given to it (MoveTo, Show, Speak, Play, Hide) one after
// another, on the window's thread with a timer, while the game goes on.
// StopAll drops every waiting and running request at once.
//
// Every request returns at once. Nothing here ever shows a message: a
// character that cannot be loaded just leaves the component without one, and
// requests to it are ignored.
#pragma once

#include <QFont>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <optional>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tutor/character_file.h"
#include "ui/tutor/character_window.h"
#include "tutor/request_queue.h"
#include "tutor/standing_place.h"

namespace rz47 {

class BalloonWindow;
class EspeakVoice;

struct AgentOptions {
    // Milliseconds on a steady clock; the default is the system's.
    std::function<std::int64_t()> clock;
    // The voice to speak with, owned by the caller; when null the component
    // makes its own espeak-ng voice, which stays silent without an audio device.
    tutor::Voice* voice = nullptr;
    bool systemVoice = true;  // false: no voice at all, every text is read silently
    // false: no timer of its own; the caller runs tick() (tests with a clock of their own).
    bool ownTimer = true;
    // The character's pictures are drawn when it is first shown, on a worker
    // thread, and let go while it is hidden. false: drawn on the caller's
    // thread when first needed (tests that want every step on their clock).
    // A worker never outlives the toolkit: the agent's end waits for its
    // drawing to stop, and so does the program's exit(), whoever calls it.
    bool drawInBackground = true;
    // The module that draws the pictures from SVG; empty: rz47-svg.so in the
    // program's folder.
    QString drawingModule;
};

class Agent : public QObject {
    Q_OBJECT
public:
    explicit Agent(AgentOptions options = {}, QObject* parent = nullptr);
    ~Agent() override;

    // Loads the character file at `path` under the given id. False when the
    // file is missing, damaged or cannot be drawn; the component then has no
    // character. A character once loaded stays.
    bool load(const QString& id, const QString& path);
    bool loaded() const { return m_queue != nullptr; }
    const QString& characterId() const { return m_id; }

    void setLanguageId(int languageId);
    int languageId() const { return m_languageId; }
    void setBalloonFontName(const QString& family);
    void setBalloonFontSize(int points);
    const QFont& balloonFont() const { return m_balloonFont; }

    void moveTo(int x, int y);
    void show();
    void speak(const QString& text, TutorStep step = TutorStep::none);
    void play(const QString& animation, TutorStep step = TutorStep::none);
    void stopAll();
    void hide();
    // Drops the requests of a step the pupil has done (see RequestQueue).
    void dropStale(TutorStep step);
    // Ends the line being said; a click on the character or its balloon does it too.
    void skipSpeech();

    // The game's window: the character's windows stay above it and below
    // its dialogs, instead of above every program. Null: above everything.
    void setOwner(QWidget* window);
    // The character's size against its drawing (1 = as drawn), from the next frames on.
    void setCharacterScale(double scale);
    QSize characterSize() const;
    // Where the character stands when sent to a place (screen pixels), and
    // at what scale, with how wide its balloon's lines may be there; none to
    // stand where it was sent, as drawn.
    struct Placed {
        QPoint topLeft;
        double scale = 1;
        int textWidth = 0;
    };
    using Placer = std::function<std::optional<Placed>(QPoint sentTo)>;
    // Where its balloon of a size opens beside the character standing in a
    // rectangle (screen pixels).
    using BalloonPlacer = std::function<tutor::BalloonPlace(const QRect& character, QSize balloon)>;
    // The placers are asked again for every new place the character is
    // sent to, and after replace(); a character the pupil dragged stays where
    // it was dropped until it is sent elsewhere. Without them it stands where
    // it is sent, its balloon beside it on its screen.
    void setPlacer(Placer placer, BalloonPlacer balloonPlacer);
    // What the placer works from has changed (the windows moved, a dialog
    // opened): the character is placed again.
    void replace();
    bool framesReady() const { return m_framesReady; }

    // Carries out whatever is due by now and redraws.
    void tick();

    // For the curious (tests, the demo): what is on screen and what waits.
    const tutor::Look* look() const;
    std::vector<tutor::Request> requests() const;
    CharacterWindow* characterWindow() const { return m_window.get(); }
    BalloonWindow* balloonWindow() const { return m_balloon.get(); }
    const tutor::CharacterFile* character() const { return m_character.get(); }

private:
    void push(tutor::Request request);
    void startDrawing();
    void framesDrawn(unsigned generation, DrawnFrames frames);
    void releaseFrames();
    void applyOwner();
    void render();
    void place();
    void schedule();
    std::int64_t now() const;

    AgentOptions m_options;
    QString m_id;
    int m_languageId = 0;
    QFont m_balloonFont;
    std::unique_ptr<tutor::CharacterFile> m_character;
    std::unique_ptr<EspeakVoice> m_ownVoice;
    tutor::Voice* m_voice = nullptr;
    std::unique_ptr<tutor::RequestQueue> m_queue;
    std::unique_ptr<CharacterWindow> m_window;
    std::unique_ptr<BalloonWindow> m_balloon;
    QTimer m_timer;
    QPointer<QWidget> m_owner;
    double m_scale = 1.0;
    Placer m_placer;
    BalloonPlacer m_balloonPlacer;
    std::optional<Placed> m_placed;  // where the placer put the character last
    std::optional<QPoint> m_placedFor;  // the place it was sent to then
    std::optional<QPoint> m_dropped;  // where the pupil last dragged it
    std::vector<std::string> m_svgs;  // the frames' drawings, kept to draw them again
    bool m_framesReady = false;
    bool m_drawing = false;
    // The drawing under way: a worker's pictures of another generation are
    // thrown away, and the worker itself gives up between two frames. Shared
    // with the workers; 0 once the agent is going.
    std::shared_ptr<std::atomic<unsigned>> m_drawGeneration = std::make_shared<std::atomic<unsigned>>(0);
};

// The espeak-ng voice for a Windows language id (1040 is Italian), or "" when unknown.
const char* voiceForLanguage(int languageId);

}  // namespace rz47
