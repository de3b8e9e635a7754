/*
 * Carries out what the machine and the page ask of Bix by turning each request into an entry of a
 * request queue, which exists only once a character file has loaded. Later calls to update advance
 * that queue to the time last set and return his look as JSON for the page to draw. Where he
 * stands is worked out apart from the queue, from the spot he was sent to and the areas the page
 * measured, and is kept until one of these changes. Speech goes through small JavaScript bridges
 * to the voice the page holds.
 */
#include "web/web_tutor.h"

#include <cmath>
#include <limits>

#include <emscripten.h>

#include "tools/json_out.h"
#include "tutor/introduction.h"

// The page keeps the voice in Module.rz47Voice: ready() tells whether an
// Italian voice is there, say(words) starts them, spokenBytes() counts the
// UTF-8 bytes heard so far, finished() tells when they are over.
// clang-format off
EM_JS(int, rz47_voice_ready, (), { return Module.rz47Voice && Module.rz47Voice.ready() ? 1 : 0; });
// UTF8ToString makes a JavaScript string at once, so the C++ text need not outlive the call.
EM_JS(void, rz47_voice_say, (const char* words), { if (Module.rz47Voice) Module.rz47Voice.say(UTF8ToString(words)); });
EM_JS(int, rz47_voice_spoken, (), { return Module.rz47Voice ? Module.rz47Voice.spokenBytes() : 0; });
// With no voice on the page this answers 1, and the spoken count 0, so a speech reads as over
// instead of never ending.
EM_JS(int, rz47_voice_finished, (), { return !Module.rz47Voice || Module.rz47Voice.finished() ? 1 : 0; });
EM_JS(void, rz47_voice_stop, (), { if (Module.rz47Voice) Module.rz47Voice.stop(); });
// clang-format on

