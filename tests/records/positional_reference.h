// An independent reading of a first field by fixed character positions, the
// way record files were read before the loader split them at "*". Correct
// only for an 8-character level and single-digit numbers; used as the oracle
// that the split reading must agree with on every such record.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace rz47::test {

struct PositionalState {
    std::string level;  // code-page bytes
    std::string gear;
    int row2 = 0, col2 = 0, row1 = 0, col1 = 0, mechanism = 0;
    std::array<std::array<int, 4>, 4> cells{};
    bool gearSet = false;
};

inline void positionalLoad(std::string_view s, PositionalState& st)
{
    // Positions count from 1; a position past the end or a non-digit fails
    // that one step and leaves its field alone.
    const auto digitAt = [&](std::size_t position, int& field) {
        if (position < 1 || position > s.size())
            return;
        const char c = s[position - 1];
        if (c >= '0' && c <= '9')
            field = c - '0';
    };
    const auto inTable = [](int r, int c) { return r >= 1 && r <= 4 && c >= 1 && c <= 4; };

    st.level = std::string(s.substr(0, 8));
    if (s.size() >= 23) {
        st.gear = std::string(s.substr(9, s.size() - 23));
        st.gearSet = true;
    }
    const std::size_t n = st.level.size() + st.gear.size();
    digitAt(n + 3, st.row2);
    digitAt(n + 5, st.col2);
    digitAt(n + 7, st.row1);
    digitAt(n + 9, st.col1);
    digitAt(n + 11, st.mechanism);
    if (inTable(st.row1, st.col1))
        digitAt(n + 13, st.cells[st.row1 - 1][st.col1 - 1]);
    if (inTable(st.row2, st.col2))
        digitAt(n + 15, st.cells[st.row2 - 1][st.col2 - 1]);
}

}  // namespace rz47::test
