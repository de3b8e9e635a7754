// Where Bix's frames are drawn from their SVG: a module beside the program,
// loaded by whichever thread first draws him, so the SVG library is loaded
// only once he is about to show and never while the window starts.
#pragma once

#include <QString>
#include <cstddef>

class QPainter;
class QRectF;

namespace rz47 {

// The module's one export, "rz47DrawSvg", a C function: draws the SVG
// document of `size` bytes at `svg` into `target` with `painter`; false when
// the document is no drawing.
using DrawSvg = bool (*)(const char* svg, std::size_t size, QPainter* painter, const QRectF* target);

// The drawing function of the module `moduleFile` (by default rz47-svg.so in
// the program's folder), loaded at its first call for the rest of the run;
// null when the module cannot be loaded. Safe to call on any thread.
DrawSvg svgDrawer(const QString& moduleFile = {});

}  // namespace rz47
