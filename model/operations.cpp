/*
 * Finds an Op by its exact name; kOpNames must keep the enum's order.
 */
#include "model/operations.h"

namespace rz47 {

std::optional<Op> opFromName(std::string_view name)
{
    for (std::size_t i = 0; i < kOpNames.size(); ++i)
        if (kOpNames[i] == name)
            return static_cast<Op>(i);
    return std::nullopt;
}

}  // namespace rz47
