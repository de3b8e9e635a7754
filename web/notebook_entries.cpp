// The notebook panel's entries into the module: the table's lines by
// window, the section's plot, the model's formulas read by the notebook's
// parser, the CSV files, and the keeping of the notebook as the desktop
// keeps it (NotebookKeeper on the module's own file system, whose folder the
// page mirrors in the browser's storage), the hand-in and a hand-in opened.
//
// The table grows as the desktop's does: a list of lines (a section's
// heading, then its experiments) appended to after each change and never
// rebuilt, of which the page asks only the lines in sight.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <emscripten.h>
#include <malloc.h>

#include "notebook/notebook_csv.h"
#include "notebook/notebook_json.h"
#include "notebook/notebook_keeper.h"
#include "notebook/notebook_plot.h"
#include "notebook/notebook_store.h"
#include "records/save_and_open.h"
#include "tools/json_out.h"
#include "web/web_game.h"

namespace rz47::web {
namespace {

using drive::appendBool;
using drive::appendInteger;
using drive::appendString;

// The folder the page keeps in the browser's storage, file by file.
constexpr std::string_view kKeptFolder = "/quaderno";
// Where a hand-in is written before the page hands it to the pupil.
constexpr std::string_view kHandInFolder = "/consegna";

void appendNumber(std::string& out, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    out += text;
}

std::string trimmed(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return std::string(text);
}

std::string baseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The table's lines: a section's heading, then its experiments.
class TableLines {
public:
    static constexpr std::size_t kHeading = std::numeric_limits<std::size_t>::max();
    struct Line {
        std::size_t section;
        std::size_t row;  // kHeading for the heading
    };

