// The driver's "salva" and "apri": the record commands with the line's
// "file" as the dialog's choice, or a cancelled dialog for "cancel": true;
// "apri" takes "record": N (from 1) for the pupil's pick in a file of several
// records, the first without it, or "list": true to learn the records of a
// file of several (the reply's "records", each [level, gear], and nothing
// loaded) so that a chooser can show them. The reply carries "message" when
// the pupil would have been shown a box, "notice" for the line after a save.
// A file that another program keeps locked gets an error once the save has
// waited kLockWaitLimit for it. "torna al record" puts the record the last
// apri loaded into the machine again; with none loaded it does nothing.
#include <optional>
#include <string>
#include <vector>

#include "records/save_and_open.h"
#include "tools/drive_events.h"
#include "tools/json_out.h"

namespace rz47::drive {
namespace {

std::string fileNameOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::optional<std::string> chosenFile(LineContext& line)
{
    if (const auto it = line.line.find("cancel"); it != line.line.end()) {
        if (!it->is_boolean())
            throw LineError("cancel must be true or false");
        if (it->get<bool>())
            return std::nullopt;
    }
    return line.text("file");
}

// `file`: the line's file, whose name without its folder the messages that
// name the file show.
void tell(LineContext& line, RecordOutcome outcome, const std::optional<std::string>& file = {})
{
    const std::string message = recordMessage(outcome, FileOrigin::dialog, file ? fileNameOf(*file) : std::string());
    if (!message.empty())
        line.replyText("message", message);
}

void salva(LineContext& line)
{
    SavedRecord saved;
    const RecordOutcome outcome = salvaClick(line.machine, chosenFile(line), &saved);
    if (outcome == RecordOutcome::fileInUse)
        throw LineError(recordMessage(outcome));
    if (outcome == RecordOutcome::saved)
        line.replyText("notice", saveNotice(fileNameOf(saved.path), saved.number));
    tell(line, outcome);
}

void apri(LineContext& line)
{
    RecordPicker pick;
    int number = 1;
    if (const auto it = line.line.find("list"); it != line.line.end()) {
        if (!it->is_boolean())
            throw LineError("list must be true or false");
        if (it->get<bool>()) {
            pick = [&line](const std::vector<Record>& records) -> std::optional<std::size_t> {
                std::string& out = line.fakes.replyFields;
                out += ",\"records\":[";
                for (std::size_t i = 0; i < records.size(); ++i) {
                    out += i == 0 ? "[" : ",[";
                    appendString(out, records[i].level);
                    out += ',';
                    appendString(out, records[i].gear);
                    out += ']';
                }
                out += ']';
                return std::nullopt;
            };
        }
    }
    if (!pick && line.line.contains("record")) {
        number = line.integer("record", 1, 1 << 30);
        pick = [number](const std::vector<Record>& records) -> std::optional<std::size_t> {
            if (static_cast<std::size_t>(number) > records.size())
                return std::nullopt;
            return static_cast<std::size_t>(number - 1);
        };
    }
    const std::optional<std::string> file = chosenFile(line);
    LoadedRecord chosen;
    const RecordOutcome outcome = apriClick(line.machine, file, pick, &chosen);
    if (outcome == RecordOutcome::loaded && line.loaded)
        *line.loaded = std::move(chosen);
    if (outcome == RecordOutcome::loaded && line.keeper)
        if (const auto record = recordFromMachine(line.machine))
            line.keeper->recordLoaded(RecordOrigin{fileNameOf(*file), number, *record});
    tell(line, outcome, file);
}

void tornaAlRecord(LineContext& line)
{
    if (line.loaded && *line.loaded)
        returnToRecord(line.machine, **line.loaded);
}

const bool registered =
    registerEvent("salva", salva) && registerEvent("apri", apri) && registerEvent("torna al record", tornaAlRecord);

}  // namespace
}  // namespace rz47::drive
