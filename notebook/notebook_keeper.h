// Keeps the pupil's notebook on the disk: restores it at the start, saves it
// whole after every experiment and model change, puts it aside under its
// date when the pupil starts a new one, and writes the hand-in. Shared by
// the game and the driver, so both make the same files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "notebook/notebook.h"
#include "notebook/notebook_json.h"
#include "notebook/notebook_store.h"

namespace rz47 {

// Whether two configurations are one machine: the same texts, cells and
// mechanism, and parameters equal but for a 1 the machine has since raised
// to 2 by dividing by it.
bool sameMachine(const Record& a, const Record& b);

// Which notebook of the folder a copy of the game keeps, and how the pupil
// calls a copy: a window of the desktop's game, a tab of the browser's page.
struct NotebookClaim {
    // None: the keeper finds out through the folder's lock files (see
    // NotebookHold): the first copy keeps "quaderno.json", the copies
    // started while it runs one notebook each beside it. Else the front end
    // found out on its own (the browser's tabs share no file system, but
    // the browser's locks): 0 "quaderno.json", n besideNotebookName(n), -1
    // none (every one is taken).
    std::optional<int> beside;
    bool tabs = false;
};

// The keeping's texts the pupil reads, in a window and in a tab.
struct CopyTexts {
    // The line under the machine of a copy keeping a notebook beside.
    std::string_view besideAnother;
    // Why a copy saves nothing, when every notebook beside is taken.
    std::string_view tooMany;
    // What the pupil calls a copy, one and more (both feminine, as the
    // phrases of keptExperimentsText need).
    std::string_view copy;
    std::string_view copies;
};
inline constexpr CopyTexts kWindowTexts{
    "Il gioco è già aperto in un'altra finestra: gli esperimenti che fai qui si salvano a parte e la "
    "prossima volta li ritrovi nel tuo quaderno",
    "il gioco è aperto in troppe finestre: chiudi quelle che non usi", "finestra", "finestre"};
inline constexpr CopyTexts kTabTexts{
    "Il gioco è già aperto in un'altra scheda: gli esperimenti che fai qui si salvano a parte e la "
    "prossima volta li ritrovi nel tuo quaderno",
    "il gioco è aperto in troppe schede: chiudi quelle che non usi", "scheda", "schede"};

// The kept notebook's experiments as the start's question counts them:
// `experiments` in all, `joined` of them from the notebooks of `copies`
// other copies joined to it at this start. "3 esperimenti", "3 esperimenti,
// compresi quelli dell'altra finestra", "3 esperimenti, compreso quello
// dell'altra finestra", "1 esperimento, fatto nell'altra finestra".
std::string keptExperimentsText(const CopyTexts& texts, std::size_t experiments, std::size_t joined, int copies);

// The start's question as the front ends lay it out: its text, closed by
// the mark that leads to the answers, then the answers as links, " oppure "
// between two. Screen readers call the line kStartQuestionName.
enum class StartAnswer { goOn, startNew, ok };
struct StartQuestion {
    std::string text;  // "Il quaderno del 30/12/2026 14:15 (3 esperimenti):"
    std::vector<StartAnswer> answers;  // none when there is nothing to ask
};
inline constexpr std::string_view kStartQuestionName = "quaderno di prima";
inline constexpr std::string_view kBetweenAnswers = " oppure ";
// "continualo", "comincia un quaderno nuovo", "va bene".
std::string_view answerCaption(StartAnswer answer);

class NotebookKeeper : private NotebookListener {
public:
    // Keeps `notebook` in `path` (the data folder's "quaderno.json" in the
    // game), or beside it while another copy of the game keeps that one (see
    // NotebookClaim); an empty path keeps nothing on the disk. The notebook
    // must outlive the keeper.
    NotebookKeeper(Notebook& notebook, std::string path, WallClock clock = systemMilliseconds,
                   NotebookClaim claim = {});
    ~NotebookKeeper() override;
    NotebookKeeper(const NotebookKeeper&) = delete;
    NotebookKeeper& operator=(const NotebookKeeper&) = delete;

