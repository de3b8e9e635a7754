// What the game agrees to decode from the pictures and movies in its folder.
//
// Every picture file says how large it is before a single pixel is decoded,
// and a tiny file can claim thousands of pixels a side. Each reader here asks
// first and refuses a picture or movie whose decoded pixels would pass its
// budget; a refused file is treated exactly like a missing one.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QImageReader;

namespace rz47 {

// The budgets of every medium the game holds, in one table: all of them
// filled at once stay within kAllMediaBytes, the memory the game allows its
// media together (decoded pictures, the files read whole to decode them, and
// Bix's drawn frames).
inline constexpr qint64 kAllMediaBytes = 100'000'000;
// One picture: a lamp, the start picture, the machine's picture, the icon.
// Ours are 33 x 33 to 256 x 256 (256 KiB); 1 MiB holds a 512 x 512 one.
inline constexpr qint64 kMaxPictureBytes = qint64(1) << 20;
// The pictures held at once: eight lamps, the start picture, the machine's
// picture, and the icon twice (as read, and as the windows' icon).
inline constexpr int kPicturesHeld = 12;
// All the frames of one gear movie together. Ours hold 24 frames of
// 217 x 161 (3.4 MiB); 16 MiB leaves room for a movie four times as fine.
inline constexpr qint64 kMaxMovieBytes = qint64(16) << 20;
// A gear movie's file, read whole before its frames are decoded; ours are
// under 600 KB.
inline constexpr qint64 kMaxMovieFileBytes = qint64(8) << 20;
// Bix's frames as drawn for the screen. Ours, 160 x 200, take about 4 MiB at
// one pixel per point and 16 MiB on a screen of two; a character over this
// budget is drawn at a lower pixel ratio or, past that, smaller.
inline constexpr qint64 kMaxCharacterBytes = qint64(40) << 20;
// The character file, read whole and parsed into a copy; ours is 140 KB.
inline constexpr qint64 kMaxCharacterFileBytes = qint64(4) << 20;
static_assert(kPicturesHeld * kMaxPictureBytes + kMaxMovieBytes + kMaxMovieFileBytes + kMaxCharacterBytes +
                      2 * kMaxCharacterFileBytes <=
                  kAllMediaBytes - (qint64(8) << 20),
              "the media's budgets leave room for one frame drawn at a time and the allocator's own");

// The bytes of `frames` decoded pictures of `size` at 32 bits a pixel, or -1
// when the size is unknown or empty.
qint64 decodedBytes(QSize size, qint64 frames = 1);

// The size of the next picture the reader would decode, as the file declares
// it before any decoding; invalid when it cannot be told.
QSize declaredSize(QImageReader& reader);

// Whether the picture the reader would decode next fits in `budget` bytes
// beside `spent` bytes already decoded. False when the reader cannot tell
// the size.
bool nextFitsBudget(QImageReader& reader, qint64 spent, qint64 budget);

// Trusts the bytes over the name: the reader decodes the kind of picture its
// device's first bytes announce (PNG, GIF, JPEG, BMP), without moving it;
// any other kind is left to the picture plugins to recognise. Asking the
// plugins for every picture would load each of them, and their libraries.
void decideFormatFromBytes(QImageReader& reader);

// The picture in the file, recognised from its bytes whatever its name;
// null when the file is missing, holds no picture or is over kMaxPictureBytes.
QImage readPicture(const QString& path);

}  // namespace rz47
