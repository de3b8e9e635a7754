// Saves under stress, checked from outside the saving processes.
//
//   record_stress kill ROUNDS [DIR]
//       For lines of about 35 bytes and for lines at the 4 KiB limit in turn,
//       ROUNDS times: a process saves records into one file as fast as it
//       can and is killed (SIGKILL) at a random moment of its saving. After
//       every kill the file must start with exactly what it held before, hold
//       every record whose save the process had reported done (on a pipe,
//       after the save returned) under the number the save gave it, and no
//       record glued to anything; the kill may have left one line that holds
//       no record, which is counted.
//   record_stress concurrent WRITERS SAVES [FOLDER...]
//       WRITERS processes save SAVES records each into one file at the same
//       time, writer w through the w-th FOLDER in turn: the same folder
//       reached by different paths (a bind mount, say), or a new temporary
//       folder when none is given. The file must then hold every record, each
//       writer's in its order, each under the number its save gave, no number
//       given twice, and no line without a record.
//   record_stress numbers TOTAL SAVES GEARLENGTH SHEETS DRIVE SOLUZIONE [DIR]
//       A file of TOTAL records (GEARLENGTH 0: short lines, 1: lines at the
//       4 KiB limit, else the gear text's length), a heading and a
//       broken line among them, the last SAVES of them saved through the
//       driver DRIVE; every number its notices gave must open that record in
//       the driver's apri, and SHEETS of them, spread over the saves, in
//       SOLUZIONE's sheet (read back with pdftotext).
//   record_stress save FILE FIRST GEARLENGTH COUNT WRITER
//       The saving process of kill and concurrent (COUNT 0: until killed).
//
// Each run prints its counts; the exit status is 0 only when no fault was
// found. DIR (default $TMPDIR or /tmp) is the folder the files go to, to
// try another disk or a network folder.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "records/record_file.h"
#include "records/record_format.h"
#include "records/record_lines.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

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
std::pair<int, long> idOf(const rz47::Record& r) { return {writerOf(r), seqOf(r)}; }

// Longest gear text whose line stays within the limit for the first 270 000
// records (a five-digit P1, a one-digit P2).
std::size_t longestGear()
{
    const auto probe = rz47::recordLine(makeRecord(29999, 0, 0));
    return rz47::kMaxLineBytes - (probe->size() - 2 - kShortGear.size());
}

bool writeOut(std::string_view text)
{
    return ::write(STDOUT_FILENO, text.data(), text.size()) == ssize_t(text.size());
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
    // Everything before the first save (start-up, loading) is behind us.
    if (!writeOut("ready\n"))
        return 1;
    // Other savers hold the file for a few milliseconds at a time.
    const rz47::LockWait patient = rz47::waitAtMost(std::chrono::seconds(60));
    for (long i = first; count == 0 || i < first + count; ++i) {
        const auto line = rz47::recordLine(makeRecord(i, writer, gearLength));
        if (!line)
            return 1;
        const rz47::SaveResult saved = rz47::appendRecordLine(path, *line, patient);
        if (saved.error != rz47::SaveError::none)
            return 1;
        // Told only once the save has returned: this record must be there,
        // under this number.
        if (!writeOut(std::to_string(i) + " " + std::to_string(saved.number) + "\n"))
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

// The file as the game numbers it, and the shape of its lines.
struct Census {
    long lines = 0;
    long whole = 0;  // exactly a record's line
    long noRecord = 0;  // a line that holds no record
    long glued = 0;  // a record with anything more on its line
    std::vector<std::pair<int, long>> numbered;  // writer and sequence of record N at N - 1
};

Census census(const std::string& bytes)
{
    Census c;
    rz47::RecordLines lines([&c](std::size_t, rz47::Record&& r) {
        c.numbered.push_back(idOf(r));
        return true;
    });
    lines.feed(bytes);
    lines.finish();
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t end = bytes.find('\n', pos);
        const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
        const std::string line = bytes.substr(pos, next - pos);
        pos = next;
        ++c.lines;
        const auto record = rz47::recordFromFileStart(line);
        if (!record) {
            ++c.noRecord;
            continue;
        }
        // The last line may still lack its line end, which the next save
        // puts first.
        const std::string written = *rz47::recordLine(*record);
        if (line == written || (end == std::string::npos && written.compare(0, line.size(), line) == 0))
            ++c.whole;
        else
            ++c.glued;
    }
    return c;
}

struct Child {
    pid_t pid = -1;
    int out = -1;  // the read end of its stdout
};

// Runs `args` with stdin from `input` (none: the parent's) and stdout on a
// pipe.
Child spawn(const std::vector<std::string>& args, const std::string& input = {})
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!input.empty())
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    Child child;
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    child.out = pipeFds[0];
    return child;
}

