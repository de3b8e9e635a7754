// Small files that claim huge pictures: what a broken install or a bad copy
// may leave in the program folder.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <string>

#include "tutor/character_file.h"

namespace rz47::test {

// A GIF whose logical screen is `side` pixels square, holding `frames`
// frames of one pixel each: a few dozen bytes a frame, while every decoded
// frame fills the whole screen.
inline QByteArray oversizedGif(int side, int frames)
{
    auto le16 = [](QByteArray& out, int value) {
        out.append(static_cast<char>(value & 0xff));
        out.append(static_cast<char>((value >> 8) & 0xff));
    };
    QByteArray gif("GIF89a");
    le16(gif, side);
    le16(gif, side);
    gif.append("\x80\x00\x00", 3);  // a two-colour table follows
    gif.append("\xff\x00\x00\x00\x00\xff", 6);  // red, blue
    if (frames > 1)
        gif.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);  // loop forever
    for (int i = 0; i < frames; ++i) {
        gif.append("\x21\xf9\x04\x00\x05\x00\x00\x00", 8);  // 50 ms
        gif.append("\x2c\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);  // 1 x 1 at the corner
        gif.append("\x02\x02\x44\x01\x00", 5);
    }
    gif.append('\x3b');
    return gif;
}

// A well-formed character file with `frames` frames of `side` x `side`
// pixels, each a tiny drawing.
inline QByteArray oversizedCharacter(int side, int frames)
{
    tutor::CharacterFile c;
    c.id = "genie";
    c.width = side;
    c.height = side;
    for (int i = 0; i < frames; ++i)
        c.frames.push_back(
            {"f" + std::to_string(i),
             "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'><rect width='1' height='1'/></svg>"});
    for (const char* name :
         {"rest", "speak", "show", "hide", "getattention", "gestureleft", "congratulate", "processing"})
        c.animations.push_back({name, false, {{0, 100}, {frames - 1, 100}}});
    return QByteArray::fromStdString(tutor::writeCharacterFile(c));
}

// A well-formed character file with `frames` frames of `side` x `side`
// pixels, each filled edge to edge with a colour of its own, so that no two
// frames share a line once drawn; each drawing carries `padding` bytes of
// comment, to make the file as large as wanted.
inline QByteArray paintedCharacter(int side, int frames, int padding = 0)
{
    tutor::CharacterFile c;
    c.id = "genie";
    c.width = side;
    c.height = side;
    const std::string comment = padding > 0 ? "<!--" + std::string(std::size_t(padding), 'x') + "-->" : "";
    for (int i = 0; i < frames; ++i) {
        const std::string colour = "rgb(" + std::to_string(i % 256) + "," + std::to_string((i * 7) % 256) + ",200)";
        c.frames.push_back({"f" + std::to_string(i), "<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'>" +
                                                         comment + "<rect width='1' height='1' fill='" + colour +
                                                         "'/></svg>"});
    }
    for (const char* name :
         {"rest", "speak", "show", "hide", "getattention", "gestureleft", "congratulate", "processing"})
        c.animations.push_back({name, false, {{0, 100}, {frames - 1, 100}}});
    return QByteArray::fromStdString(tutor::writeCharacterFile(c));
}

}  // namespace rz47::test
