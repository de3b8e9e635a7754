// The driver's notebook lines, as the pupil works in the notebook (only when
// the driver records it, with --quaderno FILE):
// {"event":"modello","uscita1":"x + 5","uscita2":"uscita 1 × 2"} writes the
// model (a missing formula is an empty one; a formula the notebook refuses
// is the line's error), and {"event":"consegna","file":PATH,"alunno":NAME}
// hands the notebook in (the pupil's name kept from before when the line
// gives none); a file that could not be written is told under "message".
#include <string>

#include "notebook/expression.h"
#include "tools/drive_events.h"

namespace rz47::drive {
namespace {

Notebook& notebookOf(LineContext& line)
{
    if (!line.notebook)
        throw LineError("the notebook is recorded only when rz47-drive runs with --quaderno FILE");
    return *line.notebook;
}

void modello(LineContext& line)
{
    const ModelEdit edit = notebookOf(line).setModel(line.textOr("uscita1", ""), line.textOr("uscita2", ""));
    if (edit.accepted)
        return;
    std::string why;
    for (std::size_t i = 0; i < kOutputs; ++i)
        if (edit.parses[i].error) {
            if (!why.empty())
                why += "; ";
            why += "uscita " + std::to_string(i + 1) + ": " + formulaErrorText(*edit.parses[i].error);
        }
    throw LineError(why);
}

void consegna(LineContext& line)
{
    notebookOf(line);
    const std::string file = line.text("file");
    const std::string pupil = line.textOr("alunno", line.keeper->pupil());
    if (pupil.empty())
        throw LineError("missing alunno: the pupil's name is not known yet");
    if (const std::string why = line.keeper->handIn(file, pupil); !why.empty())
        line.replyText("message", "Il quaderno non è stato consegnato: " + why + ".");
}

const bool registered = registerEvent("modello", modello) && registerEvent("consegna", consegna);

}  // namespace
}  // namespace rz47::drive
