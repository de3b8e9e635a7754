// Where rz47-soluzione puts its PDF, and how, without ever costing the
// teacher a file: the sheet never takes the place of the record file it was
// made from (under whatever name, link or hard link the output is given),
// nor of any existing file that is not a PDF, and it lands whole or not at
// all: written beside its target under a temporary name, synced, then
// renamed over it. Plain POSIX, no toolkit.
//
// The messages are Italian, for the teacher, and name the file as it was
// given on the command line.
#pragma once

#include <string>
#include <string_view>

namespace rz47 {

// Why the sheet may not go to `output`, or "" when it may. `input` is the
// record file the sheet is made from.
std::string refuseSheetOutput(const std::string& input, const std::string& output);

// Puts `pdf` at `output` in one step, as the rest of this header tells; ""
// once it is there, or why it is not (disk full, a size limit, a folder that
// cannot be written, ...), in which case nothing at `output` has changed.
// The size limit's signal must be ignored, so that it comes back as an error.
std::string writeSheetFile(const std::string& output, std::string_view pdf);

}  // namespace rz47