    // At the start: what is kept at `path`. A notebook that cannot be read
    // is put aside (see loadStoredNotebook) and the keeper then never writes
    // over it.
    const StoredNotebook& stored() const { return m_stored; }
    // Whether there is a kept notebook with anything in it to go on with.
    bool canContinue() const;
    // Which notebook beside "quaderno.json" this copy keeps, from 1, as
    // another copy keeps that one; 0 when it keeps "quaderno.json"; -1 when
    // every one was taken, and it saves nothing. A copy beside never asks
    // of the kept notebook: its question() tells the pupil where the
    // experiments go.
    int beside() const { return m_beside; }
    // How many copies' notebooks were joined to the kept one at the start,
    // and how many experiments they brought.
    int joined() const { return m_joined.notebooks; }
    std::size_t joinedExperiments() const { return m_joined.experiments; }
    // What the start asks of the kept notebook, without the answers the
    // front end adds as links: "Il quaderno del 30/12/2026 14:15
    // (3 esperimenti)" when it can be continued; why it could not be read and
    // where it went when it was put aside; kept beside another copy's, where
    // the experiments go; empty when there is nothing to ask.
    std::string question() const;
    // The same with the answers it offers: go on or start anew for a
    // notebook to continue, ok for one put aside or kept beside.
    StartQuestion startQuestion() const;
    // The pupil's answer: go on with the kept notebook, or start a new one,
    // the kept one staying beside under its date (when it cannot be moved
    // there, the keeper then never writes over it).
    void continueStored();
    void startNew();
    // The dated file the old notebook went to after startNew(), or empty.
    const std::string& keptAs() const { return m_keptAs; }

    // The record the machine was loaded from, as the pupil's apri chose it.
    void recordLoaded(RecordOrigin origin) { m_origin = std::move(origin); }
    // The machine as a hand-in names it: the record it was loaded from while
    // the machine is still that record's, or the configuration of its own;
    // while no cell is chosen, that of the notebook continued.
    NotebookMachine machine() const;

    // The pupil's name, kept beside the notebook once given.
    const std::string& pupil() const { return m_pupil; }
    void setPupil(std::string name);

    // Saves now if anything changed since the last save; empty on success
    // (or nothing to do), the Italian reason otherwise. The front end calls
    // it once the experiment's outputs are on the screen.
    std::string saveIfChanged();

    // The same save in two steps, for a front end that writes off its
    // window's thread. takeSave() is the part that reads the notebook (and
    // puts a kept notebook aside first, as saveIfChanged does), on the
    // notebook's own thread: the file's contents, the notebook then counted
    // as saved; nothing when there is nothing to save, and `why` set when the
    // save is refused. The contents share the notebook's rows in blocks
    // copied once (see sharedFile), so taking them costs the same at any
    // length. writeSave() makes the file's text and writes it whole, on any
    // thread; when it fails, saveFailed() counts the notebook as changed
    // again.
    struct PendingSave {
        std::string path;
        SharedNotebookFile file;
    };
    std::optional<PendingSave> takeSave(std::string& why);
    static std::string writeSave(const PendingSave& save);
    void saveFailed() { m_changed = true; }
    bool changed() const { return m_changed; }
    const std::string& path() const { return m_path; }

    // The notebook as it stands, for a file.
    NotebookFile file(std::optional<std::int64_t> handedIn = std::nullopt) const;
    // Writes the hand-in to `path` under the pupil's name; empty on success,
    // the Italian reason otherwise. A file already at `path` is replaced only
    // when it is an earlier hand-in of this same notebook.
    std::string handIn(const std::string& path, const std::string& pupil);
    // Why the hand-in may not go to `path`, or empty when it may.
    std::string handInRefusal(const std::string& path) const;
    // The name the hand-in is proposed under in `folder`: the pupil's
    // "cognome-nome.rz47q", or "cognome-nome-2.rz47q" and on when that one
    // holds another file.
    std::string handInName(const std::string& folder, const std::string& pupil) const;

private:
    void notebookChanged() override { m_changed = true; }
    // The notebook as it stands, for a save. The blocks of rows and the
    // sections before the last are kept from one save to the next, as the
    // notebook changes neither until it is restored; the last section's
    // fields and the rows after its last full block are copied each time.
    SharedNotebookFile sharedFile();

