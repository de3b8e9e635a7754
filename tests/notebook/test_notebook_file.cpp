// The notebook's file: written and read back whole, bad files refused with
// a reason, and kept in the data folder so that nothing of the pupil's is
// lost or overwritten.
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>

#include <sys/resource.h>

#include "notebook/notebook_json.h"
#include "notebook/notebook_keeper.h"
#include "notebook/notebook_store.h"
#include "records/record_file.h"

using namespace rz47;

namespace {

// Takes a notebook through its JSON text, its keeper's saves and its hand-in files, and checks the
// messages shown about them. Fixture fills a Notebook on a stepped clock; the tests turn it into
// text with notebookFile and notebookJson, or let a NotebookKeeper write it, then read it back
// with readNotebookJson and compare. A keeper looks at what its path holds when it is built, and
// holds a lock while it lives, so a test that needs an earlier notebook ends the first keeper's
// scope before building the next. Tests that touch the disk work in a temporary folder of their
// own.
const Record kRecord{"livello3", "blu", 2, 1, 3, 4, 7, 5, 9};

// A notebook of two sections, with predictions, a refused and two accepted
// models, on a clock that moves 1.5 s at every reading.
struct Fixture {
    // Milliseconds since 1970. The clock adds before it returns, so the first reading is
    // 1'798'640'101'500. Declared before the notebook, it is already set should the notebook read
    // the clock while being built.
    std::int64_t now = 1'798'640'100'000;
    // The clock holds this Fixture's address, so a copied or moved Fixture would leave its
    // notebook reading the clock of the first one.
    Notebook notebook{[this] { return now += 1500; }};
    Fixture()
    {
        // Set before the first change is told; keptAndRestored later expects the first section's
        // configuration to hold this record's mechanism.
        notebook.setMachineProbe([] { return kRecord; });
        notebook.machineNamed("record 3 di classe.txt");
        notebook.configurationChanged(ConfigurationChange::recordLoaded);
        run(1, 12, "17", "2");
        // The first formula gives both outputs 1 of this section so far and next: 12 + 5 = 17 and
        // 3 + 5 = 8. The second gives 3 for the 8, but 12 for the 17, where the experiment had 2.
        notebook.setModel("x + 5", "|uscita 1 − 5|");
        // Outputs are counted from 0 here, so this guess is for uscita 2.
        notebook.setPrediction(1, "impossibile");
        run(2, 3, "8", "3");
        notebook.setModel("x +", "");  // refused: the model stays
        notebook.setModel("x × 2", "");
        // The accepted model misses this one: 50 × 2 is 100, not 55.
        run(3, 50, "55", "50");
        notebook.configurationChanged(ConfigurationChange::newMechanism);
        // A second section with a single row, whose first output is a word and not a number.
        run(4, 0, "impossibile", "0");
    }
    // Tells the input and then the experiment done at it. Level and gears are those of kRecord, so
    // the rows agree with the machine the probe gives.
    void run(int n, int input, const char* out1, const char* out2)
    {
        notebook.inputChanged(input);
        notebook.experimentDone(ExperimentRecord{n, "livello3", "blu", input, out1, out2});
    }
};

std::string writeFile(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary that closes at the end of this statement, so the bytes have left
    // its buffer before the path is returned. Binary mode keeps line ends as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Reads with a limit of 1 << 24 bytes, 16 MiB. Where no bytes can be had the fallback text stands
// in, so a comparison of before and after also works when nothing is there.
std::string readFile(const std::string& path) { return readWholeFile(path, 1 << 24).value_or("(missing)"); }

}  // namespace

// Qt Test runs each slot once for every row that the slot of the same name ending in _data puts in
// its table; QFETCH takes the row's values by column name.
class TestNotebookFile : public QObject {
    Q_OBJECT
private slots:
    void roundTrip();
    void badFiles_data();
    void badFiles();
    void times();
    void textsAsWritten_data();
    void textsAsWritten();
    void keptAndRestored();
    void continuedOnItsMachine_data();
    void continuedOnItsMachine();
    void unreadableKeptAside();
    void newNotebookKeepsTheOld();
    void fullDiskKeepsTheLastSave();
    void sharedSaveIsTheWholeFile();
    void noNameLeftAsideWritesOverNothing_data();
    void noNameLeftAsideWritesOverNothing();
    void handInName_data();
    void handInName();
    void handInOverAFile_data();
    void handInOverAFile();
    void handInHeading();
    void notices_data();
    void notices();
};

// Compares the parts first, so that a loss names the field that went, and the whole text
// afterwards, which also covers the fields not compared one by one.
void TestNotebookFile::roundTrip()
{
    Fixture f;
    NotebookMachine machine{RecordOrigin{"classe.txt", 3, kRecord}, kRecord};
    const NotebookFile file = notebookFile(f.notebook, "Rossi Anna", 1'798'640'000'000, machine, 1'798'650'000'000);
    const std::string text = notebookJson(file);
    const NotebookRead read = readNotebookJson(text);
    QCOMPARE(read.status, NotebookRead::Status::ok);
    QCOMPARE(read.file.pupil, std::string("Rossi Anna"));
    QCOMPARE(read.file.machine.origin->number, 3);
    QVERIFY(read.file.machine.origin->record == kRecord);
    // A failed QCOMPARE leaves the test, so this check and those of the rows and versions below
    // keep the loops' indices inside both lists.
    QCOMPARE(read.file.sections.size(), f.notebook.sections().size());
    for (std::size_t s = 0; s < file.sections.size(); ++s) {
        const NotebookSection& a = f.notebook.sections()[s];
        const NotebookSection& b = read.file.sections[s];
        QCOMPARE(b.cause, a.cause);
        QCOMPARE(b.machine, a.machine);
        // Only the presence is compared here; the configuration's values are covered by the byte
        // comparison at the end.
        QCOMPARE(b.configuration.has_value(), a.configuration.has_value());
        QCOMPARE(b.rows.size(), a.rows.size());
        QCOMPARE(b.streak, a.streak);
        QCOMPARE(b.lastCheck, a.lastCheck);
        for (std::size_t r = 0; r < a.rows.size(); ++r) {
            QCOMPARE(b.rows[r].at, a.rows[r].at);
            QCOMPARE(b.rows[r].record.out1, a.rows[r].record.out1);
            QVERIFY(b.rows[r].predictions == a.rows[r].predictions);
            QVERIFY(b.rows[r].verdicts == a.rows[r].verdicts);
            QCOMPARE(b.rows[r].version, a.rows[r].version);
        }
        QCOMPARE(b.versions.size(), a.versions.size());
        for (std::size_t v = 0; v < a.versions.size(); ++v) {
            QVERIFY(b.versions[v].formulas == a.versions[v].formulas);
            QVERIFY(b.versions[v].canonical == a.versions[v].canonical);
            QCOMPARE(b.versions[v].at, a.versions[v].at);
            QCOMPARE(b.versions[v].firstFailedInput, a.versions[v].firstFailedInput);
        }
    }
    // Read back and written again, the text is the same to the byte.
    QCOMPARE(notebookJson(read.file), text);

    // A notebook restored from it goes on as the first would.
    Notebook restored;
    // The file read is const and restore takes the sections over, so a copy is moved from. Only
    // its sections are moved, which leaves its model whole for the second argument.
    NotebookFile again = read.file;
    restored.restore(std::move(again.sections), again.model);
    // The model in force is the last accepted one: 10 × 2 = 20. Had the earlier x + 5 come back
    // instead, this would be 15.
    QCOMPARE(restored.modelPredictions(10)[0]->value, 20LL);
    QCOMPARE(restored.rowCount(), f.notebook.rowCount());
}

// Each altered text starts from a good file and changes one thing, so the status can come from
// that change alone. The lengths given to replace are those of the searched texts; if one were not
// found, replace would throw, and no row would quietly hold a good file.
void TestNotebookFile::badFiles_data()
{
    Fixture f;
    const std::string good = notebookJson(notebookFile(f.notebook, "", 0, {}));
    QTest::addColumn<std::string>("text");
    QTest::addColumn<NotebookRead::Status>("status");
    QTest::newRow("empty") << std::string() << NotebookRead::Status::damaged;
    QTest::newRow("cut short") << good.substr(0, good.size() / 2) << NotebookRead::Status::damaged;
    // A quoted line is valid JSON by itself, a single string, just as the next row is a valid
    // object. Both can be parsed but are no notebook, hence another format and not damage.
    QTest::newRow("a record file") << std::string("\"livello1*rosso*1*1*1*1*1*1*1\"\r\n")
                                   << NotebookRead::Status::otherFormat;
    QTest::newRow("other JSON") << std::string("{\"a\":1}") << NotebookRead::Status::otherFormat;
    std::string later = good;
    later.replace(later.find("\"versione\": 1"), 13, "\"versione\": 2");
    QTest::newRow("later version") << later << NotebookRead::Status::otherVersion;
    std::string wrongKind = good;
    wrongKind.replace(wrongKind.find("\"ingresso\":12"), 13, "\"ingresso\":\"12\"");
    QTest::newRow("input as text") << wrongKind << NotebookRead::Status::damaged;
    std::string outOfRange = good;
    // Still a number, so the kind is right and only the range check can refuse it.
    outOfRange.replace(outOfRange.find("\"ingresso\":12"), 13, "\"ingresso\":99");
    QTest::newRow("input out of range") << outOfRange << NotebookRead::Status::damaged;
    std::string noSections = good;
    // The key is renamed at equal length and the JSON stays valid, so what fails is the lack of
    // the sections and not the parsing.
    noSections.replace(noSections.find("\"sezioni\""), 9, "\"sezionx\"");
    QTest::newRow("no sections") << noSections << NotebookRead::Status::damaged;
}

void TestNotebookFile::badFiles()
{
    QFETCH(std::string, text);
    QFETCH(NotebookRead::Status, status);
    const NotebookRead read = readNotebookJson(text);
    QCOMPARE(read.status, status);
    // Whatever the status, there must be a reason that can be shown to the pupil.
    QVERIFY(!read.why.empty());
}

void TestNotebookFile::times()
{
    // The start of 1970, a time below one second, the last millisecond of the first day, a leap
    // day in a century year, and a time with milliseconds that are not zero.
    const std::int64_t cases[] = {0, 999, 86'400'000 - 1, 951'782'400'000 /* 2000-02-29 */, 1'798'640'107'250};
    for (std::int64_t t : cases)
        QCOMPARE(parseIsoTime(isoTime(t)), std::optional<std::int64_t>(t));
    QCOMPARE(isoTime(951'782'400'000), std::string("2000-02-29T00:00:00.000Z"));
    // A month 13 gives no time at all; it does not roll over into January of the next year.
    QCOMPARE(parseIsoTime("2026-13-01T00:00:00Z"), std::optional<std::int64_t>());
}

void TestNotebookFile::textsAsWritten_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("plain") << QByteArray("livello3") << QByteArray("\"livello3\"");
    QTest::newRow("quote and backslash") << QByteArray("a\"b\\c") << QByteArray("\"a\\\"b\\\\c\"");
    QTest::newRow("control characters") << QByteArray("a\tb\nc\x01") << QByteArray("\"a\\tb\\nc\\u0001\"");
    QTest::newRow("UTF-8 as it is") << QByteArray("è × ▲") << QByteArray("\"è × ▲\"");
    // JSON asks for escapes only below 0x20 and for the quote and the backslash, so 0x7f goes
    // through unchanged.
    QTest::newRow("DEL as it is") << QByteArray("a\x7f") << QByteArray("\"a\x7f\"");
}

// Every text of an experiment and of a model's version is written with the
// escapes JSON needs, and read back as it was.
void TestNotebookFile::textsAsWritten()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, written);
    const std::string t = text.toStdString();
    NotebookSection section;
    NotebookRow row;
    // One text fills all four text fields of the row, so a field written without escapes shows up
    // in the search below.
    row.record = ExperimentRecord{1, t, t, 4, t, t};
    // A prediction marked true is written as the word "impossibile", and its number is not used;
    // the other is written as the bare number -12.
    row.predictions[0] = Prediction{true, 0};
    row.predictions[1] = Prediction{false, -12};
    section.rows.push_back(row);
    ModelVersion version;
    version.formulas = {t, t};
    section.versions.push_back(version);
    NotebookFile file;
    file.sections.push_back(section);
    const std::string json = notebookJson(file);
    const std::string w = written.toStdString();
    // The whole object is searched for, which fixes the names and the order of its keys as well as
    // the escapes. The time was never set, so it is 0, the start of 1970.
    QVERIFY2(json.find("{\"n\":1,\"ora\":\"1970-01-01T00:00:00.000Z\",\"livello\":" + w + ",\"ingranaggi\":" + w +
                       ",\"ingresso\":4,\"uscita1\":" + w + ",\"uscita2\":" + w +
                       ",\"previsione1\":\"impossibile\",\"previsione2\":-12}") != std::string::npos,
             json.c_str());
    QVERIFY2(json.find("{\"numero\":1,\"ora\":\"1970-01-01T00:00:00.000Z\",\"uscita1\":" + w + ",\"uscita2\":" + w +
                       ",\"previsti\":0,\"avverate\":0}") != std::string::npos,
             json.c_str());
    const NotebookRead read = readNotebookJson(json);
    QCOMPARE(read.status, NotebookRead::Status::ok);
    // at() throws if a list came back too short, so the test fails there and does not read past
    // its end.
    const NotebookRow& back = read.file.sections.at(0).rows.at(0);
    QCOMPARE(back.record.level, t);
    QCOMPARE(back.record.out2, t);
    QCOMPARE(read.file.sections[0].versions.at(0).formulas[1], t);
}

void TestNotebookFile::keptAndRestored()
{
    QTemporaryDir dir;
    // The subfolder does not exist yet in the temporary folder, so the keeper has to make it.
    const std::string path = dir.filePath("rz47/quaderno.json").toStdString();
    {
        Fixture f;
        NotebookKeeper keeper(f.notebook, path);
        QVERIFY(keeper.changed());
        QCOMPARE(keeper.saveIfChanged(), std::string());
        QVERIFY(!keeper.changed());
        // With nothing new to write, saving again is a success too: the empty string means no
        // error, not that a file was written.
        QCOMPARE(keeper.saveIfChanged(), std::string());
    }
    // The first keeper is gone by now. Were it still alive, this one would find "quaderno.json"
    // held and keep a notebook beside it.
    Notebook next;
    NotebookKeeper keeper(next, path);
    QVERIFY(keeper.canContinue());
    keeper.continueStored();
    // Three experiments of the first section and one of the second.
    QCOMPARE(next.rowCount(), std::size_t{4});
    QVERIFY(next.hasModel());
    QCOMPARE(next.sections().front().configuration->mechanism, kRecord.mechanism);
}

void TestNotebookFile::continuedOnItsMachine_data()
{
    QTest::addColumn<bool>("fromRecord");
    QTest::newRow("macchina nuova") << false;
    QTest::newRow("record of a file") << true;
}

// Continued on a game whose machine has no cell chosen yet, the notebook is
// still on the machine it was kept with: its save and its hand-in name that
// machine until the pupil sets another.
void TestNotebookFile::continuedOnItsMachine()
{
    QFETCH(bool, fromRecord);
    QTemporaryDir dir;
    const std::string path = dir.filePath("quaderno.json").toStdString();
    NotebookMachine kept;
    {
        Fixture f;
        NotebookKeeper keeper(f.notebook, path);
        if (fromRecord)
            keeper.recordLoaded(RecordOrigin{"classe.txt", 3, kRecord});
        QCOMPARE(keeper.saveIfChanged(), std::string());
        // Copied out before the scope ends, since the keeper goes with it.
        kept = keeper.machine();
    }
    QCOMPARE(kept.origin.has_value(), fromRecord);
    QVERIFY(kept.configuration == kRecord);

    // The probe below holds a reference to this, so it is declared before the notebook and
    // outlives it. Giving it a value later is how the test lets the new game choose its machine.
    std::optional<Record> fresh;  // the new game's machine, no cell chosen yet
    Notebook next;
    next.setMachineProbe([&fresh] { return fresh; });
    // The new game reports its own machine before the stored notebook is continued; that report
    // must not take the place of the machine the notebook was kept with.
    next.configurationChanged(ConfigurationChange::newMechanism);
    NotebookKeeper keeper(next, path);
    keeper.continueStored();
    const auto sameAsKept = [&kept](const NotebookMachine& machine) {
        return machine.origin == kept.origin && machine.configuration == kept.configuration;
    };
    QVERIFY(sameAsKept(keeper.machine()));
    QCOMPARE(keeper.saveIfChanged(), std::string());
    QVERIFY(sameAsKept(readNotebookJson(readFile(path)).file.machine));
    const std::string handedIn = dir.filePath("rossi-anna.rz47q").toStdString();
    QCOMPARE(keeper.handIn(handedIn, "Rossi Anna"), std::string());
    QVERIFY(sameAsKept(readNotebookJson(readFile(handedIn)).file.machine));

    // A gear picked on the new game's machine: the notebook goes on there.
    fresh = Record{"livello1", "rosso", 1, 2, 1, 2, 4, 6, 6};
    // The probe now has a machine to give. The origin must go, as a machine with a picked gear is
    // no longer the record of the file, and the configuration must be the new one.
    next.configurationChanged(ConfigurationChange::gearPicked);
    QVERIFY(!keeper.machine().origin);
    QVERIFY(keeper.machine().configuration == fresh);
}

void TestNotebookFile::unreadableKeptAside()
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    // The format and version can still be read, but the text stops inside the next key, so it is a
    // damaged notebook and not some other file.
    const std::string damaged = "{\"formato\":\"rz47-quaderno\",\"versione\":1,\"sez";
    writeFile(folder + "/quaderno.json", damaged);
    Fixture f;
    NotebookKeeper keeper(f.notebook, folder + "/quaderno.json");
    QCOMPARE(keeper.stored().status, StoredNotebook::Status::setAside);
    QVERIFY(!keeper.stored().why.empty());
    QVERIFY(!keeper.canContinue());
    // Told, with nothing to choose.
    QCOMPARE(keeper.startQuestion().text, keeper.question() + ".");
    QCOMPARE(keeper.startQuestion().answers, std::vector<StartAnswer>{StartAnswer::ok});
    // Checked before and after the save: the damaged bytes are already under their new name once
    // the keeper is built, and the save that makes a fresh "quaderno.json" must leave them alone.
    QCOMPARE(readFile(keeper.stored().asidePath), damaged);
    QCOMPARE(keeper.saveIfChanged(), std::string());
    QCOMPARE(readFile(keeper.stored().asidePath), damaged);
    QCOMPARE(readNotebookJson(readFile(folder + "/quaderno.json")).status, NotebookRead::Status::ok);
}

