#include "records/record_file.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace rz47 {
namespace {

using std::chrono::milliseconds;

// Closes on every path out of the functions below.
class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }

private:
    int m_fd;
};

// O_NONBLOCK keeps a FIFO or device picked in the dialog from hanging the
// window until another program opens its other end; such files are refused
// right after. Appending needs no other right than writing: the folder may be
// read-only or sticky, the file append-only.
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
constexpr int kAppendFlags = O_RDWR | O_APPEND | kOpenFlags;

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

SaveError openError(int error, bool creating)
{
    switch (error) {
    case EACCES:
    case EPERM:
    case EROFS: return creating ? SaveError::folderNotWritable : SaveError::notWritable;
    case ENOSPC:
    case EDQUOT: return SaveError::diskFull;
    case ENAMETOOLONG: return SaveError::nameTooLong;
    default: return SaveError::failed;
    }
}

// Why a file could not be opened for reading. A path that runs through a
// file as if it were a folder, through a loop of links, or past the length a
// name may have leads to no file.
ReadResult openReadError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return ReadResult::missing;
    case EACCES:
    case EPERM: return ReadResult::notPermitted;
    case EISDIR: return ReadResult::folder;
    case ENXIO:  // a socket, or a device with nothing behind it
    case ENODEV:
    case EOPNOTSUPP: return ReadResult::notAFile;
    default: return ReadResult::readFailed;
    }
}

SaveError writeError(int error) { return error == ENOSPC || error == EDQUOT ? SaveError::diskFull : SaveError::failed; }

// Opens the file for appending, or makes it when there is none; `made` tells
// which. A file that is there is never opened with O_CREAT, which a sticky
// folder refuses for another user's file where the kernel protects them.
SaveError openForAppend(const std::string& path, Fd& fd, bool& made)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        made = false;
        fd.reset(::open(path.c_str(), kAppendFlags));
        if (fd.get() >= 0)
            return SaveError::none;
        if (errno == EACCES) {
            // Writable but not readable (a drop box): say so, the file is
            // not protected against writing.
            Fd writeOnly(::open(path.c_str(), O_WRONLY | O_APPEND | kOpenFlags));
            return writeOnly.get() >= 0 ? SaveError::notReadable : SaveError::notWritable;
        }
        if (errno != ENOENT)
            return openError(errno, false);
        fd.reset(::open(path.c_str(), kAppendFlags | O_CREAT | O_EXCL, 0666));
        if (fd.get() >= 0) {
            made = true;
            return SaveError::none;
        }
        // Made by another saver just now: open that one.
        if (errno != EEXIST)
            return openError(errno, true);
    }
    return SaveError::failed;
}

enum class Locked { yes, busy, unsupported, failed };

Locked tryLock(int fd)
{
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;  // from the start to past any end
    int rc = ::fcntl(fd, F_OFD_SETLK, &range);
    if (rc < 0 && errno == EINVAL) {
        // A kernel without open file description locks: the process-wide
        // kind serves the same between processes (a load in this process
        // that closes its own descriptor of the file meanwhile lets it go).
        range = {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        rc = ::fcntl(fd, F_SETLK, &range);
    }
    if (rc == 0)
        return Locked::yes;
    if (errno == EAGAIN || errno == EACCES || errno == EINTR)
        return Locked::busy;
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS)
        return Locked::unsupported;
    return Locked::failed;
}

// Polls rather than blocks, so that the wait can be given up at any moment
// and is told how long it has lasted. Short pauses first: another save holds
// the lock for a few milliseconds.
Locked lock(int fd, const LockWait& keepWaiting)
{
    const auto start = std::chrono::steady_clock::now();
    milliseconds pause{1};
    for (;;) {
        const Locked got = tryLock(fd);
        if (got != Locked::busy)
            return got;
        const auto waited = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
        if (!keepWaiting || !keepWaiting(waited))
            return Locked::busy;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, milliseconds{5});
    }
}

// Reads the file open on `fd` from its start to its end through `lines`.
bool readThrough(int fd, RecordLines& lines)
{
    char buffer[1 << 16];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        if (n == 0) {
            lines.finish();
            return true;
        }
        if (!lines.feed(std::string_view(buffer, static_cast<std::size_t>(n))))
            return true;
        at += n;
    }
}

