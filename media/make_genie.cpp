// Writes Bix's character file, "genie.acs", to the path given.
#include <cstdio>
#include <fstream>
#include <iostream>

#include "tutor/character_file.h"
#include "media/genie_art.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: rz47-make-genie OUTPUT.acs\n";
        return 2;
    }
    const std::string bytes = rz47::tutor::writeCharacterFile(rz47::tutor::makeGenie());
    // Written beside the target and renamed, so a build never leaves half a file.
    const std::string partial = std::string(argv[1]) + ".part";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::cerr << "rz47-make-genie: cannot write " << partial << "\n";
            return 1;
        }
    }
    if (std::rename(partial.c_str(), argv[1]) != 0) {
        std::cerr << "rz47-make-genie: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
