// Fuzzing the loader's pure half: the first-field reader, the record parser,
// the numbering of a file's records and the code page, each checked against
// a property, not only for crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "records/cp1252.h"
#include "records/record_format.h"
#include "records/record_lines.h"
#include "tests/records/positional_reference.h"

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// The form the positional reading was made for: an 8-byte level and seven
// one-digit numbers, so the field ends in "*d" seven times.
bool positionalForm(std::string_view field)
{
    if (field.size() < 23 || field.find('*') != 8)
        return false;
    for (std::size_t k = 0; k < 7; ++k) {
        const std::size_t at = field.size() - 14 + 2 * k;
        if (field[at] != '*' || field[at + 1] < '0' || field[at + 1] > '9')
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    if (const auto utf8 = rz47::decodeCp1252(bytes))
        check(rz47::encodeCp1252(*utf8) == std::string(bytes));
    if (const auto encoded = rz47::encodeCp1252(bytes))
        check(rz47::decodeCp1252(*encoded) == std::string(bytes));

    // The numbering of a file's records does not hang on how its bytes come.
    {
        std::vector<rz47::Record> whole, split;
        const auto into = [](std::vector<rz47::Record>& out) {
            return [&out](std::size_t number, rz47::Record&& r) {
                check(number == out.size() + 1);
                out.push_back(std::move(r));
                return true;
            };
        };
        rz47::RecordLines a(into(whole));
        a.feed(bytes);
        a.finish();
        rz47::RecordLines b(into(split));
        const std::size_t cut = size == 0 ? 0 : data[0] % size;
        b.feed(bytes.substr(0, cut));
        b.feed(bytes.substr(cut));
        b.finish();
        check(whole == split && a.otherLines() == b.otherLines() && a.breakBefore() == b.breakBefore());
    }

    const auto field = rz47::firstField(bytes);
    if (!field)
        return 0;
    check(field->size() <= rz47::kMaxLineBytes);

    const auto record = rz47::parseRecord(*field);
    check(record == rz47::recordFromFileStart(bytes));
    if (!record)
        return 0;
    check(rz47::validNumbers(*record));

    // Whatever loads saves again, and reads back the same.
    const auto line = rz47::recordLine(*record);
    check(line.has_value());
    check(rz47::recordFromFileStart(*line) == record);

    if (positionalForm(*field)) {
        rz47::test::PositionalState st;
        rz47::test::positionalLoad(*field, st);
        check(rz47::decodeCp1252(st.level) == record->level);
        check(rz47::decodeCp1252(st.gear) == record->gear);
        check(st.row2 == record->row2 && st.col2 == record->col2 && st.row1 == record->row1 &&
              st.col1 == record->col1 && st.mechanism == record->mechanism);
        check(st.cells[record->row2 - 1][record->col2 - 1] == record->p2);
        if (record->row1 != record->row2 || record->col1 != record->col2)
            check(st.cells[record->row1 - 1][record->col1 - 1] == record->p1);
    }
    return 0;
}