void TestNotebookFile::newNotebookKeepsTheOld()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("quaderno.json").toStdString();
    std::string old;
    {
        Fixture f;
        NotebookKeeper keeper(f.notebook, path);
        keeper.saveIfChanged();
        // The bytes are kept here because the file will be known by another name at the end.
        old = readFile(path);
    }
    // Work begun before the answer makes a new notebook; the kept one stays
    // beside it under its date, as it was.
    Fixture f;
    NotebookKeeper keeper(f.notebook, path);
    QVERIFY(keeper.canContinue());
    // This save finds a stored notebook nobody has answered for. It moves that one to its dated
    // name before writing, after which there is nothing left to continue and keptAs gives the
    // name.
    QCOMPARE(keeper.saveIfChanged(), std::string());
    QVERIFY(!keeper.canContinue());
    QVERIFY(!keeper.keptAs().empty());
    QVERIFY(QString::fromStdString(keeper.keptAs()).contains("quaderno-20"));
    QCOMPARE(readFile(keeper.keptAs()), old);
}

void TestNotebookFile::fullDiskKeepsTheLastSave()
{
    QTemporaryDir dir;
    const std::string path = dir.filePath("quaderno.json").toStdString();
    Fixture f;
    NotebookKeeper keeper(f.notebook, path);
    QCOMPARE(keeper.saveIfChanged(), std::string());
    const std::string saved = readFile(path);
    f.run(5, 7, "12", "7");
    // The disk fills up: a file may grow to a few hundred bytes only.
    ignoreFileSizeSignal();
    rlimit before {};
    getrlimit(RLIMIT_FSIZE, &before);
    rlimit small = before;
    // Only the soft limit is lowered, so the process may raise it again without special rights.
    small.rlim_cur = 512;
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string why = keeper.saveIfChanged();
    // The limit holds for the whole process, so it is lifted before any check: a failed check
    // leaves the test and would keep it in force for those that follow.
    setrlimit(RLIMIT_FSIZE, &before);
    QVERIFY(!why.empty());
    // A failed save must still count as unsaved, or the later call would find nothing to do and
    // the fifth experiment would be lost.
    QVERIFY(keeper.changed());
    QCOMPARE(readFile(path), saved);
    // No half-written file is left beside the notebook; the lock belongs to the living keeper.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), (QStringList{"quaderno.json", "quaderno.lock"}));
    // Room again: the next save holds everything.
    QCOMPARE(keeper.saveIfChanged(), std::string());
    // The last section holds the Fixture's fourth experiment and the one added here.
    QCOMPARE(readNotebookJson(readFile(path)).file.sections.back().rows.size(), std::size_t{2});
}

