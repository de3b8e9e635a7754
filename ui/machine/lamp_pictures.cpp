#include "ui/machine/lamp_pictures.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

#include <utility>

#include "ui/machine/media_budget.h"

namespace rz47 {

LampPictures::LampPictures(QString folder, Decoder decoder, QObject* parent)
    : QObject(parent), m_folder(std::move(folder)), m_decode(std::move(decoder))
{
    if (!m_decode)
        m_decode = readPicture;
    // The folder tells of files created, removed or renamed; each file's own
    // watch tells of writes into it.
    m_watching = QFileInfo(m_folder).isDir() && m_watcher.addPath(m_folder);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &LampPictures::fileChanged);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &LampPictures::folderChanged);
}

QImage LampPictures::picture(const QString& name)
{
    Entry& entry = m_entries[name];
    if (entry.current)
        return entry.image;
    const QString path = pathOf(name);
    // Watch before reading, so that a write during the read is not missed.
    // A removed file drops out of the watch; it is watched again once back.
    if (m_watching && !m_watcher.files().contains(path) && QFileInfo::exists(path))
        m_watcher.addPath(path);
    entry.stamp = stampOf(path);
    entry.image = m_decode(path);
    entry.current = m_watching;
    return entry.image;
}

QString LampPictures::pathOf(const QString& name) const { return QDir(m_folder).filePath(name); }

LampPictures::FileStamp LampPictures::stampOf(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {true, static_cast<unsigned long long>(st.st_ino), static_cast<long long>(st.st_size),
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec};
}

void LampPictures::fileChanged(const QString& path)
{
    auto found = m_entries.find(QFileInfo(path).fileName());
    if (found == m_entries.end())
        return;
    found->second.current = false;
    emit filesChanged();
}

void LampPictures::folderChanged()
{
    // Something in the folder was created, removed or renamed: only the
    // pictures whose file is no longer the one decoded are read again.
    bool changed = false;
    for (auto& [name, entry] : m_entries) {
        if (entry.current && stampOf(pathOf(name)) != entry.stamp) {
            entry.current = false;
            changed = true;
        }
    }
    if (changed)
        emit filesChanged();
}

}  // namespace rz47
