// The class report against the machine itself: 100 notebooks played through
// the core, with right models, wrong ones, models right on one output and
// clock-dependent cells of level 4, handed in and read back; the report's
// "found the rule" must agree with a check that runs the machine directly.
// Also the report's bad inputs, and its CSV read back by Python.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <random>

#include "model/mechanism_tables.h"
#include "notebook/class_report.h"
#include "notebook/notebook_csv.h"
#include "notebook/notebook_keeper.h"
#include "notebook/print_page.h"
#include "records/save_and_open.h"

using namespace rz47;

namespace {

// Builds notebooks by driving the machine, the notebook and its keeper together, hands them in to
// a temporary folder and checks what classReport makes of it. The machine passes its experiments
// to the notebook, and the keeper writes the notebook to a file. The large test keeps each pupil's
// record and model in a Made, so foundDirectly can judge the same formulas by running the machine,
// without the report. Other tests cover bad files, CSV, the wording of totals and repeated names.
// Time comes from values the tests set, so cells that read the clock give repeatable results.
class SecondClock : public Clock {
public:
    int second = 0;
    // Adding 100 and dropping the first digit pads to two digits: second 7 gives 107, then "07".
    // Hour and minute stay fixed.
    std::string localTimeText() override { return "10:20:" + std::to_string(100 + second).substr(1); }
};

// Says which outputs get the machine's own formula; the others get a wrong one. The large test
// casts the numbers 0 to 3 to this type, so the order counts.
enum class Kind { right, wrong, firstOnly, secondOnly };

struct Made {
    Record record;
    std::array<std::string, kOutputs> model;
    // True only where the test asked for a clock cell. An ordinary random record can also draw
    // level 4 and land on such a cell with this still false.
    bool clockCell = false;
};

// A random record of a machine; every fourth a level-4 cell that reads the clock.
Record randomRecord(std::mt19937& random, bool clockCell)
{
    // Gives 0 to n - 1. The standard fixes the sequence of mt19937, so a plain remainder gives the
    // same records with any library, which the standard distributions don't promise.
    const auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (;;) {
        const int level = clockCell ? 4 : 1 + below(4);
        const int mechanism = 1 + below(9);
        const auto gear = static_cast<Gear>(below(4));
        const auto cell = mechanismCell(static_cast<Level>(level), mechanism, gear);
        // A cell that doesn't read the clock is thrown away and mechanism and gear are drawn
        // again; the level stays 4.
        if (clockCell && cell->flag == ClockFlag::none)
            continue;
        // A braced list is evaluated from left to right, so the draws happen in a fixed order and
        // one seed gives one record. Arguments in round brackets would not keep that order.
        Record r{std::string(kLevelTexts[static_cast<std::size_t>(level - 1)]),
                 std::string(kGearTexts[static_cast<std::size_t>(gear)]),
                 static_cast<std::int16_t>(1 + below(4)),
                 static_cast<std::int16_t>(1 + below(4)),
                 static_cast<std::int16_t>(1 + below(4)),
                 static_cast<std::int16_t>(1 + below(4)),
                 static_cast<std::int16_t>(mechanism),
                 static_cast<std::int16_t>(1 + below(9)),
                 static_cast<std::int16_t>(1 + below(9))};
        if (r.row1 == r.row2 && r.col1 == r.col2)
            r.p1 = r.p2;  // one cell holds one parameter
        return r;
    }
}

// Plays one pupil: loads the record, runs experiments, writes the model,
// hands the notebook in.
void play(const Made& made, const std::string& name, const std::string& folder, std::mt19937& random)
{
    // The notebook is declared before the keeper and the machine, which are both given it, so it
    // is destroyed after them.
    SecondClock clock;
    Notebook notebook;
    NotebookKeeper keeper(notebook, {});
    Machine machine(Ports{&clock, nullptr, nullptr, nullptr, &notebook, nullptr});
    notebook.setMachineProbe([&machine] { return recordFromMachine(machine); });
    applyRecord(machine, made.record);
    keeper.recordLoaded(RecordOrigin{"classe.txt", 1, made.record});
    // Copied after the record is applied, so the controls start from the state of the loaded
    // machine. Every later call works on this copy.
    Controls controls = machine.state().controls;
    machine.slider1Click(controls);
    for (int e = 0; e < 12; ++e) {
        // The model goes in after six of the twelve experiments, so a hand-in holds experiments
        // from before and after it.
        if (e == 6)
            notebook.setModel(made.model[0], made.model[1]);
        // Inputs run from 0 to 50, the same range that foundDirectly goes through.
        controls.slider = static_cast<int>(random() % 51);
        machine.slider1Change(controls);
        clock.second = static_cast<int>(random() % 60);
        machine.expClick(controls);
    }
    // An empty string from handIn means success. A failed QCOMPARE returns from this helper only;
    // the calling test carries on, already marked as failed.
    QCOMPARE(keeper.handIn(folder + "/" + handInFileName(name), name), std::string());
}

// The direct check: the machine run at every second for every input, each
// output's formula compared with what the display shows.
std::array<bool, kOutputs> foundDirectly(const Made& made)
{
    std::vector<int> inputs;
    for (int x = 0; x <= 50; ++x)
        inputs.push_back(x);
    std::array<bool, kOutputs> found{true, true};
    const auto f1 = parseFormula(made.model[0], FormulaOutput::first).formula;
    const auto f2 = parseFormula(made.model[1], FormulaOutput::second).formula;
    // A formula that doesn't parse counts as not found from the start. After this the flags can
    // only fall to false, so a single wrong value among 60 seconds times 51 inputs, 3060 in all,
    // loses the output.
    found = {f1.has_value(), f2.has_value()};
    for (int second = 0; second < 60; ++second) {
        // The inputs are 0 to 50 in order, so shown[x] is the answer for input x.
        const auto shown = machineOutputs(made.record, *gearFromText(made.record.gear), second, inputs);
        for (int x = 0; x <= 50; ++x) {
            const auto& display = shown[static_cast<std::size_t>(x)];
            const OutputReading machine1 = readOutput(display[0]);
            // The second formula gets the output 1 that the machine shows, not the one f1
            // computes, so a wrong first formula can't spoil a right second one. An output 1 that
            // isn't a number is passed as no value, which a formula treats as impossibile.
            const ModelValue out1 = machine1.kind == OutputReading::Kind::number
                                        ? ModelValue(static_cast<std::int16_t>(machine1.value))
                                        : std::nullopt;
            // Compared as text, the way the display is read: no value has to match the word in
            // kImpossible, a number its plain decimal digits.
            const auto same = [](const ModelValue& v, const std::string& text) {
                return text == (v ? std::to_string(*v) : std::string(kImpossible));
            };
            if (f1 && !same(f1->evaluate(x), display[0]))
                found[0] = false;
            // With output 1 blank there is nothing to hand the second formula, so output 2 counts
            // as not found whatever the formula would give.
            if (f2 && (machine1.kind == OutputReading::Kind::blank || !same(f2->evaluate(x, out1), display[1])))
                found[1] = false;
        }
    }
    return found;
}

// A pupil's desk: a notebook whose keeper reads the test's wall clock,
// beside a level-1 machine with the record loaded.
struct Desk {
    // Members are initialised in this order: now comes before the keeper, whose clock function
    // reads it, and clock and notebook before the machine, which gets their addresses. Those
    // addresses and the lambdas' this point into the Desk, so it must not be copied or moved.
    SecondClock clock;
    Notebook notebook;
    std::int64_t now;
    NotebookKeeper keeper;
    Machine machine;
    Controls controls;
    explicit Desk(std::int64_t start)
        : now(start), keeper(notebook, {}, [this] { return now; }),
          machine(Ports{&clock, nullptr, nullptr, nullptr, &notebook, nullptr})
    {
        notebook.setMachineProbe([this] { return recordFromMachine(machine); });
        // Every desk loads the same record, so two desks differ in their times and experiments,
        // not in their machine.
        const Record record{"livello1", "rosso", 1, 2, 1, 2, 4, 3, 3};
        applyRecord(machine, record);
        keeper.recordLoaded(RecordOrigin{"classe.txt", 1, record});
        controls = machine.state().controls;
        machine.slider1Click(controls);
    }
    void run(int experiments)
    {
        for (int e = 0; e < experiments; ++e) {
            // The time moves before each experiment, so no two at one desk share a time. The
            // slider starts again at 0 in each call: run(3) tries 0, 3 and 6, and a run(2) after
            // it tries 0 and 3 again.
            now += 1000;
            controls.slider = 3 * e;
            machine.slider1Change(controls);
            machine.expClick(controls);
        }
    }
};

// Pads to three digits as the clock does to two: 7 gives "Alunno 007". Names stay distinct for i
// from 0 to 999.
std::string pupilName(int i) { return "Alunno " + std::to_string(1000 + i).substr(1); }

bool pythonChecks(const QStringList& arguments)
{
    QProcess python;
    // No shell is involved, so each argument arrives whole, even header lines with semicolons,
    // spaces and apostrophes.
    python.start(QStringLiteral("python3"),
                 QStringList{QStringLiteral(RZ47_TESTS_DIR "/check_csv.py")} + arguments);
    python.waitForFinished(30000);
    if (python.exitCode() != 0)
        qWarning("%s", python.readAllStandardError().constData());
    return python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

}  // namespace

// Each test that needs a folder makes its own temporary one, so the tests don't depend on each
// other's files or order.
class TestClassReport : public QObject {
    Q_OBJECT
private slots:
    void foundAgreesWithTheMachine();
    void badInputs();
    void csvFilesReadBack();
    void totalsInWords();
    void handInsOfOneName();
};

void TestClassReport::foundAgreesWithTheMachine()
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // The fixed seed makes every run build the same 100 notebooks, so a disagreement can be
    // reproduced by the pupil's name.
    std::mt19937 random(2047);
    std::vector<Made> made;
    for (int i = 0; i < 100; ++i) {
        Made m;
        // Pupils 3, 7, 11 and so on, 25 in all, get a cell that reads the clock.
        m.clockCell = i % 4 == 3;
        m.record = randomRecord(random, m.clockCell);
        const auto sheet = solutionSheet(m.record);
        const SheetColour& colour = sheet->colours[static_cast<std::size_t>(*gearFromText(m.record.gear))];
        // The machine's own formulas, as the teacher's sheet writes them (at
        // a clock cell, those of one kind of second only).
        const std::array<std::string, kOutputs> rule = {colour.cases.front().outputs[0].front().formula,
                                                         colour.cases.front().outputs[1].front().formula};
        // Both formulas parse, so a wrong model has to be turned down for its values and not for a
        // missing formula.
        const std::array<std::string, kOutputs> wrong = {"x + 77", "uscita 1 × 3 + 1"};
        // Clock cells all have i % 4 equal to 3, which alone would make each of them secondOnly.
        // Taking i / 4 there deals out all four kinds: pupil 3 is right, 7 wrong, 11 firstOnly, 15
        // secondOnly, 19 right again.
        switch (static_cast<Kind>(i % 4 == 3 ? (i / 4) % 4 : i % 4)) {
        case Kind::right: m.model = rule; break;
        case Kind::wrong: m.model = wrong; break;
        case Kind::firstOnly: m.model = {rule[0], wrong[1]}; break;
        case Kind::secondOnly: m.model = {wrong[0], rule[1]}; break;
        }
        play(m, pupilName(i), folder, random);
        // The position in made is the pupil's number, which later ties the direct check to the
        // report through pupilName(i).
        made.push_back(m);
    }
    std::string why;
    const auto report = classReport(folder, &why);
    QVERIFY2(report, why.c_str());
    QCOMPARE(report->filesRead, 100);
    QVERIFY(report->problems.empty());
    std::map<std::string, const PupilSummary*> byName;
    // The report puts pupils on the class's machine in one group and the others in apart. With
    // random records either may hold a given pupil, so both are gathered. The map points into
    // report, which must stay unchanged while it is used.
    for (const auto* group : {&report->pupils, &report->apart})
        for (const PupilSummary& p : *group)
            byName[p.pupil] = &p;
    // A missing pupil, or two entries under one name, would leave fewer than 100 keys.
    QCOMPARE(byName.size(), std::size_t{100});

