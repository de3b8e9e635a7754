/*
 * Sums up a folder of handed-in notebooks as one report on the class, and writes that report as
 * CSV. Each readable notebook becomes a summary, its model's formulas checked against a table of
 * what its machine can show. The order of the steps matters: repeated hand-ins are ruled out
 * before shared names are told apart, the class's machine is chosen from what still counts, and
 * the summaries are moved into the report last. The passes share the vector of summaries and a
 * parallel vector of flags, matched by index, and add what the teacher must know to the report's
 * problems.
 */
#include "notebook/class_report.h"

#include <algorithm>
#include <cctype>
#include <dirent.h>
#include <set>

#include "notebook/notebook_csv.h"
#include "notebook/notebook_keeper.h"
#include "notebook/notebook_store.h"

namespace rz47 {

namespace {

using Formulas = std::array<std::optional<Formula>, kOutputs>;

// A text that does not parse leaves its place empty, so callers test each formula before they
// evaluate it.
Formulas parsedFormulas(const std::array<std::string, kOutputs>& texts)
{
    return {parseFormula(texts[0], FormulaOutput::first).formula, parseFormula(texts[1], FormulaOutput::second).formula};
}

// A formula without a value goes to judge as a flag with 0 beside it, so it is not mistaken for a
// prediction of 0.
bool right(const ModelValue& value, const std::string& shown)
{
    return judge(Prediction{!value, value ? *value : 0}, shown) == Verdict::right;
}

// Both outputs of a run predicted right by the model, as the notebook
// predicts: output 2 from the model's own output 1.
bool predictsRun(const Formulas& model, const ExperimentRecord& run)
{
    // A model with only one usable formula predicts no run, even if that one output would be
    // right.
    if (!model[0] || !model[1])
        return false;
    const ModelValue first = model[0]->evaluate(run.input);
    return right(first, run.out1) && right(model[1]->evaluate(run.input, first), run.out2);
}

// The form in which names are compared: lower case, each run of white space made one space, none
// at either end. "  Rossi   ANNA " and "rossi anna" give the same key. It serves for comparing and
// sorting; the report shows the name as written.
std::string nameKey(const std::string& name)
{
    std::string key;
    for (char c : name) {
        // isspace and tolower are defined only for unsigned char values and EOF, and a byte of an
        // accented letter may be negative as a plain char.
        const auto u = static_cast<unsigned char>(c);
        if (std::isspace(u)) {
            if (!key.empty() && key.back() != ' ')
                key += ' ';
        } else {
            key += static_cast<char>(std::tolower(u));
        }
    }
    // The loop above lets no space in at the start and no two in a row, so at most one is left to
    // cut here.
    while (!key.empty() && key.back() == ' ')
        key.pop_back();
    return key;
}

std::string machineLine(const NotebookMachine& machine)
{
    const std::string text = machineText(machine);
    return text.empty() ? "nessuna macchina" : text;
}

// Rounds to tenths, halves upwards, and leaves out a zero tenth: 12.34 becomes 123 tenths and
// "12,3", while 5.0 becomes "5". The added 0.5 rounds correctly only for values of 0 or more.
std::string decimalComma(double value)
{
    const long long tenths = static_cast<long long>(value * 10 + 0.5);
    std::string text = std::to_string(tenths / 10);
    if (tenths % 10 != 0)
        text += "," + std::to_string(tenths % 10);
    return text;
}

}  // namespace

// Works out everything the machine of a record can show, input by input. A record without a known
// level, a known gear or valid numbers gives a table with computes false, which formulaMatches
// takes as matching nothing.
MachineTable machineTable(const Record& record)
{
    MachineTable table;
    const auto gear = gearFromText(record.gear);
    if (!levelFromText(record.level) || !gear || !validNumbers(record))
        return table;
    table.computes = true;
    std::vector<int> inputs;
    for (int x = kInputRange.lowest; x <= kInputRange.highest; ++x)
        inputs.push_back(x);
    // The outputs may depend on the second, so all 60 are tried and equal results are kept once. A
    // machine that ignores the second leaves one kind; one that shows two different sets of
    // outputs over the minute leaves two.
    for (int second = 0; second < 60; ++second) {
        const auto shown = machineOutputs(record, *gear, second, inputs);
        std::array<std::array<std::string, kOutputs>, kInputCount> kind;
        // Position x holds the outputs for input kInputRange.lowest + x; formulaMatches relies on
        // this when it subtracts the lowest input.
        for (std::size_t x = 0; x < kind.size(); ++x)
            kind[x] = shown[x];
        if (std::find(table.kinds.begin(), table.kinds.end(), kind) == table.kinds.end())
            table.kinds.push_back(std::move(kind));
    }
    return table;
}

// True when the formula gives the shown output for every input in every kind of the table. One
// wrong value is enough to refuse it, so a formula that is right only at some seconds does not
// match.
bool formulaMatches(const MachineTable& table, std::size_t output, const std::string& formula)
{
    if (!table.computes || output >= kOutputs)
        return false;
    const auto parsed = parseFormula(formula, output == 0 ? FormulaOutput::first : FormulaOutput::second).formula;
    if (!parsed)
        return false;
    for (const auto& kind : table.kinds)
        for (int x = kInputRange.lowest; x <= kInputRange.highest; ++x) {
            const auto& shown = kind[static_cast<std::size_t>(x - kInputRange.lowest)];
            ModelValue first;
            // The second formula may use output 1, and here it gets the one the machine shows, not
            // the one the pupil's first formula gives. Rule 2 can thus be found while rule 1 is
            // still wrong; predictsRun, in contrast, chains the model's own values.
            if (output == 1) {
                const OutputReading reading = readOutput(shown[0]);
                if (reading.kind == OutputReading::Kind::blank)
                    return false;
                // A display that is neither blank nor a number leaves `first` without a value, and
                // the second formula is evaluated with that.
                if (reading.kind == OutputReading::Kind::number)
                    first = static_cast<std::int16_t>(reading.value);
            }
            if (!right(parsed->evaluate(x, first), shown[output]))
                return false;
        }
    return true;
}

// Takes its values by copy because it sorts them. Without values the count is 0 and the other
// fields keep their defaults.
Spread spreadOf(std::vector<int> values)
{
    Spread spread;
    spread.count = static_cast<int>(values.size());
    if (values.empty())
        return spread;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    // An even count takes the mean of the middle two, and dividing by 2.0 keeps the half: 3, 5, 8,
    // 9 give 6.5.
    spread.median = n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
    spread.least = values.front();
    spread.most = values.back();
    return spread;
}

namespace {

// A run on the handed-in machine, with the version in force at it.
struct Run {
    // The record and the version point into the NotebookFile, which must outlive the runs and stay
    // unchanged while they are used.
    const ExperimentRecord* record;
    std::int64_t at;
    const ModelVersion* version;
};

// When the notebook was first and last worked on.
struct WorkSpan {
    std::int64_t first = 0;
    std::int64_t last = 0;
    bool timed = false;
    void stamp(std::int64_t at)
    {
        // The first stamp sets both ends; taking the minimum with the initial 0 would pin the
        // start there. Later stamps may come in any order, as versions are stamped before the rows
        // of their section.
        first = timed ? std::min(first, at) : at;
        last = timed ? std::max(last, at) : at;
        timed = true;
    }
};

// Counts the notebook's experiments, inputs and versions into `s` and their
// times into `span`; the runs on the handed-in machine, in order.
std::vector<Run> runsOnMachine(const NotebookFile& file, PupilSummary& s, WorkSpan& span)
{
    std::set<int> inputs;
    std::vector<Run> runs;
    const auto& config = file.machine.configuration;
    // Whether any section of the notebook says which machine it was made on. It takes a pass of
    // its own, since the answer decides how every section without a configuration is treated
    // below.
    bool anyMachineKnown = false;
    for (const NotebookSection& section : file.sections)
        anyMachineKnown = anyMachineKnown || section.configuration.has_value();
    for (const NotebookSection& section : file.sections) {
        s.versions += static_cast<int>(section.versions.size());
        for (const ModelVersion& v : section.versions)
            span.stamp(v.at);
        // A section without a configuration counts as made on the handed-in machine only if no
        // section has one; once some do, it is left out. Without a handed-in configuration no
        // section qualifies.
        const bool onMachine =
            config && (section.configuration ? sameMachine(*section.configuration, *config) : !anyMachineKnown);
        for (const NotebookRow& row : section.rows) {
            ++s.experiments;
            inputs.insert(row.record.input);
            span.stamp(row.at);
            // Experiments, inputs and times are counted for every machine; only the list of runs
            // is limited to the handed-in one.
            if (!onMachine)
                continue;
            // Version numbers are looked up within the row's own section. A row with version 0, or
            // with a number the section lacks, gets a run with no version in force.
            const ModelVersion* version = nullptr;
            for (const ModelVersion& v : section.versions)
                if (v.number == row.version)
                    version = &v;
            runs.push_back(Run{&row.record, row.at, row.version > 0 ? version : nullptr});
        }
    }
    s.distinctInputs = static_cast<int>(inputs.size());
    return runs;
}

// The first run (from 0) from which a version in force predicted every run
// to the end. For each version, from the end backwards to its first run in
// force: the last run it gets wrong; it predicted every run after that one.
std::optional<std::size_t> settledRun(const std::vector<Run>& runs)
{
    // emplace leaves an existing entry alone, so each version keeps the index of its earliest run.
    // Versions never in force at a run are not considered.
    std::map<const ModelVersion*, std::size_t> firstInForce;
    for (std::size_t i = 0; i < runs.size(); ++i)
        if (runs[i].version)
            firstInForce.emplace(runs[i].version, i);
    std::optional<std::size_t> settled;
    for (const auto& [version, from] : firstInForce) {
        const Formulas model = parsedFormulas(version->formulas);
        // Walks back over the runs predicted right, but not past the version's first run in force.
        // With 6 runs, a version in force from run 1 that fails at run 2 stops at k = 3.
        std::size_t k = runs.size();
        while (k > from && predictsRun(model, *runs[k - 1].record))
            --k;
        // k is the first of the runs it predicted to the end; it must have
        // been in force there.
        while (k < runs.size() && runs[k].version != version)
            ++k;
        // k equal to the number of runs means the version failed the last run, or was no longer in
        // force over the stretch it predicted. Of several versions the earliest k wins, so the
        // map's order by pointer does not affect the result.
        if (k < runs.size() && (!settled || k < *settled))
            settled = k;
    }
    return settled;
}

// Which output's rule the last model found, and how many runs came before
// the first version (in the order written) whose formula was that rule;
// `last` stands in for a rule found by no version.
void findRules(const NotebookFile& file, const MachineTable& table, const std::vector<Run>& runs, std::int64_t last,
               PupilSummary& s)
{
    for (std::size_t o = 0; o < kOutputs; ++o) {
        // hasModel is tested first because it guarantees that file.model holds a value to
        // dereference.
        s.found[o] = s.hasModel && formulaMatches(table, o, (*file.model)[o]);
        if (!s.found[o])
            continue;
        // The earliest matching version by time, whatever its section. Its text need not be the
        // final formula's, as long as it gives the same outputs. The time is compared first, so
        // later versions are not checked against the whole table.
        std::optional<std::int64_t> foundAt;
        for (const NotebookSection& section : file.sections)
            for (const ModelVersion& v : section.versions)
                if ((!foundAt || v.at < *foundAt) && formulaMatches(table, o, v.formulas[o]))
                    foundAt = v.at;
        const std::int64_t when = foundAt.value_or(last);
        int before = 0;
        // Only runs strictly before that moment count: with runs at 10, 20 and 30 and the rule
        // written at 25, the result is 2. A run at the very same time is left out.
        for (const Run& run : runs)
            before += run.at < when ? 1 : 0;
        s.experimentsToFind[o] = before;
    }
}

}  // namespace

// Sums up one notebook. `tables` is kept by the caller from one notebook to the next, so that
// pupils who worked on the same machine share one table.
PupilSummary summarise(const NotebookFile& file, std::string fileName, std::map<std::string, MachineTable>& tables)
{
    PupilSummary s;
    s.file = std::move(fileName);
    s.pupil = file.pupil;
    s.started = file.started;
    s.handedIn = file.handedIn;
    s.machine = file.machine;

    WorkSpan span;
    const std::vector<Run> runs = runsOnMachine(file, s, span);
    s.timeSpent = span.timed ? span.last - span.first : 0;
    // settledRun counts from 0, the report from 1.
    if (const auto settled = settledRun(runs))
        s.settledAt = static_cast<int>(*settled) + 1;

    // A model with both formulas empty counts as no model, while one filled formula is enough.
    s.hasModel = file.model && (!(*file.model)[0].empty() || !(*file.model)[1].empty());
    const auto& config = file.machine.configuration;
    // Without a configuration there is nothing to check the formulas against: the counts and times
    // above stand, and no rule is marked as found.
    if (!config)
        return s;
    // The record's text serves as the key. The table is built only when the key is new, since
    // building one runs the machine for 60 seconds' worth of every input.
    const std::string key = recordText(*config);
    auto table = tables.find(key);
    if (table == tables.end())
        table = tables.emplace(key, machineTable(*config)).first;
    findRules(file, table->second, runs, span.last, s);
    return s;
}

namespace {

// The hand-ins (files ending in .rz47q) of `folder`, sorted; none, with the
// reason, when the folder cannot be read or holds none.
std::optional<std::vector<std::string>> handInNames(const std::string& folder, std::string* why)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
        if (why)
            *why = "la cartella «" + folder + "» non si può leggere";
        return std::nullopt;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // The name must be longer than the suffix, so a file called just ".rz47q" is passed over.
        if (name.size() > kHandInSuffix.size() && name.ends_with(kHandInSuffix))
            names.push_back(name);
    }
    ::closedir(dir);
    // readdir promises no order. Sorting makes the report repeatable, and later steps settle ties
    // in favour of the file that comes first.
    std::sort(names.begin(), names.end());
    if (names.empty()) {
        if (why)
            *why = "nella cartella «" + folder + "» non c'è nessun quaderno consegnato (file .rz47q)";
        return std::nullopt;
    }
    return names;
}