// A save taken for the writer's thread shares the notebook's rows in blocks
// kept from save to save; its text is the notebook's own to the byte however
// the notebook grew since the last one, and a save taken earlier keeps
// writing what the notebook held then.
void TestNotebookFile::sharedSaveIsTheWholeFile()
{
    QTemporaryDir dir;
    Fixture f;
    NotebookKeeper keeper(f.notebook, dir.filePath("quaderno.json").toStdString());
    // Goes on from the Fixture's four experiments.
    int number = 4;
    // Adds n experiments with mixed guesses, two out of three having one. Number 5 guesses 5 for
    // uscita 2, which gives 5; number 8 guesses 8 for uscita 1, which gives 13. At multiples of 7
    // uscita 2 is "impossibile".
    const auto runs = [&](int n) {
        for (int i = 0; i < n; ++i) {
            ++number;
            if (number % 3 != 0)
                f.notebook.setPrediction(number % 2, std::to_string(number % 60));
            // The texts made by to_string live until the end of this statement, so the pointers
            // hold for the whole call.
            f.run(number, number % 60, std::to_string(number % 60 + 5).c_str(),
                  number % 7 == 0 ? "impossibile" : std::to_string(number % 60).c_str());
        }
    };
    // The stages build on one another and must run in this order. The rows in all go from 4 to
    // 304, 305, 432, 434 and 564, drop to 5 at the restore and end at 145.
    const struct {
        const char* what;
        std::function<void()> change;
    } stages[] = {
        {"as begun", [] {}},
        {"past two blocks", [&] { runs(300); }},
        {"one row more", [&] { runs(1); }},
        {"to the end of a block", [&] { runs(127); }},
        {"a new version and a name", [&] {
             f.notebook.setModel("x + 5", "uscita 1 − 5");
             runs(2);
             keeper.setPupil("Rossi Anna");
         }},
        {"a new section", [&] {
             f.notebook.configurationChanged(ConfigurationChange::newMechanism);
             runs(130);
         }},
        {"restored to a shorter notebook", [&] {
             // The other notebook is shorter and its rows differ, so anything kept from earlier
             // saves no longer fits and must not find its way into the next one.
             Fixture other;
             other.notebook.configurationChanged(ConfigurationChange::gearPicked);
             other.run(5, 9, "14", "9");
             f.notebook.restore(other.notebook.sections(), std::array<std::string, kOutputs>{"x + 1", ""});
             keeper.setPupil("Bianchi Carlo");
         }},
        {"and grown again", [&] { runs(140); }},
    };
    // Every save is held with the text the notebook had when it was taken, and none is written
    // until all stages are over.
    std::vector<std::pair<NotebookKeeper::PendingSave, std::string>> taken;
    for (const auto& stage : stages) {
        stage.change();
        std::string why;
        std::optional<NotebookKeeper::PendingSave> save = keeper.takeSave(why);
        QVERIFY2(save, stage.what);
        // The text made from the keeper's own file is the measure for the one made from the save.
        const std::string whole = notebookJson(keeper.file());
        QVERIFY2(notebookJson(save->file) == whole, stage.what);
        taken.emplace_back(std::move(*save), whole);
    }
    // Compared again after all the later changes, the restore included: a save that still followed
    // the live notebook would differ here.
    for (std::size_t i = 0; i < taken.size(); ++i)
        QVERIFY2(notebookJson(taken[i].first.file) == taken[i].second, stages[i].what);
    QCOMPARE(keeper.writeSave(taken.back().first), std::string());
    QCOMPARE(readFile(keeper.path()), taken.back().second);
}

