// Small fixtures shared by the record tests: the configured machine of
// worked_example.h as its record line, and a text snapshot of everything a
// load could touch. The port fakes are the shared ones.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sstream>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "model/machine.h"
#include "tests/fakes/ports.h"
#include "tests/records/worked_example.h"

namespace rz47::test {

// The line a save of configure()'s machine writes.
inline const QByteArray kWorkedExampleLine = "\"livello3*blu*2*1*3*4*7*5*9\"\r\n";

// Every field of the state and the screen a load could reach, as text, so a
// failed comparison shows what moved.
inline std::string snapshot(const Machine& m)
{
    const MachineState& s = m.state();
    const Screen& v = m.screen();
    std::ostringstream out;
    out << "state " << s.tickCount << ' ' << s.mechanism << ' ' << s.lastInput << ' ' << s.result1 << ' ' << s.result2
        << ' ' << s.row1 << ' ' << s.col1 << ' ' << s.row2 << ' ' << s.col2 << ' ' << s.inputReady << ' '
        << s.experimentCount << "\ncells";
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            out << ' ' << s.paramTable.at(r, c);
    const auto rgb = [&out](Rgb c) { out << ' ' << int(c.r) << ',' << int(c.g) << ',' << int(c.b); };
    out << "\nscreen [" << v.level << "] [" << v.gear << "] [" << v.in1 << "] [" << v.out1 << "] [" << v.out2 << "] "
        << v.slider;
    for (const Rgb c : {v.in1Colour, v.out1Colour, v.out2Colour, v.combo1Back, v.combo2Back})
        rgb(c);
    return out.str();
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

inline bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// Another program holding a record file as a save holds it: an open file
// description's write lock over the whole file, until let go (from any
// thread) or until the holder goes.
class FileHolder {
public:
    explicit FileHolder(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC))
    {
        if (m_fd >= 0 && !lock(F_WRLCK)) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~FileHolder()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

    // Whether the file is held: opened and locked.
    bool holds() const { return m_fd >= 0; }
    bool letGo() { return lock(F_UNLCK); }

private:
    bool lock(short type)
    {
        struct flock whole {};
        whole.l_type = type;
        whole.l_whence = SEEK_SET;
        return ::fcntl(m_fd, F_OFD_SETLK, &whole) == 0;
    }

    int m_fd;
};

// While it lives, this thread opens files as a user whom the rights of a
// file stop: the user itself, or for root, whom no right stops, the file
// system's user "nobody" (which drops root's power over rights for the
// thread until it is given back).
class ReadsAsStranger {
public:
    ReadsAsStranger()
    {
        if (::geteuid() == 0) {
            m_changed = true;
            m_was = static_cast<uid_t>(::setfsuid(65534));
        }
    }
    ~ReadsAsStranger()
    {
        if (m_changed)
            ::setfsuid(m_was);
    }
    ReadsAsStranger(const ReadsAsStranger&) = delete;
    ReadsAsStranger& operator=(const ReadsAsStranger&) = delete;

    // Whether the rights keep this thread from reading `path` here (a file
    // system without rights, or a user namespace without "nobody", does not).
    static bool kept(const QString& path)
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        return fd < 0 && errno == EACCES;
    }

private:
    bool m_changed = false;
    uid_t m_was = 0;
};

// A file of mode 0000 at `path` with a record in it, in a folder anyone may
// pass through, so that only the file's own rights keep a reader out.
inline bool writeForbiddenFile(const QString& path, const QByteArray& data)
{
    const QByteArray folder = QFile::encodeName(path.left(path.lastIndexOf('/')));
    return writeFile(path, data) && ::chmod(QFile::encodeName(path).constData(), 0) == 0 &&
           ::chmod(folder.constData(), 0755) == 0;
}

}  // namespace rz47::test