// Each hand-in read and summed up; what could not be read, or lacks the
// pupil's name, is told among the report's problems.
std::vector<PupilSummary> readHandIns(const std::vector<std::string>& names, ClassReport& report)
{
    std::map<std::string, MachineTable> tables;
    std::vector<PupilSummary> all;
    for (const std::string& name : names) {
        // A notebook that cannot be read or understood is noted and skipped, so one bad file does
        // not stop the report for the others.
        const auto bytes = readWholeFile(report.folder + "/" + name, kMaxNotebookBytes);
        if (!bytes) {
            report.problems.push_back({name, "non si può leggere (o è troppo grande)"});
            continue;
        }
        const NotebookRead read = readNotebookJson(*bytes);
        if (read.status != NotebookRead::Status::ok) {
            report.problems.push_back({name, read.why});
            continue;
        }
        ++report.filesRead;
        if (read.file.pupil.empty())
            report.problems.push_back({name, "il quaderno non porta il nome dell'alunno: contato come «" + name + "»"});
        all.push_back(summarise(read.file, name, tables));
        // The file's name stands in for a missing one, so that nameless notebooks are not taken
        // for the same pupil in the steps that compare names.
        if (all.back().pupil.empty())
            all.back().pupil = name;
    }
    return all;
}

// One notebook, one pupil: a notebook (its start and its pupil's name)
// handed in more than once counts as handed in last; which of `all` count,
// each one left out told among the report's problems.
std::vector<bool> latestHandIns(const std::vector<PupilSummary>& all, ClassReport& report)
{
    std::map<std::pair<std::string, std::int64_t>, std::size_t> byNotebook;
    std::vector<bool> counted(all.size(), true);
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Maps each notebook to the index of the hand-in that counts so far.
        const auto [it, added] = byNotebook.emplace(std::pair(nameKey(all[i].pupil), all[i].started), i);
        if (added)
            continue;
        // A hand-in without a time counts as time 0, and on equal times the earlier file stays.
        // Handed in at 100, 300 and 200, the second replaces the first and the third is dropped
        // against the second.
        const std::size_t kept = all[i].handedIn.value_or(0) > all[it->second].handedIn.value_or(0) ? i : it->second;
        const std::size_t dropped = kept == i ? it->second : i;
        counted[dropped] = false;
        report.problems.push_back({all[dropped].file, "«" + all[dropped].pupil + "» ha consegnato anche «" +
                                                          all[kept].file + "», più recente: conta quello"});
        // The next hand-in of this notebook must be compared with the one kept now.
        it->second = kept;
    }
    return counted;
}

