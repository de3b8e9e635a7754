/*
 * Lays out two Italian papers, the teacher's solution sheet and the class report, as flat lists of
 * blocks in reading order, and fetches one numbered record from a record file. The paper functions
 * only put into words what SolutionSheet and ClassReport already hold; they work out no outputs or
 * verdicts themselves. Small helpers make the recurring pieces (counts with their noun, quoted
 * names, table rows), and each table is built apart and then hung on a table block. Nothing is
 * kept between calls.
 */
#include "notebook/print_page.h"

#include "records/save_and_open.h"
#include "records/record_file.h"
#include "records/record_lines.h"

namespace rz47 {

namespace {

std::string number(long long value) { return std::to_string(value); }

std::string quoted(const std::string& text) { return "«" + text + "»"; }

// "1 alunno", "3 alunni": a count with its noun in the number it takes.
std::string counted(long long n, const char* one, const char* more) { return number(n) + " " + (n == 1 ? one : more); }

// The enum value is the index into kGearTexts, so that array must list its texts in the order of
// Gear.
std::string gearName(Gear gear) { return std::string(kGearTexts[static_cast<std::size_t>(gear)]); }

// The last member, the table, starts empty. Callers that want a table block make it here with no
// text and then assign its `table`.
PrintBlock line(PrintPart part, std::string text, int depth = 0) { return PrintBlock{part, std::move(text), depth, {}}; }

// Appends one colour: a heading with its two parameters, the formulas case by case, then its
// notes. It only adds to the end of `blocks`, so the order of the calls is the order on paper.
void addColour(std::vector<PrintBlock>& blocks, const SolutionSheet& sheet, const SheetColour& colour)
{
    std::string heading = "Ingranaggi «" + gearName(colour.gear) + "»";
    // An empty recordGear equals no gear, so when the record's gear text is not a colour no
    // heading gets this mark.
    if (sheet.recordGear == colour.gear)
        heading += "  (quelli del record)";
    heading += " — P1 = " + number(colour.parameters[0]) + ", P2 = " + number(colour.parameters[1]);
    blocks.push_back(line(PrintPart::heading, heading));
    for (const SheetCase& c : colour.cases) {
        // Set afresh for each case. A case without a condition has its formulas at depth 1; one
        // with a condition puts the condition at depth 1 and its formulas beneath it at depth 2.
        int depth = 1;
        if (!c.when.empty()) {
            blocks.push_back(line(PrintPart::when, c.when + ":", depth));
            depth = 2;
        }
        for (std::size_t o = 0; o < c.outputs.size(); ++o)
            blocks.push_back(
                line(PrintPart::formula, "uscita " + number(static_cast<long long>(o + 1)) + " = " + piecesText(c.outputs[o]), depth));
    }
    // Notes go back to depth 1 because they concern the whole colour, not the last case printed
    // above them.
    for (const std::string& note : colour.notes)
        blocks.push_back(line(PrintPart::aside, note, 1));
}

// Builds the table of outputs by input. The titles are chosen from `own.cases` but the cells come
// from each row's `shown`, so the two must agree: one pair of outputs per case, at most two cases.
// One case gives 3 columns, two give 5; a mismatch would leave cells without a title or titles
// without cells.
PrintTable outputsTable(const SolutionSheet& sheet, const SheetColour& own)
{
    PrintTable table;
    const bool twoCases = own.cases.size() > 1;
    // Three runs of 17 inputs side by side fill a portrait page; with both
    // cases' columns, two runs of 26.
    table.runs = twoCases ? 2 : 3;
    table.titles = {"x"};
    if (twoCases)
        table.titles.insert(table.titles.end(), {"A uscita 1", "A uscita 2", "B uscita 1", "B uscita 2"});
    else
        table.titles.insert(table.titles.end(), {"uscita 1", "uscita 2"});
    for (const SheetRow& row : sheet.table) {
        std::vector<std::string> cells{number(row.input)};
        // One pair per case, output 1 before output 2, in the order of the titles above.
        for (const auto& shown : row.shown)
            cells.insert(cells.end(), {shown[0], shown[1]});
        table.rows.push_back(std::move(cells));
    }
    return table;
}

std::string yesNo(bool found) { return found ? "sì" : "no"; }

// The dash keeps "there is none" apart from a real 0.
std::string optionalNumber(const std::optional<int>& n) { return n ? number(*n) : "—"; }

// One pupil's cells, in the order of the titles in pupilTable. The two lists are matched by
// position alone, so a column added or moved in one must be changed in the other too.
std::vector<std::string> pupilRow(const PupilSummary& p)
{
    const std::string noModel = "nessun modello";
    return {p.pupil,
            number(p.experiments),
            number(p.distinctInputs),
            number(p.versions),
            optionalNumber(p.settledAt),
            p.hasModel ? yesNo(p.found[0]) : noModel,
            p.hasModel ? yesNo(p.found[1]) : noModel,
            durationText(p.timeSpent)};
}

// Words a spread of experiment counts: a single number when least and most agree, otherwise the
// median and the range. With least 2, median 3.5 and most 5 it gives "mediana 3,5 esperimenti (da
// 2 a 5)". classReportPaper asks for it only when at least one pupil found the rule.
std::string spreadText(const Spread& s)
{
    // All alike (one pupil, or each with as many): that one number.
    if (s.least == s.most)
        return counted(s.least, "esperimento", "esperimenti") + (s.count > 1 ? " ciascuno" : "");
    // One decimal, with a comma, only when the median falls between two.
    const long long twice = static_cast<long long>(s.median * 2 + 0.5);
    // `twice` is the doubled median rounded to a whole number, so its last bit says whether a half
    // is left: 3.5 gives 7, printed as 3 and ",5"; 4 gives 8, printed as plain 4. The singular
    // noun below is used only for 2, a median of exactly 1.
    const std::string median = number(twice / 2) + (twice % 2 ? ",5" : "");
    return "mediana " + median + (twice == 2 ? " esperimento" : " esperimenti") + " (da " + number(s.least) + " a " +
           number(s.most) + ")";
}

PrintTable pupilTable(const std::vector<PupilSummary>& pupils)
{
    PrintTable table;
    table.titles = {"alunno",
                    "esperimenti",
                    "ingressi diversi",
                    "versioni del modello",
                    "prevede tutto dall'esp.",
                    "uscita 1 trovata",
                    "uscita 2 trovata",
                    "tempo"};
    for (const PupilSummary& p : pupils)
        table.rows.push_back(pupilRow(p));
    return table;
}

}  // namespace

// Builds the sheet in two parts: the record with the formulas of every colour, then, on a new
// page, the outputs for the record's own gear. The second part is left out when that gear is not a
// colour or there are no rows.
PrintPaper solutionSheetPaper(const SolutionSheet& sheet, const SheetSource& source)
{
    PrintPaper paper;
    paper.title = "RZ47 — scheda delle soluzioni";
    auto& b = paper.blocks;
    const Record& r = sheet.record;
    b.push_back(line(PrintPart::title, "RZ47 — scheda delle soluzioni per l'insegnante"));
    // An empty file name stands for the machine now running in the game; `source.number` is then
    // not used.
    b.push_back(line(PrintPart::byline, source.file.empty()
                                            ? "La macchina accesa ora nel gioco. Da non mostrare agli alunni."
                                            : "Record n. " + number(static_cast<long long>(source.number)) +
                                                  " del file " + quoted(source.file) + ". Da non mostrare agli alunni."));
    b.push_back(line(PrintPart::rule, {}));
    b.push_back(line(PrintPart::summary, "Livello: " + r.level + "     Ingranaggi del record: " + r.gear +
                                             "     Meccanismo di calcolo: " + number(r.mechanism)));
    // With a shared cell both parameters are printed from `r.p2`, so the one cell is shown with
    // one value. Printing `r.p1` there could give two different numbers for the same row and
    // column.
    std::string cells = "Parametro 1 (P1) = " + number(sheet.sharedCell ? r.p2 : r.p1) + ", nella cella riga " +
                        number(r.row1) + ", colonna " + number(r.col1) + ".   Parametro 2 (P2) = " + number(r.p2) +
                        ", nella cella riga " + number(r.row2) + ", colonna " + number(r.col2) + ".";
    if (sheet.sharedCell)
        cells += " I due canali leggono la stessa cella.";
    b.push_back(line(PrintPart::body, cells));
    // The limits come from kInputRange, so the text follows the range if it changes.
    b.push_back(line(PrintPart::explanation,
                     "Le formule sono scritte come le scrivono gli alunni nel quaderno: x è l'ingresso (da " +
                         number(kInputRange.lowest) + " a " + number(kInputRange.highest) +
                         "), «:» è la divisione intera (arrotondata per difetto), |…| è la distanza tra due numeri "
                         "(la differenza senza segno). Un risultato che sarebbe sotto zero la macchina lo mostra "
                         "come «impossibile». Per gli altri colori valgono i parametri del record: scegliendo gli "
                         "ingranaggi dall'elenco la macchina sceglie però nuove celle."));
    if (sheet.level == Level::livello3)
        b.push_back(line(PrintPart::explanation, "Al livello 3 l'uscita 2 parte dal numero che mostra l'uscita 1, e "
                                                 "da 0 quando l'uscita 1 mostra «impossibile»."));
    b.push_back(line(PrintPart::rule, {}));
    for (const SheetColour& colour : sheet.colours)
        addColour(b, sheet, colour);

    // Leaving here also protects the code below, which dereferences recordGear. The new page is
    // added only afterwards, so a sheet without a table does not end in a blank page.
    if (!sheet.recordGear || sheet.table.empty()) {
        b.push_back(line(PrintPart::aside, "Il testo degli ingranaggi del record, " + quoted(r.gear) +
                                               ", non è un colore: con esso la macchina non calcola nulla, e la "
                                               "tabella delle uscite manca."));
        return paper;
    }
    // The gear's enum value is the index, so `sheet.colours` must hold the colours in the order of
    // Gear, with none left out before this one.
    const SheetColour& own = sheet.colours[static_cast<std::size_t>(*sheet.recordGear)];
    b.push_back(line(PrintPart::newPage, {}));
    b.push_back(line(PrintPart::heading, "Uscite della macchina per ogni ingresso — ingranaggi «" +
                                             gearName(own.gear) + "»"));
    // Spells out the letters A and B that head the columns. The test is the same as in
    // outputsTable, so the letters and their explanation appear together.
    if (own.cases.size() > 1)
        b.push_back(line(PrintPart::when, "A: " + own.cases[0].when + ".   B: " + own.cases[1].when + "."));
    b.push_back(line(PrintPart::explanation,
                     "Valori calcolati facendo funzionare la macchina stessa, dopo un primo esperimento."));
    PrintBlock table = line(PrintPart::table, {});
    table.table = outputsTable(sheet, own);
    b.push_back(std::move(table));
    return paper;
}

// Builds the report from the general to the particular: counts, how many found each rule, how to
// read the terms, the table of pupils. The sections on other machines and on problem files follow
// only when they have something to list.
PrintPaper classReportPaper(const ClassReport& report)
{
    PrintPaper paper;
    paper.title = "RZ47 — resoconto della classe";
    paper.landscape = true;
    auto& b = paper.blocks;
    // Only the pupils on the class's machine. Those in `report.apart` are counted separately and
    // stay out of the "su N" totals below: with 20 here and 3 apart, a rule is found by so many
    // out of 20.
    const auto pupils = static_cast<long long>(report.pupils.size());
    b.push_back(line(PrintPart::title, "RZ47 — resoconto della classe"));
    b.push_back(line(PrintPart::byline, (report.folder.empty() ? "File scelti: " : "Cartella " + quoted(report.folder) + ": ") +
                                            counted(report.filesRead, "quaderno letto", "quaderni letti") + ", " +
                                            counted(pupils, "alunno", "alunni") + " sulla macchina della classe, " +
                                            number(static_cast<long long>(report.apart.size())) + " su un'altra, " +
                                            counted(static_cast<long long>(report.problems.size()),
                                                    "file non contato", "file non contati") +
                                            "."));
    b.push_back(line(PrintPart::summary, "Macchina della classe: " + (report.classMachineText.empty()
                                                                           ? std::string("nessuna")
                                                                           : report.classMachineText)));
    for (std::size_t o = 0; o < kOutputs; ++o) {
        // Zero takes the plural and drops the spread, as there are no experiments to sum up. One
        // finder out of 20 after 6 experiments reads "l'ha trovata 1 alunno su 20; 6 esperimenti."
        const int found = report.foundCount[o];
        b.push_back(line(PrintPart::body, "Uscita " + number(static_cast<long long>(o + 1)) + ": la regola " +
                                              (found == 1 ? "l'ha trovata 1 alunno" : "l'hanno trovata " + number(found) + " alunni") +
                                              " su " + number(pupils) +
                                              (found > 0 ? "; " + spreadText(report.experimentsToFind[o]) : "") + "."));
    }
    b.push_back(line(PrintPart::explanation,
                     "«Trovata» vuol dire che l'ultimo modello dell'alunno dà le uscite della macchina per tutti gli "
                     "ingressi da " +
                         number(kInputRange.lowest) + " a " + number(kInputRange.highest) +
                         ", a ogni secondo dell'orologio (la macchina stessa è stata fatta funzionare con il record "
                         "del quaderno). «Prevede tutto dall'esperimento» è il primo esperimento da cui una versione "
                         "del modello ha previsto giuste entrambe le uscite di quello e di tutti gli esperimenti "
                         "seguenti. Gli esperimenti per trovare una regola sono quelli fatti prima della prima "
                         "versione giusta per quell'uscita."));
    PrintBlock table = line(PrintPart::table, {});
    table.table = pupilTable(report.pupils);
    b.push_back(std::move(table));

    if (!report.apart.empty()) {
        b.push_back(line(PrintPart::heading, "Alunni che hanno lavorato su un'altra macchina"));
        PrintBlock apart = line(PrintPart::table, {});
        apart.table = pupilTable(report.apart);
        b.push_back(std::move(apart));
        // The table has no column for the machine, so each pupil's is named beneath it. The
        // configuration may be empty: pupils who chose no machine are listed here too.
        for (const PupilSummary& p : report.apart)
            b.push_back(line(PrintPart::item, p.pupil + ": " +
                                                  (p.machine.configuration
                                                       ? "macchina " + recordText(*p.machine.configuration)
                                                       : std::string("nessuna macchina scelta"))));
    }
    if (!report.problems.empty()) {
        b.push_back(line(PrintPart::heading, "File non contati o contati con riserva"));
        for (const HandInProblem& problem : report.problems)
            b.push_back(line(PrintPart::item, quoted(problem.file) + ": " + problem.why));
    }
    return paper;
}

// Finds record number `wanted` in the file at `path`; messages name the file as `shownName`
// instead. Returns the record, or none with the Italian reason in `why`. `why` may be null, and is
// left untouched on success.
std::optional<Record> numberedRecord(const std::string& path, const std::string& shownName, std::size_t wanted,
                                     std::string* why)
{
    std::optional<Record> record;
    // Called with each record and its number. It keeps only the wanted one and answers true only
    // while that one is still ahead, so there is no need to hold the whole file's records in
    // memory.
    RecordLines lines([&](std::size_t n, Record&& found) {
        if (n == wanted)
            record = std::move(found);
        return n < wanted;
    });
    const ReadResult read = readRecords(path, lines);
    std::string reason;
    // The order matters. A file that is missing or unreadable is reported first, even if the
    // record had already been met. The two later reasons ask for `!record`, so a record found
    // before the reading limit is still returned from a file that goes past it. The shift by 20
    // turns bytes into MiB: 1048576 becomes 1.
    if (read == ReadResult::missing)
        reason = "non riesco a leggere il file " + quoted(shownName);
    else if (const std::string unreadable = unreadableFileMessage(read, shownName); !unreadable.empty())
        reason = unreadable;
    else if (!record && read == ReadResult::pastLimit)
        reason = "il file " + quoted(shownName) + " va oltre i " + number(static_cast<long long>(kMaxRecords)) +
                 " record o i " + number(static_cast<long long>(kMaxRecordFileBytes >> 20)) +
                 " MiB che il gioco apre: il record n. " + number(static_cast<long long>(wanted)) +
                 " non c'è tra questi";
    else if (!record)
        reason = "il file " + quoted(shownName) + " ha " + number(static_cast<long long>(lines.records())) +
                 " record: il record n. " + number(static_cast<long long>(wanted)) + " non c'è";
    if (!reason.empty()) {
        if (why)
            *why = reason;
        return std::nullopt;
    }
    // Holds a record whenever this is reached: without one, the last branch above would have given
    // a reason.
    return record;
}

}  // namespace rz47
