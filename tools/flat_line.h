// The driver's common lines read without a JSON document: an object whose
// members are all plain texts (printable ASCII, no escapes), whole numbers of
// up to 18 digits, or true/false, each key once. That covers nearly every
// line a script sends ({"event":"exp.Click","timeSeconds":12}); a line of any
// other shape is left to the JSON library, which also words every error.
//
// The reader accepts a line only when the JSON library would read the same
// object from it, member for member; on anything else it says no, never that
// the line is wrong.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace rz47::drive {

struct FlatValue {
    enum class Kind { text, number, boolean };
    Kind kind = Kind::text;
    std::string_view text;  // a text's bytes, within the line
    long long number = 0;
    bool boolean = false;
};

struct FlatMember {
    std::string_view key;
    FlatValue value;
};

struct FlatLine {
    static constexpr std::size_t kMaxMembers = 8;
    std::array<FlatMember, kMaxMembers> members;
    std::size_t count = 0;

    const FlatValue* find(std::string_view key) const
    {
        for (std::size_t i = 0; i < count; ++i) {
            if (members[i].key == key)
                return &members[i].value;
        }
        return nullptr;
    }
};

namespace detail {

// JSON's blanks.
constexpr bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A text's bytes that need no second look: printable ASCII but the quote and
// the backslash. DEL and every byte above it go to the library, which checks
// UTF-8.
constexpr bool isPlainText(char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; }

class FlatReader {
public:
    explicit FlatReader(std::string_view line) : m_p(line.data()), m_end(line.data() + line.size()) {}

    bool read(FlatLine& out)
    {
        out.count = 0;
        skipBlanks();
        if (!take('{'))
            return false;
        skipBlanks();
        if (take('}'))
            return atEnd();
        for (;;) {
            if (out.count == FlatLine::kMaxMembers)
                return false;
            FlatMember& member = out.members[out.count];
            if (!readText(member.key))
                return false;
            // A key given twice: which one counts is the library's rule.
            if (out.find(member.key))
                return false;
            skipBlanks();
            if (!take(':'))
                return false;
            skipBlanks();
            if (!readValue(member.value))
                return false;
            ++out.count;
            skipBlanks();
            if (take('}'))
                return atEnd();
            if (!take(','))
                return false;
            skipBlanks();
        }
    }

private:
    const char* m_p;
    const char* m_end;

    void skipBlanks()
    {
        while (m_p != m_end && isBlank(*m_p))
            ++m_p;
    }

    bool take(char c)
    {
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }

    bool atEnd()
    {
        skipBlanks();
        return m_p == m_end;
    }

    bool readText(std::string_view& text)
    {
        if (!take('"'))
            return false;
        const char* start = m_p;
        while (m_p != m_end && isPlainText(*m_p))
            ++m_p;
        if (!take('"'))
            return false;
        text = std::string_view(start, static_cast<std::size_t>(m_p - 1 - start));
        return true;
    }

    bool readWord(std::string_view word)
    {
        if (static_cast<std::size_t>(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }

    // -?(0|[1-9][0-9]*), with no fraction or exponent after it.
    bool readNumber(long long& n)
    {
        const bool negative = take('-');
        if (m_p == m_end || *m_p < '0' || *m_p > '9')
            return false;
        const char* start = m_p;
        long long value = 0;
        while (m_p != m_end && *m_p >= '0' && *m_p <= '9') {
            if (m_p - start == 18)
                return false;
            value = value * 10 + (*m_p - '0');
            ++m_p;
        }
        if (*start == '0' && m_p - start > 1)
            return false;
        if (m_p != m_end && (*m_p == '.' || *m_p == 'e' || *m_p == 'E'))
            return false;
        n = negative ? -value : value;
        return true;
    }

    bool readValue(FlatValue& value)
    {
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '"':
            value.kind = FlatValue::Kind::text;
            return readText(value.text);
        case 't':
        case 'f':
            value.kind = FlatValue::Kind::boolean;
            value.boolean = *m_p == 't';
            return readWord(value.boolean ? "true" : "false");
        default:
            value.kind = FlatValue::Kind::number;
            return readNumber(value.number);
        }
    }
};

}  // namespace detail

// Reads `line` into `out` if it is a flat object; false leaves the line to
// the JSON library.
inline bool readFlatLine(std::string_view line, FlatLine& out) { return detail::FlatReader(line).read(out); }

}  // namespace rz47::drive
