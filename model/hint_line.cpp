/*
 * Lets a notice cover the machine's hint for kNoticeMs: one shown at 1000 gives way at 13000.
 */
#include "model/hint_line.h"

#include <utility>

namespace rz47 {

void HintLine::showNotice(std::string text, std::int64_t now)
{
    m_notice = std::move(text);
    m_shownAt = now;
}

std::string_view HintLine::text(std::string_view hint, std::int64_t now) const
{
    if (!m_notice.empty() && now - m_shownAt < kNoticeMs)
        return m_notice;
    return hint;
}

}  // namespace rz47
