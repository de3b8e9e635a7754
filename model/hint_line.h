// The line under the machine: the machine's own hint (Screen::hint), or for a
// while a notice of the program's, the answer to an action the machine does
// not see (a record saved, the notebook handed in or put aside). The pupil
// must be able to read that the action worked, so a notice keeps the line
// over any hint until it has stood kNoticeMs or the pupil's next event on the
// machine, which the machine answers itself; then the hint, only covered
// meanwhile, is back. Both front ends show the line this way.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace rz47 {

inline constexpr std::int64_t kNoticeMs = 12000;

class HintLine {
public:
    // `now` in milliseconds, on a clock that never goes back.
    void showNotice(std::string text, std::int64_t now);
    // An event of the pupil's on the machine: an earlier notice is old news.
    void pupilActed() { m_notice.clear(); }
    // What the line shows at `now`, the machine's hint being `hint`.
    std::string_view text(std::string_view hint, std::int64_t now) const;

private:
    std::string m_notice;
    std::int64_t m_shownAt = 0;
};

}  // namespace rz47
