// The Windows Western code page: one byte a character, as record files store
// their texts, converted from and to the UTF-8 strings the rest of the
// program holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rz47 {

// The bytes of `utf8` in the code page, or none when the text is not valid
// UTF-8 or holds a character the code page has no byte for.
std::optional<std::string> encodeCp1252(std::string_view utf8);

// The UTF-8 text of code-page bytes, or none when a byte is one of the five
// the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D).
std::optional<std::string> decodeCp1252(std::string_view bytes);

}  // namespace rz47
