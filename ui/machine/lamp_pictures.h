// The lamp pictures, each decoded once and kept until its file changes.
//
// The lamps blink once a second for as long as the game runs; decoding their
// eight files at every blink would cost a steady share of a core for pictures
// that never change. Instead the folder and each file are watched (the system
// reports changes, nothing is polled), and a picture is decoded again only
// after its file was written, replaced, removed or created.
#pragma once

#include <QFileSystemWatcher>
#include <QImage>
#include <QObject>
#include <QString>

#include <functional>
#include <map>

namespace rz47 {

class LampPictures : public QObject {
    Q_OBJECT
public:
    // Turns a file's full path into its picture; null for none.
    using Decoder = std::function<QImage(const QString& path)>;

    // `folder` holds the pictures; the default decoder is readPicture().
    explicit LampPictures(QString folder, Decoder decoder = {}, QObject* parent = nullptr);

    // The picture in the file `name` of the folder, as the file is now;
    // null when it is missing or holds no usable picture.
    QImage picture(const QString& name);

    // False when the system cannot report changes in the folder: every call
    // of picture() then reads its file again.
    bool watching() const { return m_watching; }

signals:
    // A file of the folder changed; the next picture() of it decodes anew.
    void filesChanged();

private:
    // What a file was when it was decoded: a changed one differs in one of these.
    struct FileStamp {
        bool exists = false;
        unsigned long long inode = 0;
        long long size = 0;
        long long modifiedNs = 0;
        bool operator==(const FileStamp&) const = default;
    };
    struct Entry {
        QImage image;
        FileStamp stamp;
        bool current = false;
    };

    QString pathOf(const QString& name) const;
    static FileStamp stampOf(const QString& path);
    void fileChanged(const QString& path);
    void folderChanged();

    QString m_folder;
    Decoder m_decode;
    QFileSystemWatcher m_watcher;
    bool m_watching = false;
    std::map<QString, Entry> m_entries;
};

}  // namespace rz47
