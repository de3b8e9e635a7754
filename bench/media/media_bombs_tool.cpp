// Writes the crafted media into a folder:
//   rz47-media-bombs movie|lamps|character FOLDER
#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstring>

#include "model/gear_table.h"
#include "model/lamps.h"
#include "tests/ui/machine/media_bombs.h"

namespace {

// An existing file is emptied and written over. True only if the file opened and took the full
// count of bytes; the folder must already exist, since opening a file does not create it.
bool write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: rz47-media-bombs movie|lamps|character FOLDER\n");
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    // In the loops below the write stands to the left of "&& ok", so one failure does not keep the
    // remaining files from being tried, and yet it still shows in the exit code.
    bool ok = true;
    if (std::strcmp(argv[1], "movie") == 0) {
        const QByteArray gif = rz47::test::oversizedGif(5700, 40);
        for (const rz47::GearRow& gear : rz47::kGears)
            ok =
                write(folder.filePath(QString::fromLatin1(gear.movie.data(), qsizetype(gear.movie.size()))), gif) && ok;
    } else if (std::strcmp(argv[1], "lamps") == 0) {
        const QByteArray gif = rz47::test::oversizedGif(5700, 1);
        for (const auto* pattern : {&rz47::kLampsOdd, &rz47::kLampsEven})
            for (std::string_view name : *pattern)
                ok = write(folder.filePath(QString::fromLatin1(name.data(), qsizetype(name.size()))), gif) && ok;
    } else if (std::strcmp(argv[1], "character") == 0) {
        ok = write(folder.filePath(QStringLiteral("genie.acs")), rz47::test::oversizedCharacter(1024, 512));
    } else {
        // An unknown kind writes nothing and ends with 1, like a failed write; 2 is kept for a
        // wrong number of arguments.
        ok = false;
    }
    return ok ? 0 : 1;
}
