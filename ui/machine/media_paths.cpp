/*
 * Builds media paths from the executable's folder, so the QCoreApplication must already exist.
 */
#include "ui/machine/media_paths.h"

#include <QCoreApplication>

namespace rz47 {

QString programFolder() { return QCoreApplication::applicationDirPath(); }

QString mediaPath(const QString& fileName) { return programFolder() + QLatin1Char('/') + fileName; }

}  // namespace rz47