Child spawnSaver(const char* self, const std::string& file, long first, std::size_t gearLength, long count, int writer)
{
    return spawn({self, "save", file, std::to_string(first), std::to_string(gearLength), std::to_string(count),
                  std::to_string(writer)});
}

// The child's stdout up to its first line end, or to its end.
std::string readLine(const Child& child)
{
    std::string line;
    char c;
    while (::read(child.out, &c, 1) == 1 && c != '\n')
        line += c;
    return line;
}

// Waits for the child and reads its stdout to the end.
std::string reap(const Child& child, int* status)
{
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(child.out, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(child.out);
    while (::waitpid(child.pid, status, 0) < 0 && errno == EINTR) {
    }
    return out;
}

// The acknowledgements of a saver: sequence number and the record number the
// save gave.
std::vector<std::pair<long, std::size_t>> acksOf(const std::string& out)
{
    std::vector<std::pair<long, std::size_t>> acks;
    std::istringstream in(out);
    long seq;
    std::size_t number;
    while (in >> seq >> number)
        acks.emplace_back(seq, number);
    return acks;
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
        std::uniform_int_distribution<int> delayUs(0, gearLength ? 8000 : 4000);
        long next = 0;
        long saves = 0, acked = 0, kills = 0, stoppedAlone = 0;
        long lost = 0, misnumbered = 0, glued = 0, noRecord = 0, roundsWithMoreJunk = 0, changed = 0;
        std::string before;
        long junkBefore = 0;
        for (int round = 0; round < rounds; ++round) {
            const Child child = spawnSaver(self, file, next, gearLength, 0, 0);
            if (child.pid < 0) {
                std::perror("posix_spawn");
                return 2;
            }
            if (readLine(child) != "ready") {
                ++stoppedAlone;
                continue;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(delayUs(random)));
            ::kill(child.pid, SIGKILL);
            int status = 0;
            const auto acks = acksOf(reap(child, &status));
            if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                ++kills;
            else
                ++stoppedAlone;

            const std::string after = readAll(file);
            if (after.compare(0, before.size(), before) != 0)
                ++changed;
            const Census c = census(after);
            glued += c.glued;
            // One kill, so at most one line that holds no record more.
            if (c.noRecord - junkBefore > 1)
                ++roundsWithMoreJunk;
            noRecord += std::max(0L, c.noRecord - junkBefore);
            acked += static_cast<long>(acks.size());
            std::set<long> present;
            for (const auto& [writer, seq] : c.numbered)
                present.insert(seq);
            for (const auto& [seq, number] : acks) {
                if (!present.count(seq))
                    ++lost;
                else if (number == 0 || number > c.numbered.size() || c.numbered[number - 1] != std::pair(0, seq))
                    ++misnumbered;
            }
            const long last = c.numbered.empty() ? -1 : c.numbered.back().second;
            saves += std::max(0L, last + 1 - next);
            next = std::max(next, last + 1);
            // A fresh file now and then keeps each save's reading short.
            if (after.size() > (1u << 20)) {
                std::remove(file.c_str());
                before.clear();
                junkBefore = 0;
            } else {
                before = after;
                junkBefore = c.noRecord;
            }
        }
        std::printf("lines of %zu to %zu B: %ld SIGKILLs while saving (%ld rounds ended otherwise), %ld saves done, "
                    "%ld acknowledged: %ld of them missing, %ld under another number; %ld records glued, "
                    "%ld times earlier bytes changed; %ld lines without a record left by kills "
                    "(%ld kills left more than one)\n",
                    rz47::recordLine(makeRecord(0, 0, gearLength))->size(),
                    rz47::recordLine(makeRecord(std::max(0L, next - 1), 0, gearLength))->size(), kills, stoppedAlone,
                    saves, acked, lost, misnumbered, glued, changed, noRecord, roundsWithMoreJunk);
        if (lost || misnumbered || glued || changed || roundsWithMoreJunk || stoppedAlone || saves == 0)
            ++faults;
    }
    removeFolder(dir);
    return faults == 0 ? 0 : 1;
}

