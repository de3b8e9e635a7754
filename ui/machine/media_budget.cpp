#include "ui/machine/media_budget.h"

#include <QFile>
#include <QIODevice>
#include <QImageReader>
#include <QtEndian>

namespace rz47 {

qint64 decodedBytes(QSize size, qint64 frames)
{
    if (!size.isValid() || size.isEmpty() || frames < 1)
        return -1;
    return qint64(size.width()) * qint64(size.height()) * 4 * frames;
}

QSize declaredSize(QImageReader& reader)
{
    QSize size = reader.size();
    // A GIF reader tells the size of the first frame's own rectangle, but
    // decodes every frame onto the whole logical screen of the file's header.
    QIODevice* device = reader.device();
    if (size.isValid() && reader.format() == "gif" && device && !device->isSequential()) {
        const qint64 at = device->pos();
        QByteArray header;
        if (device->seek(0))
            header = device->read(10);
        device->seek(at);
        if (header.size() < 10)
            return {};
        const auto* bytes = reinterpret_cast<const uchar*>(header.constData());
        size = size.expandedTo(QSize(qFromLittleEndian<quint16>(bytes + 6), qFromLittleEndian<quint16>(bytes + 8)));
    }
    return size;
}

bool nextFitsBudget(QImageReader& reader, qint64 spent, qint64 budget)
{
    const qint64 bytes = decodedBytes(declaredSize(reader));
    return bytes >= 0 && bytes <= budget - spent;
}

namespace {

QByteArray formatFromBytes(QIODevice& device)
{
    const QByteArray head = device.peek(8);
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return "gif";
    if (head.startsWith("\xff\xd8\xff"))
        return "jpeg";
    if (head.startsWith("BM"))
        return "bmp";
    return {};
}

}  // namespace

void decideFormatFromBytes(QImageReader& reader)
{
    QIODevice* device = reader.device();
    if (const QByteArray format = device ? formatFromBytes(*device) : QByteArray(); !format.isEmpty())
        reader.setFormat(format);
    else
        reader.setDecideFormatFromContent(true);
}

QImage readPicture(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&file);
    // Trust the bytes over the name: a picture saved under another ending
    // still shows, and a file that only pretends to be a picture does not.
    decideFormatFromBytes(reader);
    if (!nextFitsBudget(reader, 0, kMaxPictureBytes))
        return {};
    QImage picture = reader.read();
    // A reader that told one size and decoded another is not trusted either.
    if (picture.sizeInBytes() > kMaxPictureBytes)
        return {};
    return picture;
}

}  // namespace rz47