namespace rz47::web {

bool BrowserVoice::ready() { return rz47_voice_ready() != 0; }

void BrowserVoice::say(const std::string& words) { rz47_voice_say(words.c_str()); }

tutor::Voice::Progress BrowserVoice::progress()
{
    return {static_cast<std::size_t>(rz47_voice_spoken()), rz47_voice_finished() != 0};
}

void BrowserVoice::stop() { rz47_voice_stop(); }

bool WebTutor::load(std::string_view bytes)
{
    // Parsed into a local first: a file that fails either test leaves the present character and
    // queue as they were.
    auto character = tutor::parseCharacterFile(bytes);
    if (!character || !tutor::hasTutorAnimations(*character))
        return false;
    // The queue was built on *m_character, so it goes before the character it refers to is
    // replaced, and the new one is made only after the move.
    m_queue.reset();
    m_placedFor.reset();
    m_character = std::move(character);
    m_queue = std::make_unique<tutor::RequestQueue>(*m_character, &m_voice, m_now);
    return true;
}

void WebTutor::push(tutor::RequestKind kind, TutorStep step, std::string text, int x, int y)
{
    // Until a character is loaded, requests are dropped, not kept for later.
    if (!m_queue)
        return;
    tutor::Request request;
    request.kind = kind;
    request.step = step;
    request.text = std::move(text);
    request.x = x;
    request.y = y;
    m_queue->push(std::move(request), m_now);
}

void WebTutor::introduceTutor()
{
    // The page's pixels are square, at 15 twips each.
    constexpr float kTwips = 15.0f;
    // The position is asked for in twips: a window 800 pixels wide goes in as 12000. If there is
    // none, the introduction's steps are queued without the opening move.
    if (const auto first =
            tutor::introductionPosition(float(m_screenWidth) * kTwips, float(m_screenHeight) * kTwips, kTwips, kTwips))
        push(tutor::RequestKind::moveTo, TutorStep::none, {}, first->x, first->y);
    for (const auto& step : tutor::kIntroduction)
        push(step.kind, step.step, std::string(step.text), step.x, step.y);
}

void WebTutor::keepClear(const tutor::Area& bounds, std::vector<tutor::Area> taken)
{
    // The page measures before every balloon as well: only a change counts.
    if (bounds == m_bounds && taken == m_taken)
        return;
    m_bounds = bounds;
    m_taken = std::move(taken);
    m_placedFor.reset();
}

void WebTutor::setBalloonRoom(tutor::Extent largest)
{
    if (m_balloonRoom == largest)
        return;
    m_balloonRoom = largest;
    m_placedFor.reset();
}

tutor::Area WebTutor::standingBox()
{
    if (!m_queue || !m_character)
        return {};
    const tutor::Look& look = m_queue->look();
    const tutor::Spot sentTo{look.x, look.y};
    // An empty m_placedFor differs from any spot, so resetting it is how load, keepClear and
    // setBalloonRoom force a new placing.
    if (m_placedFor != sentTo) {
        m_placedFor = sentTo;
        const tutor::Extent figure{m_character->width, m_character->height};
        // Until the page has measured his balloon, room for him alone.
        const tutor::Extent balloon[] = {m_balloonRoom.value_or(tutor::Extent{})};
        m_placedIn = m_bounds;
        m_standing = tutor::standingPlace(sentTo, figure, balloon, m_placedIn, m_taken);
        // Where the page has no room for him and his balloon, it grows under
        // what it holds and scrolls: they stand there, off everything.
        if (!m_standing || !m_standing->balloon) {
            tutor::Area grown = m_bounds;
            // Only the height grows; left, top and width stay as the page gave them.
            grown.height += tutor::kLargestFigure.height + balloon[0].height + tutor::kBalloonGap;
            auto under = tutor::standingPlace(sentTo, figure, balloon, grown, m_taken);
            // A place with room for the balloon wins; one without it serves only if the first
            // search found nothing at all.
            if (under && (under->balloon || !m_standing)) {
                m_standing = under;
                m_placedIn = grown;
            }
        }
    }
    // Nowhere free: where he was sent, as drawn, as on the desktop.
    return m_standing ? m_standing->box() : tutor::Area{look.x, look.y, m_character->width, m_character->height};
}

tutor::BalloonPlace WebTutor::balloonSpot(tutor::Extent size)
{
    // Comes first because standingBox may change m_placedIn, which the next line reads.
    const tutor::Area bix = standingBox();
    return tutor::balloonSpot(bix, size, m_placedIn, m_taken);
}

void WebTutor::showTutor() { push(tutor::RequestKind::show, TutorStep::none); }

void WebTutor::hideTutor()
{
    if (!m_queue)
        return;
    // Stops before pushing, so that the hide is not among the requests stopped.
    m_queue->stopAll(m_now);
    push(tutor::RequestKind::hide, TutorStep::none);
}

void WebTutor::speakFor(TutorStep step, const std::string& text) { push(tutor::RequestKind::speak, step, text); }

void WebTutor::playFor(TutorStep step, const std::string& animation) { push(tutor::RequestKind::play, step, animation); }

void WebTutor::dropStale(TutorStep step)
{
    if (m_queue)
        m_queue->dropStale(step, m_now);
}

void WebTutor::skipSpeech()
{
    if (m_queue)
        m_queue->skipSpeech(m_now);
}

std::string WebTutor::update()
{
    std::string out = "{";
    if (!m_queue)
        return out + "\"loaded\":false}";
    m_queue->update(m_now);
    const tutor::Look& look = m_queue->look();
    using drive::appendInteger;
    using drive::appendString;
    out += "\"loaded\":true,\"visible\":";
    out += look.visible ? "true" : "false";
    out += ",\"opacity\":";
    appendInteger(out, static_cast<long long>(look.opacity * 1000));
    // Called after the queue's update, so it places him for the new look, and before the scale
    // below, which reads the m_standing it sets.
    const tutor::Area at = standingBox();
    out += ",\"x\":";
    appendInteger(out, at.left);
    out += ",\"y\":";
    appendInteger(out, at.top);
    out += ",\"scale\":";
    // Sent in thousandths, as the opacity is: a scale of 0.75 goes out as 750, and with no
    // standing place found it is 1000.
    appendInteger(out, std::lround((m_standing ? m_standing->scale : 1.0) * 1000));
    out += ",\"frame\":";
    appendInteger(out, look.frame);
    out += ",\"balloon\":";
    out += look.balloon ? "true" : "false";
    out += ",\"balloonText\":";
    appendString(out, look.balloonText);
    out += ",\"balloonWords\":";
    appendString(out, look.balloonWords);
    out += ",\"idle\":";
    out += m_queue->idle() ? "true" : "false";
    const std::int64_t next = m_queue->nextUpdate();
    out += ",\"next\":";
    // The largest 64-bit value, which a JavaScript number cannot hold exactly, goes out as -1.
    appendInteger(out, next == std::numeric_limits<std::int64_t>::max() ? -1 : static_cast<long long>(next));
    out += '}';
    return out;
}

}  // namespace rz47::web