    int agree = 0;
    std::array<int, kOutputs> yes{}, no{};
    int clockCellsFound = 0;
    for (int i = 0; i < 100; ++i) {
        const auto direct = foundDirectly(made[static_cast<std::size_t>(i)]);
        const PupilSummary& p = *byName.at(pupilName(i));
        QVERIFY2(p.experiments == 12 && p.hasModel, p.pupil.c_str());
        // Both outputs must agree for the pupil to count. A disagreement is only logged here, so a
        // failing run lists all of them before the comparison with 100 stops the test.
        if (p.found == direct)
            ++agree;
        else
            qWarning("%s: report %d %d, machine %d %d (%s)", p.pupil.c_str(), p.found[0], p.found[1], direct[0],
                     direct[1], recordText(made[static_cast<std::size_t>(i)].record).c_str());
        // Picks the array first and then the output's counter in it, so yes[o] + no[o] reaches
        // 100.
        for (std::size_t o = 0; o < kOutputs; ++o)
            (direct[o] ? yes : no)[o]++;
        // Only logged at the end, not checked: one formula may or may not hold at every second on
        // a clock cell.
        if (made[static_cast<std::size_t>(i)].clockCell && (direct[0] || direct[1]))
            ++clockCellsFound;
    }
    QCOMPARE(agree, 100);
    qInfo("found directly: output 1 %d yes %d no, output 2 %d yes %d no", yes[0], no[0], yes[1], no[1]);
    // The class holds both answers for each output, so the agreement means
    // something.
    for (std::size_t o = 0; o < kOutputs; ++o) {
        // Output 1 is handed the machine's formula in 63 notebooks and a wrong one in 37; output 2
        // in 38 and 62. The limit of 15 leaves room for clock cells, where the machine's formula
        // for one kind of second may not count as found.
        QVERIFY(yes[o] >= 15);
        QVERIFY(no[o] >= 15);
    }
    qInfo("found the rule agrees with the machine on %d of 100 notebooks; clock cells with an output found: %d",
          agree, clockCellsFound);
}

