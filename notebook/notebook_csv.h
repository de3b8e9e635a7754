// The notebook as a CSV table for spreadsheets as Italian schools open
// them: a UTF-8 byte-order mark, fields separated by ";" (the comma is the
// decimal sign there), CRLF line ends, a header row, then one row per
// experiment in order. Numbers are written as the machine shows them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "notebook/notebook.h"

namespace rz47 {

// What every CSV file of the game and its tools begins with: the UTF-8
// byte-order mark, by which a spreadsheet knows the encoding.
inline constexpr std::string_view kCsvStart = "\xEF\xBB\xBF";
inline constexpr char kCsvSeparator = ';';

// A field as CSV writes it: in double quotes, with inner quotes doubled,
// when it holds the separator, a quote, a line break or blanks at either
// end; as it stands otherwise (a decimal comma needs no quotes).
std::string csvField(std::string_view text);
// The fields joined by the separator, with CRLF.
std::string csvLine(const std::vector<std::string>& fields);

std::string notebookCsv(const Notebook& notebook);

// The story of the pupil's model: one row per version of every section,
// with its formulas, the runs it predicted, how many came true and the
// input of its first wrong prediction.
std::string modelHistoryCsv(const Notebook& notebook);

}  // namespace rz47
