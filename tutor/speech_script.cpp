/*
 * Splits a speech text into words and pauses in one pass from left to right, and measures text in
 * UTF-8 characters rather than bytes. parseSpeech offers each backslash to readTag; what readTag
 * turns down stays in the plain run that appendWords later writes both to `shown` and to the
 * segments, which keeps the two in step. Nothing is kept between calls.
 */
#include "tutor/speech_script.h"

#include <algorithm>
#include <cctype>

namespace rz47::tutor {

namespace {

// Must stay in lower case: only the text's letters are lowered before comparing, so a capital here
// would match nothing.
constexpr std::string_view kTagName = "pau=";

bool startsWithTagName(std::string_view text)
{
    if (text.size() < kTagName.size())
        return false;
    for (std::size_t i = 0; i < kTagName.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != kTagName[i])
            return false;
    }
    return true;
}

// Reads a tag at text[0] == '\\'. Returns its length and its pause, or 0
// when the text there is no complete tag.
std::size_t readTag(std::string_view text, int& pauseMs)
{
    std::string_view rest = text.substr(1);
    if (!startsWithTagName(rest))
        return 0;
    rest.remove_prefix(kTagName.size());
    std::size_t digits = 0;
    long long value = 0;
    // For "99999" the value runs 9, 99, 999, 5000, 5000: once at the cap it stays there, while
    // `digits` still counts the whole number.
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') {
        // Saturate instead of overflowing: any huge number is clamped anyway.
        value = std::min<long long>(value * 10 + (rest[digits] - '0'), kMaxPauseMs);
        ++digits;
    }
    if (digits == 0 || digits >= rest.size() || rest[digits] != '\\')
        return 0;
    pauseMs = static_cast<int>(value);
    // `\Pau=300\` gives 1 + 4 + 3 + 1 = 9. A complete tag is never 0 long, which leaves 0 free to
    // mean "no tag".
    return 1 + kTagName.size() + digits + 1;
}

void appendWords(SpeechScript& script, std::string_view words)
{
    // Two tags in a row, or a tag at either end of the text, leave an empty run, which gets no
    // segment.
    if (words.empty())
        return;
    script.shown.append(words);
    if (!script.segments.empty() && script.segments.back().kind == SpeechSegment::Kind::words)
        script.segments.back().words.append(words);
    else
        script.segments.push_back({SpeechSegment::Kind::words, std::string(words), 0});
}

}  // namespace

int SpeechScript::totalPauseMs() const
{
    int total = 0;
    for (const auto& s : segments)
        total += s.pauseMs;
    return total;
}

SpeechScript parseSpeech(std::string_view text)
{
    SpeechScript script;
    std::size_t plainStart = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        int pauseMs = 0;
        const std::size_t tagLength = text[i] == '\\' ? readTag(text.substr(i), pauseMs) : 0;
        // Step one byte only, so a tag beginning inside a broken one is still found:
        // `\Pau=\Pau=5\` shows `\Pau=` and then pauses 5 ms.
        if (tagLength == 0) {
            ++i;
            continue;
        }
        appendWords(script, text.substr(plainStart, i - plainStart));
        script.segments.push_back({SpeechSegment::Kind::pause, {}, pauseMs});
        i += tagLength;
        plainStart = i;
    }
    appendWords(script, text.substr(plainStart));
    return script;
}

int readingTimeMs(std::string_view words)
{
    // About 16 characters a second, near the pace of the voice; blanks and
    // dots count too, since the voice lingers on them as well.
    std::size_t characters = 0;
    for (unsigned char c : words)
        characters += (c & 0xC0) != 0x80;
    // Capped before multiplying, so the result fits an int: 10 characters give 600 ms, and 2000 or
    // more give 120000.
    return characters == 0 ? 0 : static_cast<int>(std::min<std::size_t>(characters, 2000) * 60);
}

std::size_t utf8Prefix(std::string_view text, std::size_t characters)
{
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            // Returning where the next character starts keeps the trailing bytes of the last one:
            // for "è!" and 1 character the answer is 2.
            if (seen == characters)
                return i;
            ++seen;
        }
    }
    return text.size();
}

}  // namespace rz47::tutor
