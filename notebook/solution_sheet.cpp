/*
 * Builds a record's solution sheet along two separate paths. The formulas come from the mechanism
 * table: solutionSheet checks the record, then colourSheet settles the parameters for one gear
 * colour, turns each pair of operations into text and splits the minute into cases where the clock
 * matters. The table of displays comes from running a Machine under a clock held at one second of
 * each case. Both paths must speak of the same settled parameters, so machineOutputs spends one
 * experiment before it reads any display.
 */
#include "notebook/solution_sheet.h"

#include "model/mechanism_tables.h"
#include "notebook/expression.h"
#include "records/save_and_open.h"

namespace rz47 {

namespace {

std::string number(int value) { return std::to_string(value); }

// The text must stay readable to parseFormula, since pairFormulas parses the first operation's
// formula back to find the inputs where output 1 has no result.
std::string elementaryFormula(Rule rule, i16 p)
{
    switch (rule) {
    case Rule::add: return "x + " + number(p);
    case Rule::mul: return "x × " + number(p);
    case Rule::sub: return "x − " + number(p);
    case Rule::div: return "x : " + number(p);
    }
    return {};
}

// Level 3 reads output 1's display; "impossibile" there counts as 0.
std::string cascadeFormula(Rule rule, i16 p2)
{
    // The subtraction alone takes an absolute value: with P2 = 4 and output 1 showing 1, |1 − 4|
    // gives 3.
    switch (rule) {
    case Rule::add: return "uscita 1 + " + number(p2);
    case Rule::mul: return "uscita 1 × " + number(p2);
    case Rule::sub: return "|uscita 1 − " + number(p2) + "|";
    case Rule::div: return "uscita 1 : " + number(p2);
    }
    return {};
}

// The cascade worked out with 0 in place of output 1, so the text is a finished result and not an
// expression. With P2 = 4 the rules give 4, 0, 4 and 0 in the order below; a division with P2 = 0
// has no result.
std::string cascadeOfZero(Rule rule, i16 p2)
{
    switch (rule) {
    case Rule::add: return number(p2);
    case Rule::mul: return "0";
    case Rule::sub: return number(p2 < 0 ? -p2 : p2);
    case Rule::div: return p2 == 0 ? std::string(kImpossible) : "0";
    }
    return {};
}

// The parameters as they stand once the first experiment has run: a
// division by a cell that holds 1 turns it into 2 for good, for both
// channels when they share the cell. When they share it the record wrote
// P2 into it last.
std::array<i16, 2> settledParameters(const Record& record, bool shared, const MechanismCell& cell)
{
    // Matches applyRecord, which writes P1 first and P2 over it when the cells are the same.
    std::array<i16, 2> p = {shared ? record.p2 : record.p1, record.p2};
    // Both clock cases count, so a 1 that divides in just one of them is raised in the formulas of
    // both.
    for (const OpPair& pair : {cell.whenTrue, cell.whenFalse})
        for (Op op : pair) {
            // A cascade is passed over: a 1 that divides output 1 stays 1.
            const OpShape info = opShape(op);
            if (info.cascade || info.rule != Rule::div)
                continue;
            const auto c = static_cast<std::size_t>(info.channel - 1);
            // With P1 = 1 and P2 = 5, a division on channel 1 gives {2, 5}; in a shared cell {1,
            // 1} becomes {2, 2}.
            if (p[c] == 1) {
                p[c] = 2;
                if (shared)
                    p = {2, 2};
            }
        }
    return p;
}

std::vector<SheetPiece> whole(std::string formula)
{
    return {SheetPiece{kInputRange.lowest, kInputRange.highest, std::move(formula)}};
}

// Places the two operations of a pair on the two outputs. A crossed operation lands on the other
// channel's output, while a cascade belongs to output 2 and reads output 1. The parameters must
// already be settled.
std::array<std::vector<SheetPiece>, 2> pairFormulas(const OpPair& pair, const std::array<i16, 2>& p)
{
    std::array<std::vector<SheetPiece>, 2> out;
    const OpShape first = opShape(pair[0]);
    const std::string first1 = elementaryFormula(first.rule, p[0]);
    out[first.crossed ? 1 : 0] = whole(first1);

    const OpShape second = opShape(pair[1]);
    if (!second.cascade) {
        out[second.crossed ? 0 : 1] = whole(elementaryFormula(second.rule, p[1]));
        return out;
    }
    // Where output 1 shows "impossibile" the cascade starts from 0: a
    // piece of its own, found by computing output 1 for every input.
    const auto formula1 = parseFormula(first1, FormulaOutput::first).formula;
    const std::string fromOutput = cascadeFormula(second.rule, p[1]);
    const std::string fromZero = cascadeOfZero(second.rule, p[1]);
    std::vector<SheetPiece> pieces;
    // Neighbouring inputs with the same text grow one piece. With output 1 as x − 3 and a cascade
    // that subtracts 4, inputs 0 to 2 have no output 1 and share the piece "4"; from 3 on the text
    // is "|uscita 1 − 4|".
    for (int x = kInputRange.lowest; x <= kInputRange.highest; ++x) {
        const std::string& text = formula1->evaluate(x) ? fromOutput : fromZero;
        if (!pieces.empty() && pieces.back().formula == text)
            pieces.back().to = x;
        else
            pieces.push_back(SheetPiece{x, x, text});
    }
    out[1] = pieces;
    return out;
}

struct FlagWords {
    const char* whenTrue;
    const char* whenFalse;
};

// These words must name the same seconds that secondsWhere collects through flagValue, because a
// SheetCase carries both side by side.
FlagWords flagWords(ClockFlag flag)
{
    switch (flag) {
    case ClockFlag::secondsMod31Zero: return {"ai secondi 0 e 31", "a tutti gli altri secondi"};
    case ClockFlag::secondsEven: return {"ai secondi pari (0, 2, 4 … 58)", "ai secondi dispari (1, 3, 5 … 59)"};
    case ClockFlag::secondsMod3Zero:
        return {"ai secondi multipli di 3 (0, 3, 6 … 57)", "agli altri secondi (1, 2, 4, 5, 7 … 59)"};
    case ClockFlag::none: break;
    }
    return {"", ""};
}

// Tries each second of a minute, so the list comes out in rising order and its front is the
// earliest second of the case.
std::vector<int> secondsWhere(ClockFlag flag, bool value)
{
    std::vector<int> out;
    for (int s = 0; s < 60; ++s)
        if (flagValue(flag, static_cast<i16>(s)) == value)
            out.push_back(s);
    return out;
}

SheetColour colourSheet(const Record& record, Level level, Gear gear, bool shared)
{
    SheetColour colour;
    colour.gear = gear;
    // Dereferenced without a test: solutionSheet has to pass validNumbers and find the level
    // before it calls here.
    const MechanismCell cell = *mechanismCell(level, record.mechanism, gear);
    colour.parameters = settledParameters(record, shared, cell);
    const auto whenTrue = pairFormulas(cell.whenTrue, colour.parameters);
    const auto whenFalse = pairFormulas(cell.whenFalse, colour.parameters);
    if (cell.flag == ClockFlag::none || whenTrue == whenFalse) {
        // Two cases with equal formulas are folded into one for the whole minute, so the sheet
        // doesn't split on a clock that makes no difference.
        colour.cases.push_back(SheetCase{"", secondsWhere(ClockFlag::none, true), whenTrue});
    } else {
        const FlagWords words = flagWords(cell.flag);
        colour.cases.push_back(SheetCase{words.whenTrue, secondsWhere(cell.flag, true), whenTrue});
        colour.cases.push_back(SheetCase{words.whenFalse, secondsWhere(cell.flag, false), whenFalse});
    }

    // The comparison starts from what the cell really held. With a shared cell, P1 = 5 and P2 = 3,
    // both channels start at 3, and the lost 5 raises no note.
    const i16 p1 = shared ? record.p2 : record.p1;
    if (colour.parameters[0] != p1 || colour.parameters[1] != record.p2)
        colour.notes.push_back("Un parametro che vale 1 fa da divisore: al primo esperimento la macchina lo porta "
                               "a 2 per sempre. Le formule valgono da quel momento.");
    return colour;
}

// The clock the sheet's machine reads: always the one second asked for.
class FixedClock : public Clock {
public:
    // Adding 100 and dropping the first digit pads to two places: 7 becomes "107", then "07", and
    // the text is "10:20:07". It works for seconds 0 to 59.
    explicit FixedClock(int second) : m_text("10:20:" + std::to_string(100 + second).substr(1)) {}
    std::string localTimeText() override { return m_text; }

private:
    std::string m_text;
};

}  // namespace

// A single piece over the whole input range is given as the bare formula; otherwise each piece is
// led by its input or its range of inputs.
std::string piecesText(const std::vector<SheetPiece>& pieces)
{
    if (pieces.size() == 1 && pieces[0].from == kInputRange.lowest && pieces[0].to == kInputRange.highest)
        return pieces[0].formula;
    std::string out;
    for (const SheetPiece& piece : pieces) {
        if (!out.empty())
            out += "; ";
        out += piece.from == piece.to ? "per x = " + number(piece.from)
                                      : "per x da " + number(piece.from) + " a " + number(piece.to);
        out += ": " + piece.formula;
    }
    return out;
}

std::vector<std::array<std::string, 2>> machineOutputs(const Record& record, Gear gear, int second,
                                                       const std::vector<int>& inputs)
{
    // Declared before the machine, which keeps a pointer to it, so that the clock is destroyed
    // after the machine.
    FixedClock clock(second);
    Machine machine(Ports{&clock, nullptr, nullptr, nullptr, nullptr});
    Record loaded = record;
    loaded.gear = std::string(kGearTexts[static_cast<std::size_t>(gear)]);
    applyRecord(machine, loaded);
    // Copied after applyRecord, so that the copy already holds the record's level and gear.
    Controls controls = machine.state().controls;
    controls.slider = 0;
    machine.slider1Click(controls);
    // This experiment's displays are not kept. It turns a dividing 1 into 2 before the first input
    // is read.
    machine.expClick(controls);

    std::vector<std::array<std::string, 2>> out;
    for (int input : inputs) {
        controls.slider = input;
        machine.slider1Change(controls);
        machine.expClick(controls);
        out.push_back({machine.screen().out1, machine.screen().out2});
    }
    return out;
}

// A missing level is reported ahead of bad numbers, and whyNot is written only on failure. The
// formulas cover every gear colour, whatever the record's gear text says.
std::optional<SolutionSheet> solutionSheet(const Record& record, std::string* whyNot)
{
    const auto level = levelFromText(record.level);
    if (!level || !validNumbers(record)) {
        if (whyNot)
            *whyNot =
                !level ? "il record non indica un livello della macchina (livello1 … livello4): «" + record.level + "»"
                       : "i numeri del record non sono quelli di una macchina";
        return std::nullopt;
    }
    SolutionSheet sheet;
    sheet.record = record;
    sheet.level = *level;
    sheet.recordGear = gearFromText(record.gear);
    sheet.sharedCell = record.row1 == record.row2 && record.col1 == record.col2;
    for (std::size_t g = 0; g < sheet.colours.size(); ++g)
        sheet.colours[g] = colourSheet(record, *level, static_cast<Gear>(g), sheet.sharedCell);

    if (sheet.recordGear) {
        const SheetColour& own = sheet.colours[static_cast<std::size_t>(*sheet.recordGear)];
        std::vector<int> inputs;
        for (int x = kInputRange.lowest; x <= kInputRange.highest; ++x)
            inputs.push_back(x);
        // One full run per clock case, at the first second of that case, so each case must hold at
        // least one second.
        std::vector<std::vector<std::array<std::string, 2>>> perCase;
        for (const SheetCase& c : own.cases)
            perCase.push_back(machineOutputs(record, *sheet.recordGear, c.seconds.front(), inputs));
        // Turns the runs from case by input into input by case. The inputs were queued from the
        // lowest up, so x − lowest finds the displays for x.
        for (int x = kInputRange.lowest; x <= kInputRange.highest; ++x) {
            SheetRow row;
            row.input = x;
            for (const auto& outputs : perCase)
                row.shown.push_back(outputs[static_cast<std::size_t>(x - kInputRange.lowest)]);
            sheet.table.push_back(std::move(row));
        }
    }
    return sheet;
}

}  // namespace rz47
