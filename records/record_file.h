// Reading and saving record files with plain POSIX calls.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace rz47 {

// The largest record file a save rewrites; a bigger one is left alone and the
// save fails.
inline constexpr std::size_t kMaxRewriteBytes = 16u << 20;

// Adds `line` at the end of the regular file at `path`, creating the file
// when missing. The new content (the old bytes, then the line) is written to
// a temporary file in the same folder, flushed to the disk and renamed over
// the old file, so that whatever happens to the process, the file holds
// either its old bytes or the old bytes and the whole line. When the old
// content does not end in a line feed (a line written with another program,
// say), CR LF goes first so that the line stands on its own. Savers in other
// processes, also on other machines sharing the folder, wait for each other
// on a lock file beside the target, which is removed again. A symbolic link
// is followed to the file it names; the file keeps its permission bits.
// False when the line could not be stored: nothing changed then, and no file
// was left behind. `before`, when given, receives the old content.
bool appendLine(const std::string& path, std::string_view line, std::string* before = nullptr);

// At most `limit` bytes from the start of the regular file at `path`; none
// when it is missing (then `missing` is set when given), not a regular file
// or unreadable.
std::optional<std::string> readFileStart(const std::string& path, std::size_t limit, bool* missing = nullptr);

// A write past the process's file-size limit fails with an error instead of
// ending the process. Programs that save call this once at start.
void ignoreFileSizeSignal();

}  // namespace rz47
