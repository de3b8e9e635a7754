// What the teacher's two tools (rz47-soluzione, rz47-classe) share in
// drawing the core's papers (notebook/print_page.h) as PDFs with Qt's
// painter: their start, the dots the painters count in, the papers' one
// font, the PDF writer set for a paper, and the PDF drawn in memory and put
// in its file whole. Where each part of a paper goes stays with each tool.
#pragma once

#include <QFont>
#include <QIODevice>
#include <QPdfWriter>
#include <QString>

#include <functional>

#include "notebook/print_page.h"
#include "tools/sheet_output.h"

namespace rz47 {

// Before the tool's application object: a file size limit comes back as a
// write error, told, instead of a signal that ends the program with half a
// paper; the toolkit's notes are dropped (quiet_toolkit.h); and as a paper
// needs fonts, not a screen, the tool runs the same in a terminal with no
// display.
void startPaperTool(const char* program);

// The tool's Italian message on the error output after its name; 1, the
// exit status that tells it.
int toolFailure(const char* program, const QString& message);

// The painters draw in the writer's dots, at this resolution.
inline constexpr int kPaperDpi = 300;
inline double mm(double millimetres) { return millimetres * kPaperDpi / 25.4; }

// DejaVu Sans at `points`, without ligatures, so that "fi" reads back from
// the PDF as two letters; the papers' plain Latin text needs no shaping.
QFont paperFont(double points, bool bold = false, bool italic = false);

// A4 the way `paper` stands, with no margins (each painter keeps its own),
// the paper's title and `program` as its maker.
void setUpPaperWriter(QPdfWriter& writer, const PrintPaper& paper, const char* program);

// Draws a paper into memory with `draw` (false when the painter could not
// start or finish) and puts it at `output` whole (writeOutputFile); empty
// once it is there, the Italian reason otherwise.
QString writePaperPdf(const OutputKind& kind, const QString& output, const std::function<bool(QIODevice&)>& draw);

}  // namespace rz47
