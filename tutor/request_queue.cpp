/*
 * Carries out the character's requests in order and keeps the look to be drawn. update() takes a
 * request from the waiting line, lets begin() set it up or declare it over, then has advance()
 * compute the look from the time elapsed; when nothing is left, rest() shows the idle figure.
 * Speech goes through its segments of words and pauses, following the voice when there is one and
 * a reading time otherwise. All times are on the caller's clock, and m_now holds the latest seen,
 * so it never runs backwards.
 */
#include "tutor/request_queue.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rz47::tutor {

namespace {

// The balloon grows word by word: everything up to the end of the word at
// `pos`, so a half word never shows.
std::size_t wordEnd(const std::string& words, std::size_t pos)
{
    // Spaces at `pos` are skipped first: in "io sono Bix." position 0 gives 2 and position 2 gives
    // 7. Position 0 thus already shows a whole word.
    std::size_t i = std::min(pos, words.size());
    while (i < words.size() && words[i] == ' ')
        ++i;
    while (i < words.size() && words[i] != ' ')
        ++i;
    return i;
}

// Two parabolas that meet at one half: 0.25 gives 0.125 and 0.75 gives 0.875, so a glide starts
// and ends slowly.
double easeInOut(double t) { return t < 0.5 ? 2 * t * t : 1 - (2 - 2 * t) * (2 - 2 * t) / 2; }

}  // namespace

RequestQueue::RequestQueue(const CharacterFile& character, Voice* voice, std::int64_t now)
    : m_character(character), m_rest(character.animation("rest")), m_speak(character.animation("speak")),
      m_show(character.animation("show")), m_hide(character.animation("hide")), m_voice(voice), m_restStart(now),
      m_now(now)
{
    m_look.frame = restFrame(now);
}

void RequestQueue::push(Request request, std::int64_t now)
{
    m_now = std::max(m_now, now);
    m_waiting.push_back(std::move(request));
}

void RequestQueue::stopAll(std::int64_t now)
{
    m_now = std::max(m_now, now);
    m_waiting.clear();
    endCurrent();
    // A show or hide may have been cut off half faded. A hide clears `visible` only at its end, so
    // an interrupted one leaves the figure fully opaque.
    m_look.opacity = m_look.visible ? 1.0 : 0.0;
    rest(m_now);
}

void RequestQueue::dropStale(TutorStep step, std::int64_t now)
{
    if (step == TutorStep::none)
        return;
    m_now = std::max(m_now, now);
    std::erase_if(m_waiting, [step](const Request& r) { return r.step == step; });
    // A comment's line under way is still true: it ends by itself.
    if (m_current && m_current->request.step == step && step != TutorStep::commentOnRun) {
        endCurrent();
        rest(m_now);
    }
}

void RequestQueue::skipSpeech(std::int64_t now)
{
    m_now = std::max(m_now, now);
    if (m_current && m_current->request.kind == RequestKind::speak) {
        endCurrent();
        rest(m_now);
    }
}

void RequestQueue::endCurrent()
{
    // Must come before the reset, which forgets whether the voice was in use.
    if (m_current && m_current->voiced && m_voice)
        m_voice->stop();
    m_current.reset();
}

void RequestQueue::update(std::int64_t now)
{
    m_now = std::max(m_now, now);
    now = m_now;
    // Requests over at once (a move while hidden, an unknown animation) run
    // on within this one update; the bound only guards against a loop.
    for (int guard = 0; guard < 100000; ++guard) {
        if (!m_current) {
            if (m_waiting.empty() || showHeld())
                break;
            Running r;
            r.request = std::move(m_waiting.front());
            m_waiting.pop_front();
            r.start = now;
            // A request over at once never becomes the current one; the loop goes straight to the
            // next.
            if (!begin(r, now))
                continue;
            m_current = std::move(r);
        }
        // Also runs for a request just begun, so its first look is ready in this same update.
        if (advance(*m_current, now))
            return;
        m_current.reset();
    }
    rest(now);
}

void RequestQueue::place(int x, int y)
{
    // advance() computes the position from the glide's start and target, so a change made here
    // would be overwritten.
    if (m_current && m_current->request.kind == RequestKind::moveTo)
        return;
    m_look.x = x;
    m_look.y = y;
}

void RequestQueue::retarget(int fromX, int fromY, int x, int y)
{
    const auto sentThere = [&](const Request& q) { return q.kind == RequestKind::moveTo && q.x == fromX && q.y == fromY; };
    for (Request& q : m_waiting)
        if (sentThere(q)) {
            q.x = x;
            q.y = y;
        }
    if (!m_current || !sentThere(m_current->request))
        return;
    // The glide goes on from where the character is, over what is left of its time.
    Running& r = *m_current;
    // Share of the time used, not of the distance, and taken before `start` is overwritten: 400 ms
    // into a 1000 ms glide leaves 600 ms for the new one.
    const double done = r.moveMs > 0 ? std::min(1.0, double(m_now - r.start) / r.moveMs) : 1.0;
    r.request.x = x;
    r.request.y = y;
    r.fromX = m_look.x;
    r.fromY = m_look.y;
    r.start = m_now;
    // At least 1, because advance() divides by it.
    r.moveMs = std::max(1, static_cast<int>(std::lround(r.moveMs * (1.0 - done))));
}

