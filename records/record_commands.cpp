#include "records/record_commands.h"

#include <algorithm>
#include <array>
#include <utility>

#include "records/record_file.h"

namespace rz47 {
namespace {

constexpr std::array<std::pair<RecordOutcome, std::string_view>, 4> kMessages = {{
    {RecordOutcome::cellsNotChosen,
     "Non c'è ancora niente da salvare: prima scegli un livello e poi gli ingranaggi."},
    {RecordOutcome::textNotSavable,
     "Il livello o gli ingranaggi contengono caratteri che non si possono salvare "
     "(per esempio \" oppure *). Correggi il testo e riprova."},
    {RecordOutcome::writeFailed,
     "Non è stato possibile salvare nel file scelto. Controlla di poter scrivere nella cartella "
     "e che il disco non sia pieno. Il file non è stato modificato."},
    {RecordOutcome::noValidRecord,
     "Il file scelto non contiene un record valido. La macchina non è stata cambiata."},
}};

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

bool cancelled(const std::optional<std::string>& chosenPath)
{
    return !chosenPath || chosenPath->empty();
}

} // namespace

std::string_view recordMessage(RecordOutcome outcome)
{
    for (const auto& [key, text] : kMessages)
        if (key == outcome)
            return text;
    return {};
}

std::string savePathFor(std::string_view chosenPath)
{
    std::string path(chosenPath);
    if (!endsWithExtension(path))
        path += kRecordExtension;
    return path;
}

std::optional<Record> recordFromMachine(const Machine& machine)
{
    const MachineState& s = machine.state;
    if (!ParamTable::valid(s.row1, s.col1) || !ParamTable::valid(s.row2, s.col2))
        return std::nullopt;
    return Record{machine.screen.level, machine.screen.gear, s.row2, s.col2, s.row1, s.col1,
                  s.mechanism, s.paramTable.at(s.row1, s.col1), s.paramTable.at(s.row2, s.col2)};
}

void applyRecord(Machine& machine, const Record& record)
{
    machine.screen.level = record.level;
    // Like any edit of the box, setting the text it already holds is no
    // change and raises nothing.
    if (machine.screen.gear != record.gear) {
        machine.screen.gear = record.gear;
        machine.combo1Change();
    }
    MachineState& s = machine.state;
    s.row2 = record.row2;
    s.col2 = record.col2;
    s.row1 = record.row1;
    s.col1 = record.col1;
    s.mechanism = record.mechanism;
    s.paramTable.at(s.row1, s.col1) = record.p1;
    s.paramTable.at(s.row2, s.col2) = record.p2;
    machine.recordLoaded();
    if (machine.ports.observer)
        machine.ports.observer->configurationChanged("record");
}

RecordOutcome salvaClick(const Machine& machine, const std::optional<std::string>& chosenPath)
{
    if (cancelled(chosenPath))
        return RecordOutcome::cancelled;
    const auto record = recordFromMachine(machine);
    if (!record || !validNumbers(*record))
        return RecordOutcome::cellsNotChosen;
    const auto line = recordLine(*record);
    if (!line)
        return RecordOutcome::textNotSavable;
    if (!appendLine(savePathFor(*chosenPath), *line))
        return RecordOutcome::writeFailed;
    return RecordOutcome::saved;
}

RecordOutcome apriClick(Machine& machine, const std::optional<std::string>& chosenPath)
{
    if (cancelled(chosenPath))
        return RecordOutcome::cancelled;
    const auto start = readFileStart(*chosenPath, kFileStartBytes);
    if (!start)
        return RecordOutcome::noValidRecord;
    const auto record = recordFromFileStart(*start);
    if (!record)
        return RecordOutcome::noValidRecord;
    applyRecord(machine, *record);
    return RecordOutcome::loaded;
}

} // namespace rz47