void TestClassReport::badInputs()
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    std::string why;
    // A folder that doesn't exist and one without notebooks are both refused with a reason;
    // neither gives an empty report.
    QVERIFY(!classReport(folder + "/manca", &why));
    QVERIFY(!why.empty());
    QVERIFY(!classReport(folder, &why));
    QVERIFY(QString::fromStdString(why).contains("nessun quaderno"));

    std::mt19937 random(7);
    Made m{Record{"livello1", "rosso", 1, 2, 1, 2, 4, 3, 3}, {"x : 3", "x + 3"}, false};
    play(m, "Rossi Anna", folder, random);
    // Three pupils share this record against one on the other, which makes it the class's machine.
    Made other{Record{"livello2", "blu", 1, 2, 3, 4, 5, 6, 7}, {"x", "x"}, false};
    play(other, "Bianchi Luca", folder, random);
    play(other, "Verdi Carla", folder, random);
    play(other, "Neri Ugo", folder, random);
    // A new notebook, later, under the same name and another file name.
    {
        // This notebook never meets a machine or an experiment. Its clock stands at a fixed, far
        // later time, and the pupil's name differs from "Rossi Anna" only in capitals and spacing.
        Notebook again;
        NotebookKeeper keeper(again, {}, [] { return std::int64_t{4'000'000'000'000}; });
        keeper.handIn(folder + "/rossi-anna-2.rz47q", "rossi  anna");
    }
    // Three ways to be unreadable: JSON cut off in the middle, a version that is refused, and
    // valid JSON that isn't a notebook. Each must get its own reason.
    writeWholeFile(folder + "/tagliato.rz47q", "{\"formato\":\"rz47-quaderno\",\"versione\":1,\"iniz");
    writeWholeFile(folder + "/nuovo.rz47q", "{\"formato\":\"rz47-quaderno\",\"versione\":3}");
    writeWholeFile(folder + "/altro.rz47q", "[1,2,3]");

    const auto report = classReport(folder, &why);
    QVERIFY(report);
    // Four notebooks that were played and the empty one. The three bad files are listed as
    // problems and not counted as read.
    QCOMPARE(report->filesRead, 5);
    std::map<std::string, std::string> problems;
    for (const HandInProblem& p : report->problems)
        problems[p.file] = p.why;
    // Checked before the lookups below, because operator[] on a map adds an empty entry for a file
    // that isn't there. Keying by file also leaves the order of the problems open.
    QCOMPARE(problems.size(), std::size_t{3});
    QVERIFY(QString::fromStdString(problems["tagliato.rz47q"]).contains("danneggiato"));
    QVERIFY(QString::fromStdString(problems["nuovo.rz47q"]).contains("versione 3"));
    QVERIFY(QString::fromStdString(problems["altro.rz47q"]).contains("non è un quaderno"));
    // Three on the class's machine; both notebooks of Rossi Anna apart: the
    // first on another machine, the later empty one on none.
    QCOMPARE(report->pupils.size(), std::size_t{3});
    QCOMPARE(report->apart.size(), std::size_t{2});
    QCOMPARE(report->apart.front().file, std::string("rossi-anna-2.rz47q"));
    QCOMPARE(report->apart.back().file, std::string("rossi-anna.rz47q"));
}

