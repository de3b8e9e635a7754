// rz47-bench-keep: what keeping the notebook costs after an experiment. A
// notebook grows to 10 000 experiments; at 100, 1 000 and 10 000 the whole-
// file save (temporary file, fsync, rename) is timed against the baseline
// measured interleaved with it, the experiment itself through the core
// (the machine's run and the notebook's row).
//
//   rz47-bench-keep [FOLDER]     (default: the user's data folder's parent
//                                 is not touched; a folder under /tmp)
#include <chrono>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "notebook/notebook_keeper.h"
#include "records/save_and_open.h"

using namespace rz47;

namespace {

class SecondClock : public Clock {
public:
    std::string localTimeText() override { return "10:20:33"; }
};

double millisecondsOf(const auto& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv)
{
    std::string folder = argc > 1 ? argv[1] : "/tmp/rz47-bench-keep-" + std::to_string(::getpid());
    SecondClock clock;
    Notebook notebook;
    NotebookKeeper keeper(notebook, folder + "/quaderno.json");
    Machine machine(Ports{&clock, nullptr, nullptr, nullptr, &notebook, nullptr});
    notebook.setMachineProbe([&machine] { return recordFromMachine(machine); });
    applyRecord(machine, Record{"livello2", "verde", 2, 3, 1, 4, 5, 4, 7});
    notebook.setModel("x - 4", "x - 7");
    Controls controls = machine.state().controls;
    machine.slider1Click(controls);
    int done = 0;
    for (const int size : {100, 1000, 10000}) {
        double experiment = 0, save = 0;
        int samples = 0;
        while (done < size) {
            controls.slider = done % 51;
            experiment += millisecondsOf([&] {
                machine.slider1Change(controls);
                machine.expClick(controls);
            });
            // The game saves after every experiment; the cost is that of the
            // size reached, so only the last twenty before each size are
            // saved and timed.
            if (done >= size - 20) {
                save += millisecondsOf([&] { keeper.saveIfChanged(); });
                ++samples;
            }
            ++done;
        }
        std::printf("%6d experiments: save %.2f ms, experiment %.4f ms (baseline), ratio %.0f\n", size,
                    save / samples, experiment / size, (save / samples) / (experiment / size));
    }
    ::unlink((folder + "/quaderno.json").c_str());
    ::unlink((folder + "/alunno.txt").c_str());
    ::rmdir(folder.c_str());
    return 0;
}
