/*
 * Converts text between UTF-8 and the single-byte code page, one code point at a time. Encoding
 * reads a code point with nextUtf8 and looks up its byte; decoding looks up the code point of a
 * byte and writes it with appendUtf8. Both directions share one table for bytes 0x80 to 0x9F, and
 * both give up on the whole text at the first character that has no counterpart, so no partial
 * result is returned.
 */
#include "records/cp1252.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace rz47 {
namespace {

// Bytes 0x80 to 0x9F; every other byte stands for the code point of its own
// value. Zero marks the five bytes the code page leaves undefined.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::optional<char32_t> byteToCodePoint(unsigned char b)
{
    if (b < 0x80 || b >= 0xA0)
        return b;
    const char32_t cp = kHighControls[b - 0x80];
    if (cp == 0)
        return std::nullopt;
    return cp;
}

// The code points 0x80 to 0x9F miss the direct range and are not in the table, so they have no
// byte. The euro sign, 0x20AC, is found at place 0 and becomes 0x80.
std::optional<unsigned char> codePointToByte(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<unsigned char>(cp);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == cp)
            return static_cast<unsigned char>(0x80 + i);
    return std::nullopt;
}

// One code point from the front of `s`, advancing `pos`; none for any
// malformed, overlong or surrogate sequence.
std::optional<char32_t> nextUtf8(std::string_view s, std::size_t& pos)
{
    // The caller must keep pos inside the text. It moves only when a code point is returned.
    const auto lead = static_cast<unsigned char>(s[pos]);
    int extra = 0;
    char32_t cp = 0;
    // The smallest code point that needs this length. The bytes C1 81 would give 0x41, which is
    // below 0x80, so they are refused as overlong.
    char32_t least = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
        least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
        least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
        least = 0x10000;
    } else {
        return std::nullopt;
    }
    // The lead byte and all its followers must fit in what is left.
    if (s.size() - pos <= static_cast<std::size_t>(extra))
        return std::nullopt;
    for (int i = 1; i <= extra; ++i) {
        const auto c = static_cast<unsigned char>(s[pos + static_cast<std::size_t>(i)]);
        if ((c & 0xC0) != 0x80)
            return std::nullopt;
        // Each follower adds six bits: E2 82 AC goes from 0x2 through 0x82 to 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return std::nullopt;
    pos += static_cast<std::size_t>(extra) + 1;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // The code page reaches no further than the Basic Multilingual Plane.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::optional<std::string> encodeCp1252(std::string_view utf8)
{
    std::string out;
    // Each code point takes at least one byte in UTF-8 and exactly one here, so this is enough.
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const auto cp = nextUtf8(utf8, pos);
        if (!cp)
            return std::nullopt;
        const auto byte = codePointToByte(*cp);
        if (!byte)
            return std::nullopt;
        out += static_cast<char>(*byte);
    }
    return out;
}

std::optional<std::string> decodeCp1252(std::string_view bytes)
{
    // Plain ASCII, all a record's texts usually hold, stands for itself.
    const auto high =
        std::find_if(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    // The cast in the search matters where char is signed: there a high byte is negative and would
    // pass for ASCII.
    std::string out(bytes.begin(), high);
    // Counts three bytes for each byte from the first high one on, the longest form appendUtf8
    // writes.
    out.reserve(bytes.size() + 2 * static_cast<std::size_t>(bytes.end() - high));
    for (const char c : bytes.substr(static_cast<std::size_t>(high - bytes.begin()))) {
        const auto cp = byteToCodePoint(static_cast<unsigned char>(c));
        if (!cp)
            return std::nullopt;
        appendUtf8(out, *cp);
    }
    return out;
}

}  // namespace rz47
