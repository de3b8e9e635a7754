// rz47-drive: the machine without its window. Each JSON line on stdin is a
// state to set, an event to raise, an operation to run or texts to set; each
// gets one JSON line on stdout with the snapshot after it and what it sent
// outside, or an error.
#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "records/record_file.h"
#include "tools/drive_events.h"

// Reads stdin in large blocks and answers every whole line in a block before
// writing the replies in one go; a block that ends the input's current
// supply is answered at once, so a script that waits for each reply before
// sending the next line is served as well as a file piped in.
// rz47-drive [--quaderno FILE]: with FILE, the driver records the driven
// game's notebook and keeps it there as the game keeps it in the user's data
// folder, taking it up again from there; the lines "modello" and "consegna"
// need it.
int main(int argc, char* argv[])
{
    constexpr std::size_t kBlock = 1 << 16;
    constexpr std::size_t kFlushAt = 1 << 20;
    rz47::ignoreFileSizeSignal();

    std::string notebookPath;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--quaderno" && i + 1 < argc) {
            notebookPath = argv[++i];
        } else {
            std::fprintf(stderr, "rz47-drive: unknown argument %s\nusage: rz47-drive [--quaderno FILE]\n", argv[i]);
            return 2;
        }
    }
    rz47::drive::Driver driver(notebookPath);
    std::string out;
    out.reserve(kFlushAt + kBlock);
    std::string pending;  // the start of a line the last block cut off
    std::vector<char> block(kBlock);

    const auto writeOut = [&out] {
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::write(STDOUT_FILENO, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        out.clear();
        return true;
    };
    const auto answer = [&](std::string_view line) {
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        driver.reply(line, out);
        out += '\n';
    };

    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        std::string_view data(block.data(), static_cast<std::size_t>(n));
        for (std::size_t end; (end = data.find('\n')) != std::string_view::npos; data.remove_prefix(end + 1)) {
            if (pending.empty()) {
                answer(data.substr(0, end));
            } else {
                pending.append(data.data(), end);
                answer(pending);
                pending.clear();
            }
            if (out.size() >= kFlushAt && !writeOut())
                return 1;
        }
        pending.append(data);
        if (!writeOut())
            return 1;
    }
    if (!pending.empty())
        answer(pending);
    return writeOut() ? 0 : 1;
}
