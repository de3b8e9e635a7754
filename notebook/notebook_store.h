// Where the pupil's notebook is kept between runs of the game, and the
// whole-or-nothing writes that keep it, with plain POSIX calls.
//
// The notebook lives in the user's own data folder ($XDG_DATA_HOME/rz47/,
// ~/.local/share/rz47/ when that is not set) as "quaderno.json"; the
// pupil's name as "alunno.txt". A notebook put aside keeps its date in its
// name: "quaderno-2026-12-30-1415.json".
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "notebook/notebook_json.h"

namespace rz47 {

inline constexpr std::string_view kStoredNotebookName = "quaderno.json";
inline constexpr std::string_view kPupilNameFile = "alunno.txt";
// The largest notebook file read back.
inline constexpr std::size_t kMaxNotebookBytes = std::size_t{512} << 20;

// The game's data folder, without a closing "/"; empty when neither
// XDG_DATA_HOME (an absolute path) nor HOME is set.
std::string dataFolder();

// Puts `bytes` at `path` whole or not at all: a temporary file in the same
// folder is written, flushed to the disk and renamed over `path`, then the
// folder is flushed. Missing folders on the way are made (private to the
// user). Empty on success, or the Italian reason; on failure `path` holds
// what it held before and no temporary file is left.
std::string writeWholeFile(const std::string& path, std::string_view bytes);

// The whole regular file at `path`, at most `limit` bytes; none when missing
// (then `missing` is set), unreadable, not a regular file or larger.
std::optional<std::string> readWholeFile(const std::string& path, std::size_t limit, bool* missing = nullptr);

struct StoredNotebook {
    enum class Status {
        none,  // no notebook kept
        found,  // `file` holds it
        setAside,  // it could not be read: renamed to `asidePath`, never overwritten
    };
    Status status = Status::none;
    NotebookFile file;
    std::string asidePath;
    std::string why;  // Italian, when set aside
};

// The notebook kept in `folder`. One that cannot be read (damaged, of
// another format or a later version) is renamed aside, with `now` (WallClock
// time) in its new name, so that the next save starts a file of its own.
StoredNotebook loadStoredNotebook(const std::string& folder, std::int64_t now);

// Renames the kept notebook to a name with the local date and time of
// `started`, so a new one can take its place; the new path, or empty when
// there was nothing to rename or the rename failed (it never replaces a
// file: with every dated name taken, it fails).
std::string keepUnderDate(const std::string& folder, std::int64_t started);

// "2026-12-30-1415": the local date and time of a WallClock time, for file names.
std::string localStamp(std::int64_t milliseconds);

}  // namespace rz47
