// What the driver's flat reader promises: a line it accepts is one the JSON
// library reads as the same object, member for member, in the same order.
#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

#include "tools/flat_line.h"

namespace rz47::drive::test {

inline bool sameValue(const FlatValue& flat, const nlohmann::ordered_json& value)
{
    switch (flat.kind) {
    case FlatValue::Kind::text:
        return value.is_string() && value.get_ref<const std::string&>() == flat.text;
    case FlatValue::Kind::boolean:
        return value.is_boolean() && value.get<bool>() == flat.boolean;
    case FlatValue::Kind::number:
        if (value.is_number_unsigned())
            return flat.number >= 0 && value.get<unsigned long long>() == static_cast<unsigned long long>(flat.number);
        return value.is_number_integer() && value.get<long long>() == flat.number;
    }
    return false;
}

// True when the reader declines `line` or reads it as the library does;
// `accepted` tells which.
inline bool agreesWithLibrary(std::string_view line, bool& accepted)
{
    FlatLine flat;
    accepted = readFlatLine(line, flat);
    if (!accepted)
        return true;
    nlohmann::ordered_json document;
    try {
        document = nlohmann::ordered_json::parse(line.begin(), line.end());
    } catch (const nlohmann::ordered_json::exception&) {
        return false;
    }
    if (!document.is_object() || document.size() != flat.count)
        return false;
    std::size_t i = 0;
    for (const auto& [key, value] : document.items()) {
        if (key != flat.members[i].key || !sameValue(flat.members[i].value, value))
            return false;
        ++i;
    }
    return true;
}

}  // namespace rz47::drive::test
