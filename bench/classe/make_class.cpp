// rz47-make-class: a class of handed-in notebooks made by playing the game's
// core as pupils would: each loads the class record, runs experiments at
// random inputs and seconds, and now and then writes a model (the machine's
// own formulas, a wrong one, or one right on a single output); about one in
// ten draws a new mechanism and works on that machine. The notebook is kept
// and handed in as the game does it.
//
//   rz47-make-class FOLDER PUPILS EXPERIMENTS [SEED] [--problems]
//
// --problems adds a damaged file, one of a later format version and a
// second hand-in of the first pupil.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "notebook/notebook_keeper.h"
#include "notebook/solution_sheet.h"
#include "records/save_and_open.h"

using namespace rz47;

namespace {

class SecondClock : public Clock {
public:
    int second = 0;
    std::string localTimeText() override
    {
        return "10:20:" + std::to_string(100 + second).substr(1);
    }
};

const char* kSurnames[] = {"Rossi", "Bianchi", "Russo", "Ferrari", "Esposito", "Romano", "Colombo", "Ricci",
                           "Marino", "Greco", "Bruno", "Gallo", "Conti", "De Luca", "Costa", "Giordano"};
const char* kNames[] = {"Anna", "Luca", "Sofia", "Marco", "Giulia", "Matteo", "Aurora", "Nicolò", "Chiara", "Pietro"};

std::string formulaOf(const SolutionSheet& sheet, Gear gear, std::size_t output)
{
    const SheetColour& colour = sheet.colours[static_cast<std::size_t>(gear)];
    return colour.cases.front().outputs[output].front().formula;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fputs("usage: rz47-make-class FOLDER PUPILS EXPERIMENTS [SEED] [--problems]\n", stderr);
        return 2;
    }
    const std::string folder = argv[1];
    const int pupils = std::atoi(argv[2]);
    const int experiments = std::atoi(argv[3]);
    const unsigned seed = argc > 4 && argv[4][0] != '-' ? static_cast<unsigned>(std::atoi(argv[4])) : 47u;
    const bool problems = std::string(argv[argc - 1]) == "--problems";
    std::mt19937 random(seed);
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };

    const Record record{"livello2", "verde", 2, 3, 1, 4, 5, 4, 7};
    const auto sheet = solutionSheet(record);
    const Gear gear = *gearFromText(record.gear);
    std::string firstPupil;
    for (int p = 0; p < pupils; ++p) {
        SecondClock clock;
        std::int64_t now = 1'798'620'000'000 + static_cast<std::int64_t>(p) * 1000;
        Notebook notebook([&now] { return now; });
        NotebookKeeper keeper(notebook, {}, [&now] { return now; });
        Machine machine(Ports{&clock, nullptr, nullptr, nullptr, &notebook, nullptr});
        notebook.setMachineProbe([&machine] { return recordFromMachine(machine); });
        applyRecord(machine, record);
        keeper.recordLoaded(RecordOrigin{"classe.txt", 1, record});
        if (below(10) == 0) {
            clock.second = 1 + below(8);
            machine.cmbmClick();
        }
        Controls controls = machine.state().controls;
        machine.slider1Click(controls);
        const int skill = below(4);  // 0: never right, 1: output 1 only, 2 and 3: both
        const int insight = experiments / 4 + below(experiments / 2 + 1);  // when the rule dawns
        for (int e = 0; e < experiments; ++e) {
            now += 5000 + below(40000);
            if (e % 7 == 3) {
                const bool late = e > insight;
                std::string f1 = skill >= 1 && late ? formulaOf(*sheet, gear, 0) : "x + " + std::to_string(below(9));
                std::string f2 = skill >= 2 && late ? formulaOf(*sheet, gear, 1) : "x × " + std::to_string(1 + below(5));
                notebook.setModel(f1, f2);
            }
            controls.slider = below(51);
            machine.slider1Change(controls);
            clock.second = below(60);
            machine.expClick(controls);
        }
        const std::string name = std::string(kSurnames[p % 16]) + " " + kNames[(p / 16 + p) % 10] +
                                 (p >= 160 ? " " + std::to_string(p) : "");
        if (p == 0)
            firstPupil = name;
        const std::string why = keeper.handIn(folder + "/" + handInFileName(name), name);
        if (!why.empty()) {
            std::fprintf(stderr, "rz47-make-class: %s\n", why.c_str());
            return 1;
        }
    }
    if (problems) {
        writeWholeFile(folder + "/danneggiato.rz47q", "{\"formato\":\"rz47-quaderno\",\"versione\":1,\"sezi");
        writeWholeFile(folder + "/futuro.rz47q",
                       "{\"formato\":\"rz47-quaderno\",\"versione\":2,\"iniziato\":\"2027-01-01T00:00:00Z\"}\n");
        Notebook again;
        NotebookKeeper keeper(again, {});
        keeper.handIn(folder + "/" + handInFileName(firstPupil + " bis"), firstPupil);
    }
    return 0;
}
