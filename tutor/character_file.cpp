/*
 * Reads and writes the character file, and works out which frame of an animation is due at a given
 * time. parseCharacterFile() cuts the bytes from the front through one Reader: the magic line, the
 * head, then frames and animations until the check line ends the file. Steps name their frames in
 * the file but hold indices in memory, so a frame must be known before an animation uses it. The
 * first thing wrong anywhere gives no character at all.
 */
#include "tutor/character_file.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>

namespace rz47::tutor {

namespace {

constexpr int kMaxFrames = 512;
constexpr int kMaxStepMs = 10000;

// Leaving out blanks and colons matters: words() cuts lines at blanks, and parseAnimation() cuts a
// step at its colon. The cast is needed because isalnum() is undefined for negative values.
bool validName(std::string_view name)
{
    if (name.empty() || name.size() > 64)
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; });
}

// The sizes are compared first, as std::equal would otherwise read past the end of a shorter b.
// Used for animations only: "Rest" and "rest" are one animation, but frames named so would be two.
bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The whole text has to be the number: "12x", "+5" and " 5" are refused, while "007" reads as 7. A
// value too big for an int is an error, and both bounds are allowed.
std::optional<int> number(std::string_view text, int low, int high)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < low || value > high)
        return std::nullopt;
    return value;
}

// An empty result stands for a malformed line as well as an empty one, so callers need only one
// test. The words are views into the line and copy nothing.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::size_t blank = line.find(' ', i);
        const std::size_t end = blank == std::string_view::npos ? line.size() : blank;
        if (end == i)
            return {};  // a doubled or trailing blank: not a line this writer makes
        out.push_back(line.substr(i, end - i));
        i = end + 1;
        // With "a " the loop would end here and let the trailing blank pass unseen.
        if (blank != std::string_view::npos && i == line.size())
            return {};
    }
    return out;
}

// Cuts lines off the front of the bytes.
struct Reader {
    std::string_view rest;
    std::optional<std::string_view> line()
    {
        // A last line without its line feed does not count as a line, so a file cut short there is
        // refused.
        const std::size_t end = rest.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt;
        std::string_view l = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        return l;
    }
};

int frameIndex(const CharacterFile& c, std::string_view name)
{
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
        if (c.frames[i].name == name)
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<Animation> parseAnimation(const CharacterFile& c, const std::vector<std::string_view>& w)
{
    // Four words at least means one step at least, and number() below makes each last 1 ms or
    // more. frameAt() relies on this, as it takes a remainder by the total.
    if (w.size() < 4 || !validName(w[1]) || (w[2] != "loop" && w[2] != "once"))
        return std::nullopt;
    Animation a;
    a.name = std::string(w[1]);
    a.loops = w[2] == "loop";
    for (std::size_t i = 3; i < w.size(); ++i) {
        // "blink:120" gives the frame "blink" for 120 ms. A name no frame has comes back as -1 and
        // refuses the animation.
        const std::size_t colon = w[i].find(':');
        if (colon == std::string_view::npos)
            return std::nullopt;
        const int frame = frameIndex(c, w[i].substr(0, colon));
        const auto ms = number(w[i].substr(colon + 1), 1, kMaxStepMs);
        if (frame < 0 || !ms)
            return std::nullopt;
        a.steps.push_back({frame, *ms});
    }
    return a;
}

// The lines after the magic one: "id NAME" and "size WIDTH HEIGHT".
bool readHead(Reader& in, CharacterFile& c)
{
    auto idLine = in.line();
    if (!idLine)
        return false;
    auto w = words(*idLine);
    if (w.size() != 2 || w[0] != "id" || !validName(w[1]))
        return false;
    c.id = std::string(w[1]);

    auto sizeLine = in.line();
    if (!sizeLine)
        return false;
    w = words(*sizeLine);
    if (w.size() != 3 || w[0] != "size")
        return false;
    const auto width = number(w[1], 16, 1024);
    const auto height = number(w[2], 16, 1024);
    if (!width || !height)
        return false;
    c.width = *width;
    c.height = *height;
    return true;
}

// "frame NAME LENGTH" (its words `w`), then that many bytes of the frame
// and a line feed. Every frame comes before the first animation.
bool readFrame(Reader& in, CharacterFile& c, const std::vector<std::string_view>& w)
{
    // A second frame of the same name is refused, since a step could not tell the two apart.
    if (w.size() != 3 || !c.animations.empty() || !validName(w[1]) || frameIndex(c, w[1]) >= 0 ||
        static_cast<int>(c.frames.size()) >= kMaxFrames)
        return false;
    const auto length = number(w[2], 1, static_cast<int>(kMaxCharacterFileBytes));
    // The size is tested before the byte after the frame is looked at; the extra 1 is its line
    // feed. As the length is given in bytes, the SVG may hold line feeds of its own.
    if (!length || in.rest.size() < static_cast<std::size_t>(*length) + 1 ||
        in.rest[static_cast<std::size_t>(*length)] != '\n')
        return false;
    c.frames.push_back({std::string(w[1]), std::string(in.rest.substr(0, static_cast<std::size_t>(*length)))});
    in.rest.remove_prefix(static_cast<std::size_t>(*length) + 1);
    return true;
}

}  // namespace

int Animation::durationMs() const
{
    int total = 0;
    for (const auto& s : steps)
        total += s.ms;
    return total;
}