void TestNotebookFile::noNameLeftAsideWritesOverNothing_data()
{
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("answered");  // "comincia un quaderno nuovo", else work begun before the answer
    QTest::newRow("a new notebook asked for") << true << true;
    QTest::newRow("work begun before the answer") << true << false;
    QTest::newRow("the kept notebook cannot be read") << false << false;
}

// The kept notebook cannot be moved aside, every name it could take being
// taken: every file stays as it was, and the save is refused with a reason.
void TestNotebookFile::noNameLeftAsideWritesOverNothing()
{
    QFETCH(bool, readable);
    QFETCH(bool, answered);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string path = folder + "/quaderno.json";
    // A clock that stands still, so the test can work out beforehand the name an unreadable
    // notebook would get.
    const std::int64_t now = 1'798'640'100'000;
    std::string kept = "{\"formato\":\"rz47-quaderno\",\"versione\":1,\"sez";
    if (readable) {
        Fixture f;
        NotebookKeeper keeper(f.notebook, path);
        keeper.saveIfChanged();
        kept = readFile(path);
    } else {
        writeFile(path, kept);
    }
    // A readable notebook is named after the time it was started, an unreadable one after the
    // present time, as its own cannot be had.
    const std::string stem = readable ? "quaderno-" + localStamp(readNotebookJson(kept).file.started)
                                      : "quaderno-illeggibile-" + localStamp(now);
    std::map<std::string, std::string> before{{path, kept}};
    // Takes the plain name and then those ending in -2 up to -999, each with bytes of its own, so
    // that a file written over or swapped with another would show.
    for (int n = 1; n < 1000; ++n) {
        const std::string name = folder + "/" + stem + (n == 1 ? "" : "-" + std::to_string(n)) + ".json";
        before[name] = "taken " + std::to_string(n);
        writeFile(name, before[name]);
    }

    Fixture f;
    NotebookKeeper keeper(f.notebook, path, [now] { return now; });
    // Without the answer, the save alone has to deal with the kept notebook.
    if (answered)
        keeper.startNew();
    const std::string why = keeper.saveIfChanged();
    // Names and bytes of the whole folder are gathered, so a file added, removed or changed makes
    // the two maps differ.
    std::map<std::string, std::string> after;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        after[entry.path().string()] = readFile(entry.path().string());
    // Beside them, the lock the keepers held, empty.
    QCOMPARE(after[folder + "/quaderno.lock"], std::string());
    after.erase(folder + "/quaderno.lock");
    QVERIFY(after == before);
    QVERIFY(!why.empty());
    // Nothing was moved, so no name may be reported as the one the old notebook was kept under.
    QVERIFY(keeper.keptAs().empty());
}

