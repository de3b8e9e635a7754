// The pupil's model as two formulas: "uscita 1 = …" from the input, and
// "uscita 2 = …" from the input and output 1.
//
// A formula holds whole numbers, the input (x or ingresso), for output 2
// also output 1 (uscita 1), the word impossibile, + − × : (also * and /),
// brackets ( ) [ ] { }, the distance bars |…| and a sign in front of a
// term. It computes as the machine does: whole numbers in the 16-bit range,
// division rounded down, "impossibile" for a division by 0 or a number out
// of range, and "impossibile" once it is reached. A formula of output 2 that
// reads output 1 computes as the machine's level-3 cascades do, which show
// their result in full: there only a number past 2^53 is out of range. A
// result below zero is "impossibile" too, as the machine never shows one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rz47 {

// A value of the model: a whole number, or none for "impossibile".
using ModelValue = std::optional<long long>;

// The text of a value as the displays write it.
std::string modelValueText(const ModelValue& value);

// Which output a formula is for; output 2 may read output 1.
enum class FormulaOutput { first, second };

// Longest formula taken, in numbers, names and signs.
inline constexpr std::size_t kMaxFormulaTokens = 120;

struct FormulaError {
    int column = 0;  // the character the error is at, counted from 1
    std::string message;  // Italian, without the column
};

// "carattere 5: …", the message the pupil reads.
std::string formulaErrorText(const FormulaError& error);

class Formula {
public:
    // The value for this input; `output1` is what output 1 is taken to be
    // when the formula reads it.
    ModelValue evaluate(int input, ModelValue output1 = std::nullopt) const;
    bool readsOutput1() const { return m_readsOutput1; }
    // The character where output 1 is first read, 0 when it is not.
    int output1Column() const { return m_output1Column; }
    // The formula written out again with × : − and single blanks, so two
    // ways of writing the same formula compare equal.
    std::string canonical() const;

    struct Node {
        enum class Kind : std::uint8_t { number, input, output1, impossible, negate, distance, add, sub, mul, div };
        Kind kind = Kind::number;
        std::int16_t number = 0;
        int left = -1, right = -1;  // indices into m_nodes
    };

private:
    friend class FormulaParser;
    ModelValue evaluateNode(int index, int input, const ModelValue& output1) const;
    std::string printNode(int index) const;

    std::vector<Node> m_nodes;
    int m_root = -1;
    bool m_readsOutput1 = false;
    int m_output1Column = 0;
};

struct FormulaParse {
    enum class Status { empty, valid, invalid };
    Status status = Status::empty;
    std::optional<Formula> formula;  // when valid
    std::optional<FormulaError> error;  // when invalid
};

// Reads a formula as the pupil typed it (UTF-8). Blanks around it mean
// nothing, and nothing at all is an empty formula. It may begin with its
// own "uscita 1 =" or "uscita 2 =".
FormulaParse parseFormula(std::string_view text, FormulaOutput output);

}  // namespace rz47
