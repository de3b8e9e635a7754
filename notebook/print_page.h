// The teacher's papers as they are printed: the solution sheet of a record
// and the class report, every word and figure in reading order, each piece
// with the part it plays on the page. The desktop's PDFs (tools/) and the
// browser's print pages (web/) choose fonts and places for the parts and
// write nothing of their own, so both print the same papers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "notebook/class_report.h"
#include "notebook/solution_sheet.h"

namespace rz47 {

enum class PrintPart {
    title,        // the paper's name, once at the top
    byline,       // where the paper comes from and who may read it
    rule,         // a line across the page
    summary,      // the facts the paper is about, bold
    body,         // a plain paragraph
    explanation,  // how to read what follows, small and slanted
    heading,      // the heading of a part of the paper
    when,         // the seconds for which the formulas below it hold
    formula,      // "uscita 1 = …"
    aside,        // what the teacher must know beyond the formulas above it
    item,         // one line of a list
    table,
    newPage,
};

struct PrintTable {
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> rows;
    // Side by side on the page, the rows cut into this many runs of equal
    // length, each under the titles again.
    int runs = 1;
    // The first column names the row (the input, the pupil).
    bool rowTitles = true;
};

struct PrintBlock {
    PrintPart part = PrintPart::body;
    std::string text;
    int depth = 0;  // how far in from the margin: 0, 1 or 2 steps
    PrintTable table;  // for PrintPart::table
};

struct PrintPaper {
    std::string title;  // the document's own title, for the PDF or the browser's tab
    bool landscape = false;
    std::vector<PrintBlock> blocks;
};

// Where a sheet's record comes from: record `number` of the file named
// `file`, or the machine running in the game when `file` is empty.
struct SheetSource {
    std::string file;
    std::size_t number = 0;
};

PrintPaper solutionSheetPaper(const SolutionSheet& sheet, const SheetSource& source);

PrintPaper classReportPaper(const ClassReport& report);

// Record `number` (from 1) of the record file at `path`, numbered as the game
// numbers them. None, with the Italian reason in `why` naming the file as
// `shownName`, when the file cannot be read or holds no such record.
std::optional<Record> numberedRecord(const std::string& path, const std::string& shownName, std::size_t number,
                                     std::string* why = nullptr);

}  // namespace rz47
