// The character's requests, carried out one after another.
//
// Plain C++ driven by the caller's clock: the caller pushes requests, calls
// update(now) whenever it likes (at the latest by nextUpdate()), and draws
// look(). Nothing here waits or sleeps, so the window's thread never blocks
// and tests run whole introductions in a few calls.
//
// While the character is hidden, a Speak or Play is carried out at once and
// shows and says nothing: the pupil is not kept waiting behind speech nobody
// heard, and a Show given later appears straight away. A MoveTo while hidden
// jumps instead of gliding.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "model/ports.h"
#include "tutor/character_file.h"
#include "tutor/speech_script.h"

namespace rz47::tutor {

enum class RequestKind { moveTo, show, speak, play, hide };

struct Request {
    RequestKind kind = RequestKind::show;
    int x = 0, y = 0;  // moveTo: the top-left corner in screen pixels
    std::string text;  // speak: the text with its tags; play: the animation
    // The step an instruction asks of the pupil; none for everything else.
    TutorStep step = TutorStep::none;
    friend bool operator==(const Request&, const Request&) = default;
};

// A voice that says words aloud, somewhere else than the caller's thread.
class Voice {
public:
    struct Progress {
        std::size_t spokenBytes = 0;  // of the words given to say(), up to the end of the word being heard
        bool finished = false;  // every sample has been played
    };
    virtual ~Voice() = default;
    // Whether words given now would be heard: a synthesiser, its language
    // and an audio output are there.
    virtual bool ready() = 0;
    virtual void say(const std::string& words) = 0;
    virtual Progress progress() = 0;
    virtual void stop() = 0;
};

// What the screen shows, rebuilt by every update.
struct Look {
    bool visible = false;
    double opacity = 0.0;
    int x = 0, y = 0;
    int frame = 0;  // index into the character's frames
    bool balloon = false;
    std::string balloonText;  // the words shown so far
    std::string balloonWords;  // the whole text of the balloon, so it can be sized once
    friend bool operator==(const Look&, const Look&) = default;
};

class RequestQueue {
public:
    // Lengths of the character's own motions, in ms.
    static constexpr int kMinMoveMs = 250;
    static constexpr int kMaxMoveMs = 1000;
    static constexpr double kMovePixelsPerMs = 0.9;
    static constexpr int kBalloonHoldMs = 1000;  // the whole text stays readable this long after the last word
    static constexpr int kFrameMs = 40;  // refresh while something moves

    // The character must outlive the queue and hold the tutor's animations.
    RequestQueue(const CharacterFile& character, Voice* voice, std::int64_t now);

    void push(Request request, std::int64_t now);
    void stopAll(std::int64_t now);
    // The pupil has done `step`: every waiting request of that step goes,
    // and so does the one under way if it is of that step (but a comment on
    // a run under way is said to its end). Requests of no step are never
    // dropped.
    void dropStale(TutorStep step, std::int64_t now);
    // The pupil has read enough: the speech under way ends at once and the
    // next request follows. Anything else under way goes on.
    void skipSpeech(std::int64_t now);
    void update(std::int64_t now);
    // While held, a Show waits at the front of the queue (and everything
    // behind it): the character's pictures are not drawn yet.
    void holdShows(bool hold) { m_holdShows = hold; }
    bool showHeld() const;
    // The character was put somewhere by hand. Ignored while a move is
    // under way, which then ends where it was asked to.
    void place(int x, int y);
    // The place the moves to (fromX, fromY) were sent to has moved to (x, y):
    // those waiting go there, and so does one under way, from where it is.
    void retarget(int fromX, int fromY, int x, int y);

    const Look& look() const { return m_look; }
    // When the look next changes by itself (absolute, on the caller's clock).
    std::int64_t nextUpdate() const;
    // The request under way, if any, then those waiting.
    std::vector<Request> requests() const;
    bool idle() const { return !m_current && m_waiting.empty(); }

private:
    struct Running {
        Request request;
        std::int64_t start = 0;
        // moveTo
        int fromX = 0, fromY = 0, moveMs = 0;
        // play
        const Animation* animation = nullptr;
        // speak
        SpeechScript script;
        std::size_t segment = 0;
        std::int64_t segmentStart = 0;
        std::size_t shownBefore = 0;  // bytes of `script.shown` in earlier segments
        bool voiced = false;
        std::int64_t holdUntil = -1;
    };

    bool begin(Running& r, std::int64_t now);  // false when it is over at once
    bool advance(Running& r, std::int64_t now);  // false when it is over
    bool advanceSpeech(Running& r, std::int64_t now);
    bool startSegment(Running& r, std::int64_t now);
    void rest(std::int64_t now);
    void endCurrent();
    int restFrame(std::int64_t now) const;

    const CharacterFile& m_character;
    const Animation* m_rest;
    const Animation* m_speak;
    const Animation* m_show;
    const Animation* m_hide;
    Voice* m_voice;
    std::deque<Request> m_waiting;
    std::optional<Running> m_current;
    std::int64_t m_restStart = 0;
    std::int64_t m_now = 0;
    bool m_holdShows = false;
    Look m_look;
};

}  // namespace rz47::tutor
