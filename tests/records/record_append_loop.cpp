// Saves records into one file as fast as it can, until it is killed. Record
// number i carries i in its two parameters, so a reader can tell whether
// every line is there, in order, once.
#include <cstdlib>
#include <string>

#include "records/record_file.h"
#include "records/record_format.h"

int main(int argc, char** argv)
{
    if (argc != 3)
        return 2;
    const std::string path = argv[1];
    long i = std::strtol(argv[2], nullptr, 10);
    static const char* const gears[] = {"rosso", "verde", "blu", "grigio", "un grigio lungo, quasi nero"};
    for (;; ++i) {
        rz47::Record r{"livello" + std::to_string(1 + i % 4), gears[i % 5], 1, 2, 3, 4, 5,
                       static_cast<std::int16_t>(1 + i % 30000), static_cast<std::int16_t>(1 + i / 30000)};
        const auto line = rz47::recordLine(r);
        if (!line || !rz47::appendLine(path, *line))
            return 1;
    }
}