void TestNotebookFile::handInName_data()
{
    QTest::addColumn<std::string>("pupil");
    QTest::addColumn<std::string>("file");
    QTest::newRow("plain") << std::string("Rossi Anna") << std::string("rossi-anna.rz47q");
    // The apostrophe and the double blank each become a single hyphen, and the blank at the end
    // leaves none.
    QTest::newRow("apostrophe") << std::string("D'Amico  Luca ") << std::string("d-amico-luca.rz47q");
    QTest::newRow("accents") << std::string("Nicolò Sara") << std::string("nicolò-sara.rz47q");
    // No letter remains, so a fixed name is used; the dots and the slash never reach the path.
    QTest::newRow("nothing usable") << std::string("../") << std::string("quaderno.rz47q");
    // Cut to a length any folder takes, between letters.
    std::string accented;
    for (int i = 0; i < 100; ++i)
        accented += "è";
    QTest::newRow("very long") << std::string(300, 'a') << std::string(80, 'a') + ".rz47q";
    // The limit is 80 bytes and è takes two in UTF-8. After the "a", 39 of them make 79 bytes; a
    // fortieth would end at 81, so the name stops at 79 and no letter is split.
    QTest::newRow("very long, accented") << "a" + accented << "a" + accented.substr(0, 78) + ".rz47q";
    // The cut falls just where the hyphen for the blank would stand, and the name must not end in
    // one.
    QTest::newRow("very long, cut at a blank") << std::string(80, 'b') + " Anna" << std::string(80, 'b') + ".rz47q";
}

