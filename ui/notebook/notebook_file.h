// Writing the notebook's files so that a failure never spoils what was there.
#pragma once

#include <QByteArray>
#include <QString>

namespace rz47 {

// Writes `bytes` to a temporary file beside `path` and puts it in place of
// `path` only once everything is written, so an earlier file survives any
// failure whole. Returns an Italian reason for the pupil on failure, an
// empty text on success.
QString writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace rz47