    // Appends the lines the notebook gained; only its last section grows.
    void sync(const Notebook& notebook)
    {
        const auto& sections = notebook.sections();
        for (std::size_t s = m_sectionsSeen == 0 ? 0 : m_sectionsSeen - 1; s < sections.size(); ++s) {
            std::size_t from = 0;
            if (s + 1 == m_sectionsSeen)
                from = m_lastSectionRows;
            else
                m_lines.push_back({s, kHeading});
            for (std::size_t r = from; r < sections[s].rows.size(); ++r)
                m_lines.push_back({s, r});
        }
        m_sectionsSeen = sections.size();
        m_lastSectionRows = sections.back().rows.size();
    }
    void clear() { *this = TableLines{}; }
    const std::vector<Line>& lines() const { return m_lines; }

private:
    std::vector<Line> m_lines;
    std::size_t m_sectionsSeen = 0;
    std::size_t m_lastSectionRows = 0;
};

const char* verdictName(Verdict v)
{
    switch (v) {
    case Verdict::none: return "";
    case Verdict::right: return "right";
    case Verdict::wrong: return "wrong";
    }
    return "";
}

// Lines [from, from + count) of `table` as a JSON array: {"s":section,
// "h":heading} or {"s":section,"c":[eight cells],"v":[verdicts],
// "i":[output shown "impossibile"]}.
std::string linesJson(const Notebook& notebook, const TableLines& table, int from, int count)
{
    const auto& lines = table.lines();
    std::string out = "[";
    const std::size_t first = from < 0 ? 0 : static_cast<std::size_t>(from);
    const std::size_t end = count < 0 ? first : std::min(lines.size(), first + static_cast<std::size_t>(count));
    for (std::size_t i = first; i < end; ++i) {
        const auto [s, r] = lines[i];
        const NotebookSection& section = notebook.sections()[s];
        if (i > first)
            out += ',';
        out += "{\"s\":";
        appendInteger(out, static_cast<long long>(s));
        if (r == TableLines::kHeading) {
            // Level and gears are the same all through a section: told once.
            std::string heading = sectionHeading(section);
            if (!section.rows.empty()) {
                const ExperimentRecord& first = section.rows.front().record;
                heading += " (" + trimmed(first.level) + ", " + trimmed(first.gear) + ")";
            }
            out += ",\"h\":";
            appendString(out, heading);
            out += '}';
            continue;
        }
        const NotebookRow& row = section.rows[r];
        const ExperimentRecord& rec = row.record;
        std::array<std::string, kOutputs> predicted;
        for (std::size_t k = 0; k < kOutputs; ++k)
            if (row.predictions[k])
                predicted[k] = predictionText(*row.predictions[k]) + verdictMark(row.verdicts[k]);
        out += ",\"c\":[";
        appendString(out, std::to_string(rec.number));
        for (const std::string& cell : {trimmed(rec.level), trimmed(rec.gear), std::to_string(rec.input), rec.out1,
                                        predicted[0], rec.out2, predicted[1]}) {
            out += ',';
            appendString(out, cell);
        }
        out += "],\"v\":[\"";
        out += verdictName(row.verdicts[0]);
        out += "\",\"";
        out += verdictName(row.verdicts[1]);
        out += "\"],\"i\":[";
        appendBool(out, rec.out1 == kImpossible);
        out += ',';
        appendBool(out, rec.out2 == kImpossible);
        out += "]}";
    }
    out += ']';
    return out;
}

void appendVersions(std::string& out, const NotebookSection& section, const ModelVersion* current)
{
    out += '[';
    for (std::size_t i = 0; i < section.versions.size(); ++i) {
        if (i > 0)
            out += ',';
        out += "{\"text\":";
        appendString(out, versionText(section.versions[i]));
        out += ",\"number\":";
        appendInteger(out, section.versions[i].number);
        out += ",\"formulas\":[";
        appendString(out, section.versions[i].formulas[0]);
        out += ',';
        appendString(out, section.versions[i].formulas[1]);
        out += "],\"current\":";
        appendBool(out, &section.versions[i] == current);
        out += '}';
    }
    out += ']';
}

void appendPrediction(std::string& out, const std::optional<Prediction>& p)
{
    if (p)
        appendString(out, predictionText(*p));
    else
        out += "null";
}

void appendAxis(std::string& out, const PlotAxis& axis)
{
    out += '[';
    appendNumber(out, axis.low);
    out += ',';
    appendNumber(out, axis.high);
    out += ',';
    appendNumber(out, axis.step);
    out += ']';
}

void appendPoints(std::string& out, const std::vector<PlotPoint>& points)
{
    out += '[';
    for (std::size_t i = 0; i < points.size(); ++i) {
        out += i == 0 ? "[" : ",[";
        appendNumber(out, points[i].x);
        out += ',';
        appendNumber(out, points[i].y);
        out += ']';
    }
    out += ']';
}

std::string plotJson(const NotebookSection& section)
{
    const SectionPlot plot = plotSection(section);
    std::string out = "{\"title\":";
    appendString(out, "Sezione " + std::to_string(section.number));
    out += ",\"outputs\":[";
    appendPoints(out, plot.outputs[0]);
    out += ',';
    appendPoints(out, plot.outputs[1]);
    out += "],\"impossible\":[";
    appendPoints(out, plot.impossible[0]);
    out += ',';
    appendPoints(out, plot.impossible[1]);
    out += "],\"inputAxis\":";
    appendAxis(out, plot.inputAxis);
    out += ",\"valueAxis\":";
    appendAxis(out, plot.valueAxis);
    out += ",\"impossibleLevel\":";
    if (plot.impossibleLevel)
        appendNumber(out, *plot.impossibleLevel);
    else
        out += "null";
    out += ",\"cascade\":";
    appendBool(out, plot.cascade);
    out += ",\"pairs\":";
    appendPoints(out, plot.secondAgainstFirst);
    out += ",\"firstAxis\":";
    appendAxis(out, plot.firstAxis);
    out += ",\"secondAxis\":";
    appendAxis(out, plot.secondAxis);
    out += '}';
    return out;
}

void appendFormulaError(std::string& out, const std::optional<FormulaError>& error)
{
    if (!error) {
        out += "null";
        return;
    }
    out += "{\"column\":";
    appendInteger(out, error->column);
    out += ",\"text\":";
    appendString(out, "▲ " + formulaErrorText(*error));
    out += '}';
}

// An answer of the start's question as the page calls it.
const char* answerName(StartAnswer answer)
{
    switch (answer) {
    case StartAnswer::goOn: return "continua";
    case StartAnswer::startNew: return "nuovo";
    case StartAnswer::ok: return "ok";
    }
    return "";
}

// The pupil's notebook as the panel shows it, and its keeping.
struct Panel final : NotebookListener {
    Panel()
    {
        Notebook& notebook = gameNotebook();
        // Each section keeps the machine it ran on, for the hand-in.
        notebook.setMachineProbe([] { return recordFromMachine(gameMachine()); });
        notebook.addListener(this);
    }
    ~Panel() override { gameNotebook().removeListener(this); }
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

