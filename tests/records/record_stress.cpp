// Saves under stress, checked from outside the saving processes.
//
//   record_stress kill ROUNDS [DIR]
//       For lines of about 35 bytes and for lines at the 4 KiB limit in turn,
//       ROUNDS times: a process saves records into one file as fast as it
//       can and is killed (SIGKILL) after a random delay. After every kill the
//       file must start with exactly what it held before, hold only whole
//       records, and hold every record whose save the process had reported
//       done (on a pipe, after the save returned).
//   record_stress concurrent WRITERS SAVES [DIR]
//       WRITERS processes save SAVES records each into one file at the same
//       time; the file must then hold WRITERS x SAVES whole records, each
//       writer's in its order, and no empty or merged line.
//   record_stress save FILE FIRST GEARLENGTH COUNT WRITER
//       The saving process of the two above (COUNT 0: until killed).
//
// Each run prints its counts; the exit status is 0 only when no fault was
// found. DIR (default $TMPDIR or /tmp) is the folder the files go to, to
// try another disk or a network folder.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "records/record_file.h"
#include "records/record_format.h"

extern char** environ;

namespace {

// Record `seq` of writer `writer`: the sequence number in P1 (counting to
// 30 000) and P2 (the thirty thousands), the writer in the level's digit and
// channel 2's subscripts; `gearLength` 0 gives the short "grigio".
constexpr std::string_view kShortGear = "grigio";
rz47::Record makeRecord(long seq, int writer, std::size_t gearLength)
{
    std::string gear(kShortGear);
    if (gearLength > 0) {
        static const std::string pattern = "grigio scuro quasi nero, ";
        gear.clear();
        while (gear.size() < gearLength)
            gear += pattern;
        gear.resize(gearLength);
    }
    return rz47::Record{"livello" + std::to_string(1 + writer % 4),
                        gear,
                        static_cast<std::int16_t>(1 + writer / 4 % 4),
                        static_cast<std::int16_t>(1 + writer / 16 % 4),
                        1,
                        1,
                        5,
                        static_cast<std::int16_t>(1 + seq % 30000),
                        static_cast<std::int16_t>(1 + seq / 30000)};
}

int writerOf(const rz47::Record& r) { return (r.level.back() - '1') + 4 * (r.row2 - 1) + 16 * (r.col2 - 1); }
long seqOf(const rz47::Record& r) { return (r.p1 - 1) + 30000L * (r.p2 - 1); }

// Longest gear text whose line stays within the limit for the first 270 000
// records (a five-digit P1, a one-digit P2).
std::size_t longestGear()
{
    const auto probe = rz47::recordLine(makeRecord(29999, 0, 0));
    return rz47::kMaxLineBytes - (probe->size() - 2 - kShortGear.size());
}

int save(int argc, char** argv)
{
    if (argc != 7)
        return 2;
    rz47::ignoreFileSizeSignal();
    const std::string path = argv[2];
    const long first = std::strtol(argv[3], nullptr, 10);
    const auto gearLength = static_cast<std::size_t>(std::strtoul(argv[4], nullptr, 10));
    const long count = std::strtol(argv[5], nullptr, 10);
    const int writer = static_cast<int>(std::strtol(argv[6], nullptr, 10));
    for (long i = first; count == 0 || i < first + count; ++i) {
        const auto line = rz47::recordLine(makeRecord(i, writer, gearLength));
        if (!line || !rz47::appendLine(path, *line))
            return 1;
        // Told only once the save has returned: this record must be there.
        const std::string ack = std::to_string(i) + "\n";
        if (::write(STDOUT_FILENO, ack.data(), ack.size()) < 0)
            return 1;
    }
    return 0;
}

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

struct Census {
    long lines = 0;
    long whole = 0;
    long empty = 0;
    long broken = 0;  // torn, cut short or merged
    std::map<int, std::vector<long>> seqs;  // by writer, in file order
};

Census census(const std::string& bytes)
{
    Census c;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find("\r\n", pos);
        const bool ended = end != std::string::npos;
        if (!ended)
            end = bytes.size();
        const std::string line = bytes.substr(pos, end - pos) + (ended ? "\r\n" : "");
        ++c.lines;
        const auto record = rz47::recordFromFileStart(line);
        if (line == "\r\n")
            ++c.empty;
        else if (!record || rz47::recordLine(*record) != line)
            ++c.broken;
        else {
            ++c.whole;
            c.seqs[writerOf(*record)].push_back(seqOf(*record));
        }
        pos = ended ? end + 2 : end;
    }
    return c;
}

struct Child {
    pid_t pid = -1;
    int out = -1;  // the read end of its acknowledgements
};

Child spawnSaver(const char* self, const std::string& file, long first, std::size_t gearLength, long count, int writer)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const std::string firstText = std::to_string(first);
    const std::string gearText = std::to_string(gearLength);
    const std::string countText = std::to_string(count);
    const std::string writerText = std::to_string(writer);
    char* const args[] = {const_cast<char*>(self),
                          const_cast<char*>("save"),
                          const_cast<char*>(file.c_str()),
                          const_cast<char*>(firstText.c_str()),
                          const_cast<char*>(gearText.c_str()),
                          const_cast<char*>(countText.c_str()),
                          const_cast<char*>(writerText.c_str()),
                          nullptr};
    Child child;
    if (posix_spawn(&child.pid, self, &actions, nullptr, args, environ) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    child.out = pipeFds[0];
    return child;
}