void TestClassReport::csvFilesReadBack()
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    std::mt19937 random(11);
    Made m{Record{"livello3", "verde", 2, 1, 3, 4, 7, 5, 9}, {"x + 5", "uscita 1 × 2"}, false};
    // The third pupil's name holds a semicolon and double quotes. The semicolon also separates the
    // columns, so this row comes back whole only if the name is quoted and its own quotes are
    // escaped.
    for (int i = 0; i < 5; ++i)
        play(m, pupilName(i) + (i == 2 ? "; \"detto\" Bob" : ""), folder, random);
    const auto report = classReport(folder);
    QVERIFY(report);
    const std::string classCsv = folder + "/classe.csv";
    QCOMPARE(writeWholeFile(classCsv, classReportCsv(*report)), std::string());
    QVERIFY(pythonChecks({QString::fromStdString(classCsv),
                          QStringLiteral("alunno;file;macchina della classe;esperimenti;ingressi diversi;versioni del "
                                         "modello;prevede tutto dall'esperimento;uscita 1 trovata;uscita 2 trovata;"
                                         "esperimenti per l'uscita 1;esperimenti per l'uscita 2;minuti"),
                          QStringLiteral("esperimenti"), QStringLiteral("minuti")}));

    // The notebook's own two tables, from a hand-in read back.
    const auto bytes = readWholeFile(folder + "/" + handInFileName(pupilName(0)), 1 << 20);
    NotebookRead read = readNotebookJson(*bytes);
    Notebook notebook;
    // The sections are moved out of read, so only its other members may be used afterwards.
    notebook.restore(std::move(read.file.sections), read.file.model);
    const std::string notebookFile = folder + "/quaderno.csv", historyFile = folder + "/modello.csv";
    writeWholeFile(notebookFile, notebookCsv(notebook));
    writeWholeFile(historyFile, modelHistoryCsv(notebook));
    QVERIFY(pythonChecks({QString::fromStdString(notebookFile),
                          QStringLiteral("sezione;n.;livello;ingranaggi;ingresso;uscita 1;previsione 1;esito 1;uscita 2;"
                                         "previsione 2;esito 2;versione del modello"),
                          QStringLiteral("ingresso"), QStringLiteral("previsione 1")}));
    QVERIFY(pythonChecks({QString::fromStdString(historyFile),
                          QStringLiteral("sezione;versione;uscita 1 =;uscita 2 =;esperimenti previsti;previsioni "
                                         "avverate;primo ingresso sbagliato"),
                          QStringLiteral("esperimenti previsti")}));
}

