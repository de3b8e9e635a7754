#include "notebook/notebook_store.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace rz47 {

namespace {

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

std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes `folder` and the folders above it that are missing.
bool makeFolders(const std::string& folder)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const std::string parent = folderOf(folder);
    if (parent != folder && !makeFolders(parent))
        return false;
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

void flushFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

bool exists(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// `stem` + ".json", or with "-2", "-3" … "-999" before ".json" when taken;
// empty when every one is taken, so that a rename never replaces a file.
std::string freeName(const std::string& folder, const std::string& stem)
{
    std::string path = folder + "/" + stem + ".json";
    for (int n = 2; exists(path); ++n) {
        if (n == 1000)
            return {};
        path = folder + "/" + stem + "-" + std::to_string(n) + ".json";
    }
    return path;
}

// Temporary files of saves that a killed process never renamed:
// "quaderno.json." and the six characters mkstemp chose.
void removeStaleTemporaries(const std::string& folder, const std::string& name)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const std::string prefix = name + ".";
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view entryName = entry->d_name;
        if (entryName.size() == prefix.size() + 6 && entryName.starts_with(prefix))
            ::unlink((folder + "/" + std::string(entryName)).c_str());
    }
    ::closedir(dir);
}

constexpr std::string_view kBesidePrefix = "quaderno-altra-finestra-";

// "quaderno.json" is held through "quaderno.lock": the notebook itself is
// replaced at every save, and a lock on the file replaced would hold nothing.
std::string lockName(std::string_view notebookName)
{
    std::string name(notebookName);
    if (name.ends_with(".json"))
        name.resize(name.size() - 5);
    return name + ".lock";
}

// Whether `fd` can be locked whole: a lock of the open file where the system
// has them, which ends with the last descriptor of that open file (the
// process's end included); else flock, which behaves the same.
NotebookHold::State lockWhole(int fd)
{
#if defined(F_OFD_SETLK)
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return NotebookHold::State::held;
    if (errno == EAGAIN || errno == EACCES)
        return NotebookHold::State::heldElsewhere;
    if (errno != EINVAL)
        return NotebookHold::State::cannotTell;
    // EINVAL: a kernel without locks of the open file.
#endif
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
        return NotebookHold::State::held;
    return errno == EWOULDBLOCK ? NotebookHold::State::heldElsewhere : NotebookHold::State::cannotTell;
}

// Whether `kept` begins with the experiments and the model's versions of
// `section`, as a join left them there: each experiment run at the same
// moment (to the millisecond, as the file keeps it) with the same displays,
// each version written at the same moment with the same formulas. A join
// that wrote the joined notebook and never removed the ones it joined (the
// game killed in between, a file that could not be removed) is found out so,
// and the pupil may have run more in that section since.
bool begunWith(const NotebookSection& kept, const NotebookSection& section)
{
    if (kept.rows.size() < section.rows.size() || kept.versions.size() < section.versions.size())
        return false;
    for (std::size_t i = 0; i < section.rows.size(); ++i) {
        const NotebookRow& a = kept.rows[i];
        const NotebookRow& b = section.rows[i];
        if (a.at != b.at || a.record != b.record)
            return false;
    }
    for (std::size_t i = 0; i < section.versions.size(); ++i)
        if (kept.versions[i].at != section.versions[i].at || kept.versions[i].formulas != section.versions[i].formulas)
            return false;
    return true;
}

}  // namespace

std::string besideNotebookName(int n) { return std::string(kBesidePrefix) + std::to_string(n) + ".json"; }

std::optional<int> besideNotebookNumber(std::string_view name)
{
    if (!name.starts_with(kBesidePrefix) || !name.ends_with(".json"))
        return std::nullopt;
    const std::string_view digits = name.substr(kBesidePrefix.size(), name.size() - kBesidePrefix.size() - 5);
    if (digits.empty() || digits.size() > 2 || digits.front() == '0' ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(std::string(digits));
}

NotebookHold NotebookHold::take(const std::string& folder, std::string_view notebookName)
{
    NotebookHold hold;
    if (!makeFolders(folder))
        return hold;
    const std::string path = folder + "/" + lockName(notebookName);
    hold.m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (hold.m_fd < 0)
        return hold;
    hold.m_state = lockWhole(hold.m_fd);
    if (hold.m_state != State::held) {
        ::close(hold.m_fd);
        hold.m_fd = -1;
    }
    return hold;
}

NotebookHold::NotebookHold(NotebookHold&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_state(std::exchange(other.m_state, State::cannotTell))
{
}

NotebookHold& NotebookHold::operator=(NotebookHold&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
        m_state = std::exchange(other.m_state, State::cannotTell);
    }
    return *this;
}

NotebookHold::~NotebookHold()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

std::string dataFolder()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/rz47";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0')
        return std::string(home) + "/.local/share/rz47";
    return {};
}

std::string writeWholeFile(const std::string& path, std::string_view bytes)
{
    const std::string folder = folderOf(path);
    if (!makeFolders(folder))
        return "la cartella «" + folder + "» non esiste e non si può creare";
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return "nella cartella «" + folder + "» non si può scrivere";
    bool ok = writeAll(fd, bytes);
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temporary.c_str());
        return "il file non è stato scritto per intero: il disco potrebbe essere pieno";
    }
    // mkstemp makes the file private; a hand-in is for the teacher to read.
    ::chmod(temporary.c_str(), 0644);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return "il file non ha potuto prendere il posto di «" + path + "»";
    }
    flushFolder(folder);
    return {};
}

