// The notebook as a CSV table: UTF-8, comma separated, CRLF line ends, a
// header row, then one row per experiment in order.
#pragma once

#include <string>
#include <string_view>

#include "notebook/notebook.h"

namespace rz47 {

// A field as CSV writes it: in double quotes, with inner quotes doubled,
// when it holds a comma, a quote, a line break or blanks at either end;
// as it stands otherwise.
std::string csvField(std::string_view text);

std::string notebookCsv(const Notebook& notebook);

// The story of the pupil's model: one row per version of every section,
// with its formulas, the runs it predicted, how many came true and the
// input of its first wrong prediction.
std::string modelHistoryCsv(const Notebook& notebook);

}  // namespace rz47
