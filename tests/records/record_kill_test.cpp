// A process that saves in a loop is killed at random moments, over and over;
// the file must then hold only whole records, every one of them, in order.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "records/record_format.h"

// Runs the append program given as its argument a hundred times against one file in a new
// temporary folder, and kills it after a random delay of up to 60 ms. After each kill the whole
// file is read back, compared with the previous round's bytes and counted record by record. That
// count becomes the next round's starting number, so the sequence runs unbroken across kills. The
// first fault ends the loop and makes the exit status 1; a failed set-up or spawn gives 2.
extern char** environ;

namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A file that does not exist yet gives an empty string, so a kill before the first save counts
    // as zero records.
    out << in.rdbuf();
    return out.str();
}

// The lines of `file`, each checked to be a whole record with the next
// sequence number; -1 after printing the fault.
long countRecords(const std::string& file)
{
    long count = 0;
    std::size_t pos = 0;
    while (pos < file.size()) {
        const std::size_t end = file.find("\r\n", pos);
        if (end == std::string::npos) {
            std::fprintf(stderr, "line %ld has no line end: %s\n", count, file.substr(pos).c_str());
            return -1;
        }
        const auto line = file.substr(pos, end + 2 - pos);
        const auto record = rz47::recordFromFileStart(line);
        // Writing the parsed record again must give the same bytes, so extra text after a readable
        // record also fails.
        if (!record || rz47::recordLine(*record) != line) {
            std::fprintf(stderr, "line %ld is not a whole record: %s\n", count, line.c_str());
            return -1;
        }
        // Undoes the saver's split of its counter: record 30000 is saved with p1 = 1 and p2 = 2,
        // giving 0 + 30000 * 1.
        const long seq = (record->p1 - 1) + 30000L * (record->p2 - 1);
        if (seq != count) {
            std::fprintf(stderr, "line %ld holds record %ld\n", count, seq);
            return -1;
        }
        ++count;
        pos = end + 2;
    }
    return count;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: record_kill_test APPEND_LOOP\n");
        return 2;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/rz47-kill-XXXXXX";
    if (!mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        return 2;
    }
    const std::string file = dir + "/prova.txt";

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(0, 60000);
    std::printf("seed %u\n", seed);

    int status = 0;
    long records = 0;
    std::string before;
    for (int round = 0; round < 100 && status == 0; ++round) {
        const std::string start = std::to_string(records);
        char* const args[] = {argv[1], const_cast<char*>(file.c_str()), const_cast<char*>(start.c_str()), nullptr};
        pid_t child = 0;
        if (posix_spawn(&child, argv[1], nullptr, nullptr, args, environ) != 0) {
            std::perror("posix_spawn");
            return 2;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
        kill(child, SIGKILL);
        int wstatus = 0;
        while (waitpid(child, &wstatus, 0) < 0 && errno == EINTR) {
        }
        // A child that ended before the signal stays a zombie until waitpid, so its own exit
        // status shows up here.
        if (!WIFSIGNALED(wstatus)) {
            std::fprintf(stderr, "round %d: the saving process stopped by itself (status %d)\n", round, wstatus);
            status = 1;
        }

        const std::string after = readAll(file);
        // Earlier bytes must remain as a prefix; a shortened file fails too.
        if (after.compare(0, before.size(), before) != 0) {
            std::fprintf(stderr, "round %d: an earlier line changed\n", round);
            status = 1;
        }
        records = countRecords(after);
        if (records < 0)
            status = 1;
        before = after;
    }
    if (status == 0 && records == 0) {
        std::fprintf(stderr, "no record was ever written: the kills came too early to test anything\n");
        status = 1;
    }
    std::printf("%ld records over 100 kills\n", records);
    // The file goes first, since rmdir removes only an empty folder.
    std::remove(file.c_str());
    rmdir(dir.c_str());
    return status;
}
