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

// One picture: a lamp, the start picture, the info panel's picture. They are
// a few dozen pixels a side; 4 MiB holds a 1024 x 1024 picture.
inline constexpr qint64 kMaxPictureBytes = qint64(4) << 20;
// All the frames of one gear movie together. Ours hold 24 frames of
// 217 x 161 (3.4 MiB); 32 MiB leaves room for a far finer movie.
inline constexpr qint64 kMaxMovieBytes = qint64(32) << 20;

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
