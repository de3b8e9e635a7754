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
#include <variant>
#include <vector>

#include "model/machine.h"
#include "records/record_file.h"
#include "records/record_format.h"

namespace rz47 {

enum class RecordOutcome {
    saved,  // one line appended
    loaded,  // the configuration restored from the first record
    cancelled,  // the dialog was closed without a choice: nothing done
    cellsNotChosen,  // save before a gear was picked for a level
    textNotSavable,  // a box text the file cannot hold and give back
    textTooLong,  // the box texts make a line longer than a load reads
    fileNotWritable,  // the file is protected against this user's writing
    fileNotReadable,  // the file may be written but not read, so its records cannot be counted
    fileInUse,  // another program kept the file locked until the wait gave up
    folderNotWritable,  // no new file can be made in the folder
    diskFull,  // no room left on the disk
    nameTooLong,  // a name longer than the file system takes
    fileFull,  // the file already holds as much as apri reads
    writeFailed,  // the file could not take the line for another reason
    fileNotFound,  // no file at the name given
    readNotPermitted,  // the file is there but this user may not read it
    fileIsFolder,  // the name given is a folder's
    notAFile,  // a device, a named pipe or a socket
    readFailed,  // the disk, the network or the system failed while reading
    noValidRecord,  // the file holds no record
    fileTooLarge,  // the file holds more than apri reads
};

// Where the file's name came from, which the messages refer to.
enum class FileOrigin {
    dialog,  // the pupil chose it in a file dialog
    commandLine,  // it was named when the program was started
};

// The Italian text the pupil is shown, empty when the command needs no word
// (a save is told with saveNotice). A file that could not be read is named:
// `fileName` is the file without its folder, UTF-8, as it is shown (without
// it, the file chosen or named at start).
std::string recordMessage(RecordOutcome outcome, FileOrigin origin = FileOrigin::dialog,
                          std::string_view fileName = {});

// The Italian line that says why the file `fileName` (UTF-8, as it is shown)
// could not be read, for a read that failed other than by a missing file;
// empty for any other result. apri's message is this line and what became of
// the machine.
std::string unreadableFileMessage(ReadResult read, std::string_view fileName);

// Where a save put the record: the file and the record's number in it, as
// RecordLines counts it.
struct SavedRecord {
    std::string path;
    std::size_t number = 0;
};

// The Italian line that tells the pupil where the record went; `fileName` is
// UTF-8, as it is shown.
std::string saveNotice(std::string_view fileName, std::size_t number);

// The line that tells the pupil a save is waiting for a file that another
// program holds; `fileName` is UTF-8.
std::string saveWaitingNotice(std::string_view fileName);

// Lets the pupil pick one of the file's records (more than one); its index,
// or none when the pupil gave up.
using RecordPicker = std::function<std::optional<std::size_t>(const std::vector<Record>&)>;

// Saving writes to the chosen name with ".txt" added, unless it already ends
// in ".txt" (in any letter case), so that picking an existing record file
// appends to that very file.
std::string savePathFor(std::string_view chosenPath);

// The configuration as a record, or none while a channel names no cell.
std::optional<Record> recordFromMachine(const Machine& machine);

// Puts a record into the machine through Machine::loadConfiguration: the
// level text, then the gear text, which raises the gear box's Change when it
// differs from the box's text, then the four subscripts, the mechanism and
// the two cells, channel 1 first. Nothing else of the machine changes. The
// observer hears "record". `name` says which machine is now on
// (recordName), empty for a record of no file.
void applyRecord(Machine& machine, const Record& record, const std::string& name = {});

// What a save appends, and where.
struct SaveRequest {
    std::string path;
    std::string line;
};

// The first half of a click of "salva", once the dialog has closed on
// `chosenPath`: the line to append, or the outcome that stops the save before
// the file is touched. It reads the machine, so it runs on the machine's
// thread; the second half may run on any.
std::variant<SaveRequest, RecordOutcome> prepareSave(const Machine& machine,
                                                     const std::optional<std::string>& chosenPath);

// The second half: appends the line, waiting for a file another program
// holds as long as `keepWaiting` says. `saved`, when given, learns where the
// record went.
RecordOutcome storeRecord(const SaveRequest& request, const LockWait& keepWaiting, SavedRecord* saved = nullptr);

// Both halves in one, with the driver's bounded wait.
RecordOutcome salvaClick(const Machine& machine, const std::optional<std::string>& chosenPath,
                         SavedRecord* saved = nullptr, const LockWait& keepWaiting = waitAtMost(kLockWaitLimit));

// Which record of which file a load put into the machine: its name as the
// pupil sees it, "record 2 di classe.txt" (the file without its folder,
// UTF-8, the number as RecordLines counts it), and the record itself, for
// the way back to it.
struct LoadedRecord {
    Record record;
    std::string name;
};
std::string recordName(std::string_view fileName, std::size_t number);

// "torna al record": the record's machine on again, as it was loaded. The
// outputs came from the machine left, so they are emptied.
void returnToRecord(Machine& machine, const LoadedRecord& loaded);

// Click of "apri" once the dialog has closed on `chosenPath`. The first
// record of the file is the first line that holds one; a file that holds
// none changes nothing at all. When the file holds more than one record,
// `pick` chooses which one is loaded (without it, the first); a pick given up
// changes nothing. `loaded`, when given, learns which record was loaded.
// A record loaded empties the two outputs, which the machine before it gave.
RecordOutcome apriClick(Machine& machine, const std::optional<std::string>& chosenPath, const RecordPicker& pick = {},
                        LoadedRecord* loaded = nullptr);

}  // namespace rz47
