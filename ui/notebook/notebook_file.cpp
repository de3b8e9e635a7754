#include "ui/notebook/notebook_file.h"

#include <QFileInfo>
#include <QSaveFile>

namespace rz47 {

QString writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    if (QFileInfo(path).isDir())
        return QStringLiteral("Con quel nome c'è già una cartella.");
    QSaveFile file(path);
    // Writing in place would lose the atomic replacement: refuse instead.
    file.setDirectWriteFallback(false);
    // Unbuffered, so a short write (a full disk) shows in write()'s count:
    // a buffered save file meets it only while committing, and this
    // toolkit's commit then reports success over a truncated file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return QStringLiteral("La cartella non esiste, oppure non vi si può scrivere.");
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return QStringLiteral("Non è stato possibile scrivere tutto il file: il disco potrebbe essere pieno.");
    }
    if (!file.commit())
        return QStringLiteral("Non è stato possibile completare il file: il disco potrebbe essere pieno o "
                              "protetto.");
    return {};
}

}  // namespace rz47