// Writes all of `data`: one write, unless the kernel takes it in parts.
bool writeAll(int fd, std::string_view data, std::size_t& written, int& error)
{
    while (written < data.size()) {
        const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

// A new file's name lives in its folder; flushing the folder makes the name
// survive a power cut. Best effort: the line itself is already on the disk.
void flushFolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// Opens the file at `path` for the save (`made` when the save made it) and
// locks it, waiting as `keepWaiting` allows; `held` is the file locked,
// `lockHeld` false where the folder has no lock service. The file may have
// been removed, or another put at its name, while the save waited: the lock
// must be the one of the file at the name, so it is taken anew until it is.
SaveError openLockedAtName(const std::string& path, const LockWait& keepWaiting, Fd& fd, bool& made,
                           struct stat& held, bool& lockHeld)
{
    for (int attempt = 0;; ++attempt) {
        if (const SaveError error = openForAppend(path, fd, made); error != SaveError::none)
            return error;
        if (::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode))
            return SaveError::failed;
        const Locked got = lock(fd.get(), keepWaiting);
        if (got == Locked::busy)
            return SaveError::inUse;
        if (got == Locked::failed)
            return SaveError::failed;
        // Without a lock service (a network folder mounted without one) the
        // save still goes in whole, as one write to the end of the file.
        lockHeld = got == Locked::yes;
        struct stat named {};
        if (::fstat(fd.get(), &held) == 0 && held.st_nlink > 0 && ::stat(path.c_str(), &named) == 0 &&
            sameFile(held, named))
            return SaveError::none;
        if (attempt == 10)
            return SaveError::failed;
    }
}

}  // namespace

LockWait waitAtMost(milliseconds limit)
{
    return [limit](milliseconds waited) { return waited < limit; };
}

SaveResult appendRecordLine(const std::string& path, std::string_view line, const LockWait& keepWaiting)
{
    Fd fd;
    bool made = false;
    struct stat held {};
    bool lockHeld = false;
    if (const SaveError error = openLockedAtName(path, keepWaiting, fd, made, held, lockHeld);
        error != SaveError::none)
        return {error, 0};

    RecordLines lines;
    if (!readThrough(fd.get(), lines))
        return {SaveError::failed, 0};
    const std::uint64_t before = lines.bytes();
    // A file the save made and left empty is removed again when it fails,
    // so that a failed save leaves the folder as it was.
    const auto undo = [&](std::size_t written) {
        struct stat now {};
        // Cut only what this save wrote: with no lock held, another save may
        // have written after it.
        if (written > 0 && ::fstat(fd.get(), &now) == 0 &&
            static_cast<std::uint64_t>(now.st_size) == before + written &&
            ::ftruncate(fd.get(), static_cast<off_t>(before)) == 0)
            ::fsync(fd.get());
        struct stat named {};
        if (made && before == 0 && lockHeld && ::stat(path.c_str(), &named) == 0 && sameFile(held, named) &&
            ::fstat(fd.get(), &now) == 0 && now.st_size == 0)
            ::unlink(path.c_str());
    };
    std::string data(lines.breakBefore());
    data += line;
    if (lines.pastLimit() || lines.records() >= kMaxRecords || before + data.size() > kMaxRecordFileBytes) {
        undo(0);
        return {SaveError::fileFull, 0};
    }

    std::size_t written = 0;
    int error = 0;
    if (!writeAll(fd.get(), data, written, error)) {
        undo(written);
        return {writeError(error), 0};
    }
    if (::fsync(fd.get()) != 0) {
        error = errno;
        undo(written);
        return {writeError(error), 0};
    }
    if (made)
        flushFolderOf(path);
    return {SaveError::none, lines.records() + 1};
}

ReadResult readRecords(const std::string& path, RecordLines& lines)
{
    Fd fd(::open(path.c_str(), O_RDONLY | kOpenFlags));
    if (fd.get() < 0)
        return openReadError(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return ReadResult::readFailed;
    if (S_ISDIR(st.st_mode))
        return ReadResult::folder;
    if (!S_ISREG(st.st_mode))
        return ReadResult::notAFile;
    if (!readThrough(fd.get(), lines))
        return ReadResult::readFailed;
    return lines.pastLimit() ? ReadResult::pastLimit : ReadResult::read;
}

void ignoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace rz47