// The report's count lines as the teacher reads them, singular and plural
// agreeing with the numbers, for one pupil, none and several.
void TestClassReport::totalsInWords()
{
    // These pupils are blank: the test needs their number, not their content.
    const auto pupils = [](int n) { return std::vector<PupilSummary>(static_cast<std::size_t>(n)); };
    // The figures are put straight into a report, with no folder read, so each case can choose the
    // numbers that decide between singular and plural.
    const struct {
        const char* name;
        int read;
        int counted;
        int problems;
        std::array<int, kOutputs> found;
        // How many experiments each finder needed, with as many entries as found has for that
        // output. {1, 1, 2} has median 1 and takes the singular; {1, 1, 2, 5} has (1 + 2) / 2,
        // written "1,5" with a comma and the plural; {10, 10} is all one value and reads
        // "ciascuno"; an empty list adds nothing to the line.
        std::array<std::vector<int>, kOutputs> took;
        const char* byline;
        std::array<const char*, kOutputs> outputs;
    } cases[] = {
        {"one of each", 1, 1, 1, {1, 0}, {std::vector<int>{4}, {}},
         "Cartella «3B»: 1 quaderno letto, 1 alunno sulla macchina della classe, 0 su un'altra, 1 file non contato.",
         {"Uscita 1: la regola l'ha trovata 1 alunno su 1; 4 esperimenti.",
          "Uscita 2: la regola l'hanno trovata 0 alunni su 1."}},
        {"a class", 25, 24, 2, {3, 2}, {std::vector<int>{1, 1, 2}, {10, 10}},
         "Cartella «3B»: 25 quaderni letti, 24 alunni sulla macchina della classe, 0 su un'altra, 2 file non contati.",
         {"Uscita 1: la regola l'hanno trovata 3 alunni su 24; mediana 1 esperimento (da 1 a 2).",
          "Uscita 2: la regola l'hanno trovata 2 alunni su 24; 10 esperimenti ciascuno."}},
        {"a class, the median between two", 4, 4, 0, {4, 1}, {std::vector<int>{1, 1, 2, 5}, {1}},
         "Cartella «3B»: 4 quaderni letti, 4 alunni sulla macchina della classe, 0 su un'altra, 0 file non contati.",
         {"Uscita 1: la regola l'hanno trovata 4 alunni su 4; mediana 1,5 esperimenti (da 1 a 5).",
          "Uscita 2: la regola l'ha trovata 1 alunno su 4; 1 esperimento."}},
    };
    for (const auto& c : cases) {
        ClassReport report;
        report.folder = "3B";
        report.filesRead = c.read;
        report.pupils = pupils(c.counted);
        report.problems = std::vector<HandInProblem>(static_cast<std::size_t>(c.problems));
        for (std::size_t o = 0; o < kOutputs; ++o) {
            report.foundCount[o] = c.found[o];
            // spreadOf gets the raw list, so its median and range are tested along with the
            // wording.
            report.experimentsToFind[o] = spreadOf(c.took[o]);
        }
        std::vector<std::string> byline, body;
        for (const PrintBlock& block : classReportPaper(report).blocks) {
            if (block.part == PrintPart::byline)
                byline.push_back(block.text);
            if (block.part == PrintPart::body)
                body.push_back(block.text);
        }
        // Whole lists are compared, so a second byline, or a body line too many or out of order,
        // fails as well as a wrong word.
        QVERIFY2(byline == std::vector<std::string>{c.byline}, c.name);
        QVERIFY2((body == std::vector<std::string>{c.outputs[0], c.outputs[1]}), c.name);
    }
}

