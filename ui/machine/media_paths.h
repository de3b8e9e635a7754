// Where the program's media live: always beside the executable, never in the
// working folder, so a pupil starting the game from anywhere sees the same
// lamps and movies.
#pragma once

#include <QString>

namespace rz47 {

// The folder that holds the running program.
QString programFolder();

// The full path of a media file in the program folder.
QString mediaPath(const QString& fileName);

}  // namespace rz47