// The name of a pupil who shares it with another notebook of the class,
// told apart by the hand-in's file: "Rossi Anna (rossi-anna-2.rz47q)".
std::string sharedNameText(const std::string& pupil, const std::string& file) { return pupil + " (" + file + ")"; }

// Different notebooks under one name are different pupils: each counted
// one's name is followed by its file's.
void tellSharedNamesApart(std::vector<PupilSummary>& all, const std::vector<bool>& counted)
{
    // The names are all counted before any is changed. Renaming during the count would change the
    // keys, and the sharing would be missed.
    std::map<std::string, int> notebooks;
    for (std::size_t i = 0; i < all.size(); ++i)
        if (counted[i])
            ++notebooks[nameKey(all[i].pupil)];
    for (std::size_t i = 0; i < all.size(); ++i)
        if (counted[i] && notebooks[nameKey(all[i].pupil)] > 1)
            all[i].pupil = sharedNameText(all[i].pupil, all[i].file);
}

// The class's machine: the one most of the counted notebooks were made on.
void chooseClassMachine(const std::vector<PupilSummary>& all, const std::vector<bool>& counted, ClassReport& report)
{
    // A plain list searched in turn, because sameMachine tells only whether two records are equal
    // and gives no order for a map.
    std::vector<std::pair<Record, int>> machines;
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!counted[i] || !all[i].machine.configuration)
            continue;
        const Record& config = *all[i].machine.configuration;
        auto it = std::find_if(machines.begin(), machines.end(),
                               [&config](const auto& m) { return sameMachine(m.first, config); });
        if (it == machines.end())
            machines.emplace_back(config, 1);
        else
            ++it->second;
    }
    if (machines.empty())
        return;
    // max_element returns the first of equal counts, so a tie goes to the machine met first in the
    // order of the files.
    const auto most = std::max_element(machines.begin(), machines.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    report.classMachine = most->first;
    // The text comes from the first counted notebook made on that machine.
    for (std::size_t i = 0; i < all.size(); ++i)
        if (counted[i] && all[i].machine.configuration && sameMachine(*all[i].machine.configuration, most->first) &&
            report.classMachineText.empty())
            report.classMachineText = machineLine(all[i].machine);
}