// Hand-ins under one name: the same notebook handed in again counts once,
// as handed in last; different notebooks are different pupils, each counted
// and told apart by the file.
void TestClassReport::handInsOfOneName()
{
    struct HandIn {
        int desk;  // which notebook
        // Added to what the desk already has: 3 and then 2 at desk 0 make a second hand-in of 5
        // experiments.
        int experimentsBefore;
        const char* pupil;
        const char* file;
    };
    struct Row {
        std::string pupil;
        std::string file;
        int experiments;
        // Compares pupil, then file, then experiments, and supplies both the order for sort and
        // the equality below. Capitals come before small letters and "-" before ".", so the
        // expected rows have to be written in that order.
        auto operator<=>(const Row&) const = default;
    };
    const struct {
        const char* name;
        std::vector<HandIn> handIns;  // in the order handed in
        std::vector<Row> counted;  // by pupil
        // Files that were read but replaced by a later hand-in. That takes the same notebook and
        // the same name: one notebook under two names is counted twice.
        std::vector<std::string> leftOut;
    } cases[] = {
        {"the same notebook handed in twice",
         {{0, 3, "Rossi Anna", "rossi-anna.rz47q"}, {0, 2, "Rossi Anna", "anna.rz47q"}},
         {{"Rossi Anna", "anna.rz47q", 5}},
         {"rossi-anna.rz47q"}},
        {"two notebooks of one name",
         {{0, 3, "Rossi Anna", "rossi-anna.rz47q"}, {1, 4, "Rossi Anna", "rossi-anna-2.rz47q"}},
         {{"Rossi Anna (rossi-anna-2.rz47q)", "rossi-anna-2.rz47q", 4},
          {"Rossi Anna (rossi-anna.rz47q)", "rossi-anna.rz47q", 3}},
         {}},
        {"one name, the later notebook empty",
         {{0, 5, "Rossi Anna", "rossi-anna.rz47q"}, {1, 0, "rossi  anna", "nuovo.rz47q"}},
         {{"Rossi Anna (rossi-anna.rz47q)", "rossi-anna.rz47q", 5}, {"rossi  anna (nuovo.rz47q)", "nuovo.rz47q", 0}},
         {}},
        {"different names",
         {{0, 3, "Rossi Anna", "rossi-anna.rz47q"}, {1, 2, "Bianchi Luca", "bianchi-luca.rz47q"}},
         {{"Bianchi Luca", "bianchi-luca.rz47q", 2}, {"Rossi Anna", "rossi-anna.rz47q", 3}},
         {}},
        {"one notebook handed in under two names",
         {{0, 3, "Rossi Anna", "rossi-anna.rz47q"}, {0, 1, "Bianchi Luca", "bianchi-luca.rz47q"}},
         {{"Bianchi Luca", "bianchi-luca.rz47q", 4}, {"Rossi Anna", "rossi-anna.rz47q", 3}},
         {}},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString();
        // Held by pointer because a Desk can't move in memory when the vector grows.
        std::vector<std::unique_ptr<Desk>> desks;
        // Desk 1 starts 3'600'000 after desk 0. No case moves desk 0 that far, so desk 1's
        // hand-ins are the later ones wherever both are used.
        for (std::int64_t d = 0; d < 2; ++d)
            desks.push_back(std::make_unique<Desk>(1'700'000'000'000 + d * 3'600'000));
        for (const HandIn& h : c.handIns) {
            Desk& desk = *desks[static_cast<std::size_t>(h.desk)];
            desk.run(h.experimentsBefore);
            // All the desks move on, idle ones too, so time passes alike for both notebooks.
            for (auto& other : desks)
                other->now += 60'000;  // each hand-in later than the one before
            QVERIFY2(desk.keeper.handIn(folder + "/" + h.file, h.pupil).empty(), c.name);
        }
        const auto report = classReport(folder);
        QVERIFY2(report, c.name);
        // Every hand-in counts as read, even one left out later: the first case reads 2 files and
        // counts 1 pupil.
        QVERIFY2(report->filesRead == static_cast<int>(c.handIns.size()), c.name);
        std::vector<Row> counted;
        // Which group a pupil falls in isn't the point here, so both are joined and sorted before
        // the comparison.
        for (const auto* group : {&report->pupils, &report->apart})
            for (const PupilSummary& p : *group)
                counted.push_back({p.pupil, p.file, p.experiments});
        std::sort(counted.begin(), counted.end());
        // QVERIFY2 below prints only the name of the case, so the rows actually counted are logged
        // first.
        if (counted != c.counted)
            for (const Row& r : counted)
                qWarning("%s: counted %s %s %d", c.name, r.pupil.c_str(), r.file.c_str(), r.experiments);
        QVERIFY2(counted == c.counted, c.name);
        std::vector<std::string> leftOut;
        for (const HandInProblem& p : report->problems)
            leftOut.push_back(p.file);
        QVERIFY2(leftOut == c.leftOut, c.name);
        // The CSV names the pupils as the report does.
        const std::string csv = classReportCsv(*report);
        // Pupil and file are neighbouring columns, and none of these names needs quoting, so the
        // plain text can be searched for.
        for (const Row& r : c.counted)
            QVERIFY2(csv.find(r.pupil + ";" + r.file + ";") != std::string::npos, c.name);
    }
}

// Runs without an application object; the Python check waits in a blocking call and needs no event
// loop.
QTEST_APPLESS_MAIN(TestClassReport)
#include "test_class_report.moc"
