// Times rz47-drive on a script of a million experiment lines (inputs set and
// experiments run, as a class's long session), read from a file and answered
// into /dev/null, against the same events raised on the core directly in this
// process. The two are run in turn, ten times each unless told otherwise, so
// both meet the same load of a shared machine.
//
//     bench_drive PATH-TO-rz47-drive [RUNS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "model/machine.h"

// Builds one fixed list of steps and replays it two ways: as JSON lines fed to a child process on
// its standard input, and as direct calls on a machine in this process. Both sides start from the
// same machine state, so each run's two times can be divided by one another. The list and the
// script file are made once, before any timing, and shared by all the runs. Speeds and ratios are
// then reduced to their spread, and the exit status tells whether the driver's median reached the
// goal.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLines = 1'000'000;
constexpr double kGoalLinesPerSecond = 1'500'000;

// One line of the script: a new input, or an experiment at a second.
struct Step {
    // Chooses the meaning of `value`: 0 to 50 for the input, 0 to 59 for the second, as
    // makeSteps() draws them.
    bool experiment;
    int value;  // the input, or the second
};

// The seed is fixed and unsigned arithmetic wraps, so every call gives the same steps and separate
// runs of the program stay comparable.
std::vector<Step> makeSteps()
{
    std::vector<Step> steps;
    steps.reserve(kLines);
    unsigned x = 47;
    for (int i = 0; i < kLines; ++i) {
        x = x * 1103515245u + 12345u;
        // The low bits of such a generator repeat after short cycles, so they are shifted out
        // first. An r of 120 gives the input 18 (120 % 51), an r of 730 an experiment at second 10
        // (730 % 60).
        const unsigned r = (x >> 8) % 1000;
        steps.push_back(r < 500 ? Step{false, static_cast<int>(r % 51)} : Step{true, static_cast<int>(r % 60)});
    }
    return steps;
}

// Must stay equal to the state runCore() sets by hand, or the two sides would time different work.
constexpr const char* kStateLine =
    R"({"state":{"paramTable":[[1,2,3,4],[5,6,7,8],[9,1,2,6],[4,5,6,7]],"row1":3,"col1":4,"row2":1,"col2":2,)"
    R"("mechanism":1,"inputReady":true,"level":"livello4","gear":"rosso","slider":0}})";

std::string writeScript(const std::vector<Step>& steps)
{
    char name[] = "/tmp/rz47-bench-drive-XXXXXX";
    // mkstemp writes the real name over the X's, so `name` must be a writable array; it is
    // returned as the path, and main() removes the file.
    const int fd = mkstemp(name);
    if (fd < 0) {
        std::perror("mkstemp");
        std::exit(2);
    }
    std::string text = std::string(kStateLine) + '\n';
    for (const Step& s : steps) {
        text += s.experiment ? R"({"event":"exp.Click","timeSeconds":)" : R"({"event":"Slider1.Change","value":)";
        text += std::to_string(s.value);
        text += "}\n";
    }
    // The whole script goes out in one call, and a partial write ends the program, since a
    // shortened script would make the driver look faster.
    if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        std::perror("write");
        std::exit(2);
    }
    close(fd);
    return name;
}

double runDriver(const char* drive, const std::string& script)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Both files are opened in the child, in place of its standard input and output; its stderr
    // stays this program's, so its messages still show.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, script.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(drive), nullptr};
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, drive, &actions, nullptr, argv, environ) != 0) {
        std::perror("posix_spawn");
        std::exit(2);
    }
    int status = 0;
    // The time runs until the child has ended, so its start-up and exit count as well as the
    // lines.
    waitpid(pid, &status, 0);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    // A child killed by a signal or ending with a status other than 0 gives no usable time, so the
    // whole benchmark stops with 2.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "rz47-drive failed\n");
        std::exit(2);
    }
    return seconds;
}

