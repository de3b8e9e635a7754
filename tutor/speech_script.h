// A speech text as the tutor carries it out: the words to show and say, and
// the pauses between them.
//
// A pause tag is a backslash, "Pau=" in any letter case, a decimal number of
// milliseconds and a closing backslash. Tags are taken out of what is shown
// and become pauses; anything that is not a complete tag (no closing
// backslash, no digits, a sign, any other tag) is ordinary text and shown as
// it stands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rz47::tutor {

// A pause longer than this is cut to it, so a mistyped tag cannot keep the
// tutor silent for minutes and stall every request behind it.
inline constexpr int kMaxPauseMs = 5000;

struct SpeechSegment {
    enum class Kind { words, pause };
    Kind kind = Kind::words;
    std::string words;  // for words: the text to show and say
    int pauseMs = 0;  // for pause
};

struct SpeechScript {
    std::string shown;  // everything the balloon shows, tags removed
    std::vector<SpeechSegment> segments;  // words and pauses, in order; words concatenate to `shown`
    int totalPauseMs() const;
};

SpeechScript parseSpeech(std::string_view text);

// How long a silent reader needs for these words: the balloon shows them at
// about the pace of the voice, so a missing voice changes no rhythm.
int readingTimeMs(std::string_view words);

// The number of bytes of `text` that hold its first `characters` UTF-8
// characters (all of it when it has fewer).
std::size_t utf8Prefix(std::string_view text, std::size_t characters);

}  // namespace rz47::tutor
