#include "records/record_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rz47 {
namespace {

// Closes on every path out of the functions below.
class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    // Closes now and tells whether the close reported an error, which on
    // some file systems is the first sign that the data did not arrive.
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

bool endsInLineFeed(int fd, off_t size)
{
    char last = 0;
    ssize_t n;
    do
        n = ::pread(fd, &last, 1, size - 1);
    while (n < 0 && errno == EINTR);
    return n == 1 && last == '\n';
}

std::string parentFolder(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// A new file's name lives in its folder; flushing the folder makes the name
// survive a power cut along with the data. Best effort: the line itself is
// already on the disk.
void flushFolder(const std::string& path)
{
    const int fd = ::open(parentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

bool appendLine(const std::string& path, std::string_view line)
{
    struct stat before {};
    const bool existed = ::stat(path.c_str(), &before) == 0;

    // Read access serves only to look at the last byte; a file the pupil
    // may write but not read still takes the line.
    const int appendFlags = O_APPEND | O_CREAT | kOpenFlags;
    bool readable = true;
    int raw = ::open(path.c_str(), O_RDWR | appendFlags, 0666);
    if (raw < 0 && errno == EACCES) {
        readable = false;
        raw = ::open(path.c_str(), O_WRONLY | appendFlags, 0666);
    }
    Fd fd(raw);
    if (fd.get() < 0)
        return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;

    std::string data;
    if (readable && st.st_size > 0 && !endsInLineFeed(fd.get(), st.st_size))
        data = "\r\n";
    data += line;

    ssize_t written;
    do
        written = ::write(fd.get(), data.data(), data.size());
    while (written < 0 && errno == EINTR);
    if (written != static_cast<ssize_t>(data.size())) {
        // Cut the fragment away, but only when it is plainly ours: the file
        // must be exactly its old size plus what this write added.
        struct stat after {};
        if (written > 0 && ::fstat(fd.get(), &after) == 0 && after.st_size == st.st_size + written)
            (void)::ftruncate(fd.get(), st.st_size);
        return false;
    }
    if (::fdatasync(fd.get()) != 0)
        return false;
    if (!fd.close())
        return false;
    if (!existed)
        flushFolder(path);
    return true;
}

std::optional<std::string> readFileStart(const std::string& path, std::size_t limit)
{
    Fd fd(::open(path.c_str(), O_RDONLY | kOpenFlags));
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

} // namespace rz47
