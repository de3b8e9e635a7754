/*
 * Turns the notebook into two CSV texts, one of experiments and one of model versions. Both start
 * with the byte-order mark and a header, then walk the sections in order, refill one fixed array
 * of fields per line and hand it to appendLine(), which escapes each field through csvField().
 * csvLine() gives the same line format for a list of any length.
 */
#include "notebook/notebook_csv.h"

#include <array>

namespace rz47 {

namespace {

// The order must match the fields filled in by notebookCsv(). The array's size ties the number of
// columns together, but not which value stands under which title.
constexpr std::array<std::string_view, 12> kHeader = {
    "sezione",      "n.",      "livello",  "ingranaggi",   "ingresso", "uscita 1",
    "previsione 1", "esito 1", "uscita 2", "previsione 2", "esito 2",  "versione del modello",
};

// Paired by position in the same way with the fields in modelHistoryCsv().
constexpr std::array<std::string_view, 7> kHistoryHeader = {
    "sezione",
    "versione",
    "uscita 1 =",
    "uscita 2 =",
    "esperimenti previsti",
    "previsioni avverate",
    "primo ingresso sbagliato",
};

std::string verdictText(Verdict verdict)
{
    switch (verdict) {
    case Verdict::right: return "giusta";
    case Verdict::wrong: return "sbagliata";
    // An output that was not judged gives an empty cell, distinct from a wrong one.
    case Verdict::none: break;
    }
    return "";
}

std::string predictionField(const std::optional<Prediction>& prediction)
{
    return prediction ? predictionText(*prediction) : std::string();
}

// The length is part of the type, so header and rows of one table have the same number of columns
// by construction.
template <std::size_t N>
void appendLine(std::string& out, const std::array<std::string, N>& fields)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0)
            out += kCsvSeparator;
        out += csvField(fields[i]);
    }
    out += "\r\n";
}

}  // namespace

std::string csvField(std::string_view text)
{
    // Blanks at the ends are quoted because a reader may otherwise trim them. The emptiness test
    // guards front() and back(), which are undefined on an empty text; an empty field is written
    // as nothing at all.
    const bool needsQuotes =
        text.find_first_of(";\"\r\n") != std::string_view::npos ||
        (!text.empty() && (text.front() == ' ' || text.back() == ' ' || text.front() == '\t' || text.back() == '\t'));
    if (!needsQuotes)
        return std::string(text);
    std::string quoted = "\"";
    for (char c : text) {
        // Each inner quote is written twice, so a"b becomes "a""b" with the outer quotes.
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// The separator stands between fields only, with none at the end; an empty list gives a bare line
// end.
std::string csvLine(const std::vector<std::string>& fields)
{
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += kCsvSeparator;
        out += csvField(fields[i]);
    }
    out += "\r\n";
    return out;
}

std::string notebookCsv(const Notebook& notebook)
{
    std::string out(kCsvStart);
    // The same array serves the header and then each row, so all fields must be assigned again
    // every time or a value from the previous row would remain.
    std::array<std::string, kHeader.size()> fields;
    for (std::size_t i = 0; i < kHeader.size(); ++i)
        fields[i] = std::string(kHeader[i]);
    appendLine(out, fields);
    for (const NotebookSection& section : notebook.sections()) {
        for (const NotebookRow& row : section.rows) {
            const ExperimentRecord& r = row.record;
            // Version 0 means no model was in force and becomes an empty cell. The texts shown by
            // the machine go in as they are, so "0,5" keeps its comma and needs no quotes.
            fields = {std::to_string(section.number),
                      std::to_string(r.number),
                      r.level,
                      r.gear,
                      std::to_string(r.input),
                      r.out1,
                      predictionField(row.predictions[0]),
                      verdictText(row.verdicts[0]),
                      r.out2,
                      predictionField(row.predictions[1]),
                      verdictText(row.verdicts[1]),
                      row.version > 0 ? std::to_string(row.version) : std::string()};
            appendLine(out, fields);
        }
    }
    return out;
}

std::string modelHistoryCsv(const Notebook& notebook)
{
    std::string out(kCsvStart);
    std::array<std::string, kHistoryHeader.size()> fields;
    for (std::size_t i = 0; i < kHistoryHeader.size(); ++i)
        fields[i] = std::string(kHistoryHeader[i]);
    appendLine(out, fields);
    for (const NotebookSection& section : notebook.sections()) {
        for (const ModelVersion& version : section.versions) {
            // Version numbers start again at 1 in each section, so a row is identified by section
            // and version together. A first failure at input 0 is written as "0", while an empty
            // cell means there was none.
            fields = {std::to_string(section.number),
                      std::to_string(version.number),
                      version.formulas[0],
                      version.formulas[1],
                      std::to_string(version.predicted),
                      std::to_string(version.cameTrue),
                      version.firstFailedInput ? std::to_string(*version.firstFailedInput) : std::string()};
            appendLine(out, fields);
        }
    }
    return out;
}

}  // namespace rz47
