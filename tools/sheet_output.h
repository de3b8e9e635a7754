// Where the teacher's tools put what they write (rz47-soluzione its sheet,
// rz47-classe its report and the report's table), and how, without ever
// costing the teacher a file: an output never takes the place of the record
// file it was made from (under whatever name, link or hard link it is
// given), nor of any existing file that is not one of its own kind, and it
// lands whole or not at all: written beside its target under a temporary
// name, synced, then renamed over it. Plain POSIX, no toolkit.
//
// The messages are Italian, for the teacher; they name the file as it was
// given on the command line and what was to be written there.
#pragma once

#include <string>
#include <string_view>

namespace rz47 {

// What a tool writes, as its messages name it and as a file already there
// must begin to be replaced by it.
struct OutputKind {
    std::string_view subject;  // "la scheda": what the messages say is written
    std::string_view toIt;  // the same after "a": "alla scheda"
    std::string_view option;  // the option that names the output: "-o"
    std::string_view kind;  // what a file must be to be replaced: "un PDF"
    std::string_view fileKind;  // the same as a kind of file: "un file PDF"
    std::string_view start;  // the bytes every such file begins with; an empty file may always go
    std::string_view program;  // the tool, in the temporary file's name
};

inline constexpr std::string_view kPdfStart = "%PDF-";

inline constexpr OutputKind kSolutionSheetOutput{"la scheda", "alla scheda",   "-o", "un PDF", "un file PDF",
                                                 kPdfStart,   "rz47-soluzione"};
inline constexpr OutputKind kClassReportOutput{"il resoconto", "al resoconto", "-o",         "un PDF",
                                               "un file PDF",  kPdfStart,      "rz47-classe"};

// Why `kind` may not go to `output`, or "" when it may. `input` is the file
// it is made from, "" for none.
std::string refuseOutput(const OutputKind& kind, const std::string& input, const std::string& output);

// Whether two outputs' names end at one file: the same file under two
// spellings or links, or one place that neither holds a file at yet.
bool sameOutputFile(const std::string& first, const std::string& second);

// Puts `bytes` at `output` in one step, as the rest of this header tells; ""
// once they are there, or why they are not (disk full, a size limit, a folder
// that cannot be written, ...), in which case nothing at `output` has changed.
// The size limit's signal must be ignored, so that it comes back as an error.
std::string writeOutputFile(const OutputKind& kind, const std::string& output, std::string_view bytes);

}  // namespace rz47
