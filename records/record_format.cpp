/*
 * Turns a Record into a quoted, star-separated line and back, with no file access of its own.
 * Saving goes through recordLine, which checks the numbers, encodes the two texts and wraps what
 * recordText joins. Loading goes through recordFromFileStart, which cuts out the first field and
 * hands its bytes to parseRecord. Texts are UTF-8 in a Record but code-page bytes on a line, and
 * no state is kept between calls.
 */
#include "records/record_format.h"

#include <algorithm>
#include <array>

#include "records/cp1252.h"

namespace rz47 {
namespace {

constexpr char kQuote = '"';
constexpr char kSeparator = '*';
constexpr std::size_t kFieldCount = 9;

// A text field must survive the trip: no separator, no quote that would end
// the field early, no line break that would end the line.
bool savableBytes(std::string_view bytes)
{
    // A plain loop: find_first_of searches the four bytes anew for each byte.
    return std::none_of(bytes.begin(), bytes.end(),
                        [](char c) { return c == kQuote || c == kSeparator || c == '\r' || c == '\n'; });
}

// Takes bare decimal digits, so an empty field, a sign or a space gives none, while leading zeros
// pass: "007" reads as 7. The cast relies on callers keeping `most` within 32767.
std::optional<std::int16_t> parseNumber(std::string_view text, int least, int most)
{
    if (text.empty())
        return std::nullopt;
    long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
        // Tested after each digit, so the value stays at or below most * 10 + 9 and a long run of
        // digits cannot overflow.
        if (value > most)
            return std::nullopt;
    }
    if (value < least)
        return std::nullopt;
    return static_cast<std::int16_t>(value);
}

bool inRange(int value, int least, int most) { return value >= least && value <= most; }

}  // namespace

bool validNumbers(const Record& r)
{
    // parseRecord repeats these ranges field by field; change both together.
    return inRange(r.row2, 1, 4) && inRange(r.col2, 1, 4) && inRange(r.row1, 1, 4) && inRange(r.col1, 1, 4) &&
           inRange(r.mechanism, 1, 9) && inRange(r.p1, 1, 32767) && inRange(r.p2, 1, 32767);
}

std::string recordText(const Record& r)
{
    std::string text = r.level;
    text += kSeparator;
    text += r.gear;
    // The second cell's subscripts precede the first's, yet p1 precedes p2; parseRecord reads the
    // fields by this position.
    for (const int n : {r.row2, r.col2, r.row1, r.col1, r.mechanism, r.p1, r.p2}) {
        text += kSeparator;
        text += std::to_string(n);
    }
    return text;
}

std::optional<std::string> recordLine(const Record& r, LineFault* fault)
{
    const auto refuse = [fault](LineFault why) {
        if (fault)
            *fault = why;
        return std::nullopt;
    };
    if (!validNumbers(r))
        return refuse(LineFault::numbers);
    const auto level = encodeCp1252(r.level);
    const auto gear = encodeCp1252(r.gear);
    if (!level || !gear || !savableBytes(*level) || !savableBytes(*gear))
        return refuse(LineFault::characters);
    Record bytes = r;
    bytes.level = *level;
    bytes.gear = *gear;
    std::string line;
    line += kQuote;
    line += recordText(bytes);
    line += kQuote;
    // Both quotes count here and the CR LF does not, the same measure firstField takes.
    if (line.size() > kMaxLineBytes)
        return refuse(LineFault::length);
    line += "\r\n";
    return line;
}

std::optional<std::string> firstField(std::string_view fileStart)
{
    std::string_view line = fileStart.substr(0, fileStart.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (line.size() > kMaxLineBytes)
        return std::nullopt;
    if (!line.empty() && line.front() == kQuote) {
        // What follows the closing quote is ignored: "a*b",7 gives a*b.
        const std::size_t close = line.find(kQuote, 1);
        if (close == std::string_view::npos)
            return std::nullopt;
        return std::string(line.substr(1, close - 1));
    }
    return std::string(line.substr(0, line.find(',')));
}

std::optional<Record> parseRecord(std::string_view field)
{
    std::array<std::string_view, kFieldCount> parts;
    std::size_t count = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = field.find(kSeparator, start);
        // Tested before storing, so a tenth part is refused instead of written past the array.
        if (count == kFieldCount)
            return std::nullopt;
        parts[count++] = field.substr(start, end == std::string_view::npos ? end : end - start);
        if (end == std::string_view::npos)
            break;
        start = end + 1;
    }
    // An unquoted line can carry a double quote inside a text past firstField; it is refused here,
    // as recordLine could not write it back.
    if (count != kFieldCount || !savableBytes(parts[0]) || !savableBytes(parts[1]))
        return std::nullopt;

    auto level = decodeCp1252(parts[0]);
    auto gear = decodeCp1252(parts[1]);
    const auto row2 = parseNumber(parts[2], 1, 4);
    const auto col2 = parseNumber(parts[3], 1, 4);
    const auto row1 = parseNumber(parts[4], 1, 4);
    const auto col1 = parseNumber(parts[5], 1, 4);
    const auto mechanism = parseNumber(parts[6], 1, 9);
    const auto p1 = parseNumber(parts[7], 1, 32767);
    const auto p2 = parseNumber(parts[8], 1, 32767);
    if (!level || !gear || !row2 || !col2 || !row1 || !col1 || !mechanism || !p1 || !p2)
        return std::nullopt;
    return Record{std::move(*level), std::move(*gear), *row2, *col2, *row1, *col1, *mechanism, *p1, *p2};
}

std::optional<Record> recordFromFileStart(std::string_view fileStart)
{
    const auto field = firstField(fileStart);
    if (!field)
        return std::nullopt;
    return parseRecord(*field);
}

}  // namespace rz47