void TestNotebookFile::handInName()
{
    QFETCH(std::string, pupil);
    QFETCH(std::string, file);
    QCOMPARE(handInFileName(pupil), file);
}

// A hand-in to a name that holds a file already: an earlier hand-in of the
// same notebook is replaced; any other file stays as it was, the reason is
// told, and the name proposed to the pupil moves on to a free one.
void TestNotebookFile::handInOverAFile_data()
{
    QTest::addColumn<QString>("there");  // "earlier", "other", "folder", or the file's bytes; "" for nothing
    QTest::addColumn<QString>("refusal");  // a part of the reason; "" when the hand-in goes there
    QTest::addColumn<QString>("proposed");
    // Shared by the rows where the thing in the way cannot be read as a hand-in, whatever else it
    // is.
    const QString notHandIn = "c'è già un file «rossi-anna.rz47q» che non è un quaderno consegnato: non viene sostituito";
    QTest::newRow("nothing there") << "" << "" << "rossi-anna.rz47q";
    QTest::newRow("an earlier hand-in of this notebook") << "earlier" << "" << "rossi-anna.rz47q";
    QTest::newRow("another pupil's of the same name")
        << "other" << "«rossi-anna.rz47q» è la consegna di un altro quaderno (Rossi Anna, iniziato il" << "rossi-anna-2.rz47q";
    QTest::newRow("the record file under that name") << "livello1*rosso*1*2*1*2*4*3*3\r\n" << notHandIn << "rossi-anna-2.rz47q";
    QTest::newRow("a hand-in cut short") << "{\"formato\":\"rz47-quaderno\",\"vers" << notHandIn << "rossi-anna-2.rz47q";
    QTest::newRow("a folder") << "folder" << notHandIn << "rossi-anna-2.rz47q";
}

