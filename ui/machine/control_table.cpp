#include "ui/machine/control_table.h"

#include <QStringList>

namespace rz47 {

QRect pixelRect(const TwipRect& rect)
{
    return {twipsToPixels(rect.left), twipsToPixels(rect.top), twipsToPixels(rect.width), twipsToPixels(rect.height)};
}

QColor toQColor(Rgb rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

QFont controlFont(const ControlRow& row)
{
    QFont font(QString::fromUtf8(kControlFontFamily.data(), static_cast<qsizetype>(kControlFontFamily.size())));
    font.setPointSizeF(row.pointSize);
    font.setBold(row.bold);
    return font;
}

void installFontSubstitutions()
{
    const QStringList free = {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), free);
    QFont::insertSubstitutions(QStringLiteral("Arial"), free);
}

}  // namespace rz47