// Steps of 100, 50 and 200 ms total 350. At 420 a loop wraps to 70 and shows the first frame,
// while a single run holds the last. At exactly 100 the second step has begun.
int Animation::frameAt(std::int64_t elapsedMs) const
{
    if (steps.empty())
        return 0;
    const int total = durationMs();
    if (elapsedMs < 0)
        elapsedMs = 0;
    if (loops)
        elapsedMs %= total;
    else if (elapsedMs >= total)
        return steps.back().frame;
    for (const auto& s : steps) {
        if (elapsedMs < s.ms)
            return s.frame;
        elapsedMs -= s.ms;
    }
    return steps.back().frame;
}

// The answer counts from the start of the animation, not from elapsedMs. With looping steps of
// 100, 50 and 200 ms, 420 lies in the round that began at 350, and the answer is 450. A single run
// also reports its end, then -1 from there on.
std::int64_t Animation::nextChangeAfter(std::int64_t elapsedMs) const
{
    const int total = durationMs();
    if (steps.empty() || (!loops && elapsedMs >= total))
        return -1;
    if (elapsedMs < 0)
        elapsedMs = 0;
    const std::int64_t base = loops ? elapsedMs - elapsedMs % total : 0;
    std::int64_t at = base;
    for (const auto& s : steps) {
        at += s.ms;
        if (at > elapsedMs)
            return at;
    }
    return base + total;
}

// The pointer leads into the vector, so adding an animation may leave it dangling.
const Animation* CharacterFile::animation(std::string_view name) const
{
    for (const auto& a : animations) {
        if (sameName(a.name, name))
            return &a;
    }
    return nullptr;
}

std::uint32_t fnv1a32(std::string_view bytes)
{
    std::uint32_t hash = 2166136261u;
    // Bytes must be taken as unsigned: a negative char would set the upper bits of the hash too.
    // The multiplication is meant to wrap at 32 bits.
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

std::optional<CharacterFile> parseCharacterFile(std::string_view bytes)
{
    if (bytes.size() > kMaxCharacterFileBytes)
        return std::nullopt;
    Reader in{bytes};
    // An absent line compares unequal to the magic one, so empty input stops here too.
    if (in.line() != kCharacterMagic)
        return std::nullopt;

    CharacterFile c;
    if (!readHead(in, c))
        return std::nullopt;
    for (;;) {
        // Taken before line() moves on, because the hash covers the bytes up to the check line and
        // not that line. In a file of 1000 bytes the check line takes 15, so this is 985.
        const std::size_t lineStart = bytes.size() - in.rest.size();
        auto line = in.line();
        if (!line)
            return std::nullopt;
        const auto w = words(*line);
        if (w.empty())
            return std::nullopt;
        if (w[0] == "frame") {
            if (!readFrame(in, c, w))
                return std::nullopt;
        } else if (w[0] == "animation") {
            // A repeated name is refused whatever its case. A bare "animation" line finds nothing
            // here and is refused by parseAnimation().
            if (c.animation(w.size() > 1 ? w[1] : std::string_view{}))
                return std::nullopt;
            auto a = parseAnimation(c, w);
            if (!a)
                return std::nullopt;
            c.animations.push_back(std::move(*a));
        } else if (w[0] == "check") {
            // Eight digits and the zero that snprintf() adds.
            std::array<char, 9> hex{};
            std::snprintf(hex.data(), hex.size(), "%08x", static_cast<unsigned>(fnv1a32(bytes.substr(0, lineStart))));
            // Compared as text, so uppercase digits do not pass. A file without animations does;
            // hasTutorAnimations() is the test for those.
            if (w.size() != 2 || w[1] != std::string_view(hex.data(), 8) || !in.rest.empty() || c.frames.empty())
                return std::nullopt;
            return c;
        } else {
            return std::nullopt;
        }
    }
}

// Checks nothing itself: names and sizes must keep the file's rules, and each step's frame must be
// a valid index, or the result cannot be read back.
std::string writeCharacterFile(const CharacterFile& c)
{
    std::string out;
    out.append(kCharacterMagic).append("\n");
    out.append("id ").append(c.id).append("\n");
    out.append("size ").append(std::to_string(c.width)).append(" ").append(std::to_string(c.height)).append("\n");
    for (const auto& f : c.frames) {
        out.append("frame ").append(f.name).append(" ").append(std::to_string(f.svg.size())).append("\n");
        out.append(f.svg).append("\n");
    }
    for (const auto& a : c.animations) {
        out.append("animation ").append(a.name).append(a.loops ? " loop" : " once");
        for (const auto& s : a.steps) {
            out.append(" ")
                .append(c.frames[static_cast<std::size_t>(s.frame)].name)
                .append(":")
                .append(std::to_string(s.ms));
        }
        out.append("\n");
    }
    std::array<char, 9> hex{};
    // Hashed before "check" is appended, over the same bytes the reader hashes. The padding keeps
    // leading zeros, so abc is written as 00000abc.
    std::snprintf(hex.data(), hex.size(), "%08x", static_cast<unsigned>(fnv1a32(out)));
    out.append("check ").append(hex.data(), 8).append("\n");
    return out;
}

bool hasTutorAnimations(const CharacterFile& c)
{
    for (std::string_view name : {"rest", "speak", "show", "hide"}) {
        const Animation* a = c.animation(name);
        // A parsed animation always has steps, but one put together in memory may not.
        if (!a || a->steps.empty())
            return false;
    }
    return true;
}

}  // namespace rz47::tutor