void TestNotebookFile::handInOverAFile()
{
    QFETCH(QString, there);
    QFETCH(QString, refusal);
    QFETCH(QString, proposed);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string path = folder + "/rossi-anna.rz47q";
    Notebook notebook;
    // The clock stands still, so this notebook's start is known exactly and can be looked for in
    // the file.
    NotebookKeeper keeper(notebook, {}, [] { return std::int64_t{1'798'640'000'000}; });
    if (there == "earlier") {
        QCOMPARE(keeper.handIn(path, "Rossi Anna"), std::string());
    } else if (there == "other") {
        Notebook hers;
        // Same pupil's name but a start 10'000 seconds earlier: the time of the start, not the
        // name, is what tells the two notebooks apart.
        NotebookKeeper other(hers, {}, [] { return std::int64_t{1'798'630'000'000}; });
        QCOMPARE(other.handIn(path, "Rossi Anna"), std::string());
    } else if (there == "folder") {
        QVERIFY(QDir(dir.path()).mkdir("rossi-anna.rz47q"));
    } else if (!there.isEmpty()) {
        writeFile(path, there.toStdString());
    }
    const std::string before = readFile(path);

    // Asked before the hand-in, while the folder is still as the row describes it.
    QCOMPARE(QString::fromStdString(keeper.handInName(folder, "Rossi Anna")), proposed);
    const std::string why = keeper.handIn(path, "Rossi Anna");
    if (refusal.isEmpty()) {
        QCOMPARE(why, std::string());
        const NotebookRead read = readNotebookJson(readFile(path));
        // The start shows that the file now holds this keeper's notebook.
        QCOMPARE(read.file.started, std::int64_t{1'798'640'000'000});
        QCOMPARE(read.file.pupil, std::string("Rossi Anna"));
    } else {
        QVERIFY2(QString::fromStdString(why).startsWith(refusal), why.c_str());
        QCOMPARE(readFile(path), before);
        // The proposed name has to work when used, not merely look free.
        QCOMPARE(keeper.handIn(folder + "/" + proposed.toStdString(), "Rossi Anna"), std::string());
    }
}

