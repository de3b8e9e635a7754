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
    const QString family =
        QString::fromUtf8(kControlFontFamily.data(), static_cast<qsizetype>(kControlFontFamily.size()));
    // Asked for by the families that stand in for it, when they are set: by
    // its own name the toolkit would look for it, and work out its fallbacks,
    // before it went on to the first of them.
    const QStringList standIns = QFont::substitutes(family);
    QFont font;
    font.setFamilies(standIns.isEmpty() ? QStringList{family} : standIns);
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