// The core's side of the same script: the clock gives the line's second, the
// other ports take their requests and drop them.
class Fakes : public rz47::Clock, public rz47::Beeper, public rz47::MoviePlayer, public rz47::TutorPort {
public:
    std::string time = "10:00:00";
    std::size_t requests = 0;
    std::string localTimeText() override { return time; }
    void beep(int, int) override { ++requests; }
    void load(const std::string&) override { ++requests; }
    void gotoFrame(int) override { ++requests; }
    void stop() override { ++requests; }
    void play() override { ++requests; }
    void speak(const std::string&) override { ++requests; }
    void play(const std::string&) override { ++requests; }
};

double runCore(const std::vector<Step>& steps, std::size_t& checksum)
{
    // Started before the machine is built, so the set-up counts here too, as the state line does
    // for the driver.
    const auto start = Clock::now();
    Fakes fakes;
    rz47::Machine machine(rz47::Ports{&fakes, nullptr, &fakes, &fakes, nullptr, &fakes});
    const rz47::i16 table[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 1, 2, 6}, {4, 5, 6, 7}};
    rz47::MachineState set = machine.state();
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            set.paramTable.at(r, c) = table[r - 1][c - 1];
    set.row1 = 3;
    set.col1 = 4;
    set.row2 = 1;
    set.col2 = 2;
    set.mechanism = 1;
    set.inputReady = true;
    machine.restoreState(set, machine.displays());
    rz47::Controls controls{"livello4", "rosso", 0};
    for (const Step& s : steps) {
        if (s.experiment) {
            // Overwrites the two digits of the seconds in "10:00:00": 37 gives "10:00:37". This
            // relies on values below 60, each digit being one character.
            fakes.time[6] = static_cast<char>('0' + s.value / 10);
            fakes.time[7] = static_cast<char>('0' + s.value % 10);
            machine.expClick(controls);
        } else {
            controls.slider = s.value;
            machine.slider1Change(controls);
        }
        // Uses the result of every step; the sum runs on through all the runs and is printed at
        // the end.
        checksum += machine.screen().out1.size();
    }
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Spread {
    double min, median, max;
};

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty; with an
// even count the upper middle value is the median, the sixth smallest of ten.
Spread spread(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH-TO-rz47-drive [RUNS]\n", argv[0]);
        return 2;
    }
    // A count that is no number reads as 0 and is raised to 1, so spread() always has a value.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const std::vector<Step> steps = makeSteps();
    const std::string script = writeScript(steps);

    std::vector<double> driver, core, ratio;
    std::size_t checksum = 0;
    for (int i = 0; i < runs; ++i) {
        const double d = runDriver(argv[1], script);
        const double c = runCore(steps, checksum);
        // One line more than the core's count: the state line that opens the script.
        driver.push_back((kLines + 1) / d);
        core.push_back(kLines / c);
        // Divided within the run, while both times come from the same moment; the median printed
        // is that of these ratios, not the ratio of the two medians.
        ratio.push_back(d / c);
    }
    unlink(script.c_str());

    const Spread d = spread(driver), c = spread(core), r = spread(ratio);
    std::printf("%d lines (inputs and experiments), %d runs each, interleaved      min / median / max\n", kLines, runs);
    std::printf("rz47-drive, file in, /dev/null out   lines/s  %9.0f / %9.0f / %9.0f\n", d.min, d.median, d.max);
    std::printf("core alone, same events              lines/s  %9.0f / %9.0f / %9.0f\n", c.min, c.median, c.max);
    std::printf("driver time / core time                       %9.1f / %9.1f / %9.1f\n", r.min, r.median, r.max);
    const bool met = d.median >= kGoalLinesPerSecond;
    std::printf("goal: driver >= %.0f lines/s (median): %s\n", kGoalLinesPerSecond, met ? "met" : "FALLS SHORT");
    std::printf("(checksum %zu)\n", checksum);
    // 1 means the goal was missed, while 2 is kept for wrong usage or a failed step.
    return met ? 0 : 1;
}
