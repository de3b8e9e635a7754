// Times a million experiments through the core, every level, gear and
// mechanism in turn, against a loop of as many bare additions measured in the
// same run, so the figure can be compared between machines.
#include <array>
#include <chrono>
#include <cstdio>
#include <string>

#include "model/machine.h"

namespace {

using Clock = std::chrono::steady_clock;

// Seconds 0 to 59 as the clock's texts, made once.
class CyclingClock : public rz47::Clock {
public:
    CyclingClock()
    {
        for (int s = 0; s < 60; ++s)
            m_texts[static_cast<std::size_t>(s)] = "10:00:" + std::to_string(100 + s).substr(1);
    }
    std::string localTimeText() override { return m_texts[m_next++ % 60]; }

private:
    std::array<std::string, 60> m_texts;
    std::size_t m_next = 0;
};

class SilentTutor : public rz47::TutorPort {
public:
    std::size_t requests = 0;
    void speak(const std::string&) override { ++requests; }
    void play(const std::string&) override { ++requests; }
};

template <class T>
void keep(T& value)
{
    asm volatile("" : "+r,m"(value) : : "memory");
}

}  // namespace

int main()
{
    constexpr int kExperiments = 1'000'000;

    CyclingClock clock;
    SilentTutor tutor;
    rz47::Machine machine(rz47::Ports{&clock, nullptr, nullptr, nullptr, nullptr, &tutor});
    rz47::MachineState set = machine.state();
    set.inputReady = true;
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 4; ++c)
            set.paramTable.at(r, c) = static_cast<rz47::i16>((r * 4 + c) % 9 + 1);
    set.row1 = 3;
    set.col1 = 4;
    set.row2 = 1;
    set.col2 = 2;
    machine.restoreState(set, machine.displays());

    std::size_t checksum = 0;
    const auto start = Clock::now();
    for (int i = 0; i < kExperiments; ++i) {
        const rz47::Controls controls{std::string(rz47::kLevelTexts[static_cast<std::size_t>(i % 4)]),
                                      std::string(rz47::kGearTexts[static_cast<std::size_t>((i / 4) % 4)]), i % 51};
        // The mechanism moves on every 16 experiments, the rest of the state
        // as the experiments left it.
        if (i % 16 == 0) {
            set = machine.state();
            set.mechanism = static_cast<rz47::i16>((i / 16) % 9 + 1);
            machine.restoreState(set, machine.displays());
        }
        machine.expClick(controls);
        checksum += machine.screen().out1.size() + machine.screen().out2.size();
    }
    const double coreSeconds = std::chrono::duration<double>(Clock::now() - start).count();

    // Two additions an experiment, as the simplest cells compute.
    long long a = 3, b = 7, sum = 0;
    const auto baseStart = Clock::now();
    for (int i = 0; i < kExperiments; ++i) {
        long long x = i % 51;
        keep(x);
        sum += a + x;
        keep(sum);
        sum += b + x;
        keep(sum);
    }
    const double baseSeconds = std::chrono::duration<double>(Clock::now() - baseStart).count();

    std::printf("experiments:        %d\n", kExperiments);
    std::printf("core:               %.3f s (%.0f ns per experiment)\n", coreSeconds, coreSeconds * 1e9 / kExperiments);
    std::printf("baseline additions: %.4f s\n", baseSeconds);
    std::printf("ratio core/baseline: %.0f\n", coreSeconds / baseSeconds);
    std::printf("target:             under 1 s on one core: %s\n", coreSeconds < 1.0 ? "met" : "NOT met");
    std::printf("(checksum %zu, tutor requests %zu)\n", checksum + static_cast<std::size_t>(sum), tutor.requests);
    return coreSeconds < 1.0 ? 0 : 1;
}
