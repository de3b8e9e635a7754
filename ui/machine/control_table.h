// The control table of model/control_table.h in the toolkit's types: pixel
// rectangles, colours and fonts for the window's widgets.
#pragma once

#include <QColor>
#include <QFont>
#include <QRect>

#include "model/control_table.h"

namespace rz47 {

QRect pixelRect(const TwipRect& rect);
QColor toQColor(Rgb rgb);
QFont controlFont(const ControlRow& row);

// "MS Sans Serif" and "Arial" are not free; Liberation Sans has the same
// metrics as Arial and is close enough to the old sans serif bitmap face.
void installFontSubstitutions();

}  // namespace rz47
