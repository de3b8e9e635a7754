// The teacher's entries into the module: the solution sheet of a record and
// the class report of a set of hand-ins, as the papers the desktop's
// rz47-soluzione and rz47-classe print (notebook/print_page.h), in JSON for
// the page's print view. The page puts the files it was given into the
// module's memory; these entries read them there with the desktop's code.
#include <string>

#include <emscripten.h>
#include <unistd.h>

#include "notebook/notebook_store.h"
#include "notebook/print_page.h"
#include "records/save_and_open.h"
#include "records/record_file.h"
#include "records/record_lines.h"
#include "tools/json_out.h"
#include "web/web_game.h"

namespace rz47::web {
namespace {

using drive::appendInteger;
using drive::appendString;

const char* partName(PrintPart part)
{
    switch (part) {
    case PrintPart::title: return "title";
    case PrintPart::byline: return "byline";
    case PrintPart::rule: return "rule";
    case PrintPart::summary: return "summary";
    case PrintPart::body: return "body";
    case PrintPart::explanation: return "explanation";
    case PrintPart::heading: return "heading";
    case PrintPart::when: return "when";
    case PrintPart::formula: return "formula";
    case PrintPart::aside: return "aside";
    case PrintPart::item: return "item";
    case PrintPart::table: return "table";
    case PrintPart::newPage: return "newPage";
    }
    return "";
}

void appendTexts(std::string& out, const std::vector<std::string>& texts)
{
    out += '[';
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (i > 0)
            out += ',';
        appendString(out, texts[i]);
    }
    out += ']';
}

void appendPaper(std::string& out, const PrintPaper& paper)
{
    out += "{\"title\":";
    appendString(out, paper.title);
    out += ",\"landscape\":";
    out += paper.landscape ? "true" : "false";
    out += ",\"blocks\":[";
    for (std::size_t i = 0; i < paper.blocks.size(); ++i) {
        const PrintBlock& b = paper.blocks[i];
        out += i == 0 ? "{" : ",{";
        out += "\"part\":\"";
        out += partName(b.part);
        out += "\",\"depth\":";
        appendInteger(out, b.depth);
        if (b.part == PrintPart::table) {
            out += ",\"titles\":";
            appendTexts(out, b.table.titles);
            out += ",\"runs\":";
            appendInteger(out, b.table.runs);
            out += ",\"rowTitles\":";
            out += b.table.rowTitles ? "true" : "false";
            out += ",\"rows\":[";
            for (std::size_t r = 0; r < b.table.rows.size(); ++r) {
                if (r > 0)
                    out += ',';
                appendTexts(out, b.table.rows[r]);
            }
            out += ']';
        } else {
            out += ",\"text\":";
            appendString(out, b.text);
        }
        out += '}';
    }
    out += "]}";
}

const char* handError(const std::string& why)
{
    std::string out = "{\"error\":";
    appendString(out, why);
    out += '}';
    return hand(std::move(out));
}

// The sheet's paper and, for each case of the record's own gears, the
// first second it holds at: the seconds the table's columns were run at.
const char* handSheet(const Record& record, const SheetSource& source)
{
    std::string why;
    const auto sheet = solutionSheet(record, &why);
    if (!sheet)
        return handError("nessuna scheda per questo record: " + why);
    std::string out = "{\"paper\":";
    appendPaper(out, solutionSheetPaper(*sheet, source));
    out += ",\"seconds\":[";
    if (sheet->recordGear) {
        const SheetColour& own = sheet->colours[static_cast<std::size_t>(*sheet->recordGear)];
        for (std::size_t i = 0; i < own.cases.size(); ++i) {
            if (i > 0)
                out += ',';
            appendInteger(out, own.cases[i].seconds.front());
        }
    }
    out += "],\"record\":";
    appendString(out, recordText(record));
    out += '}';
    return hand(std::move(out));
}

}  // namespace
}  // namespace rz47::web

using namespace rz47;
using namespace rz47::web;

extern "C" {

// Which files the class report reads and how much of each: the page copies
// no more than that into the module's memory.
EMSCRIPTEN_KEEPALIVE const char* rz47_hand_in_rules()
{
    std::string out = "{\"suffix\":";
    appendString(out, kHandInSuffix);
    out += ",\"limit\":";
    appendInteger(out, static_cast<long long>(kMaxNotebookBytes));
    out += '}';
    return hand(std::move(out));
}

// The records of the file at `path`, each [level, gear], for the chooser;
// empty when the file holds none or cannot be read (the sheet then says why).
EMSCRIPTEN_KEEPALIVE const char* rz47_sheet_records(const char* path)
{
    std::string out = "[";
    RecordLines lines([&out](std::size_t number, Record&& record) {
        out += number == 1 ? "[" : ",[";
        appendString(out, record.level);
        out += ',';
        appendString(out, record.gear);
        out += ']';
        return true;
    });
    readRecords(path, lines);
    out += ']';
    return hand(std::move(out));
}

// The sheet of record `number` of the file at `path`, named `shownName`.
EMSCRIPTEN_KEEPALIVE const char* rz47_sheet_file(const char* path, const char* shownName, int number)
{
    if (number < 1)
        return handError("il numero del record deve essere 1 o più");
    std::string why;
    const auto record = numberedRecord(path, shownName, static_cast<std::size_t>(number), &why);
    if (!record)
        return handError(why);
    return handSheet(*record, SheetSource{shownName, static_cast<std::size_t>(number)});
}

// The sheet of the machine the game shows now.
EMSCRIPTEN_KEEPALIVE const char* rz47_sheet_machine()
{
    const auto record = recordFromMachine(gameMachine());
    if (!record)
        return handError("la macchina non ha ancora un livello e degli ingranaggi: scegliete prima quelli");
    return handSheet(*record, SheetSource{});
}

// The class report of the hand-ins in the folder `name` of `parent`: read
// from `parent`, so that what the report and its messages say names the
// folder as the teacher knows it; `loose` for files picked one by one, which
// no folder of the teacher's holds. Its CSV table goes to `csvPath`, byte for
// byte what rz47-classe --csv writes.
EMSCRIPTEN_KEEPALIVE const char* rz47_class_report(const char* parent, const char* name, int loose, const char* csvPath)
{
    char before[4096];
    if (!::getcwd(before, sizeof before) || ::chdir(parent) != 0)
        return handError("la cartella delle consegne non si può leggere");
    std::string why;
    auto report = classReport(name, &why);
    // Back where the driver's relative paths expect to be.
    const int back = ::chdir(before);
    (void)back;
    if (!report)
        return handError(why);
    if (loose)
        report->folder.clear();
    if (const std::string failed = writeWholeFile(csvPath, classReportCsv(*report)); !failed.empty())
        return handError(failed);
    std::string out = "{\"paper\":";
    appendPaper(out, classReportPaper(*report));
    out += '}';
    return hand(std::move(out));
}

}  // extern "C"
