// The file menu's two commands, "salva" and "apri", without the dialogs: the
// caller shows the file dialog and passes the pupil's choice (none when the
// dialog was cancelled), then tells the pupil recordMessage(outcome) when it
// is not empty, or after a save where the record went. Shared by the window
// and the headless driver.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/machine_state.h"
#include "records/record_format.h"

namespace rz47 {

enum class RecordOutcome {
    saved,  // one line appended
    loaded,  // the configuration restored from the first record
    cancelled,  // the dialog was closed without a choice: nothing done
    cellsNotChosen,  // save before a gear was picked for a level
    textNotSavable,  // a box text the file cannot hold and give back
    writeFailed,  // the file could not take the line
    fileNotFound,  // no file at the name given
    noValidRecord,  // the file's first line holds no record
};

// Where the file's name came from, which the messages refer to.
enum class FileOrigin {
    dialog,  // the pupil chose it in a file dialog
    commandLine,  // it was named when the program was started
};

// The Italian text the pupil is shown, empty when the command needs no word
// (a save is told with saveNotice).
std::string recordMessage(RecordOutcome outcome, FileOrigin origin = FileOrigin::dialog);

// Where a save put the record: the file and the record's number in it,
// counted from 1 over the file's lines that hold records.
struct SavedRecord {
    std::string path;
    std::size_t number = 0;
};

// The Italian line that tells the pupil where the record went; `fileName` is
// UTF-8, as it is shown.
std::string saveNotice(std::string_view fileName, std::size_t number);

// The records on the lines of a file's bytes, in the order of the file; a
// line that holds no record is passed over.
std::vector<Record> recordsInFile(std::string_view bytes);

// Lets the pupil pick one of the file's records (more than one); its index,
// or none when the pupil gave up.
using RecordPicker = std::function<std::optional<std::size_t>(const std::vector<Record>&)>;

// Saving writes to the chosen name with ".txt" added, unless it already ends
// in ".txt" (in any letter case), so that picking an existing record file
// appends to that very file.
std::string savePathFor(std::string_view chosenPath);

// The configuration as a record, or none while a channel names no cell.
std::optional<Record> recordFromMachine(const Machine& machine);

// Puts a record into the machine: the level text, then the gear text, which
// raises the gear box's Change when it differs from the box's text, then the
// four subscripts, the mechanism and the two cells, channel 1 first. Nothing
// else of the machine changes. The observer hears "record". `name` says
// which machine is now on (recordName), empty for a record of no file.
void applyRecord(Machine& machine, const Record& record, const std::string& name = {});

// Click of "salva" once the dialog has closed on `chosenPath`; `saved`, when
// given, learns where a saved record went.
RecordOutcome salvaClick(const Machine& machine, const std::optional<std::string>& chosenPath,
                         SavedRecord* saved = nullptr);

// Which record of which file a load put into the machine: its name as the
// pupil sees it, "record 2 di classe.txt" (the file without its folder,
// UTF-8), and the record itself, for the way back to it.
struct LoadedRecord {
    Record record;
    std::string name;
};
std::string recordName(std::string_view fileName, std::size_t number);

// "torna al record": the record's machine on again, as it was loaded. The
// outputs came from the machine left, so they are emptied.
void returnToRecord(Machine& machine, const LoadedRecord& loaded);

// Click of "apri" once the dialog has closed on `chosenPath`. A file whose
// first line holds no valid record changes nothing at all. When the file
// holds more than one record, `pick` chooses which one is loaded (without it,
// the first); a pick given up changes nothing. `loaded`, when given, learns
// which record was loaded.
RecordOutcome apriClick(Machine& machine, const std::optional<std::string>& chosenPath, const RecordPicker& pick = {},
                        LoadedRecord* loaded = nullptr);

}  // namespace rz47
