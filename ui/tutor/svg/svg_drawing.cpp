/*
 * Parses the caller's SVG bytes afresh at each call and paints them into a rectangle, refusing an
 * invalid document unpainted.
 */
#include <QPainter>
#include <QSvgRenderer>

#include "ui/tutor/frame_drawing.h"

extern "C" Q_DECL_EXPORT bool rz47DrawSvg(const char* svg, std::size_t size, QPainter* painter, const QRectF* target)
{
    QSvgRenderer renderer(QByteArray::fromRawData(svg, static_cast<qsizetype>(size)));
    if (!renderer.isValid())
        return false;
    renderer.render(painter, *target);
    return true;
}
