// Fuzzing the model's formulas: whatever is typed, the parser answers with a
// formula or an error inside the text, and a formula written out again reads
// back as the same formula.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "notebook/expression.h"

namespace {

// Feeds arbitrary bytes to parseFormula, once for each output, and checks the three answers it can
// give: empty, invalid with an error, or valid. A valid formula is written out, parsed again and
// compared by value. A broken rule ends in abort, which, unlike assert, also works in builds with
// NDEBUG, so the fuzzer sees it as a crash.
void check(bool ok)
{
    if (!ok)
        std::abort();
}

std::size_t characters(std::string_view text)
{
    std::size_t count = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and aren't counted: × is C3 97 and
    // counts once.
    for (unsigned char c : text)
        count += (c & 0xC0) != 0x80;
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto output : {rz47::FormulaOutput::first, rz47::FormulaOutput::second}) {
        const rz47::FormulaParse parse = rz47::parseFormula(text, output);
        switch (parse.status) {
        case rz47::FormulaParse::Status::empty: check(!parse.formula && !parse.error); break;
        case rz47::FormulaParse::Status::invalid:
            check(!parse.formula && parse.error);
            // Columns start at 1 and may point one past the end: "x +" has three characters and
            // its error is at column 4.
            check(parse.error->column >= 1 && static_cast<std::size_t>(parse.error->column) <= characters(text) + 1);
            check(!parse.error->message.empty());
            break;
        case rz47::FormulaParse::Status::valid: {
            check(parse.formula && !parse.error);
            const std::string canonical = parse.formula->canonical();
            const rz47::FormulaParse again = rz47::parseFormula(canonical, output);
            check(again.formula.has_value());
            // Writing out must settle after one round.
            check(again.formula->canonical() == canonical);
            check(again.formula->readsOutput1() == parse.formula->readsOutput1());
            for (int input : {0, 1, 7, 50})
                for (const rz47::ModelValue out1 : {rz47::ModelValue{}, rz47::ModelValue{3}}) {
                    const rz47::ModelValue value = parse.formula->evaluate(input, out1);
                    check(value == again.formula->evaluate(input, out1));
                    check(!value || *value >= 0);
                }
            break;
        }
        }
    }
    return 0;
}
