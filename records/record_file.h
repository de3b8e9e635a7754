// Reading and appending record files with plain POSIX calls, so that a line
// either reaches the file whole or not at all.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rz47 {

// Appends `line` to the regular file at `path`, creating it when missing,
// with one write of the whole line and a flush to the disk. Never touches
// what the file held: a short write (disk full, size limit) is cut away
// again. When the file does not end in a line feed (a line the pupil wrote
// with another program, say), CR LF goes first so the record stands on a
// line of its own. False when the line could not be stored whole.
bool appendLine(const std::string& path, std::string_view line);

// At most `limit` bytes from the start of the regular file at `path`; none
// when it is missing, not a regular file or unreadable.
std::optional<std::string> readFileStart(const std::string& path, std::size_t limit);

} // namespace rz47
