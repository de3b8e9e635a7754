#include "records/record_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace rz47 {
namespace {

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
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closes now and tells whether the close reported an error, which on
    // some file systems (NFS) is the first sign that the data did not arrive.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return ::close(fd) == 0;
    }

private:
    int m_fd;
};

// O_NONBLOCK keeps a FIFO or device picked in the dialog from hanging the
// window until another program opens its other end; such files are refused
// right after.
constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

std::string parentFolder(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string baseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Reads the whole regular file open on `fd`, at most `limit` bytes; none when
// it holds more or a read fails.
std::optional<std::string> readAll(int fd, std::size_t limit)
{
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            return bytes;
        if (bytes.size() + static_cast<std::size_t>(n) > limit)
            return std::nullopt;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// A name's entry lives in its folder; flushing the folder makes a rename
// survive a power cut. Best effort: the data itself is already on the disk.
void flushFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// An exclusive advisory lock on a small file beside the target. Open file
// description locks belong to the open file, not the process, and reach the
// server on NFS. The holder removes the file before letting go, so a waiter
// that wakes on a removed file tries again on the one now at that name; the
// folder is left as it was.
class LockFile {
public:
    explicit LockFile(std::string path) : m_path(std::move(path)) {}
    ~LockFile()
    {
        if (m_fd >= 0) {
            ::unlink(m_path.c_str());
            ::close(m_fd);
        }
    }
    LockFile(const LockFile&) = delete;
    LockFile& operator=(const LockFile&) = delete;

    // Waits as long as other savers go on saving: each retry follows the
    // end of another save.
    bool acquire()
    {
        for (;;) {
            Fd fd(::open(m_path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666));
            if (fd.get() < 0 || !lock(fd.get()))
                return false;
            struct stat held {};
            struct stat named {};
            if (::fstat(fd.get(), &held) != 0)
                return false;
            const bool found = ::stat(m_path.c_str(), &named) == 0;
            if (found && sameFile(held, named)) {
                m_fd = fd.release();
                return true;
            }
            // Removed by the saver before, or already made anew by the next.
            if (!found && errno != ENOENT)
                return false;
        }
    }

private:
    static bool lock(int fd)
    {
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_whence = SEEK_SET;
        int rc;
        do
            rc = ::fcntl(fd, F_OFD_SETLKW, &range);
        while (rc < 0 && errno == EINTR);
        if (rc < 0 && errno == EINVAL) {
            // A kernel without open file description locks: the process-wide
            // kind serves the same between processes.
            do
                rc = ::fcntl(fd, F_SETLKW, &range);
            while (rc < 0 && errno == EINTR);
        }
        return rc == 0;
    }

    std::string m_path;
    int m_fd = -1;
};

constexpr std::string_view kTempMark = ".rz47-";
constexpr std::string_view kTempEnd = ".tmp";

// The temporary files of saves into `base` that ended before renaming theirs
// (the process was killed). Only the lock holder makes one, so while it is
// held every one found is stale.
void removeStaleTemps(const std::string& folder, const std::string& base)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const std::string prefix = "." + base + std::string(kTempMark);
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name.size() == prefix.size() + 6 + kTempEnd.size() && name.substr(0, prefix.size()) == prefix &&
            name.substr(name.size() - kTempEnd.size()) == kTempEnd)
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// Creates a new temporary file beside the target; its name goes to `name`.
int createTemp(const std::string& folder, const std::string& base, mode_t mode, std::string& name)
{
    static std::atomic<unsigned> counter{0};
    static constexpr char digits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned long long seed =
            static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
        seed ^= static_cast<unsigned long long>(::getpid()) << 32;
        seed += 0x9e3779b97f4a7c15ull * ++counter;
        std::string suffix;
        for (int i = 0; i < 6; ++i, seed /= 36)
            suffix += digits[seed % 36];
        name = folder + "/." + base + std::string(kTempMark) + suffix + std::string(kTempEnd);
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

}  // namespace

bool appendLine(const std::string& path, std::string_view line, std::string* before)
{
    // A link is followed, so that the link stays and the file it names takes
    // the line.
    std::string target = path;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = ::realpath(path.c_str(), nullptr);
        if (!real)
            return false;
        target = real;
        std::free(real);
    }
    // Anything but a regular file is refused before a lock file is made.
    if (::stat(target.c_str(), &st) == 0 ? !S_ISREG(st.st_mode) : errno != ENOENT)
        return false;

    const std::string folder = parentFolder(target);
    const std::string base = baseName(target);
    LockFile lock(folder + "/." + base + ".lock");
    if (!lock.acquire())
        return false;
    removeStaleTemps(folder, base);

    std::string data;
    bool existed = false;
    {
        Fd old(::open(target.c_str(), O_RDONLY | kOpenFlags));
        if (old.get() >= 0) {
            existed = true;
            if (::fstat(old.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
                static_cast<unsigned long long>(st.st_size) > kMaxRewriteBytes)
                return false;
            auto bytes = readAll(old.get(), kMaxRewriteBytes);
            if (!bytes)
                return false;
            data = std::move(*bytes);
        } else if (errno != ENOENT) {
            return false;
        }
    }
    const std::size_t oldSize = data.size();
    if (!data.empty() && data.back() != '\n')
        data += "\r\n";
    data += line;

    std::string tempName;
    Fd temp(createTemp(folder, base, existed ? 0600 : 0666, tempName));
    if (temp.get() < 0)
        return false;
    bool ok = true;
    if (existed) {
        // The file keeps its owner where the system allows it, and its
        // permission bits always.
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
            if (::fchown(temp.get(), st.st_uid, st.st_gid) != 0) {
                // Kept by the saver then, as a file it made itself would be.
            }
        }
        ok = ::fchmod(temp.get(), st.st_mode & 07777) == 0;
    }
    ok = ok && writeAll(temp.get(), data) && ::fsync(temp.get()) == 0;
    ok = temp.close() && ok;
    ok = ok && ::rename(tempName.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(tempName.c_str());
        return false;
    }
    flushFolder(folder);
    if (before) {
        data.resize(oldSize);
        *before = std::move(data);
    }
    return true;
}

std::optional<std::string> readFileStart(const std::string& path, std::size_t limit, bool* missing)
{
    Fd fd(::open(path.c_str(), O_RDONLY | kOpenFlags));
    if (missing)
        *missing = fd.get() < 0 && errno == ENOENT;
    if (fd.get() < 0)
        return std::nullopt;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;

    std::string bytes(limit, '\0');
    std::size_t have = 0;
    while (have < limit) {
        const ssize_t n = ::read(fd.get(), bytes.data() + have, limit - have);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        have += static_cast<std::size_t>(n);
    }
    bytes.resize(have);
    return bytes;
}

void ignoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace rz47
