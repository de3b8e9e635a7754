// The records of a file and their numbers. A file's records are the lines
// that hold one, numbered from 1 in the order of the file; any other line (a
// heading, a teacher's note, the unfinished line of a save that was killed)
// holds no record and takes no number. The save notice, apri's list and the
// solution sheet all count through RecordLines, so that the number a save
// tells is the one that opens the record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "records/record_format.h"

namespace rz47 {

// The most a record file may hold: apri keeps every record of the file for
// its list, and a save refuses to grow a file past either bound. A class that
// saves a hundred records a day takes years to reach them.
inline constexpr std::size_t kMaxRecords = 200000;
inline constexpr std::uint64_t kMaxRecordFileBytes = std::uint64_t(64) << 20;

// Reads a file's bytes as they come, in pieces of any size, and hands each
// record to the visitor with its number. A line longer than a record line can
// be is passed over without being kept.
class RecordLines {
public:
    // Returns false to stop the reading.
    using Visitor = std::function<bool(std::size_t number, Record&& record)>;

    explicit RecordLines(Visitor visit = {});

    // The next bytes of the file; false once the reading has stopped (the
    // visitor said so, or the file is past the bounds above).
    bool feed(std::string_view bytes);
    // The end of the file, which ends its last line too.
    bool finish();

    std::size_t records() const { return m_records; }
    std::size_t otherLines() const { return m_otherLines; }
    std::uint64_t bytes() const { return m_bytes; }
    // The file holds more records or bytes than the bounds allow.
    bool pastLimit() const { return m_pastLimit; }
    // What must come before a line added after the bytes fed, so that it
    // stands on a line of its own: nothing, LF after a CR, or CR LF.
    std::string_view breakBefore() const;

private:
    bool endLine();

    Visitor m_visit;
    std::string m_line;  // the current line up to its limit
    bool m_lineTooLong = false;
    bool m_stopped = false;
    bool m_pastLimit = false;
    char m_last = '\n';  // the last byte fed; a line end for an empty file
    std::size_t m_records = 0;
    std::size_t m_otherLines = 0;
    std::uint64_t m_bytes = 0;
};

}  // namespace rz47
