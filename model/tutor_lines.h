// What the tutor says and does in answer to the machine's controls and after
// each experiment. The texts go to the tutor exactly as written here, speech
// tags included; the tutor turns the tags into pauses.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "model/ports.h"

namespace rz47 {

struct TutorRequest {
    enum class Kind { speak, play };
    Kind kind;
    std::string_view text;  // the words to speak, or the animation to play
    TutorStep step = TutorStep::none;  // the step an instruction asks for
};

constexpr TutorRequest speakLine(std::string_view text, TutorStep step = TutorStep::none)
{
    return {TutorRequest::Kind::speak, text, step};
}
constexpr TutorRequest playAnimationNamed(std::string_view name, TutorStep step = TutorStep::none)
{
    return {TutorRequest::Kind::play, name, step};
}

inline constexpr std::string_view kLevelPickedLine =
    R"(..Ok baby.\pau=500\.Adesso scegli un colore dal menù ingranaggi)";

inline constexpr std::array<TutorRequest, 3> kGearPickedRequests = {
    playAnimationNamed("congratulate"),
    speakLine(R"(\pau=500\....Bravo.\pau=500\ Adesso devi inserire i dati,per farlo agisci sul cursore.)",
              TutorStep::setInput),
    playAnimationNamed("gestureleft", TutorStep::setInput),
};

inline constexpr std::string_view kFirstInputLine =
    R"(OK!...OK!\pau=500\..benissimo,ora clicca sul pulsante esperimento.)";

// "esperimento" pressed before the input was set: the machine does nothing,
// and the line under it says what to do first.
inline constexpr std::string_view kNoInputHint =
    "Prima scegli il valore di ingresso con il cursore, poi premi esperimento.";

// A text typed into a box that is no entry of its list: the machine knows
// only the entries.
inline constexpr std::string_view kUnlistedLevelHint =
    "Il livello scritto non è nell'elenco: scegli dall'elenco del menù Livello.";
inline constexpr std::string_view kUnlistedGearHint =
    "Il colore scritto non è nell'elenco: scegli dall'elenco del menù Ingranaggi.";

// The machine of a record: what the pupil is told on loading it and, once,
// on leaving it by a pick that draws a new configuration.
std::string recordOnHint(const std::string& name);
std::string recordLeftHint(const std::string& name);
std::string recordLeftPhrase(const std::string& name);

// A run that computed nothing: what is missing, said by the tutor and shown
// under the machine in place of the comment on the experiment. The step is
// what the pupil has to do, so the line is dropped once done.
struct MissingStep {
    TutorStep step;
    std::string_view text;
};
inline constexpr MissingStep kMissingLevel = {
    TutorStep::chooseLevel, "La macchina non ha calcolato niente: manca il livello. Scegline uno dal menù Livello."};
inline constexpr MissingStep kMissingGear = {
    TutorStep::chooseGear,
    "La macchina non ha calcolato niente: manca il colore degli ingranaggi. Sceglilo dal menù Ingranaggi."};
// Level and colour are there, but the colour was not picked from its list
// while a level was set, so the machine has not prepared its calculation.
inline constexpr MissingStep kMissingCells = {
    TutorStep::chooseGear, "La macchina non ha calcolato niente: scegli di nuovo il colore dal menù Ingranaggi."};
// A level other than the one the cells were chosen for: its table would run
// on cells drawn for another level.
inline constexpr MissingStep kMissingCellsForLevel = {
    TutorStep::chooseGear,
    "La macchina non ha calcolato niente: hai cambiato livello. Adesso scegli un colore dal menù Ingranaggi."};
// Only a record can leave the machine without a mechanism; a new one drawn,
// or a record that brings one, makes the call stale.
inline constexpr MissingStep kMissingMechanism = {
    TutorStep::drawMechanism, "La macchina non ha calcolato niente: premi \"cambia meccanismo di calcolo\"."};

// The comment after experiment n is kExperimentComments[n - 1] for n from 1
// to 5; every later experiment gets kLaterExperimentComment. A newer
// experiment's comment drops the lines of an older one still waiting.
constexpr TutorRequest commentLine(std::string_view text) { return speakLine(text, TutorStep::commentOnRun); }

inline constexpr std::array<TutorRequest, 2> kComment1 = {
    commentLine(
        R"(\pau=550\Guarda,la macchina ha prodotto due output,eseguendo dei calcoli,con il valore che hai inserito.)"),
    commentLine(
        R"(\pau=600\ Devi scoprire i tipi di calcolo.Per farlo puoi ripetere piu' volte l'esperimento inserendo dati diversi)"),
};
inline constexpr std::array<TutorRequest, 1> kComment2 = {
    commentLine(R"(\pau=500\ Vedi....... al variare dell'input.....cambiano gli output...)"),
};
// Its first line invites the pupil to write a model: a pupil who has one in
// force in the notebook has done so, and does not hear it. The newer
// experiment's comment drops it as it drops the other lines.
inline constexpr std::array<TutorRequest, 3> kComment3 = {
    speakLine(R"(\pau=500\prova a costruire un modello per prevedere i vari output)", TutorStep::buildModel),
    commentLine("......Ricorda.......il tuo modello è valido se riesci a prevedere più output"),
    commentLine(".......basta una sola previsione sbagliata che rende il nostro modello inaffidabile!"),
};
inline constexpr std::array<TutorRequest, 1> kComment4 = {
    commentLine(
        R"(\pau=500\Ricorda!.....nessuno ti dirà  se il tuo modello è valido,tantomeno io o la macchina....\pau=550\Solo piu' conferme rendono il tuo modello affidabile.)"),
};
inline constexpr std::array<TutorRequest, 2> kComment5 = {
    commentLine(
        "Quando hai fiducia nel modello trovato,prova a cambiare meccanismo di calcolo,per scoprire nuovi modelli"),
    commentLine(
        "Ricorda......puoi cambiare meccanismo di calcolo.... scegliendo un colore diverso...oppure cliccando su nuovo meccanismo di calcolo"),
};
inline constexpr std::array<TutorRequest, 1> kLaterExperimentComment = {
    playAnimationNamed("processing", TutorStep::commentOnRun),
};

inline constexpr std::array<std::span<const TutorRequest>, 5> kExperimentComments = {
    kComment1, kComment2, kComment3, kComment4, kComment5,
};

// The comment for the experiment with this number (1 or more).
constexpr std::span<const TutorRequest> experimentComment(int number)
{
    if (number >= 1 && number <= static_cast<int>(kExperimentComments.size()))
        return kExperimentComments[static_cast<std::size_t>(number - 1)];
    return kLaterExperimentComment;
}

// Besides the experiments' comments, every line the machine has Bix say, on
// its own or in a list of requests: his balloon needs room beside him for
// the largest of them all (tutor::balloonLines(), with his introduction's).
inline constexpr std::array<std::string_view, 7> kSpokenLines = {
    kLevelPickedLine,   kFirstInputLine,            kMissingLevel.text,     kMissingGear.text,
    kMissingCells.text, kMissingCellsForLevel.text, kMissingMechanism.text,
};
inline constexpr std::array<std::span<const TutorRequest>, 2> kSpokenRequests = {
    kGearPickedRequests,
    kLaterExperimentComment,
};

}  // namespace rz47
