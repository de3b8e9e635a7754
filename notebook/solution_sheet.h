// The teacher's solution sheet of a record: for the record's level and
// mechanism, the two outputs of every gear colour as formulas with the
// record's parameters put in, and the machine's own outputs for every input.
//
// The formulas are written in the language of the pupil's model (see
// notebook/expression.h), so a teacher can compare them with a pupil's.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "model/machine_state.h"
#include "records/record_format.h"

namespace rz47 {

// A formula for the inputs from..to (both included).
struct SheetPiece {
    int from = kInputRange.lowest;
    int to = kInputRange.highest;
    std::string formula;
    friend bool operator==(const SheetPiece&, const SheetPiece&) = default;
};

// What the machine computes in the seconds of `seconds`.
struct SheetCase {
    std::string when;  // "ai secondi pari (0, 2, 4 … 58)"; empty when every second is alike
    std::vector<int> seconds;  // those seconds, 0 to 59
    std::array<std::vector<SheetPiece>, 2> outputs;
};

struct SheetColour {
    Gear gear = Gear::rosso;
    std::array<i16, 2> parameters{};  // P1 and P2 as the machine uses them after its first experiment
    std::vector<SheetCase> cases;
    std::vector<std::string> notes;  // what the teacher must know beyond the formulas
};

// One line of the table: what the machine shows for an input in each case
// of the record's own gear colour.
struct SheetRow {
    int input = 0;
    std::vector<std::array<std::string, 2>> shown;  // one pair per case
};

struct SolutionSheet {
    Record record;
    Level level = Level::livello1;
    std::optional<Gear> recordGear;  // none when the record's gear text is no colour
    bool sharedCell = false;  // both channels read one cell of the table
    std::array<SheetColour, kGearCount> colours;  // indexed by Gear
    std::vector<SheetRow> table;  // every input of kInputRange for the record's gear; empty without one
};

// The sheet for a record with valid numbers, or none with the Italian
// reason when its level text is no level of the machine.
std::optional<SolutionSheet> solutionSheet(const Record& record, std::string* whyNot = nullptr);

// The text of a formula's pieces on one line: "x − 3" or
// "per x da 0 a 2: 4; per x da 3 a 50: |uscita 1 − 4|".
std::string piecesText(const std::vector<SheetPiece>& pieces);

// The machine driven through its core: the record loaded with `gear` as its
// gear text, one experiment at input 0 to settle the parameters, then one
// experiment at `second` for each input of `inputs`, in order; the displays
// after each.
std::vector<std::array<std::string, 2>> machineOutputs(const Record& record, Gear gear, int second,
                                                       const std::vector<int>& inputs);

}  // namespace rz47