// The counted pupils on the class's machine and apart from it, each by name.
void sortPupils(std::vector<PupilSummary>& all, const std::vector<bool>& counted, ClassReport& report)
{
    // Moves the summaries out of `all`, which is of no further use afterwards; this is why it runs
    // last. If no class machine was chosen, every counted pupil goes to `apart`.
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (!counted[i])
            continue;
        const bool onClassMachine = report.classMachine && all[i].machine.configuration &&
                                    sameMachine(*all[i].machine.configuration, *report.classMachine);
        (onClassMachine ? report.pupils : report.apart).push_back(std::move(all[i]));
    }
    const auto byPupil = [](const PupilSummary& a, const PupilSummary& b) {
        return nameKey(a.pupil) < nameKey(b.pupil);
    };
    std::sort(report.pupils.begin(), report.pupils.end(), byPupil);
    std::sort(report.apart.begin(), report.apart.end(), byPupil);
}

}  // namespace

// Gives nothing, with the reason in `why` if the caller passed one, when the folder yields no
// hand-ins. Files that are there but unreadable still give a report, with its problems listed.
std::optional<ClassReport> classReport(const std::string& folder, std::string* why)
{
    const auto names = handInNames(folder, why);
    if (!names)
        return std::nullopt;
    ClassReport report;
    report.folder = folder;
    std::vector<PupilSummary> all = readHandIns(*names, report);
    const std::vector<bool> counted = latestHandIns(all, report);
    tellSharedNamesApart(all, counted);
    chooseClassMachine(all, counted, report);
    sortPupils(all, counted, report);

    // Only pupils on the class's machine enter these figures, since the others had different rules
    // to find. The spread covers those who found the rule, not the whole group.
    for (std::size_t o = 0; o < kOutputs; ++o) {
        std::vector<int> took;
        for (const PupilSummary& p : report.pupils)
            if (p.found[o]) {
                ++report.foundCount[o];
                took.push_back(p.experimentsToFind[o].value_or(0));
            }
        report.experimentsToFind[o] = spreadOf(std::move(took));
    }
    return report;
}

