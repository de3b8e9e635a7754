// The teacher's view of a class: what each handed-in notebook shows of the
// pupil's work, checked against the machine itself, and the class's totals.
// The report's PDF and CSV only lay these figures out.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "notebook/notebook_json.h"
#include "notebook/solution_sheet.h"

namespace rz47 {

// How many inputs the slider offers: 51.
inline constexpr std::size_t kInputCount = static_cast<std::size_t>(kInputRange.highest - kInputRange.lowest + 1);

// What the machine of a record shows for every input, once for each kind of
// second that makes it compute differently (one kind for a cell that does
// not read the clock): display texts, [kind][input][output].
struct MachineTable {
    bool computes = false;  // false: the record's level or gear names no cell
    std::vector<std::array<std::array<std::string, kOutputs>, kInputCount>> kinds;
};

// Runs the machine of `record` at every second from 0 to 59, keeping each
// different table once.
MachineTable machineTable(const Record& record);

// Whether formula `output` (0 or 1) gives the machine's display on every
// inputs in every kind of second. Output 2's formula reads output 1 as the
// machine shows it, so each output's rule is judged on its own.
bool formulaMatches(const MachineTable& table, std::size_t output, const std::string& formula);

struct PupilSummary {
    std::string file;  // the hand-in's file name
    // The name the pupil gave; followed by the file's name when another
    // notebook of the class was handed in under the same name.
    std::string pupil;
    std::int64_t started = 0;  // the notebook's start: which notebook it is
    std::optional<std::int64_t> handedIn;
    NotebookMachine machine;
    int experiments = 0;  // all of the notebook's
    int distinctInputs = 0;
    int versions = 0;  // model versions over all sections
    // Counted over the experiments on the handed-in machine, from 1: the
    // first at which a version in force predicted both outputs of that run
    // and of every later one. None when no version did.
    std::optional<int> settledAt;
    bool hasModel = false;
    // The last model gives the machine's outputs on all inputs.
    std::array<bool, kOutputs> found{};
    // Experiments on the machine run before the first version whose formula
    // for that output was the machine's rule, for an output found.
    std::array<std::optional<int>, kOutputs> experimentsToFind{};
    std::int64_t timeSpent = 0;  // milliseconds from the first to the last thing done
};

struct Spread {
    int count = 0;
    double median = 0;
    int least = 0;
    int most = 0;
};
Spread spreadOf(std::vector<int> values);

// A handed-in file the report could not count as it stands.
struct HandInProblem {
    std::string file;
    std::string why;  // Italian
};

struct ClassReport {
    std::string folder;
    // The machine most of the class worked on, as a line for the teacher.
    std::optional<Record> classMachine;
    std::string classMachineText;
    std::vector<PupilSummary> pupils;  // on the class's machine, by name
    std::vector<PupilSummary> apart;  // on another machine
    std::vector<HandInProblem> problems;
    std::array<int, kOutputs> foundCount{};
    std::array<Spread, kOutputs> experimentsToFind;
    int filesRead = 0;
};

// One pupil's figures; `tables` caches the machine runs by record.
PupilSummary summarise(const NotebookFile& file, std::string fileName, std::map<std::string, MachineTable>& tables);

// Reads every "*.rz47q" of `folder`, one at a time. None, with the Italian
// reason in `why`, when the folder cannot be read or holds no hand-in.
std::optional<ClassReport> classReport(const std::string& folder, std::string* why = nullptr);

// The class report as a table for a spreadsheet (see csv_text.h).
std::string classReportCsv(const ClassReport& report);

// "12 min", "1 h 05 min".
std::string durationText(std::int64_t milliseconds);

}  // namespace rz47