bool RequestQueue::begin(Running& r, std::int64_t now)
{
    const Request& q = r.request;
    switch (q.kind) {
    case RequestKind::moveTo: {
        r.fromX = m_look.x;
        r.fromY = m_look.y;
        const double distance = std::hypot(double(q.x - r.fromX), double(q.y - r.fromY));
        if (!m_look.visible || distance == 0) {
            m_look.x = q.x;
            m_look.y = q.y;
            return false;
        }
        // 450 pixels take 500 ms; 90 would take 100 and are raised to 250, and 1800 would take
        // 2000 and are cut to 1000.
        r.moveMs = std::clamp(static_cast<int>(distance / kMovePixelsPerMs), kMinMoveMs, kMaxMoveMs);
        return true;
    }
    case RequestKind::show:
        if (m_look.visible)
            return false;
        m_look.visible = true;
        // Visible but fully transparent; advance() fades it in from here.
        m_look.opacity = 0.0;
        return true;
    case RequestKind::hide: return m_look.visible;
    case RequestKind::play:
        if (!m_look.visible)
            return false;
        r.animation = m_character.animation(q.text);
        // An unknown animation, or one without steps, is over at once.
        return r.animation && !r.animation->steps.empty();
    case RequestKind::speak:
        if (!m_look.visible)
            return false;
        r.script = parseSpeech(q.text);
        if (r.script.segments.empty())
            return false;
        // The balloon opens with its first word, never empty before it.
        m_look.balloon = false;
        m_look.balloonWords = r.script.shown;
        m_look.balloonText.clear();
        startSegment(r, now);
        return true;
    }
    return false;
}

// Works from the time since the start rather than in steps, so late or uneven updates do not add
// up to an error. The look is already set when it returns false.
bool RequestQueue::advance(Running& r, std::int64_t now)
{
    const std::int64_t elapsed = now - r.start;
    switch (r.request.kind) {
    case RequestKind::moveTo: {
        const double t = std::min(1.0, double(elapsed) / r.moveMs);
        const double e = easeInOut(t);
        m_look.x = r.fromX + static_cast<int>(std::lround((r.request.x - r.fromX) * e));
        m_look.y = r.fromY + static_cast<int>(std::lround((r.request.y - r.fromY) * e));
        m_look.frame = restFrame(now);
        return t < 1.0;
    }
    case RequestKind::show: {
        const int d = m_show->durationMs();
        m_look.opacity = std::min(1.0, double(elapsed) / d);
        m_look.frame = m_show->frameAt(elapsed);
        return elapsed < d;
    }
    case RequestKind::hide: {
        const int d = m_hide->durationMs();
        m_look.opacity = std::max(0.0, 1.0 - double(elapsed) / d);
        m_look.frame = m_hide->frameAt(elapsed);
        if (elapsed < d)
            return true;
        m_look.visible = false;
        m_look.opacity = 0.0;
        return false;
    }
    case RequestKind::play: m_look.frame = r.animation->frameAt(elapsed); return elapsed < r.animation->durationMs();
    case RequestKind::speak:
        if (advanceSpeech(r, now))
            return true;
        m_look.balloon = false;
        m_look.balloonText.clear();
        m_look.balloonWords.clear();
        return false;
    }
    return false;
}

bool RequestQueue::startSegment(Running& r, std::int64_t now)
{
    r.segmentStart = now;
    r.voiced = false;
    if (r.segment >= r.script.segments.size()) {
        // A text of pauses alone has nothing to read, so it gets no hold.
        r.holdUntil = r.script.shown.empty() ? now : now + kBalloonHoldMs;
        return false;
    }
    const SpeechSegment& s = r.script.segments[r.segment];
    // Asked anew for each segment, so a voice that becomes ready midway is used from the next
    // words on.
    if (s.kind == SpeechSegment::Kind::words && m_voice && m_voice->ready()) {
        r.voiced = true;
        m_voice->say(s.words);
    }
    return true;
}

