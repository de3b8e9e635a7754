/*
 * Carries out the saving and opening of machine configurations and words the results in Italian. A
 * save goes in two steps: prepareSave turns the machine into a path and a finished line, and
 * storeRecord appends that line without needing the machine. An open reads the records first and
 * reaches loadRecord once one of them is settled, so every earlier exit leaves the machine as it
 * was. Both report a RecordOutcome, which recordMessage looks up in the constant tables at the
 * top. Nothing is remembered here between calls.
 */
#include "records/save_and_open.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <utility>

#include "records/record_lines.h"

namespace rz47 {
namespace {

// Outcomes without a row here are either told by kReadFaults (the four read failures) or need no
// word: saved, loaded and cancelled.
constexpr std::array<std::pair<RecordOutcome, std::string_view>, 14> kMessages = {{
    {RecordOutcome::cellsNotChosen, "Non c'è ancora niente da salvare: prima scegli un livello e poi gli ingranaggi."},
    {RecordOutcome::textNotSavable, "Il livello o gli ingranaggi contengono caratteri che non si possono salvare "
                                    "(per esempio \" oppure *). Correggi il testo e riprova."},
    {RecordOutcome::textTooLong,
     "Il livello e gli ingranaggi hanno un testo troppo lungo per un record. Accorcia il testo e riprova."},
    {RecordOutcome::fileNotWritable,
     "Non è stato possibile salvare: non hai il permesso di scrivere nel file scelto. Il file non è stato modificato."},
    {RecordOutcome::fileNotReadable,
     "Non è stato possibile salvare: non hai il permesso di leggere il file scelto, e il gioco deve leggerlo per "
     "contarne i record. Il file non è stato modificato."},
    {RecordOutcome::fileInUse, "Non è stato possibile salvare: il file scelto è in uso da un altro programma. "
                               "Riprova tra poco. Il file non è stato modificato."},
    {RecordOutcome::folderNotWritable,
     "Non è stato possibile salvare: nella cartella scelta non hai il permesso di creare file. "
     "Scegli un'altra cartella o un file che c'è già."},
    {RecordOutcome::diskFull, "Non è stato possibile salvare: il disco è pieno. Il record non è stato salvato."},
    {RecordOutcome::nameTooLong,
     "Non è stato possibile salvare: il nome del file è troppo lungo. Scegli un nome più corto."},
    {RecordOutcome::fileFull, "Non è stato possibile salvare: il file scelto contiene già 200.000 record o 64 MiB, "
                              "il massimo che il gioco sa aprire. Salva in un altro file."},
    {RecordOutcome::writeFailed,
     "Non è stato possibile salvare nel file scelto. Controlla che sia un file di testo e che la cartella ci sia "
     "ancora. Il file non è stato modificato."},
    {RecordOutcome::fileNotFound, "File non trovato. La macchina non è stata cambiata."},
    {RecordOutcome::noValidRecord, "Il file scelto non contiene un record valido. La macchina non è stata cambiata."},
    {RecordOutcome::fileTooLarge, "Il file scelto è troppo grande: il gioco apre file fino a 200.000 record e "
                                  "64 MiB. La macchina non è stata cambiata."},
}};
// Why a file could not be read, said after its name; each read that failed
// for another reason than the file's content, with the outcome of apri.
struct ReadFault {
    ReadResult read;
    RecordOutcome outcome;
    // Completes a sentence after the file's name and a colon, hence the small first letter. It
    // needs its own full stop, because kMachineUnchanged may follow as a new sentence.
    std::string_view why;
};
// Each row is searched from both sides: apriClick goes from the read result to the outcome,
// recordMessage from the outcome back to the read result. A failed read without a row would pass
// apriClick's check and be judged by whatever records had been gathered.
constexpr std::array<ReadFault, 4> kReadFaults = {{
    {ReadResult::notPermitted, RecordOutcome::readNotPermitted, "non hai il permesso di leggerlo."},
    {ReadResult::folder, RecordOutcome::fileIsFolder, "è una cartella, non un file."},
    {ReadResult::notAFile, RecordOutcome::notAFile,
     "non è un file di dati ma un dispositivo o un canale tra programmi."},
    {ReadResult::readFailed, RecordOutcome::readFailed,
     "il disco, la rete o il sistema hanno dato un errore durante la lettura. Riprova tra poco."},
}};
// The leading space parts it from the full stop of the reason it is added to.
constexpr std::string_view kMachineUnchanged = " La macchina non è stata cambiata.";

// The texts of fileFull and fileTooLarge spell out 200.000 and 64 MiB, so a changed bound stops
// the build until they are reworded.
static_assert(kMaxRecords == 200000 && kMaxRecordFileBytes == 64u << 20, "the messages name the bounds");

// The texts that differ for a file named at start, which nobody chose.
constexpr std::array<std::pair<RecordOutcome, std::string_view>, 1> kCommandLineMessages = {{
    {RecordOutcome::noValidRecord,
     "Il file indicato all'avvio non contiene un record valido. La macchina non è stata cambiata."},
}};

// An error without a row is told as writeFailed by storeRecord.
constexpr std::array<std::pair<SaveError, RecordOutcome>, 9> kSaveOutcomes = {{
    {SaveError::none, RecordOutcome::saved},
    {SaveError::notWritable, RecordOutcome::fileNotWritable},
    {SaveError::notReadable, RecordOutcome::fileNotReadable},
    {SaveError::inUse, RecordOutcome::fileInUse},
    {SaveError::folderNotWritable, RecordOutcome::folderNotWritable},
    {SaveError::diskFull, RecordOutcome::diskFull},
    {SaveError::nameTooLong, RecordOutcome::nameTooLong},
    {SaveError::fileFull, RecordOutcome::fileFull},
    {SaveError::failed, RecordOutcome::writeFailed},
}};

// Must stay in small letters: the comparison below folds the path's letters but not these.
constexpr std::string_view kRecordExtension = ".txt";

bool endsWithExtension(std::string_view path)
{
    // Without this the subtraction below would wrap round for a path under four characters, and
    // substr would throw. The bare name ".txt" is just long enough and counts as having the
    // extension.
    if (path.size() < kRecordExtension.size())
        return false;
    const auto tail = path.substr(path.size() - kRecordExtension.size());
    return std::equal(tail.begin(), tail.end(), kRecordExtension.begin(), [](char a, char b) {
        // Folds A to Z by hand, so the result does not hang on the locale and the bytes of
        // accented UTF-8 letters pass unchanged. "classe.TXT" gives the tail ".TXT", which
        // matches.
        return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
    });
}

// An empty path counts as no choice. Once this returns false, the caller may dereference the path.
bool cancelled(const std::optional<std::string>& chosenPath) { return !chosenPath || chosenPath->empty(); }

}  // namespace

std::string unreadableFileMessage(ReadResult read, std::string_view fileName)
{
    for (const ReadFault& fault : kReadFaults)
        if (fault.read == read)
            return "Non è possibile leggere il file " + std::string(fileName) + ": " + std::string(fault.why);
    return {};
}

// The searches run from the most particular text to the most general: read failures, a missing
// file with a name, texts for a file named at start, then the common table. An outcome found in
// none of them gives an empty string.
std::string recordMessage(RecordOutcome outcome, FileOrigin origin, std::string_view fileName)
{
    for (const ReadFault& fault : kReadFaults)
        if (fault.outcome == outcome) {
            const std::string name = !fileName.empty()                   ? std::string(fileName)
                                     : origin == FileOrigin::commandLine ? "indicato all'avvio"
                                                                         : "scelto";
            return unreadableFileMessage(fault.read, name) + std::string(kMachineUnchanged);
        }
    // "File non trovato." becomes "File non trovato: «NAME»."
    if (outcome == RecordOutcome::fileNotFound && !fileName.empty()) {
        // The inner call passes no file name, so it cannot enter this branch again and returns the
        // plain text.
        std::string text = recordMessage(outcome, origin);
        constexpr std::string_view kNotFound = "File non trovato";
        // The name goes in before the full stop, so "classe.txt" gives "File non trovato:
        // «classe.txt». La macchina…". Should the table's text begin otherwise, it is returned
        // without the name.
        if (text.starts_with(kNotFound))
            text.insert(kNotFound.size(), ": «" + std::string(fileName) + "»");
        return text;
    }
    // Must come before the common table, which has a row for the same outcome and would answer
    // first. Outcomes without a special text fall through.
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

std::string saveWaitingNotice(std::string_view fileName)
{
    return "Il file " + std::string(fileName) +
           " è in uso da un altro programma: il salvataggio aspetta che si liberi. Puoi annullarlo.";
}

// Adds to the name and replaces nothing: "classe" becomes "classe.txt", "classe.csv" becomes
// "classe.csv.txt", and "classe.TXT" stays as it is.
std::string savePathFor(std::string_view chosenPath)
{
    std::string path(chosenPath);
    if (!endsWithExtension(path))
        path += kRecordExtension;
    return path;
}

std::optional<Record> recordFromMachine(const Machine& machine)
{
    const MachineState& s = machine.state();
    // Both channels are checked before either cell is looked up in the table below.
    if (!ParamTable::valid(s.row1, s.col1) || !ParamTable::valid(s.row2, s.col2))
        return std::nullopt;
    // Filled by position: the subscripts of channel 2 come before those of channel 1, while the
    // two cell values go channel 1 first. Mixing up the subscripts would swap the channels in the
    // saved record.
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

namespace {

void loadRecord(Machine& machine, const Record& record, const std::string& name, OutputsOnLoad outputs)
{
    // Starts from a copy of the present controls, because loadConfiguration takes the whole set:
    // whatever a record does not hold keeps its value.
    Controls controls = machine.state().controls;
    controls.level = record.level;
    controls.gear = record.gear;
    machine.loadConfiguration(
        controls,
        Configuration{record.row1, record.col1, record.row2, record.col2, record.mechanism, record.p1, record.p2}, name,
        outputs);
}

}  // namespace

void applyRecord(Machine& machine, const Record& record, const std::string& name)
{
    loadRecord(machine, record, name, OutputsOnLoad::kept);
}

std::variant<SaveRequest, RecordOutcome> prepareSave(const Machine& machine,
                                                     const std::optional<std::string>& chosenPath)
{
    if (cancelled(chosenPath))
        return RecordOutcome::cancelled;
    const auto record = recordFromMachine(machine);
    // Numbers that validNumbers refuses are told in the same way as cells not yet chosen.
    if (!record || !validNumbers(*record))
        return RecordOutcome::cellsNotChosen;
    LineFault fault{};
    auto line = recordLine(*record, &fault);
    // The fault is looked at just when no line came back. Any fault other than length is told as
    // text that cannot be saved.
    if (!line)
        return fault == LineFault::length ? RecordOutcome::textTooLong : RecordOutcome::textNotSavable;
    // The request owns its path and line, so it stays usable while the machine changes.
    return SaveRequest{savePathFor(*chosenPath), std::move(*line)};
}

RecordOutcome storeRecord(const SaveRequest& request, const LockWait& keepWaiting, SavedRecord* saved)
{
    const SaveResult result = appendRecordLine(request.path, request.line, keepWaiting);
    // After a failed save `saved` keeps what it held. The path stored is the one written to, with
    // any ".txt" that was added.
    if (result.error == SaveError::none && saved)
        *saved = SavedRecord{request.path, result.number};
    for (const auto& [error, outcome] : kSaveOutcomes)
        if (error == result.error)
            return outcome;
    return RecordOutcome::writeFailed;
}

RecordOutcome salvaClick(const Machine& machine, const std::optional<std::string>& chosenPath, SavedRecord* saved,
                         const LockWait& keepWaiting)
{
    auto prepared = prepareSave(machine, chosenPath);
    // An outcome in place of a request means the save stopped before the file was touched.
    if (const auto* outcome = std::get_if<RecordOutcome>(&prepared))
        return *outcome;
    return storeRecord(std::get<SaveRequest>(prepared), keepWaiting, saved);
}

std::string recordName(std::string_view fileName, std::size_t number)
{
    return "record " + std::to_string(number) + " di " + std::string(fileName);
}

// Works from the record kept in `loaded`, so the file is not read again and may have changed or
// gone since.
void returnToRecord(Machine& machine, const LoadedRecord& loaded)
{
    loadRecord(machine, loaded.record, loaded.name, OutputsOnLoad::cleared);
}

RecordOutcome apriClick(Machine& machine, const std::optional<std::string>& chosenPath, const RecordPicker& pick,
                        LoadedRecord* loaded)
{
    if (cancelled(chosenPath))
        return RecordOutcome::cancelled;
    // Without a pick the first record is all a load needs of the file.
    std::vector<Record> records;
    // Returning false after the first record ends the reading when there is no pick; with one,
    // every record is kept for the list. The number can be ignored, since a record's index plus
    // one gives it back.
    RecordLines lines([&records, &pick](std::size_t, Record&& record) {
        records.push_back(std::move(record));
        return static_cast<bool>(pick);
    });
    const ReadResult read = readRecords(*chosenPath, lines);
    if (read == ReadResult::missing)
        return RecordOutcome::fileNotFound;
    // Failures are sorted out before the records are looked at, so a reading that broke off
    // halfway does not load from a partial list or pass for a file without records.
    for (const ReadFault& fault : kReadFaults)
        if (fault.read == read)
            return fault.outcome;
    if (read == ReadResult::pastLimit)
        return RecordOutcome::fileTooLarge;
    if (records.empty())
        return RecordOutcome::noValidRecord;
    // Drops the folder: "compiti/classe.txt" is shown as "classe.txt".
    const std::string fileName = std::filesystem::path(*chosenPath).filename().string();
    const auto load = [&](const Record& record, std::size_t number) {
        LoadedRecord done{record, recordName(fileName, number)};
        // The outputs on show came from the machine before the load: beside
        // the loaded mechanism they would be results it never gave, so they
        // go even when the gear stays and the box raises nothing.
        loadRecord(machine, done.record, done.name, OutputsOnLoad::cleared);
        // Moved from last, after loadRecord has used the record and the name.
        if (loaded)
            *loaded = std::move(done);
    };
    std::size_t chosen = 0;
    // More than one record can be here just when a pick was given, as the visitor stops at the
    // first without it; so the call below does not meet an empty function. A file with a single
    // record is loaded without asking.
    if (records.size() > 1) {
        const auto picked = pick(records);
        // An index past the end is treated like a pick given up: with three records, 3 cancels and
        // 2 loads record number 3.
        if (!picked || *picked >= records.size())
            return RecordOutcome::cancelled;
        chosen = *picked;
    }
    // Numbered as RecordLines numbers them: the list holds every record.
    load(records[chosen], chosen + 1);
    return RecordOutcome::loaded;
}

}  // namespace rz47
