// The core's texts (UTF-8, as std::string or std::string_view) as the
// toolkit's strings.
#pragma once

#include <string_view>

#include <QString>

namespace rz47 {

inline QString toQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace rz47