std::optional<std::string> readWholeFile(const std::string& path, std::size_t limit, bool* missing)
{
    if (missing)
        *missing = false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (missing && errno == ENOENT)
            *missing = true;
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || static_cast<std::size_t>(st.st_size) > limit) {
        ::close(fd);
        return std::nullopt;
    }
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || bytes.size() + static_cast<std::size_t>(n) > limit) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

std::string localStamp(std::int64_t ms)
{
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local {};
    ::localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d-%H%M", &local);
    return text;
}

NotebookRead readNotebookFile(const std::string& path, bool* missing)
{
    NotebookRead read;
    if (const auto bytes = readWholeFile(path, kMaxNotebookBytes, missing))
        read = readNotebookJson(*bytes);
    else
        read.why = "il file non si può leggere";
    return read;
}

StoredNotebook loadStoredNotebook(const std::string& folder, std::int64_t now)
{
    StoredNotebook stored;
    const std::string path = folder + "/" + std::string(kStoredNotebookName);
    removeStaleTemporaries(folder, std::string(kStoredNotebookName));
    bool missing = false;
    NotebookRead read = readNotebookFile(path, &missing);
    if (missing)
        return stored;
    if (read.status == NotebookRead::Status::ok) {
        stored.status = StoredNotebook::Status::found;
        stored.file = std::move(read.file);
        return stored;
    }
    stored.status = StoredNotebook::Status::setAside;
    stored.why = read.why;
    const std::string aside = freeName(folder, "quaderno-illeggibile-" + localStamp(now));
    if (!aside.empty() && ::rename(path.c_str(), aside.c_str()) == 0) {
        flushFolder(folder);
        stored.asidePath = aside;
    }
    return stored;
}

std::optional<BesideHold> holdFreeBesideNotebook(const std::string& folder)
{
    for (int n = 1; n <= kMostBesideNotebooks; ++n) {
        const std::string name = besideNotebookName(n);
        if (exists(folder + "/" + name))
            continue;
        NotebookHold hold = NotebookHold::take(folder, name);
        // Looked at again once held: a copy that held it may have left it
        // just before it ended.
        if (hold.state() == NotebookHold::State::held && !exists(folder + "/" + name))
            return BesideHold{n, std::move(hold)};
    }
    return std::nullopt;
}

BesideJoin joinBesideNotebooks(const std::string& folder, StoredNotebook& stored, bool byLocks)
{
    if (stored.status == StoredNotebook::Status::setAside)
        return {};
    std::vector<int> numbers;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir))
            if (const auto n = besideNotebookNumber(entry->d_name))
                numbers.push_back(*n);
        ::closedir(dir);
    }
    std::sort(numbers.begin(), numbers.end());
    std::optional<NotebookFile> joined;
    if (stored.status == StoredNotebook::Status::found)
        joined = stored.file;
    std::vector<std::string> gone;
    std::size_t experiments = 0;
    // Held until the joined notebook is written: a copy started meanwhile
    // takes another number.
    std::vector<NotebookHold> holds;
    for (const int n : numbers) {
        const std::string name = besideNotebookName(n);
        if (byLocks) {
            NotebookHold hold = NotebookHold::take(folder, name);
            if (hold.state() != NotebookHold::State::held)
                continue;
            holds.push_back(std::move(hold));
        }
        removeStaleTemporaries(folder, name);
        const std::string path = folder + "/" + name;
        NotebookRead read = readNotebookFile(path);
        // One that cannot be read stays where it is, for the teacher.
        if (read.status != NotebookRead::Status::ok)
            continue;
        gone.push_back(path);
        if (!joined) {
            joined.emplace();
            joined->started = read.file.started;
            joined->machine = read.file.machine;
            joined->model = read.file.model;
        }
        for (NotebookSection& section : read.file.sections) {
            if (section.rows.empty() && section.versions.empty())
                continue;
            experiments += section.rows.size();
            // Joined already, by a join that left this notebook behind.
            if (std::any_of(joined->sections.begin(), joined->sections.end(),
                            [&](const NotebookSection& kept) { return begunWith(kept, section); }))
                continue;
            section.number = joined->sections.empty() ? 1 : joined->sections.back().number + 1;
            joined->sections.push_back(std::move(section));
        }
        if (joined->pupil.empty())
            joined->pupil = read.file.pupil;
        joined->started = std::min(joined->started, read.file.started);
    }
    if (gone.empty())
        return {};
    if (joined->sections.empty())
        joined->sections.push_back(NotebookSection{});
    if (!writeWholeFile(folder + "/" + std::string(kStoredNotebookName), notebookJson(*joined)).empty())
        return {};
    for (const std::string& path : gone)
        ::unlink(path.c_str());
    flushFolder(folder);
    stored.status = StoredNotebook::Status::found;
    stored.file = std::move(*joined);
    return BesideJoin{static_cast<int>(gone.size()), experiments};
}

std::string keepUnderDate(const std::string& folder, std::int64_t started)
{
    const std::string path = folder + "/" + std::string(kStoredNotebookName);
    if (!exists(path))
        return {};
    const std::string dated = freeName(folder, "quaderno-" + localStamp(started));
    if (dated.empty() || ::rename(path.c_str(), dated.c_str()) != 0)
        return {};
    flushFolder(folder);
    return dated;
}

}  // namespace rz47