// Loops because one late update may pass the end of several segments.
bool RequestQueue::advanceSpeech(Running& r, std::int64_t now)
{
    for (;;) {
        if (r.segment >= r.script.segments.size()) {
            m_look.balloonText = r.script.shown;
            m_look.balloon = !m_look.balloonText.empty();
            m_look.frame = restFrame(now);
            return now < r.holdUntil;
        }
        const SpeechSegment& s = r.script.segments[r.segment];
        const std::int64_t elapsed = now - r.segmentStart;
        if (s.kind == SpeechSegment::Kind::pause) {
            if (elapsed < s.pauseMs) {
                m_look.frame = restFrame(now);
                return true;
            }
            ++r.segment;
            // The next segment starts when the pause was due to end, not now: a 500 ms pause begun
            // at 1000 and noticed at 1540 puts the next start at 1500, so delays do not pile up.
            startSegment(r, r.segmentStart + s.pauseMs);
            continue;
        }

        const int readingMs = readingTimeMs(s.words);
        std::size_t shownBytes = 0;
        std::int64_t segmentEnd = -1;
        if (r.voiced) {
            const Voice::Progress p = m_voice->progress();
            // A voice that stops answering must not hold the tutor forever.
            const std::int64_t giveUp = std::int64_t(readingMs) * 3 + 5000;
            // A reading time of 2000 ms allows the voice 11000 ms.
            if (p.finished || elapsed >= giveUp) {
                // Otherwise it could go on talking over the next segment.
                if (!p.finished)
                    m_voice->stop();
                segmentEnd = now;
            }
            // Keeps the balloon from running into the text of the next segment, whatever the voice
            // reports.
            shownBytes = std::min(p.spokenBytes, s.words.size());
        } else if (elapsed >= readingMs) {
            segmentEnd = r.segmentStart + readingMs;
        } else {
            // The share of the reading time used picks a byte, then its word is completed: 300 of
            // 1200 ms in "io sono Bix." gives byte 3 and shows "io sono". A reading time of 0
            // never gets here, as the branch above takes it.
            shownBytes = wordEnd(s.words, static_cast<std::size_t>(double(elapsed) / readingMs * s.words.size()));
        }
        if (segmentEnd >= 0) {
            // Counts bytes of `shown`, so `shown` must hold the words of the segments end to end.
            r.shownBefore += s.words.size();
            ++r.segment;
            startSegment(r, segmentEnd);
            continue;
        }
        m_look.balloonText = r.script.shown.substr(0, r.shownBefore + shownBytes);
        m_look.balloon = !m_look.balloonText.empty();
        m_look.frame = m_speak->frameAt(elapsed);
        return true;
    }
}

void RequestQueue::rest(std::int64_t now)
{
    m_look.balloon = false;
    m_look.balloonText.clear();
    m_look.balloonWords.clear();
    m_look.frame = restFrame(now);
}

// The idle cycle runs from construction and is not restarted by requests, so the figure rejoins it
// wherever it would have been.
int RequestQueue::restFrame(std::int64_t now) const { return m_rest->frameAt(now - m_restStart); }

bool RequestQueue::showHeld() const
{
    // A Show for a figure already visible is not held: it draws nothing new and ends at once.
    return m_holdShows && !m_current && !m_waiting.empty() && m_waiting.front().kind == RequestKind::show &&
           !m_look.visible;
}

std::int64_t RequestQueue::nextUpdate() const
{
    if (showHeld())
        return std::numeric_limits<std::int64_t>::max();
    // Something can start right now, so the caller should update without delay.
    if (!m_current && !m_waiting.empty())
        return m_now;
    const std::int64_t restNext = [this] {
        const std::int64_t next = m_rest->nextChangeAfter(m_now - m_restStart);
        // The animation counts from the start of the idle cycle, hence the sum. A negative answer
        // means no further change, and one second serves as a slow fallback.
        return next < 0 ? m_now + 1000 : m_restStart + next;
    }();
    // A hidden figure with nothing to do needs no wake-up until a new request is pushed.
    if (!m_current)
        return m_look.visible ? restNext : std::numeric_limits<std::int64_t>::max();
    // Waits that change nothing on screen sleep until they end, or until
    // the resting figure next moves.
    const Running& r = *m_current;
    switch (r.request.kind) {
    case RequestKind::play: {
        const std::int64_t elapsed = m_now - r.start;
        const std::int64_t change = r.animation->nextChangeAfter(elapsed);
        const std::int64_t end = r.start + r.animation->durationMs();
        // Whichever comes first, the next picture or the end, but later than m_now, so a caller
        // that sleeps until this time does not spin.
        return std::max(m_now + 1, change < 0 ? end : std::min(end, r.start + change));
    }
    case RequestKind::speak:
        if (r.segment >= r.script.segments.size())
            return std::max(m_now + 1, std::min(r.holdUntil, restNext));
        if (r.script.segments[r.segment].kind == SpeechSegment::Kind::pause)
            return std::max(m_now + 1, std::min(r.segmentStart + r.script.segments[r.segment].pauseMs, restNext));
        // The voice's progress cannot be foreseen, so spoken words are checked at the refresh
        // rate.
        return m_now + kFrameMs;
    case RequestKind::moveTo:
    case RequestKind::show:
    case RequestKind::hide: break;
    }
    return m_now + kFrameMs;
}

std::vector<Request> RequestQueue::requests() const
{
    std::vector<Request> out;
    if (m_current)
        out.push_back(m_current->request);
    out.insert(out.end(), m_waiting.begin(), m_waiting.end());
    return out;
}

}  // namespace rz47::tutor