// What a hand-in opened for reading says of itself above its table, for
// each kind of machine it names and with or without the pupil's name.
void TestNotebookFile::handInHeading()
{
    // The expected texts below pass these times through shownTime as well, so the test does not
    // depend on the time zone it runs in.
    const std::int64_t started = 1'798'640'000'000;
    const std::int64_t handedIn = 1'798'650'000'000;
    const std::string recordLine = "livello3*blu*2*1*3*4*7*5*9";
    NotebookSection first;
    first.versions = {ModelVersion{1, started + 60'000, {"x + 5", "|uscita 1 − 5|"}, {}, 0, 0, {}},
                      ModelVersion{2, started + 120'000, {"x × 2", ""}, {}, 0, 0, {}}};
    NotebookSection third;
    // The section between the first and this one has no versions. It adds no line to the heading,
    // yet this one is still called section 3, by its own number and not by its place among the
    // lines.
    third.number = 3;
    third.versions = {ModelVersion{3, started + 180'000, {"x", "uscita 1"}, {}, 0, 0, {}}};
    // The machine is worded by what is known of it: a record of a file if it has an origin, a new
    // machine if it has only a configuration, and none chosen if it has neither. An output without
    // a formula still gets its label, with nothing after it.
    const struct {
        const char* name;
        NotebookFile file;
        HandInHeading heading;
    } cases[] = {
        {"nothing given",
         NotebookFile{"", started, {}, {}, {}, {}},
         {"(senza nome)", "Macchina: nessuna macchina scelta", "Iniziato il " + shownTime(started), {}}},
        {"a record of a file, handed in",
         NotebookFile{"Rossi Anna", started, handedIn, {RecordOrigin{"classe.txt", 3, kRecord}, kRecord}, {}, {}},
         {"Rossi Anna", "Macchina: record 3 del file «classe.txt»: " + recordLine,
          "Iniziato il " + shownTime(started) + ", consegnato il " + shownTime(handedIn),
          {}}},
        {"a machine of its own, models in two sections",
         NotebookFile{"Bianchi Luca", started, {}, {{}, kRecord}, {first, NotebookSection{}, third}, {}},
         {"Bianchi Luca", "Macchina: macchina nuova: " + recordLine, "Iniziato il " + shownTime(started),
          {"Sezione 1, versione 1 (" + shownTime(started + 60'000) + "): uscita 1 = x + 5; uscita 2 = |uscita 1 − 5|",
           "Sezione 1, versione 2 (" + shownTime(started + 120'000) + "): uscita 1 = x × 2; uscita 2 = ",
           "Sezione 3, versione 3 (" + shownTime(started + 180'000) + "): uscita 1 = x; uscita 2 = uscita 1"}}},
    };
    for (const auto& c : cases) {
        // The test slot of the same name hides the function inside this class, so the namespace
        // has to be written out.
        const HandInHeading heading = rz47::handInHeading(c.file);
        QVERIFY2(heading.pupil == c.heading.pupil, c.name);
        QVERIFY2(heading.machine == c.heading.machine, c.name);
        QVERIFY2(heading.when == c.heading.when, c.name);
        QVERIFY2(heading.versions == c.heading.versions, c.name);
    }
}

// The notices are made while the table is filled, each by its own function, so one short test can
// compare them all.
void TestNotebookFile::notices_data()
{
    // The file a notice names is named without its folder, the reason
    // given with a full stop after it.
    QTest::addColumn<std::string>("notice");
    QTest::addColumn<std::string>("expected");
    QTest::newRow("kept aside") << keptAsNotice("/home/anna/.local/share/rz47/quaderno-2026-12-30-1415.json")
                                << std::string("Il quaderno di prima resta in «quaderno-2026-12-30-1415.json».");
    // The number added to a date already taken is part of the name and is shown with it.
    QTest::newRow("begun anew") << startedAnewNotice("/quaderno/quaderno-2026-12-30-1415-2.json")
                                << std::string("Quaderno nuovo; quello di prima resta in «quaderno-2026-12-30-1415-2.json».");
    QTest::newRow("handed in") << handedInNotice("/home/anna/Documenti/rossi-anna.rz47q")
                               << std::string("Quaderno consegnato: rossi-anna.rz47q");
    // A path without a slash is already the bare name and must come through whole.
    QTest::newRow("handed in, no folder") << handedInNotice("rossi-anna.rz47q")
                                          << std::string("Quaderno consegnato: rossi-anna.rz47q");
    QTest::newRow("a hand-in's title") << handInTitle("rossi-anna.rz47q") << std::string("consegna: rossi-anna.rz47q");
    // The reason comes without a full stop and the notice adds it; a reason that brought its own
    // would end in two.
    QTest::newRow("not saved") << notSavedNotice("il disco è pieno")
                               << std::string("Il quaderno non è stato salvato: il disco è pieno.");
    QTest::newRow("not handed in") << notHandedInNotice("il disco è pieno")
                                   << std::string("Il quaderno non è stato consegnato: il disco è pieno.");
    QTest::newRow("cannot open") << cannotOpenNotice("rotto.rz47q", "il file non si può leggere")
                                 << std::string("«rotto.rz47q» non si può aprire: il file non si può leggere.");
}

void TestNotebookFile::notices()
{
    QFETCH(std::string, notice);
    QFETCH(std::string, expected);
    QCOMPARE(notice, expected);
}

// Runs the slots without an application object. The class is declared in a source file and has
// Q_OBJECT, so moc's output for it is included below.
QTEST_APPLESS_MAIN(TestNotebookFile)
#include "test_notebook_file.moc"
