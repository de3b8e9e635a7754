// Fuzzing the driver's flat reader against the JSON library: any line it
// accepts must be read by the library as the same object.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tests/drive/flat_agreement.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    bool accepted = false;
    if (!rz47::drive::test::agreesWithLibrary(std::string_view(reinterpret_cast<const char*>(data), size), accepted))
        std::abort();
    return 0;
}
