/*
 * Carries out the save and load commands for records and supplies the Italian texts that go with
 * them. Saving takes a snapshot of the machine, turns it into one line and appends that to the
 * chosen file. Loading reads the file's start, lets the picker choose when there are several
 * records, and puts the chosen one into the machine through applyRecord. Records are numbered from
 * 1 by counting valid lines, and saving and loading share recordsInFile so that their numbers
 * follow the same count.
 */
#include "records/record_commands.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>

#include "records/record_file.h"

namespace rz47 {
namespace {

// An outcome without an entry, such as saved or cancelled, gets an empty text from recordMessage.
constexpr std::array<std::pair<RecordOutcome, std::string_view>, 5> kMessages = {{
    {RecordOutcome::cellsNotChosen, "Non c'è ancora niente da salvare: prima scegli un livello e poi gli ingranaggi."},
    {RecordOutcome::textNotSavable, "Il livello o gli ingranaggi contengono caratteri che non si possono salvare "
                                    "(per esempio \" oppure *). Correggi il testo e riprova."},
    {RecordOutcome::writeFailed,
     "Non è stato possibile salvare nel file scelto. Controlla di poter scrivere nella cartella "
     "e che il disco non sia pieno. Il file non è stato modificato."},
    {RecordOutcome::fileNotFound, "File non trovato. La macchina non è stata cambiata."},
    {RecordOutcome::noValidRecord, "Il file scelto non contiene un record valido. La macchina non è stata cambiata."},
}};

// The texts that differ for a file named at start, which nobody chose.
constexpr std::array<std::pair<RecordOutcome, std::string_view>, 1> kCommandLineMessages = {{
    {RecordOutcome::noValidRecord,
     "Il file indicato all'avvio non contiene un record valido. La macchina non è stata cambiata."},
}};

// How much of a file a load looks through for records: far more than a class
// saves in a year, little enough to read at once.
constexpr std::size_t kListBytes = 4u << 20;

// Must stay in lower case, because endsWithExtension lowers only the letters of the path.
constexpr std::string_view kRecordExtension = ".txt";

bool endsWithExtension(std::string_view path)
{
    if (path.size() < kRecordExtension.size())
        return false;
    const auto tail = path.substr(path.size() - kRecordExtension.size());
    return std::equal(tail.begin(), tail.end(), kRecordExtension.begin(), [](char a, char b) {
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

// An empty path counts as no choice, just like an absent one.
bool cancelled(const std::optional<std::string>& chosenPath) { return !chosenPath || chosenPath->empty(); }

}  // namespace

// The texts for a file named at start are tried first; an outcome they lack falls through to the
// general list.
std::string recordMessage(RecordOutcome outcome, FileOrigin origin)
{
    if (origin == FileOrigin::commandLine)
        for (const auto& [key, text] : kCommandLineMessages)
            if (key == outcome)
                return std::string(text);
    for (const auto& [key, text] : kMessages)
        if (key == outcome)
            return std::string(text);
    return {};
}

std::string saveNotice(std::string_view fileName, std::size_t number)
{
    return "Configurazione salvata nel file " + std::string(fileName) + ": è il record numero " +
           std::to_string(number) + ".";
}

// Lines that hold no record are skipped and take no number: a record, a stray line and another
// record give numbers 1 and 2. A last line without a line break still counts.
std::vector<Record> recordsInFile(std::string_view bytes)
{
    std::vector<Record> records;
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        const std::string_view line = bytes.substr(0, end);
        if (auto record = recordFromFileStart(line))
            records.push_back(std::move(*record));
        if (end == std::string_view::npos)
            break;
        bytes.remove_prefix(end + 1);
    }
    return records;
}

// "prova.dat" becomes "prova.dat.txt", while "PROVA.TXT" is kept as it is.
std::string savePathFor(std::string_view chosenPath)
{
    std::string path(chosenPath);
    if (!endsWithExtension(path))
        path += kRecordExtension;
    return path;
}

// Gives none until both channels have a valid cell, since the parameters are read from those
// cells. When both channels share a cell, P1 and P2 come out equal.
std::optional<Record> recordFromMachine(const Machine& machine)
{
    const MachineState& s = machine.state;
    if (!ParamTable::valid(s.row1, s.col1) || !ParamTable::valid(s.row2, s.col2))
        return std::nullopt;
    // Filled by position, with channel 2's cell ahead of channel 1's; the order has to follow the
    // fields of Record.
    return Record{s.controls.level,
                  s.controls.gear,
                  s.row2,
                  s.col2,
                  s.row1,
                  s.col1,
                  s.mechanism,
                  s.paramTable.at(s.row1, s.col1),
                  s.paramTable.at(s.row2, s.col2)};
}

// Rows and columns are used directly as places in the parameter table, so the record must name
// cells that exist there.
void applyRecord(Machine& machine, const Record& record, const std::string& name)
{
    MachineState& s = machine.state;
    Controls controls = s.controls;
    controls.level = record.level;
    // Like any edit of the box, setting the text it already holds is no
    // change and raises nothing.
    if (controls.gear != record.gear) {
        controls.gear = record.gear;
        // Runs before the cells, mechanism and parameters are written, so the record's values
        // replace anything this handler sets in them.
        machine.combo1Change(controls);
    }
    s.row2 = record.row2;
    s.col2 = record.col2;
    s.row1 = record.row1;
    s.col1 = record.col1;
    s.mechanism = record.mechanism;
    // The order matters when both channels share a cell: P2 is written last and stays. The
    // solution sheet counts on this.
    s.paramTable.at(s.row1, s.col1) = record.p1;
    s.paramTable.at(s.row2, s.col2) = record.p2;
    machine.recordLoaded(controls, name);
}

// Everything that can be refused is checked before the file is touched. `saved` is filled only
// once the line has been written.
RecordOutcome salvaClick(const Machine& machine, const std::optional<std::string>& chosenPath, SavedRecord* saved)
{
    if (cancelled(chosenPath))
        return RecordOutcome::cancelled;
    const auto record = recordFromMachine(machine);
    if (!record || !validNumbers(*record))
        return RecordOutcome::cellsNotChosen;
    const auto line = recordLine(*record);
    if (!line)
        return RecordOutcome::textNotSavable;
    const std::string target = savePathFor(*chosenPath);
    std::string before;
    if (!appendLine(target, *line, &before))
        return RecordOutcome::writeFailed;
    // The new record's number comes from the text the file held before the append: three records
    // there make this one number 4.
    if (saved)
        *saved = SavedRecord{target, recordsInFile(before).size() + 1};
    return RecordOutcome::saved;
}

std::string recordName(std::string_view fileName, std::size_t number)
{
    return "record " + std::to_string(number) + " di " + std::string(fileName);
}

// Empties both displays before the record goes in, so that no result of an earlier experiment is
// left on them.
void returnToRecord(Machine& machine, const LoadedRecord& loaded)
{
    machine.screen.out1.clear();
    machine.screen.out2.clear();
    applyRecord(machine, loaded.record, loaded.name);
}

// The machine is changed only through `load` below, so each return before it leaves the machine as
// it was. Without a picker the first record is taken and less of the file is read.
RecordOutcome apriClick(Machine& machine, const std::optional<std::string>& chosenPath, const RecordPicker& pick,
                        LoadedRecord* loaded)
{
    if (cancelled(chosenPath))
        return RecordOutcome::cancelled;
    bool missing = false;
    const auto start = readFileStart(*chosenPath, pick ? kListBytes : kFileStartBytes, &missing);
    if (!start)
        return missing ? RecordOutcome::fileNotFound : RecordOutcome::noValidRecord;
    // Checked before any list is made: when no record is found here, the file is refused whatever
    // its later lines hold.
    const auto first = recordFromFileStart(*start);
    if (!first)
        return RecordOutcome::noValidRecord;
    const std::string fileName = std::filesystem::path(*chosenPath).filename().string();
    const auto load = [&](const Record& record, std::size_t number) {
        LoadedRecord done{record, recordName(fileName, number)};
        applyRecord(machine, done.record, done.name);
        if (loaded)
            *loaded = std::move(done);
    };
    if (!pick) {
        load(*first, 1);
        return RecordOutcome::loaded;
    }
    // A line cut by the end of what was read is no record of the file.
    std::string_view whole = *start;
    // A full buffer may end in the middle of a line, so the text is kept up to its last line
    // break. With no line break at all, rfind gives npos, adding 1 wraps to 0 and nothing is kept.
    if (start->size() == kListBytes)
        whole = whole.substr(0, whole.rfind('\n') + 1);
    const std::vector<Record> records = recordsInFile(whole);
    std::size_t chosen = 0;
    // A lone record is loaded without asking. A pick beyond the list counts as a cancel.
    if (records.size() > 1) {
        const auto picked = pick(records);
        if (!picked || *picked >= records.size())
            return RecordOutcome::cancelled;
        chosen = *picked;
    }
    // The list can be empty although a first record was found, for instance when the cut above
    // left nothing. That first record is then loaded as number 1.
    if (records.empty())
        load(*first, 1);
    else
        load(records[chosen], chosen + 1);
    return RecordOutcome::loaded;
}

}  // namespace rz47