// Waits for the child and reads its acknowledgements to the end; the last
// sequence number it reported saved, or first - 1.
long reap(const Child& child, long first, int* status)
{
    std::string acks;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(child.out, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        acks.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(child.out);
    while (::waitpid(child.pid, status, 0) < 0 && errno == EINTR) {
    }
    long last = first - 1;
    std::istringstream in(acks);
    for (long seq; in >> seq;)
        last = seq;
    return last;
}

std::string makeFolder(const char* given)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(given ? given : tmp && *tmp ? tmp : "/tmp") + "/rz47-stress-XXXXXX";
    if (!::mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        std::exit(2);
    }
    return dir;
}

void removeFolder(const std::string& dir)
{
    const std::string command = "rm -rf '" + dir + "'";
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "could not remove %s\n", dir.c_str());
}

int killRounds(const char* self, int rounds, const char* folder)
{
    const std::string dir = makeFolder(folder);
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::printf("seed %u\n", seed);
    int faults = 0;
    for (const std::size_t gearLength : {std::size_t(0), longestGear()}) {
        const std::string file = dir + "/prova" + std::to_string(gearLength) + ".txt";
        // Long lines take longer to save; the delays cover a few saves.
        std::uniform_int_distribution<int> delayUs(0, gearLength ? 40000 : 20000);
        long next = 0;
        long saves = 0;
        long kills = 0;
        long broken = 0;
        long missing = 0;
        long changed = 0;
        long stoppedAlone = 0;
        std::string before;
        for (int round = 0; round < rounds; ++round) {
            const Child child = spawnSaver(self, file, next, gearLength, 0, 0);
            if (child.pid < 0) {
                std::perror("posix_spawn");
                return 2;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
            ::kill(child.pid, SIGKILL);
            int status = 0;
            const long acked = reap(child, next, &status);
            if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                ++kills;
            else
                ++stoppedAlone;

            const std::string after = readAll(file);
            if (after.compare(0, before.size(), before) != 0)
                ++changed;
            const Census c = census(after);
            broken += c.broken;
            const std::vector<long> seqs = c.seqs.count(0) ? c.seqs.at(0) : std::vector<long>();
            const std::set<long> present(seqs.begin(), seqs.end());
            for (long seq = next; seq <= acked; ++seq)
                missing += present.count(seq) == 0;
            const long last = seqs.empty() ? -1 : seqs.back();
            saves += std::max(0L, last + 1 - next);
            next = std::max(next, last + 1);
            // A fresh file now and then keeps each save's copy short.
            if (after.size() > (1u << 20)) {
                std::remove(file.c_str());
                before.clear();
            } else {
                before = after;
            }
            if (c.broken > 0) {
                // Start the next round on a clean file, so each torn line is
                // counted once.
                std::remove(file.c_str());
                before.clear();
            }
        }
        std::printf("lines of %zu to %zu B: %ld SIGKILLs while saving (%ld rounds ended otherwise), %ld saves done, "
                    "%ld torn or partial lines, %ld acknowledged saves missing, %ld times earlier lines changed\n",
                    rz47::recordLine(makeRecord(0, 0, gearLength))->size(),
                    rz47::recordLine(makeRecord(std::max(0L, next - 1), 0, gearLength))->size(), kills, stoppedAlone,
                    saves, broken, missing, changed);
        if (broken || missing || changed || stoppedAlone || saves == 0)
            ++faults;
    }
    removeFolder(dir);
    return faults == 0 ? 0 : 1;
}

int concurrent(const char* self, int writers, long savesEach, const char* folder)
{
    const std::string dir = makeFolder(folder);
    const std::string file = dir + "/classe.txt";
    std::vector<Child> children;
    for (int w = 0; w < writers; ++w)
        children.push_back(spawnSaver(self, file, 0, 0, savesEach, w));
    int failed = 0;
    for (const Child& child : children) {
        int status = 0;
        if (child.pid < 0) {
            ++failed;
            continue;
        }
        reap(child, 0, &status);
        failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const Census c = census(readAll(file));
    long outOfOrder = 0;
    for (int w = 0; w < writers; ++w) {
        const auto it = c.seqs.find(w);
        const std::vector<long> seqs = it == c.seqs.end() ? std::vector<long>() : it->second;
        for (std::size_t i = 0; i < seqs.size(); ++i)
            outOfOrder += seqs[i] != static_cast<long>(i);
        outOfOrder += std::abs(static_cast<long>(seqs.size()) - savesEach);
    }
    std::printf("%d savers x %ld saves: %ld lines, %ld whole records (of %ld), %ld empty lines, "
                "%ld torn or merged lines, %ld records missing or out of order, %d savers failed\n",
                writers, savesEach, c.lines, c.whole, writers * savesEach, c.empty, c.broken, outOfOrder, failed);
    removeFolder(dir);
    const bool good = c.whole == writers * savesEach && c.lines == c.whole && outOfOrder == 0 && failed == 0;
    return good ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "save")
        return save(argc, argv);
    // The program runs its own savers.
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return 2;
    self[n] = '\0';
    if (mode == "kill" && (argc == 3 || argc == 4))
        return killRounds(self, std::atoi(argv[2]), argc == 4 ? argv[3] : nullptr);
    if (mode == "concurrent" && (argc == 4 || argc == 5))
        return concurrent(self, std::atoi(argv[2]), std::atol(argv[3]), argc == 5 ? argv[4] : nullptr);
    std::fprintf(stderr, "usage: record_stress kill ROUNDS [DIR] | concurrent WRITERS SAVES [DIR]\n");
    return 2;
}