    void notebookChanged() override {}
    void predictionsFilled() override { ++fills; }

    TableLines table;
    int fills = 0;  // how often the model wrote the pending predictions
    std::optional<NotebookKeeper> keeper;
};

Panel& panel()
{
    static Panel p;
    return p;
}

// A hand-in opened to be looked at, apart from the pupil's own notebook.
struct HandInShown {
    Notebook notebook;
    TableLines table;
};

std::optional<HandInShown>& handInShown()
{
    static std::optional<HandInShown> shown;
    return shown;
}

std::string stateJson()
{
    Panel& p = panel();
    const Notebook& nb = gameNotebook();
    p.table.sync(nb);
    const NotebookSection& section = nb.currentSection();
    std::string out = "{\"lines\":";
    appendInteger(out, static_cast<long long>(p.table.lines().size()));
    out += ",\"rows\":";
    appendInteger(out, static_cast<long long>(nb.rowCount()));
    out += ",\"sections\":";
    appendInteger(out, static_cast<long long>(nb.sections().size()));
    out += ",\"streak\":";
    appendString(out, streakText(section));
    out += ",\"facts\":";
    appendString(out, factsText(section));
    out += ",\"refuted\":";
    appendBool(out, section.lastCheck == CheckOutcome::refuted);
    out += ",\"pending\":[";
    appendPrediction(out, nb.pendingPredictions()[0]);
    out += ',';
    appendPrediction(out, nb.pendingPredictions()[1]);
    out += "],\"fills\":";
    appendInteger(out, p.fills);
    out += ",\"versions\":";
    appendVersions(out, section, nb.currentVersion());
    out += ",\"history\":";
    appendBool(out, nb.sections().size() > 1 || !section.versions.empty());
    out += '}';
    return out;
}

std::string saveJson(bool wasAsking)
{
    NotebookKeeper& keeper = *panel().keeper;
    const bool changed = keeper.changed();
    const std::string why = keeper.saveIfChanged();
    std::string out = "{\"saved\":";
    appendBool(out, changed && why.empty());
    out += ",\"why\":";
    appendString(out, why.empty() ? std::string() : notSavedNotice(why));
    // Work began before the pupil answered: it is a new notebook. A tab
    // keeping a notebook beside another's tells where it goes until its
    // first experiment is saved.
    const bool startedAnew = wasAsking && !keeper.canContinue();
    out += ",\"closeAsk\":";
    appendBool(out, startedAnew || (keeper.beside() > 0 && changed && why.empty()));
    out += ",\"notice\":";
    appendString(out, startedAnew && !keeper.keptAs().empty() ? startedAnewNotice(keeper.keptAs()) : std::string());
    out += '}';
    return out;
}

}  // namespace
}  // namespace rz47::web

using namespace rz47;
using namespace rz47::web;

