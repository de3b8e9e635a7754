// Reading and saving record files with plain POSIX calls.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "records/record_lines.h"

namespace rz47 {

// Why a save stored nothing.
enum class SaveError {
    none,
    notWritable,  // the file is there but this user may not write to it
    notReadable,  // the file may be written but not read, and a save must count its records
    inUse,  // another program held the file's lock until the wait gave up
    folderNotWritable,  // a new file cannot be made in the folder
    diskFull,  // no room on the disk, or over the user's quota
    nameTooLong,  // the name, or a folder's, is longer than the file system takes
    fileFull,  // the file already holds as much as the bounds of record_lines.h allow
    failed,  // not a regular file, a missing folder, an error of the disk or the network
};

struct SaveResult {
    SaveError error = SaveError::failed;
    std::size_t number = 0;  // the new record's number in the file, counted by RecordLines
};

// Asked again and again while another program holds the file's lock, with
// the time waited so far; false gives the save up (it then fails with inUse).
using LockWait = std::function<bool(std::chrono::milliseconds waited)>;

// Gives up once the lock has been held elsewhere for `limit`.
LockWait waitAtMost(std::chrono::milliseconds limit);

// How long the driver waits for a held lock before it answers.
inline constexpr std::chrono::milliseconds kLockWaitLimit{5000};

// Appends `line`, a whole record line with its CR LF, to the file at `path`,
// the way mail spools are appended to: the file is opened for appending (made
// when missing, never replaced), locked with an fcntl lock on the open file
// itself, which the kernel and the network lock services keep by the file,
// whatever path or mount reached it; under the lock the file is read through
// to count its records, the line goes in with one write, CR LF first when the
// file's last line has no line end, and is flushed to the disk. A failed
// write or flush cuts the file back to its size before the save, and a file
// the save made is removed again. The file keeps its owner, group, rights,
// ACLs, extended attributes and links: its inode is the same. A process
// killed in the middle can leave at most one line without a record, which the
// next save ends before its own.
SaveResult appendRecordLine(const std::string& path, std::string_view line, const LockWait& keepWaiting);

enum class ReadResult {
    read,  // to the end, or as far as the visitor of `lines` wanted
    missing,  // no file at the path, or a folder of it missing
    notPermitted,  // no right to read the file or to reach its folder
    folder,  // a folder, not a file
    notAFile,  // a device, a named pipe or a socket
    readFailed,  // an error of the disk, the network or the system while opening or reading
    pastLimit,  // stopped at the bounds of record_lines.h
};

// Streams the regular file at `path` through `lines`, which numbers its
// records; a reader takes no lock, and a line a save is still writing is no
// record yet.
ReadResult readRecords(const std::string& path, RecordLines& lines);

// A write past the process's file-size limit fails with an error instead of
// ending the process. Programs that save call this once at start.
void ignoreFileSizeSignal();

}  // namespace rz47
