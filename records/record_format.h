// The record file's format as pure functions on text and bytes.
//
// A record is nine fields joined by "*": level, gear, row2, col2, row1, col1,
// mechanism, P1 (the cell row1,col1) and P2 (the cell row2,col2). A line of
// the file is a double quote, the record in the Windows Western code page, a
// double quote, CR LF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace rz47 {

struct Record {
    std::string level;  // UTF-8, as the level box holds it
    std::string gear;  // UTF-8, as the gear box holds it
    std::int16_t row2 = 0;
    std::int16_t col2 = 0;
    std::int16_t row1 = 0;
    std::int16_t col1 = 0;
    std::int16_t mechanism = 0;
    std::int16_t p1 = 0;
    std::int16_t p2 = 0;

    friend bool operator==(const Record&, const Record&) = default;
};

// The longest first line a load accepts, line end not counted. Saving
// refuses a line that a load would refuse.
inline constexpr std::size_t kMaxLineBytes = 4096;

// Whether the numbers are those a machine can use: subscripts 1 to 4,
// mechanism 1 to 9, parameters 1 to 32767.
bool validNumbers(const Record& record);

// The nine fields joined by "*", texts as they stand (UTF-8).
std::string recordText(const Record& record);

// Why a record has no line.
enum class LineFault {
    numbers,  // a number out of range
    characters,  // a text holding a double quote, "*", CR or LF or a character outside the code page
    length,  // a line above the limit
};

// The record's whole line in the file's bytes, or none when it would not read
// back as written; `fault`, when given, then learns why.
std::optional<std::string> recordLine(const Record& record, LineFault* fault = nullptr);

// The first field of a file from its first bytes, still in code-page bytes.
// A first line that opens with a double quote gives what stands up to the
// next double quote on that line (none when there is no closing one); any
// other line gives what stands up to its first comma or its end. None also
// when the first line is longer than kMaxLineBytes.
std::optional<std::string> firstField(std::string_view fileStart);

// The record in a first field split at "*": exactly two texts and seven
// decimal numbers that pass validNumbers; none for anything else.
std::optional<Record> parseRecord(std::string_view fieldBytes);

// firstField then parseRecord.
std::optional<Record> recordFromFileStart(std::string_view fileStart);

}  // namespace rz47