int concurrent(const char* self, int writers, long savesEach, std::vector<std::string> folders)
{
    std::string made;
    if (folders.empty())
        folders.push_back(made = makeFolder(nullptr));
    const std::string name = "/rz47-concurrent.txt";
    std::remove((folders.front() + name).c_str());
    const auto start = Clock::now();
    std::vector<Child> children;
    for (int w = 0; w < writers; ++w)
        children.push_back(spawnSaver(self, folders[w % folders.size()] + name, 0, 0, savesEach, w));
    int failed = 0;
    std::vector<std::vector<std::pair<long, std::size_t>>> acks;
    for (const Child& child : children) {
        int status = 0;
        if (child.pid < 0) {
            ++failed;
            acks.emplace_back();
            continue;
        }
        std::string out = reap(child, &status);
        out = out.substr(std::min(out.size(), out.find('\n') + 1));  // past "ready"
        acks.push_back(acksOf(out));
        failed += !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const Census c = census(readAll(folders.front() + name));
    long outOfOrder = 0, lost = 0;
    std::map<std::size_t, int> timesGiven;
    for (int w = 0; w < writers; ++w) {
        long expected = 0;
        for (const auto& [writer, seq] : c.numbered)
            if (writer == w)
                outOfOrder += seq != expected++;
        outOfOrder += std::abs(expected - savesEach);
        for (const auto& [seq, number] : acks[static_cast<std::size_t>(w)]) {
            ++timesGiven[number];
            if (number == 0 || number > c.numbered.size() || c.numbered[number - 1] != std::pair(w, seq))
                ++lost;
        }
    }
    long twice = 0;
    for (const auto& [number, times] : timesGiven)
        twice += times > 1;
    std::printf("%d savers x %ld saves through %zu paths, %.1f s: %ld lines, %ld whole records (of %ld), %ld lines "
                "without a record, %ld glued, %ld records missing or out of order, %ld acknowledged saves missing or "
                "under another number, %ld numbers handed out twice, %d savers failed\n",
                writers, savesEach, folders.size(), seconds, c.lines, c.whole, writers * savesEach, c.noRecord, c.glued,
                outOfOrder, lost, twice, failed);
    std::remove((folders.front() + name).c_str());
    if (!made.empty())
        removeFolder(made);
    const bool good = c.whole == writers * savesEach && c.lines == c.whole && outOfOrder == 0 && lost == 0 &&
                      twice == 0 && failed == 0;
    return good ? 0 : 1;
}

// Runs a program and gives its stdout, or none when it failed.
std::optional<std::string> output(const std::vector<std::string>& args, const std::string& input = {})
{
    const Child child = spawn(args, input);
    if (child.pid < 0)
        return std::nullopt;
    int status = 0;
    std::string out = reap(child, &status);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return out;
}

nlohmann::json stateOf(const rz47::Record& r)
{
    nlohmann::json cells = nlohmann::json::array();
    for (int row = 1; row <= 4; ++row) {
        nlohmann::json line = nlohmann::json::array();
        for (int col = 1; col <= 4; ++col)
            line.push_back(row == r.row1 && col == r.col1 ? r.p1 : row == r.row2 && col == r.col2 ? r.p2 : 1);
        cells.push_back(line);
    }
    return {{"state",
             {{"level", r.level},
              {"gear", r.gear},
              {"row2", r.row2},
              {"col2", r.col2},
              {"row1", r.row1},
              {"col1", r.col1},
              {"mechanism", r.mechanism},
              {"paramTable", cells}}}};
}

bool shows(const nlohmann::json& reply, const rz47::Record& r)
{
    const auto cell = [&](int row, int col) { return reply["paramTable"][row - 1][col - 1].get<int>(); };
    return reply.value("level", "") == r.level && reply.value("gear", "") == r.gear && reply["row1"] == r.row1 &&
           reply["col1"] == r.col1 && reply["row2"] == r.row2 && reply["col2"] == r.col2 &&
           reply["mechanism"] == r.mechanism && cell(r.row1, r.col1) == r.p1 && cell(r.row2, r.col2) == r.p2;
}

int numbers(long total, long saves, std::size_t gearLength, int sheets, const std::string& drive,
            const std::string& soluzione, const char* folder)
{
    const std::string dir = makeFolder(folder);
    const std::string file = dir + "/classe.txt";
    constexpr int kWriter = 5;  // two different cells, so P1 and P2 both hold the sequence
    // The records written before, with a heading and a line cut short among them.
    {
        std::string bytes = "Classe 3A, esperimenti di marzo\r\n";
        for (long seq = 0; seq < total - saves; ++seq) {
            if (seq == (total - saves) / 2)
                bytes += "\"livello2*gri\r\n";
            bytes += *rz47::recordLine(makeRecord(seq, kWriter, gearLength));
        }
        std::ofstream(file, std::ios::binary) << bytes;
    }
    int faults = 0;
    const auto start = Clock::now();
    const auto seconds = [&start] { return std::chrono::duration<double>(Clock::now() - start).count(); };

    // The saves, through the driver; the numbers its notices tell.
    std::vector<std::pair<rz47::Record, std::size_t>> saved;
    {
        std::ofstream lines(dir + "/salva.jsonl");
        for (long seq = total - saves; seq < total; ++seq)
            lines << stateOf(makeRecord(seq, kWriter, gearLength)) << "\n"
                  << nlohmann::json{{"event", "salva"}, {"file", file}} << "\n";
    }
    const auto replies = output({drive}, dir + "/salva.jsonl");
    if (!replies)
        return std::printf("the driver failed on the saves\n"), 1;
    std::istringstream in(*replies);
    std::string reply;
    const std::string marker = "è il record numero ";
    for (long seq = total - saves; std::getline(in, reply) && std::getline(in, reply); ++seq) {
        const std::string notice = nlohmann::json::parse(reply).value("notice", "");
        const std::size_t at = notice.find(marker);
        saved.emplace_back(makeRecord(seq, kWriter, gearLength),
                           at == std::string::npos ? 0 : std::stoul(notice.substr(at + marker.size())));
    }
    const double saveSeconds = seconds();
    long wrongNumbers = static_cast<long>(saves) - static_cast<long>(saved.size());
    for (std::size_t i = 0; i < saved.size(); ++i)
        wrongNumbers += saved[i].second != static_cast<std::size_t>(total - saves) + i + 1;

    // Each number opened in the driver's apri, from a machine set otherwise.
    {
        std::ofstream lines(dir + "/apri.jsonl");
        const rz47::Record other{"livello4", "blu", 4, 4, 4, 4, 9, 7, 7};
        for (const auto& [record, number] : saved)
            lines << stateOf(other) << "\n"
                  << nlohmann::json{{"event", "apri"}, {"file", file}, {"record", std::max<std::size_t>(number, 1)}}
                  << "\n";
    }
    const auto loads = output({drive}, dir + "/apri.jsonl");
    long opened = 0;
    if (loads) {
        std::istringstream replies(*loads);
        for (const auto& [record, number] : saved)
            if (std::getline(replies, reply) && std::getline(replies, reply))
                opened += shows(nlohmann::json::parse(reply), record);
    }
    const double apriSeconds = seconds() - saveSeconds;

    // A spread of them on the teacher's sheet.
    long sheetsRight = 0;
    long sheetsTried = 0;
    const bool reader = output({"/bin/sh", "-c", "command -v pdftotext"}).has_value();
    for (int k = 0; reader && k < sheets && !saved.empty(); ++k) {
        const std::size_t i = sheets == 1 ? 0 : k * (saved.size() - 1) / static_cast<std::size_t>(sheets - 1);
        const auto& [record, number] = saved[i];
        const std::string pdf = dir + "/scheda.pdf";
        ++sheetsTried;
        if (!output({soluzione, file, "--record", std::to_string(number), "-o", pdf}))
            continue;
        const auto text = output({"/bin/sh", "-c", "pdftotext -l 1 '" + pdf + "' - | tr '\\n' ' '"});
        const auto has = [&text](const std::string& part) { return text && text->find(part) != std::string::npos; };
        sheetsRight += has("Record n. " + std::to_string(number) + " del file") && has("Livello: " + record.level) &&
                       has("Parametro 1 (P1) = " + std::to_string(record.p1)) &&
                       has("Parametro 2 (P2) = " + std::to_string(record.p2));
    }
    if (!reader)
        std::printf("pdftotext is missing: the sheets are not read back\n");
    const double sheetSeconds = seconds() - saveSeconds - apriSeconds;

    std::printf("%ld records of %zu B lines, the last %ld saved through rz47-drive (%.1f s): %ld numbers told "
                "wrong; apri by the number told: %ld of %zu right (%.1f s); rz47-soluzione --record: %ld of %ld "
                "right (%.1f s)\n",
                total, rz47::recordLine(makeRecord(total - 1, kWriter, gearLength))->size(), saves, saveSeconds,
                wrongNumbers, opened, saved.size(), apriSeconds, sheetsRight, sheetsTried, sheetSeconds);
    faults += wrongNumbers != 0 || opened != static_cast<long>(saved.size()) || sheetsRight != sheetsTried;
    removeFolder(dir);
    return faults == 0 ? 0 : 1;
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
    if (mode == "concurrent" && argc >= 4)
        return concurrent(self, std::atoi(argv[2]), std::atol(argv[3]),
                          std::vector<std::string>(argv + 4, argv + argc));
    if (mode == "numbers" && (argc == 8 || argc == 9)) {
        const std::size_t gear = std::strtoul(argv[4], nullptr, 10);
        return numbers(std::atol(argv[2]), std::atol(argv[3]), gear == 1 ? longestGear() : gear, std::atoi(argv[5]),
                       argv[6], argv[7], argc == 9 ? argv[8] : nullptr);
    }
    std::fprintf(stderr, "usage: record_stress kill ROUNDS [DIR] | concurrent WRITERS SAVES [FOLDER...] | "
                         "numbers TOTAL SAVES GEARLENGTH SHEETS DRIVE SOLUZIONE [DIR]\n");
    return 2;
}