// Rounds to the nearest minute and writes hours from 60 minutes on, with the minutes in two
// digits: 3,630,000 ms is 60.5 minutes, rounded to 61 and written "1 h 01 min".
std::string durationText(std::int64_t ms)
{
    const std::int64_t minutes = (ms + 30'000) / 60'000;
    if (minutes < 60)
        return std::to_string(minutes) + " min";
    const std::string rest = std::to_string(minutes % 60);
    return std::to_string(minutes / 60) + " h " + (rest.size() == 1 ? "0" + rest : rest) + " min";
}

// One row for each counted pupil, the class's machine first and the others after it. The values in
// a row must keep the order of the header's twelve columns.
std::string classReportCsv(const ClassReport& report)
{
    std::string out(kCsvStart);
    out += csvLine({"alunno", "file", "macchina della classe", "esperimenti", "ingressi diversi", "versioni del modello",
                    "prevede tutto dall'esperimento", "uscita 1 trovata", "uscita 2 trovata",
                    "esperimenti per l'uscita 1", "esperimenti per l'uscita 2", "minuti"});
    const auto yesNo = [](bool b) { return std::string(b ? "sì" : "no"); };
    // A missing number gives an empty cell, so that it cannot be read as 0.
    const auto optional = [](const std::optional<int>& n) { return n ? std::to_string(*n) : std::string(); };
    // The loop goes over pointers to the two groups, and comparing the pointer tells which group a
    // row belongs to: "sì" for the class's machine, otherwise the pupil's own machine is named.
    for (const auto* group : {&report.pupils, &report.apart})
        for (const PupilSummary& p : *group)
            out += csvLine({p.pupil, p.file, group == &report.pupils ? "sì" : machineLine(p.machine),
                            std::to_string(p.experiments), std::to_string(p.distinctInputs),
                            std::to_string(p.versions), optional(p.settledAt), yesNo(p.found[0]), yesNo(p.found[1]),
                            optional(p.experimentsToFind[0]), optional(p.experimentsToFind[1]),
                            decimalComma(static_cast<double>(p.timeSpent) / 60'000.0)});
    return out;
}

}  // namespace rz47
