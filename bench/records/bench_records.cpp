// How long the record commands keep the window waiting: a save (the file
// written anew beside the old, flushed to the disk and renamed over it), a
// load (open, read the start, parse, apply), and the parse alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "records/save_and_open.h"
#include "records/record_format.h"
#include "tests/records/worked_example.h"

namespace {

using Clock = std::chrono::steady_clock;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Picks quantiles by position in a sorted copy, rounding the index down: of 300 runs the median is
// index 149 and the p99 index 296. There must be at least one run, or size() - 1 wraps around.
void report(const char* what, std::vector<double> us)
{
    std::sort(us.begin(), us.end());
    const auto at = [&](double q) { return us[static_cast<std::size_t>(q * static_cast<double>(us.size() - 1))]; };
    std::printf("%-34s median %9.2f us   p99 %9.2f us   max %9.2f us   (%zu runs)\n", what, at(0.5), at(0.99),
                us.back(), us.size());
}

}  // namespace

int main()
{
    const char* tmp = std::getenv("TMPDIR");
    // mkdtemp writes the name it chose over the X's in this string, so dir names the real folder
    // afterwards. An empty TMPDIR counts as unset.
    std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/rz47-bench-XXXXXX";
    if (!mkdtemp(dir.data()))
        return 1;
    const std::string file = dir + "/prova.txt";

    rz47::Machine machine;
    rz47::test::configure(machine);

    std::vector<double> saves;
    // These saves must come before the loads, which open the file they leave behind.
    for (int i = 0; i < 300; ++i) {
        const auto t0 = Clock::now();
        if (rz47::salvaClick(machine, file) != rz47::RecordOutcome::saved)
            return 1;
        saves.push_back(micros(Clock::now() - t0));
    }
    report("salva (rewrite, flush, rename)", saves);

    std::vector<double> loads;
    for (int i = 0; i < 20000; ++i) {
        const auto t0 = Clock::now();
        if (rz47::apriClick(machine, file) != rz47::RecordOutcome::loaded)
            return 1;
        loads.push_back(micros(Clock::now() - t0));
    }
    report("apri (300-line file)", loads);

    const std::string line = *rz47::recordLine(*rz47::recordFromMachine(machine));
    constexpr int kParses = 1000000;
    // One parse is too short to time alone, so the clock is read once around the million and the
    // total divided.
    const auto t0 = Clock::now();
    // Adding up a field of each result and printing the sum keeps the compiler from dropping the
    // parses as unused work.
    long sum = 0;
    for (int i = 0; i < kParses; ++i)
        sum += rz47::recordFromFileStart(line)->p1;
    const double perParse = micros(Clock::now() - t0) / kParses;
    std::printf("%-34s %9.3f us each (checksum %ld)\n", "parse of one line", perParse, sum);

    // The file goes first, because rmdir removes only an empty folder.
    std::remove(file.c_str());
    rmdir(dir.c_str());
    return 0;
}
