// The file menu's two commands, "salva" and "apri", without the dialogs: the
// caller shows the file dialog and passes the pupil's choice (none when the
// dialog was cancelled), then tells the pupil recordMessage(outcome) when it
// is not empty. Shared by the window and the headless driver.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "model/machine_state.h"
#include "records/record_format.h"

namespace rz47 {

enum class RecordOutcome {
    saved,           // one line appended
    loaded,          // the configuration restored from the first record
    cancelled,       // the dialog was closed without a choice: nothing done
    cellsNotChosen,  // save before a gear was picked for a level
    textNotSavable,  // a box text the file cannot hold and give back
    writeFailed,     // the file could not take the line
    noValidRecord,   // the file's first line holds no record
};

// The Italian text the pupil is shown, empty when the command needs no word.
std::string_view recordMessage(RecordOutcome outcome);

// Saving writes to the chosen name with ".txt" added, unless it already ends
// in ".txt" (in any letter case), so that picking an existing record file
// appends to that very file.
std::string savePathFor(std::string_view chosenPath);

// The configuration as a record, or none while a channel names no cell.
std::optional<Record> recordFromMachine(const Machine& machine);

// Puts a record into the machine: the level text, then the gear text, which
// raises the gear box's Change when it differs from the box's text, then the
// four subscripts, the mechanism and the two cells, channel 1 first. Nothing
// else of the machine changes. The observer hears "record".
void applyRecord(Machine& machine, const Record& record);

// Click of "salva" once the dialog has closed on `chosenPath`.
RecordOutcome salvaClick(const Machine& machine, const std::optional<std::string>& chosenPath);

// Click of "apri" once the dialog has closed on `chosenPath`. A file whose
// first line holds no valid record changes nothing at all.
RecordOutcome apriClick(Machine& machine, const std::optional<std::string>& chosenPath);

} // namespace rz47
