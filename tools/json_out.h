// The driver's replies are written straight into a text buffer, no JSON
// value built on the way. The texts come out exactly as the JSON library
// writes them compactly with UTF-8 kept as it is: `"`, `\`, and the control
// characters escaped (the short forms \b \t \n \f \r, the others \u00xx in
// lower case hex), DEL and every other character as its own bytes, and each
// ill-formed UTF-8 sequence replaced by U+FFFD.
#pragma once

#include <charconv>
#include <cstddef>
#include <string>
#include <string_view>

namespace rz47::drive {

inline void appendBool(std::string& out, bool value) { out += value ? "true" : "false"; }

inline void appendInteger(std::string& out, long long n)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
    out.append(digits, static_cast<std::size_t>(end - digits));
}

namespace detail {

// Length of the well-formed UTF-8 sequence starting at s[i], or 0 when the
// bytes there start none. Bytes past `size` do not exist.
inline std::size_t utf8Length(std::string_view s, std::size_t i, std::size_t& accepted)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            lo = 0xA0;
        else if (lead == 0xED)
            hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            lo = 0x90;
        else if (lead == 0xF4)
            hi = 0x8F;
    }
    // `accepted` tells how many bytes after the lead fitted before the
    // sequence broke off, so the caller knows where to go on.
    accepted = 0;
    if (length == 0)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= s.size())
            return 0;
        const unsigned char c = byte(i + k);
        const unsigned char min = k == 1 ? lo : 0x80;
        const unsigned char max = k == 1 ? hi : 0xBF;
        if (c < min || c > max)
            return 0;
        accepted = k;
    }
    return length;
}

// A byte written as it is, outside any multi-byte character.
constexpr bool isPlain(unsigned char c) { return c >= 0x20 && c < 0x80 && c != '"' && c != '\\'; }

}  // namespace detail

// Appends `text` as a JSON string, quotes included.
inline void appendString(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    out.push_back('"');
    std::size_t i = 0;
    while (i < text.size() && detail::isPlain(static_cast<unsigned char>(text[i])))
        ++i;
    if (i == text.size()) {  // the common case: nothing to escape
        out.append(text);
        out.push_back('"');
        return;
    }
    std::size_t plain = 0;  // start of the run of bytes copied as they are
    const auto flush = [&] { out.append(text.data() + plain, i - plain); };
    while (i < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (detail::isPlain(c)) {
            ++i;
            continue;
        }
        flush();
        if (c < 0x80) {
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                out += "\\u00";
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0xF]);
            }
            ++i;
        } else {
            std::size_t accepted = 0;
            const std::size_t length = detail::utf8Length(text, i, accepted);
            if (length > 0) {
                out.append(text.data() + i, length);
                i += length;
            } else {
                // The lead and the bytes that fitted it are dropped; the byte
                // that broke the sequence starts afresh.
                out += kReplacement;
                i += 1 + accepted;
            }
        }
        plain = i;
    }
    flush();
    out.push_back('"');
}

}  // namespace rz47::drive
