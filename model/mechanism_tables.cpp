#include "model/mechanism_tables.h"

namespace rz47 {

namespace {

using enum Op;

constexpr MechanismCell pair(Op first, Op second) { return {ClockFlag::none, {first, second}, {first, second}}; }

// The one clock cell of levels 1 to 3 (mechanism 6, "blu"): its direct pair
// at seconds 0 and 31, the crossed subtraction and sum at every other second.
constexpr MechanismCell mod31(Op first, Op second)
{
    return {ClockFlag::secondsMod31Zero, {first, second}, {calc1SubSwap, calc2AddSwap}};
}

// Level 4: the same kind of operation on both channels, shown in its own
// displays while the flag holds and in each other's otherwise.
enum class Kind { add, mul, sub, div };
constexpr std::array<std::array<OpPair, 2>, 4> kKindPairs = {{
    {{{calc1Add, calc2Add}, {calc1AddSwap, calc2AddSwap}}},
    {{{calc1Mul, calc2Mul}, {calc1MulSwap, calc2MulSwap}}},
    {{{calc1Sub, calc2Sub}, {calc1SubSwap, calc2SubSwap}}},
    {{{calc1Div, calc2Div}, {calc1DivSwap, calc2DivSwap}}},
}};
constexpr MechanismCell crossed(ClockFlag flag, Kind kind)
{
    const auto& pairs = kKindPairs[static_cast<std::size_t>(kind)];
    return {flag, pairs[0], pairs[1]};
}
constexpr MechanismCell even(Kind kind) { return crossed(ClockFlag::secondsEven, kind); }
constexpr MechanismCell mod3(Kind kind) { return crossed(ClockFlag::secondsMod3Zero, kind); }
constexpr Kind A = Kind::add, M = Kind::mul, S = Kind::sub, D = Kind::div;

// A column per gear colour, in the order of the gear table.
using Table = std::array<std::array<MechanismCell, kGearCount>, kMechanisms>;

// Every pair runs channel 1's operation first, then channel 2's or a
// cascade. A cell left out of a row (a gear colour added to the gear table
// but not here) is filled with the default pair, which fails this.
constexpr bool wellFormed(const OpPair& pair)
{
    const OpShape first = opShape(pair[0]);
    const OpShape second = opShape(pair[1]);
    return first.channel == 1 && !first.cascade && second.channel == 2;
}
constexpr bool everyCellFilled(const Table& table)
{
    for (const auto& row : table)
        for (const MechanismCell& cell : row)
            if (!wellFormed(cell.whenTrue) || !wellFormed(cell.whenFalse))
                return false;
    return true;
}

// clang-format off
// Rows are mechanisms 1 to 9; columns the gear colours in the order of the
// gear table (model/gear_table.h).
constexpr Table kLevel1 = {{
    {pair(calc1Add, calc2Mul), pair(calc1Add, calc2Sub), pair(calc1Add, calc2Div), pair(calc1Mul, calc2Sub)},
    {pair(calc1Mul, calc2Add), pair(calc1Mul, calc2Sub), pair(calc1Mul, calc2Div), pair(calc1Sub, calc2Mul)},
    {pair(calc1Sub, calc2Add), pair(calc1Sub, calc2Mul), pair(calc1Sub, calc2Div), pair(calc1Div, calc2Sub)},
    {pair(calc1Div, calc2Add), pair(calc1Div, calc2Mul), pair(calc1Div, calc2Sub), pair(calc1Add, calc2Div)},
    {pair(calc1Sub, calc2Mul), pair(calc1Mul, calc2Add), pair(calc1Mul, calc2Sub), pair(calc1Mul, calc2Div)},
    {pair(calc1Sub, calc2Mul), pair(calc1Sub, calc2Div), mod31(calc1Sub, calc2Add), pair(calc1Div, calc2Add)},
    {pair(calc1Add, calc2Mul), pair(calc1Div, calc2Sub), pair(calc1Sub, calc2Div), pair(calc1Div, calc2Add)},
    {pair(calc1Add, calc2Sub), pair(calc1Add, calc2Div), pair(calc1Add, calc2Mul), pair(calc1Mul, calc2Add)},
    {pair(calc1Mul, calc2Sub), pair(calc1Mul, calc2Div), pair(calc1Mul, calc2Add), pair(calc1Sub, calc2Div)},
}};

constexpr MechanismCell addAdd = pair(calc1Add, calc2Add);
constexpr MechanismCell mulMul = pair(calc1Mul, calc2Mul);
constexpr MechanismCell subSub = pair(calc1Sub, calc2Sub);
constexpr MechanismCell divDiv = pair(calc1Div, calc2Div);

constexpr Table kLevel2 = {{
    {addAdd, subSub, divDiv, mulMul},
    {mulMul, subSub, divDiv, subSub},
    {addAdd, subSub, divDiv, subSub},
    {divDiv, mulMul, divDiv, divDiv},
    {subSub, mulMul, subSub, mulMul},
    {subSub, divDiv, mod31(calc1Add, calc2Add), divDiv},
    {addAdd, divDiv, subSub, divDiv},
    {addAdd, divDiv, mulMul, addAdd},
    {mulMul, divDiv, mulMul, subSub},
}};

constexpr Table kLevel3 = {{
    {pair(calc1Add, cascadeMul), pair(calc1Add, cascadeAdd), pair(calc1Add, cascadeIntDiv), pair(calc1Mul, cascadeAbsSub)},
    {pair(calc1Mul, cascadeAbsSub), pair(calc1Mul, cascadeAdd), pair(calc1Mul, cascadeMul), pair(calc1Sub, cascadeIntDiv)},
    {pair(calc1Sub, cascadeAbsSub), pair(calc1Sub, cascadeAdd), pair(calc1Sub, cascadeMul), pair(calc1Div, cascadeIntDiv)},
    {pair(calc1Div, cascadeMul), pair(calc1Div, cascadeAdd), pair(calc1Div, cascadeAbsSub), pair(calc1Add, cascadeIntDiv)},
    {pair(calc1Sub, cascadeIntDiv), pair(calc1Mul, cascadeAbsSub), pair(calc1Mul, cascadeAdd), pair(calc1Mul, cascadeMul)},
    {pair(calc1Sub, cascadeAbsSub), pair(calc1Sub, cascadeIntDiv), mod31(calc1Sub, cascadeMul), pair(calc1Div, cascadeAdd)},
    {pair(calc1Add, cascadeMul), pair(calc1Div, cascadeAdd), pair(calc1Sub, cascadeAbsSub), pair(calc1Div, cascadeIntDiv)},
    {pair(calc1Add, cascadeAdd), pair(calc1Add, cascadeIntDiv), pair(calc1Add, cascadeMul), pair(calc1Mul, cascadeAbsSub)},
    {pair(calc1Mul, cascadeAbsSub), pair(calc1Mul, cascadeAdd), pair(calc1Mul, cascadeIntDiv), pair(calc1Sub, cascadeMul)},
}};

constexpr Table kLevel4 = {{
    {even(A), mod3(M), even(S), mod3(D)},
    {even(D), mod3(S), even(M), mod3(A)},
    {even(S), even(D), even(A), mod3(M)},
    {mod3(M), mod3(A), even(S), mod3(D)},
    {even(A), even(M), mod3(S), even(D)},
    {mod3(S), even(D), mod3(M), even(A)},
    {mod3(D), even(S), mod3(M), even(A)},
    {mod3(S), even(M), mod3(S), mod3(D)},
    {mod3(M), even(A), mod3(D), even(S)},
}};
// clang-format on

static_assert(everyCellFilled(kLevel1) && everyCellFilled(kLevel2) && everyCellFilled(kLevel3) &&
                  everyCellFilled(kLevel4),
              "every mechanism and gear colour needs its cell in each level's table");

// Indexed by Level - 1.
constexpr std::array<const Table*, 4> kTables = {&kLevel1, &kLevel2, &kLevel3, &kLevel4};

}  // namespace

std::optional<MechanismCell> mechanismCell(Level level, int mechanism, Gear gear)
{
    if (mechanism < 1 || mechanism > kMechanisms)
        return std::nullopt;
    const Table& table = *kTables[static_cast<std::size_t>(level) - 1];
    return table[static_cast<std::size_t>(mechanism - 1)][static_cast<std::size_t>(gear)];
}

std::optional<OpPair> cellOps(Level level, int mechanism, Gear gear, i16 timeSeconds)
{
    const auto cell = mechanismCell(level, mechanism, gear);
    if (!cell)
        return std::nullopt;
    return flagValue(cell->flag, timeSeconds) ? cell->whenTrue : cell->whenFalse;
}

}  // namespace rz47
