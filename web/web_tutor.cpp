#include "web/web_tutor.h"

#include <limits>

#include <emscripten.h>

#include "tools/json_out.h"
#include "tutor/introduction.h"

// The page keeps the voice in Module.rz47Voice: ready() tells whether an
// Italian voice is there, say(words) starts them, spokenBytes() counts the
// UTF-8 bytes heard so far, finished() tells when they are over.
// clang-format off
EM_JS(int, rz47_voice_ready, (), { return Module.rz47Voice && Module.rz47Voice.ready() ? 1 : 0; });
EM_JS(void, rz47_voice_say, (const char* words), { if (Module.rz47Voice) Module.rz47Voice.say(UTF8ToString(words)); });
EM_JS(int, rz47_voice_spoken, (), { return Module.rz47Voice ? Module.rz47Voice.spokenBytes() : 0; });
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
    auto character = tutor::parseCharacterFile(bytes);
    if (!character || !tutor::hasTutorAnimations(*character))
        return false;
    m_queue.reset();
    m_character = std::move(character);
    m_queue = std::make_unique<tutor::RequestQueue>(*m_character, &m_voice, m_now);
    return true;
}

void WebTutor::push(tutor::RequestKind kind, TutorStep step, std::string text, int x, int y)
{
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
    // As on the desktop, where he is sent first, then the nearest place
    // there that covers nothing the pupil works with.
    if (const auto first = tutor::introductionPosition(float(m_screenWidth) * kTwips, float(m_screenHeight) * kTwips,
                                                       kTwips, kTwips)) {
        const tutor::Spot at = clearOf({first->x, first->y});
        push(tutor::RequestKind::moveTo, TutorStep::none, {}, at.x, at.y);
    }
    // The introduction's move sends Bix off to the controls: on the page,
    // to his resting place beside the drawing.
    for (const auto& step : tutor::kIntroduction) {
        if (step.kind == tutor::RequestKind::moveTo)
            push(step.kind, step.step, {}, m_restX, m_restY);
        else
            push(step.kind, step.step, std::string(step.text), step.x, step.y);
    }
}

void WebTutor::setRestingPlace(int x, int y)
{
    const tutor::Spot clear = clearOf({x, y});
    x = clear.x;
    y = clear.y;
    if (m_queue)
        m_queue->retarget(m_restX, m_restY, x, y);
    m_restX = x;
    m_restY = y;
}

void WebTutor::keepClear(const tutor::Area& bounds, std::vector<tutor::Area> taken)
{
    m_bounds = bounds;
    m_taken = std::move(taken);
}

tutor::Spot WebTutor::clearOf(tutor::Spot want) const
{
    if (!m_character)
        return want;
    const tutor::Extent figure{m_character->width, m_character->height};
    return tutor::nearestFreeSpot(want, figure, m_bounds, m_taken).value_or(want);
}

tutor::Spot WebTutor::balloonSpot(tutor::Extent size) const
{
    tutor::Area bix{0, 0, 0, 0};
    if (m_queue && m_character)
        bix = {m_queue->look().x, m_queue->look().y, m_character->width, m_character->height};
    return tutor::balloonSpot(bix, size, m_bounds, m_taken);
}

void WebTutor::showTutor() { push(tutor::RequestKind::show, TutorStep::none); }

void WebTutor::hideTutor()
{
    if (!m_queue)
        return;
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

void WebTutor::moveToRest()
{
    if (!m_queue)
        return;
    // A move under way to the resting place turned with it (setRestingPlace);
    // standing anywhere, Bix is taken to the new place at once.
    m_queue->place(m_restX, m_restY);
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
    out += ",\"x\":";
    appendInteger(out, look.x);
    out += ",\"y\":";
    appendInteger(out, look.y);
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
    appendInteger(out, next == std::numeric_limits<std::int64_t>::max() ? -1 : static_cast<long long>(next));
    out += '}';
    return out;
}

}  // namespace rz47::web
