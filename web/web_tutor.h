// Bix in the browser: the machine's tutor port and the Bix menu over the same
// request queue the desktop uses. The page draws look() at every frame it
// asks for and speaks through the browser's speech synthesis.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tutor/character_file.h"
#include "tutor/request_queue.h"
#include "tutor/standing_place.h"
#include "tutor/tutor_hooks.h"

namespace rz47::web {

// The browser's speech synthesis, reached through the page: it says the
// words with an Italian voice when the browser has one.
class BrowserVoice : public tutor::Voice {
public:
    bool ready() override;
    void say(const std::string& words) override;
    Progress progress() override;
    void stop() override;
};

class WebTutor : public TutorPort, public TutorHooks {
public:
    // The page's clock in ms; every call below reads it through `now`.
    void setNow(std::int64_t now) { m_now = now; }

    // The character file's bytes; false (and no tutor) when they are wrong.
    bool load(std::string_view bytes);
    const tutor::CharacterFile* character() const { return m_character ? &*m_character : nullptr; }

    // Where the introduction measures the screen, in the page's pixels.
    void setScreen(int width, int height) { m_screenWidth = width, m_screenHeight = height; }
    // What Bix and his balloon keep off (the page's controls, the lines
    // under the drawing, the notebook, the menu bar) inside the page's
    // `bounds`, as the page measured them, in its pixels; and the box that
    // holds his balloon for any line he says (tutor::balloonLines()).
    // Wherever he is sent, he stands as tutor::standingPlace() answers.
    void keepClear(const tutor::Area& bounds, std::vector<tutor::Area> taken);
    void setBalloonRoom(tutor::Extent largest);
    // Where his balloon of `size` opens as he stands now (tutor/standing_place.h).
    tutor::BalloonPlace balloonSpot(tutor::Extent size);

    void loadTutor() override {}
    void introduceTutor() override;
    void showTutor() override;
    void hideTutor() override;

    void speak(const std::string& text) override { speakFor(TutorStep::none, text); }
    void play(const std::string& animation) override { playFor(TutorStep::none, animation); }
    void speakFor(TutorStep step, const std::string& text) override;
    void playFor(TutorStep step, const std::string& animation) override;
    void dropStale(TutorStep step) override;

    // A click on the balloon: the pupil has read it.
    void skipSpeech();

    // The look at `now` as JSON: visible, opacity, x, y and scale (in
    // thousandths) where he stands, frame, balloon, balloonText,
    // balloonWords, and next, when it next changes by itself (-1: not
    // before another request).
    std::string update();

private:
    void push(tutor::RequestKind kind, TutorStep step, std::string text = {}, int x = 0, int y = 0);
    // Bix's box where he stands now, sent where the queue has him.
    tutor::Area standingBox();

    std::optional<tutor::CharacterFile> m_character;
    BrowserVoice m_voice;
    std::unique_ptr<tutor::RequestQueue> m_queue;
    std::int64_t m_now = 0;
    int m_screenWidth = 1024, m_screenHeight = 768;
    tutor::Area m_bounds{0, 0, 1024, 768};
    std::vector<tutor::Area> m_taken;
    std::optional<tutor::Extent> m_balloonRoom;
    // The last answer, for the place he was sent to then, while nothing
    // he keeps clear of has changed.
    std::optional<tutor::Spot> m_placedFor;
    std::optional<tutor::Standing> m_standing;
    tutor::Area m_placedIn;  // the page's bounds he was placed in, grown if it had no room
};

}  // namespace rz47::web