    Notebook& m_notebook;
    std::string m_path;
    WallClock m_clock;
    NotebookHold m_hold;  // of the notebook at m_path, when the keeper found out itself
    const CopyTexts* m_texts = &kWindowTexts;
    int m_beside = 0;
    BesideJoin m_joined;
    // Why nothing is written, when m_mayWrite is false.
    std::string m_refusal = "il quaderno di prima non si è potuto mettere da parte: non lo sovrascrivo";
    StoredNotebook m_stored;
    std::string m_keptAs;
    std::optional<RecordOrigin> m_origin;
    std::optional<Record> m_continuedOn;  // the machine a continued notebook was kept with
    std::string m_pupil;
    std::int64_t m_started = 0;
    bool m_changed = false;
    bool m_mayWrite = true;  // false while the kept file could not be moved aside
    // Of each section, what sharedFile() took of it: its full blocks of
    // rows; once a section before the last, the section whole, head and all.
    std::vector<SharedSection> m_shared;
    std::uint64_t m_sharedRestores = 0;  // the notebook's restores() when m_shared was begun
};

// "30/12/2026 14:15": a moment of the notebook as the pupil reads it, in
// local time.
std::string shownTime(std::int64_t milliseconds);

// The machine a notebook was kept on, as the pupil and the teacher read it:
// "record 3 del file «classe.txt»: livello3 blu …" or "macchina nuova:
// livello3 blu …"; empty while no machine was chosen, which each reader
// words on its own.
std::string machineText(const NotebookMachine& machine);

// What a hand-in opened for reading shows above its table, line by line.
struct HandInHeading {
    std::string pupil;  // the pupil's name, "(senza nome)" when not given
    std::string machine;  // "Macchina: record 3 del file «classe.txt»: …"
    std::string when;  // "Iniziato il 30/12/2026 14:15, consegnato il 30/12/2026 16:02"
    // Every version of the model, section by section: "Sezione 1, versione 2
    // (30/12/2026 14:20): uscita 1 = x + 3; uscita 2 = uscita 1 * 2".
    std::vector<std::string> versions;
};
HandInHeading handInHeading(const NotebookFile& file);

// The hand-in's words, as both front ends show them.
struct HandInTexts {
    std::string_view handIn;  // its button, and the title of the dialogs that write one
    std::string_view handInTip;  // the button's tip
    std::string_view askPupil;  // the label of the pupil's name, asked once
    std::string_view open;  // the button and the dialog that open one to look at
};
inline constexpr HandInTexts kHandInTexts{"consegna", "Scrive il quaderno in un file da dare all'insegnante (Ctrl+S)",
                                          "Il tuo nome, cognome e poi nome (Rossi Anna):", "apri consegna"};
// The title of a hand-in opened to look at: "consegna: rossi-anna.rz47q".
std::string handInTitle(std::string_view name);

// The notices of the keeping, as both front ends show them; a file is
// named without its folder.
// "Il quaderno non è stato salvato: <why>."
std::string notSavedNotice(std::string_view why);
// After startNew(): "Il quaderno di prima resta in «quaderno-2026-12-30-1415.json»."
std::string keptAsNotice(const std::string& keptAs);
// After work begun before the start's question was answered, which made
// the notebook a new one: "Quaderno nuovo; quello di prima resta in «…»."
std::string startedAnewNotice(const std::string& keptAs);
// "Quaderno consegnato: rossi-anna.rz47q", or "Il quaderno non è stato
// consegnato: <why>."
std::string handedInNotice(const std::string& path);
std::string notHandedInNotice(std::string_view why);
// A hand-in to be looked at that could not be read: "«rotto.rz47q» non si
// può aprire: <why>."
std::string cannotOpenNotice(std::string_view name, std::string_view why);

// A hand-in's file name from the pupil's name: "Rossi Anna" gives
// "rossi-anna.rz47q"; letters and digits kept, everything else a dash.
std::string handInFileName(const std::string& pupil);

}  // namespace rz47