extern "C" {

// The state of the panel after a change: how many lines the table has, the
// facts of the last run, the pending predictions (and how often the model
// filled them), the versions of the model in this section.
EMSCRIPTEN_KEEPALIVE const char* rz47_nb_state() { return hand(stateJson()); }

EMSCRIPTEN_KEEPALIVE const char* rz47_nb_lines(int from, int count)
{
    return hand(linesJson(gameNotebook(), panel().table, from, count));
}

// The plot of section `index` (from 0; a negative one: the last).
EMSCRIPTEN_KEEPALIVE const char* rz47_nb_plot(int index)
{
    const auto& sections = gameNotebook().sections();
    const std::size_t i = index < 0 || static_cast<std::size_t>(index) >= sections.size()
                              ? sections.size() - 1
                              : static_cast<std::size_t>(index);
    return hand(plotJson(sections[i]));
}

// A formula as the pupil types it: null, or where and why it cannot be read.
EMSCRIPTEN_KEEPALIVE const char* rz47_nb_check(int output, const char* text)
{
    const FormulaParse parse = parseFormula(text, output == 0 ? FormulaOutput::first : FormulaOutput::second);
    std::string out;
    appendFormulaError(out, parse.error);
    return hand(std::move(out));
}

// The pupil's model: taken or not, each formula's fault, the version in force.
EMSCRIPTEN_KEEPALIVE const char* rz47_nb_model(const char* formula1, const char* formula2)
{
    Notebook& nb = gameNotebook();
    const ModelEdit edit = nb.setModel(formula1, formula2);
    std::string out = "{\"accepted\":";
    appendBool(out, edit.accepted);
    out += ",\"errors\":[";
    appendFormulaError(out, edit.parses[0].error);
    out += ',';
    appendFormulaError(out, edit.parses[1].error);
    out += "],\"version\":";
    if (const ModelVersion* v = nb.currentVersion())
        appendInteger(out, v->number);
    else
        out += "null";
    out += '}';
    return hand(std::move(out));
}

// The notebook's CSV ("history": the story of its model) written at `path`
// as the desktop writes it, its byte-order mark included, for the page to
// hand over as they are; empty on success, else why not.
EMSCRIPTEN_KEEPALIVE const char* rz47_nb_csv(const char* path, int history)
{
    return hand(writeWholeFile(path, history ? modelHistoryCsv(gameNotebook()) : notebookCsv(gameNotebook())));
}

// The hand-in's words: its button and tip, the pupil's name asked, the
// button that opens one.
EMSCRIPTEN_KEEPALIVE const char* rz47_nb_hand_in_texts()
{
    std::string out = "{\"handIn\":";
    appendString(out, kHandInTexts.handIn);
    out += ",\"handInTip\":";
    appendString(out, kHandInTexts.handInTip);
    out += ",\"askPupil\":";
    appendString(out, kHandInTexts.askPupil);
    out += ",\"open\":";
    appendString(out, kHandInTexts.open);
    out += '}';
    return hand(std::move(out));
}

// The notebooks kept beside "quaderno.json" by tabs opened while another
// keeps it: the n-th one's name (n from 1 to rz47_nb_beside_most()), and the
// number of a name (0 for any other file).
EMSCRIPTEN_KEEPALIVE const char* rz47_nb_beside_name(int n) { return hand(besideNotebookName(n)); }
EMSCRIPTEN_KEEPALIVE int rz47_nb_beside_number(const char* name) { return besideNotebookNumber(name).value_or(0); }
EMSCRIPTEN_KEEPALIVE int rz47_nb_beside_most() { return kMostBesideNotebooks; }

// The keeping starts once the page has put the kept folder back from the
// browser's storage, holding the browser's lock on notebook `beside` (0:
// "quaderno.json"; -1: none was free) and having put back of the notebooks
// beside only those of tabs since closed. The reply: the file this tab keeps,
// how many notebooks beside were joined to "quaderno.json" (their files are
// gone from the folder), and the line to ask, if any ("continua": a kept notebook to go on with;
// "illeggibile": one that could not be read, put aside; "altraScheda": this
// tab's notebook is kept beside another tab's): its text, its name for
// screen readers, its answers ("continua", "nuovo", "ok") with their
// captions and the words between two.
EMSCRIPTEN_KEEPALIVE const char* rz47_nb_keep(int beside)
{
    Panel& p = panel();
    if (!p.keeper)
        p.keeper.emplace(gameNotebook(), std::string(kKeptFolder) + "/" + std::string(kStoredNotebookName),
                         systemMilliseconds, NotebookClaim{beside, true});
    const NotebookKeeper& keeper = *p.keeper;
    std::string out = "{\"file\":";
    appendString(out, baseName(keeper.path()));
    out += ",\"joined\":";
    appendInteger(out, keeper.joined());
    const StartQuestion asked = keeper.startQuestion();
    out += ",\"ask\":";
    if (asked.answers.empty())
        out += "null";
    else if (keeper.beside() > 0)
        out += "\"altraScheda\"";
    else if (keeper.stored().status == StoredNotebook::Status::setAside)
        out += "\"illeggibile\"";
    else
        out += "\"continua\"";
    out += ",\"text\":";
    appendString(out, asked.text);
    out += ",\"name\":";
    appendString(out, kStartQuestionName);
    out += ",\"between\":";
    appendString(out, kBetweenAnswers);
    out += ",\"answers\":[";
    for (std::size_t i = 0; i < asked.answers.size(); ++i) {
        if (i > 0)
            out += ',';
        out += "{\"answer\":\"";
        out += answerName(asked.answers[i]);
        out += "\",\"caption\":";
        appendString(out, answerCaption(asked.answers[i]));
        out += '}';
    }
    out += "]}";
    return hand(std::move(out));
}

// The pupil's answer to the line: the kept notebook again, or a new one.
EMSCRIPTEN_KEEPALIVE const char* rz47_nb_continue()
{
    Panel& p = panel();
    p.keeper->continueStored();
    // The notebook was put back whole: the table is built afresh.
    p.table.clear();
    return hand(saveJson(false));
}

EMSCRIPTEN_KEEPALIVE const char* rz47_nb_start_new()
{
    NotebookKeeper& keeper = *panel().keeper;
    keeper.startNew();
    return hand(keeper.keptAs().empty() ? std::string() : keptAsNotice(keeper.keptAs()));
}

// After the outputs are on the screen: the notebook saved if it changed.
EMSCRIPTEN_KEEPALIVE const char* rz47_nb_save()
{
    const bool wasAsking = panel().keeper->canContinue();
    return hand(saveJson(wasAsking));
}

EMSCRIPTEN_KEEPALIVE void rz47_nb_record_loaded(const char* file, int number)
{
    if (const auto record = recordFromMachine(gameMachine()))
        panel().keeper->recordLoaded(RecordOrigin{file, number, *record});
}

EMSCRIPTEN_KEEPALIVE const char* rz47_nb_pupil() { return panel().keeper->pupil().c_str(); }

// Writes the hand-in under the pupil's name; the reply names the file
// written in the module's file system and the notice to show, or tells why
// there is none.
EMSCRIPTEN_KEEPALIVE const char* rz47_nb_hand_in(const char* pupil)
{
    NotebookKeeper& keeper = *panel().keeper;
    const std::string name = handInFileName(pupil);
    const std::string path = std::string(kHandInFolder) + "/" + name;
    const std::string why = keeper.handIn(path, pupil);
    std::string out = "{\"file\":";
    appendString(out, why.empty() ? name : std::string());
    out += ",\"path\":";
    appendString(out, path);
    out += ",\"why\":";
    appendString(out, why.empty() ? std::string() : notHandedInNotice(why));
    out += ",\"notice\":";
    appendString(out, why.empty() ? handedInNotice(path) : std::string());
    out += '}';
    return hand(std::move(out));
}

// The hand-in the page put at `path`, to be shown as it was handed in: its title, who, on which
// machine, when, the versions of the model; its table by rz47_nb_hand_in_lines.
EMSCRIPTEN_KEEPALIVE const char* rz47_nb_open_hand_in(const char* path, const char* name)
{
    NotebookRead read = readNotebookFile(path);
    if (read.status != NotebookRead::Status::ok) {
        std::string out = "{\"why\":";
        appendString(out, cannotOpenNotice(name, read.why));
        out += '}';
        return hand(std::move(out));
    }
    NotebookFile& file = read.file;
    const HandInHeading heading = handInHeading(file);
    std::string out = "{\"title\":";
    appendString(out, handInTitle(name));
    out += ",\"pupil\":";
    appendString(out, heading.pupil);
    out += ",\"machine\":";
    appendString(out, heading.machine);
    out += ",\"when\":";
    appendString(out, heading.when);
    out += ",\"versions\":[";
    for (std::size_t i = 0; i < heading.versions.size(); ++i) {
        if (i > 0)
            out += ',';
        appendString(out, heading.versions[i]);
    }
    out += ']';
    auto& shown = handInShown();
    shown.emplace();
    shown->notebook.restore(std::move(file.sections), file.model);
    shown->table.sync(shown->notebook);
    out += ",\"lines\":";
    appendInteger(out, static_cast<long long>(shown->table.lines().size()));
    out += '}';
    return hand(std::move(out));
}

// The bytes of the module's heap in use, for the benchmarks.
EMSCRIPTEN_KEEPALIVE double rz47_nb_heap_in_use() { return static_cast<double>(mallinfo().uordblks); }

EMSCRIPTEN_KEEPALIVE const char* rz47_nb_hand_in_lines(int from, int count)
{
    const auto& shown = handInShown();
    return hand(shown ? linesJson(shown->notebook, shown->table, from, count) : std::string("[]"));
}

}  // extern "C"
