#include "ui/tutor/frame_drawing.h"

#include <QCoreApplication>
#include <QLibrary>
#include <map>
#include <mutex>

namespace rz47 {

DrawSvg svgDrawer(const QString& moduleFile)
{
    static std::mutex mutex;
    static std::map<QString, DrawSvg> loaded;
    const QString file = moduleFile.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/rz47-svg.so") : moduleFile;
    const std::lock_guard lock(mutex);
    const auto known = loaded.find(file);
    if (known != loaded.end())
        return known->second;
    // Kept loaded to the end: the drawings it makes may run until exit().
    QLibrary library(file);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    const auto draw = reinterpret_cast<DrawSvg>(library.resolve("rz47DrawSvg"));
    loaded.emplace(file, draw);
    return draw;
}

}  // namespace rz47
