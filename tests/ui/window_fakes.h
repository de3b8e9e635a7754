// Fakes for the window tests beside the shared port fakes: a tutor that
// writes down every call in order, and the media folder's pictures.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <string>
#include <vector>

#include "model/machine.h"
#include "tests/fakes/machine_setup.h"
#include "tests/fakes/ports.h"
#include "tutor/tutor_hooks.h"

namespace rz47::test {

// The tutor's hooks and its request port in one, with one log of both. Like
// the program's tutor, it takes no request before it is loaded.
class FakeTutor : public TutorHooks, public TutorPort {
public:
    QStringList calls;
    const Machine* machine = nullptr;  // when set, start-up steps note what they saw
    bool loaded = false;

    void loadTutor() override
    {
        loaded = true;
        calls << QStringLiteral("loadTutor");
        if (machine)
            calls << QStringLiteral("mechanism %1").arg(machine->state().mechanism);
    }
    void introduceTutor() override
    {
        calls << QStringLiteral("introduceTutor");
        if (machine)
            calls << QString::fromLatin1(machine->ports().tutor == this ? "port set" : "port missing");
    }
    void showTutor() override { calls << QStringLiteral("showTutor"); }
    void hideTutor() override { calls << QStringLiteral("hideTutor"); }
    void speak(const std::string& text) override
    {
        if (loaded)
            calls << QStringLiteral("speak ") + QString::fromStdString(text);
    }
    void play(const std::string& animation) override
    {
        if (loaded)
            calls << QStringLiteral("play ") + QString::fromStdString(animation);
    }
};

// A one-pixel GIF of one colour: the smallest real picture file.
inline QByteArray onePixelGif(QColor colour)
{
    QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00", 13);
    gif.append(static_cast<char>(colour.red()));
    gif.append(static_cast<char>(colour.green()));
    gif.append(static_cast<char>(colour.blue()));
    gif.append("\x00\x00\x00", 3);
    gif.append("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    gif.append("\x02\x02\x44\x01\x00\x3b", 6);
    return gif;
}

inline void writeFile(const QDir& folder, const QString& name, const QByteArray& bytes)
{
    QFile file(folder.filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The lamp pictures, each in a colour of its own, so a test can tell from a
// lamp's pixels which file it shows.
struct LampFile {
    const char* name;
    QColor colour;
};
inline const std::vector<LampFile>& lampFiles()
{
    static const std::vector<LampFile> files = {
        {"lucir.gif", QColor(250, 10, 10)},   {"luciv.gif", QColor(10, 250, 10)}, {"lucib.gif", QColor(10, 10, 250)},
        {"lucig.gif", QColor(120, 120, 120)}, {"lr.gif", QColor(200, 60, 60)},    {"lv.gif", QColor(60, 200, 60)},
        {"lb.gif", QColor(60, 60, 200)},      {"lg.gif", QColor(180, 180, 180)},
    };
    return files;
}
inline const QColor kStartColour(240, 240, 20);

// A media folder with every lamp picture, the lamps' starting picture and the
// info panel's picture. Movies are left to the tests that need them.
inline void fillMediaFolder(const QDir& folder)
{
    for (const LampFile& lamp : lampFiles())
        writeFile(folder, QString::fromLatin1(lamp.name), onePixelGif(lamp.colour));
    writeFile(folder, QStringLiteral("stelle.gif"), onePixelGif(kStartColour));
    writeFile(folder, QStringLiteral("image9.gif"), onePixelGif(QColor(30, 90, 200)));
}

}  // namespace rz47::test
