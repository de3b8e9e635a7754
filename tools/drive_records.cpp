// The driver's "salva" and "apri": the record commands with the line's
// "file" as the dialog's choice, or a cancelled dialog for "cancel": true.
// The reply carries "message" when the pupil would have been told something.
#include <optional>
#include <string>

#include "records/record_commands.h"
#include "tools/drive_events.h"

namespace rz47::drive {
namespace {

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

void tell(LineContext& line, RecordOutcome outcome)
{
    const std::string_view message = recordMessage(outcome);
    if (!message.empty())
        line.replyText("message", message);
}

void salva(LineContext& line) { tell(line, salvaClick(line.machine, chosenFile(line))); }
void apri(LineContext& line) { tell(line, apriClick(line.machine, chosenFile(line))); }

const bool registered = registerEvent("salva", salva) && registerEvent("apri", apri);

} // namespace
} // namespace rz47::drive
