// Where the pupil's notebook is kept between runs of the game, and the
// whole-or-nothing writes that keep it, with plain POSIX calls.
//
// The notebook lives in the user's own data folder ($XDG_DATA_HOME/rz47/,
// ~/.local/share/rz47/ when that is not set) as "quaderno.json"; the
// pupil's name as "alunno.txt". A notebook put aside keeps its date in its
// name: "quaderno-2026-12-30-1415.json". A copy of the game started while
// another copy keeps "quaderno.json" keeps a notebook of its own beside it,
// "quaderno-altra-finestra-1.json", which the next copy to keep
// "quaderno.json" joins to it; each copy holds a lock on the notebook it
// keeps ("quaderno.lock", "quaderno-altra-finestra-1.lock").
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

// The notebook kept beside "quaderno.json" by the n-th copy (from 1) of the
// game started while another keeps that one: "quaderno-altra-finestra-n.json".
std::string besideNotebookName(int n);
// n of such a name; none for any other name.
std::optional<int> besideNotebookNumber(std::string_view name);
// The copies the game keeps notebooks beside "quaderno.json" for at once.
inline constexpr int kMostBesideNotebooks = 99;

// A copy of the game's hold on one notebook of the data folder, for as long
// as the object lives: an advisory lock on the notebook's lock file, which
// the system drops when the process ends in any way, so a crash never leaves
// the notebook held. The lock belongs to the open file (not to the process),
// so two holds in one process exclude each other as two processes do.
class NotebookHold {
public:
    enum class State {
        held,
        heldElsewhere,  // by another copy of the game
        cannotTell,  // the folder's file system keeps no locks (an NFS home without them)
    };
    // Tries to hold `notebookName` of `folder` ("quaderno.json"), never waiting.
    static NotebookHold take(const std::string& folder, std::string_view notebookName);
    NotebookHold() = default;
    NotebookHold(NotebookHold&& other) noexcept;
    NotebookHold& operator=(NotebookHold&& other) noexcept;
    ~NotebookHold();
    State state() const { return m_state; }

private:
    int m_fd = -1;
    State m_state = State::cannotTell;
};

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

// The notebook file at `path` (a hand-in, the kept notebook), read whole;
// when it cannot be read, why not. `missing` as for readWholeFile.
NotebookRead readNotebookFile(const std::string& path, bool* missing = nullptr);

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

// The first notebook beside "quaderno.json" that no copy holds and none has
// left yet, held, with its number; none when every one of the
// kMostBesideNotebooks is taken.
struct BesideHold {
    int number = 0;
    NotebookHold hold;
};
std::optional<BesideHold> holdFreeBesideNotebook(const std::string& folder);

// Joins to `stored` (the notebook of `folder`, found or none) the notebooks
// kept beside it by copies of the game that have ended: their sections with
// anything in them after its own, numbered on, copy after copy in the order
// of their numbers, the model of `stored` (or of the first joined) kept in
// force. The joined notebook is written whole as "quaderno.json" before the
// ones joined are removed; when it cannot be written, nothing changes. A
// section "quaderno.json" already holds (its experiments and versions, by
// their times and texts) is not joined again: a join stopped between the
// write and the removal leaves the notebooks beside, which the next join
// then only removes.
// `byLocks`: a notebook beside is joined only while this process can hold
// it (its copy has ended); else the caller holds every one of them, so all
// are joined. None is joined to a notebook set aside. How many were joined,
// with how many experiments in all.
struct BesideJoin {
    int notebooks = 0;
    std::size_t experiments = 0;
};
BesideJoin joinBesideNotebooks(const std::string& folder, StoredNotebook& stored, bool byLocks);

// Renames the kept notebook to a name with the local date and time of
// `started`, so a new one can take its place; the new path, or empty when
// there was nothing to rename or the rename failed (it never replaces a
// file: with every dated name taken, it fails).
std::string keepUnderDate(const std::string& folder, std::int64_t started);

// "2026-12-30-1415": the local date and time of a WallClock time, for file names.
std::string localStamp(std::int64_t milliseconds);

}  // namespace rz47
