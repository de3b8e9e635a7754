/*
 * Cuts bytes handed over in pieces of any size into lines and numbers those that hold a record.
 * feed gathers a line across calls until its line feed lets endLine judge it; finish must follow
 * the last piece, or a final line without a line feed goes uncounted.
 */
#include "records/record_lines.h"

#include <utility>

namespace rz47 {

RecordLines::RecordLines(Visitor visit) : m_visit(std::move(visit)) {}

bool RecordLines::feed(std::string_view bytes)
{
    if (m_stopped)
        return false;
    if (bytes.size() > kMaxRecordFileBytes - m_bytes) {
        // What lies within the bound is read, so that the records before it
        // are still found; the rest is not.
        bytes = bytes.substr(0, static_cast<std::size_t>(kMaxRecordFileBytes - m_bytes));
        m_pastLimit = true;
    }
    m_bytes += bytes.size();
    if (!bytes.empty())
        m_last = bytes.back();
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, end);
        // One byte more than the longest record line, for its CR.
        if (!m_lineTooLong && m_line.size() + piece.size() <= kMaxLineBytes + 1)
            m_line.append(piece);
        else {
            // The rest of an overlong line is dropped, which bounds the memory used; endLine
            // counts it as holding no record.
            m_lineTooLong = true;
            m_line.clear();
        }
        if (end == std::string_view::npos)
            break;
        if (!endLine())
            return false;
        bytes.remove_prefix(end + 1);
    }
    // Set after the loop, so whole lines within the bound still reach the visitor.
    if (m_pastLimit)
        m_stopped = true;
    return !m_stopped;
}

bool RecordLines::finish()
{
    if (m_stopped)
        return false;
    if (!m_line.empty() || m_lineTooLong)
        return endLine();
    return true;
}

bool RecordLines::endLine()
{
    std::optional<Record> record;
    if (!m_lineTooLong)
        record = recordFromFileStart(m_line);
    m_line.clear();
    m_lineTooLong = false;
    if (!record) {
        ++m_otherLines;
        return true;
    }
    // Exactly kMaxRecords records are accepted; just a further record trips the limit.
    if (m_records == kMaxRecords) {
        m_pastLimit = true;
        m_stopped = true;
        return false;
    }
    ++m_records;
    if (m_visit && !m_visit(m_records, std::move(*record)))
        m_stopped = true;
    return !m_stopped;
}

std::string_view RecordLines::breakBefore() const
{
    if (m_last == '\n')
        return {};
    // A file ending between CR and LF lacks the LF alone.
    return m_last == '\r' ? "\n" : "\r\n";
}

}  // namespace rz47
