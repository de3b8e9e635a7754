#include "tools/sheet_output.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace rz47 {

namespace {

std::string named(std::string_view name) { return "«" + std::string(name) + "»"; }

// The file a name stands for in the end: links followed, or the name itself
// when nothing is there yet.
std::string finalTarget(const std::string& name)
{
    char resolved[PATH_MAX];
    if (::realpath(name.c_str(), resolved))
        return resolved;
    return name;
}

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Where a name will be written: the file it ends at, or, when nothing is
// there yet, its folder's real path and its own last part.
std::string landingPlace(const std::string& name)
{
    char resolved[PATH_MAX];
    if (::realpath(name.c_str(), resolved))
        return resolved;
    const std::size_t slash = name.rfind('/');
    const std::string last = slash == std::string::npos ? name : name.substr(slash + 1);
    if (::realpath(folderOf(name).c_str(), resolved))
        return std::string(resolved) + "/" + last;
    return name;
}

// What a failed system call means for the teacher.
std::string reason(const OutputKind& kind, int error, const std::string& folder)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT: return "il disco è pieno";
    case EFBIG: return std::string(kind.subject) + " supera la grandezza che il sistema permette ai file";
    case EACCES:
    case EPERM:
    case EROFS: return "nella cartella " + named(folder) + " non si può scrivere";
    case ENOENT:
    case ENOTDIR: return "la cartella " + named(folder) + " non esiste";
    default: return "errore del sistema (" + std::string(std::strerror(error)) + ")";
    }
}

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string refuseOutput(const OutputKind& kind, const std::string& input, const std::string& output)
{
    const std::string what(kind.subject);
    const std::string again = " Dai un altro nome " + std::string(kind.toIt) + " con " + std::string(kind.option) + ".";
    const std::string untouched = ": " + what + " non lo sostituisce." + again;
    struct stat out {};
    if (::stat(output.c_str(), &out) != 0) {
        struct stat link {};
        if (errno == ENOENT && ::lstat(output.c_str(), &link) == 0)
            return named(output) + " è un collegamento a un file che non c'è: " + what + " non lo segue." + again;
        return {};  // nothing there yet, or a folder that write will name
    }
    // Same file, whatever the name: another spelling, a symbolic or a hard link.
    struct stat in {};
    if (!input.empty() && ::stat(input.c_str(), &in) == 0 && in.st_dev == out.st_dev && in.st_ino == out.st_ino)
        return named(output) + " è il file dei record stesso: " + what + " lo cancellerebbe." + again;
    if (S_ISDIR(out.st_mode))
        return named(output) + " è una cartella, non " + std::string(kind.fileKind) + "." + again;
    if (!S_ISREG(out.st_mode))
        return named(output) + " non è " + std::string(kind.fileKind) + untouched;
    if (out.st_size == 0)
        return {};
    std::string start(kind.start.size(), '\0');
    std::size_t got = 0;
    const int fd = ::open(output.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return "non riesco a leggere " + named(output) + " per sapere se è " + std::string(kind.kind) + untouched;
    while (got < start.size()) {
        const ssize_t n = ::read(fd, start.data() + got, start.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got != start.size() || start != kind.start)
        return "il file " + named(output) + " esiste e non è " + std::string(kind.kind) + untouched;
    return {};
}

bool sameOutputFile(const std::string& first, const std::string& second)
{
    struct stat a {};
    struct stat b {};
    if (::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0)
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    return landingPlace(first) == landingPlace(second);
}

std::string writeOutputFile(const OutputKind& kind, const std::string& output, std::string_view bytes)
{
    // Beside the file the name ends at, so that the rename stays within one
    // file system and a link keeps pointing at the new file.
    const std::string target = finalTarget(output);
    const std::string folder = folderOf(target);
    std::string temporary = folder + "/." + std::string(kind.program) + ".XXXXXX";

    struct stat existing {};
    const bool existed = ::stat(target.c_str(), &existing) == 0;
    const mode_t mode = existed ? (existing.st_mode & 0777) : newFileMode();
    const auto failure = [&](int error) {
        return "non riesco a scrivere " + named(output) + ": " + reason(kind, error, finalTarget(folder)) + "." +
               (existed ? " Il file " + named(output) + " è rimasto com'era."
                        : std::string(" Nessun file è stato scritto."));
    };

    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return failure(errno);
    const auto giveUp = [&](int error) {
        ::unlink(temporary.c_str());
        return failure(error);
    };
    if (::fchmod(fd, mode) != 0 || !writeAll(fd, bytes) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return giveUp(error);
    }
    if (::close(fd) != 0)
        return giveUp(errno);
    if (::rename(temporary.c_str(), target.c_str()) != 0)
        return giveUp(errno);
    // The new name itself is made lasting by syncing its folder.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace rz47
