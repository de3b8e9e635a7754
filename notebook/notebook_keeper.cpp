/*
 * Ties the running notebook to its file on disk. The constructor settles which file this copy may
 * write and loads the one kept there; the pupil's answer then leads to continueStored or startNew,
 * and a first save with work in it counts as starting anew. Saving has two halves: takeSave
 * gathers a picture of the notebook that shares unchanged rows with earlier ones, and writeSave
 * turns it into text using nothing but that picture. Handing in writes a full copy elsewhere,
 * after checking what already stands there. The free functions make the Italian texts shown around
 * these steps.
 */
#include "notebook/notebook_keeper.h"

#include <cctype>
#include <cstddef>
#include <memory>
#include <utility>

#include "records/record_format.h"

namespace rz47 {

namespace {

// "a.json" gives ".", "/a.json" gives "/" and "x/a.json" gives "x", so the result can be used as a
// folder in each case.
std::string folderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The values 1 and 2 count as equal to each other and no other pair does: 1 matches 2, but 2 does
// not match 3.
bool sameParameter(std::int16_t a, std::int16_t b) { return a == b || (a == 1 && b == 2) || (a == 2 && b == 1); }

// The rows a block shared with the saves holds.
constexpr std::size_t kSharedRows = 128;

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is returned.
std::string fileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string trimmed(std::string text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.back()))
        text.pop_back();
    std::size_t from = 0;
    while (from < text.size() && blank(text[from]))
        ++from;
    return text.substr(from);
}

}  // namespace

// Looser than comparing the records with ==, because p1 and p2 go through sameParameter. All other
// fields must match exactly.
bool sameMachine(const Record& a, const Record& b)
{
    return a.level == b.level && a.gear == b.gear && a.row1 == b.row1 && a.col1 == b.col1 && a.row2 == b.row2 &&
           a.col2 == b.col2 && a.mechanism == b.mechanism && sameParameter(a.p1, b.p1) && sameParameter(a.p2, b.p2);
}

// Members are initialised in the order the class declares them, so m_clock has to be declared
// before m_started, which already calls it.
NotebookKeeper::NotebookKeeper(Notebook& notebook, std::string path, WallClock clock, NotebookClaim claim)
    : m_notebook(notebook), m_path(std::move(path)), m_clock(std::move(clock)),
      m_texts(claim.tabs ? &kTabTexts : &kWindowTexts), m_started(m_clock())
{
    // The notebook is held by reference and knows this object as a listener until the destructor,
    // so it must outlive the keeper.
    m_notebook.addListener(this);
    m_changed = m_notebook.rowCount() > 0 || m_notebook.hasModel();
    if (m_path.empty())
        return;
    const std::string folder = folderOf(m_path);
    // The number of the notebook decides the rest: 0 is the plain one, above 0 one beside it,
    // below 0 none free. A number that comes with the claim is taken as it is, and no hold is
    // taken here.
    if (claim.beside) {
        m_beside = *claim.beside;
    } else {
        m_hold = NotebookHold::take(folder, kStoredNotebookName);
        // Where the file system keeps no locks, the copy cannot tell whether
        // another runs: it keeps "quaderno.json" as a lone copy does.
        if (m_hold.state() == NotebookHold::State::heldElsewhere) {
            std::optional<BesideHold> beside = holdFreeBesideNotebook(folder);
            m_beside = beside ? beside->number : -1;
            if (beside)
                m_hold = std::move(beside->hold);
        }
    }
    if (m_beside < 0) {
        // Every notebook beside is taken: this copy writes over none.
        m_mayWrite = false;
        m_refusal = std::string(m_texts->tooMany);
    }
    // The plain file belongs to another copy, so from here on each save of this one goes to the
    // numbered name in the same folder.
    if (m_beside > 0)
        m_path = folder + "/" + besideNotebookName(m_beside);
    // Only the copy that has the plain notebook loads it and joins the ones beside it. A copy
    // beside therefore has nothing stored to continue.
    if (m_beside == 0 && m_mayWrite) {
        m_stored = loadStoredNotebook(folder, m_clock());
        m_joined = joinBesideNotebooks(folder, m_stored, !claim.beside);
    }
    // With no path to show for it, the unreadable file is still in its place, and a save would
    // destroy it.
    if (m_stored.status == StoredNotebook::Status::setAside && m_stored.asidePath.empty())
        m_mayWrite = false;
    if (m_stored.status == StoredNotebook::Status::found)
        m_pupil = m_stored.file.pupil;
    // The name in the kept notebook comes first; the separate name file is read only if that gave
    // none.
    if (m_pupil.empty()) {
        if (const auto name = readWholeFile(folderOf(m_path) + "/" + std::string(kPupilNameFile), 4096))
            m_pupil = trimmed(*name);
    }
}

NotebookKeeper::~NotebookKeeper() { m_notebook.removeListener(this); }

bool NotebookKeeper::canContinue() const
{
    if (m_stored.status != StoredNotebook::Status::found)
        return false;
    // A kept notebook with neither experiments nor versions is not worth a question, so question()
    // stays silent about it.
    for (const NotebookSection& section : m_stored.file.sections)
        if (!section.rows.empty() || !section.versions.empty())
            return true;
    return false;
}

void NotebookKeeper::continueStored()
{
    if (m_stored.status != StoredNotebook::Status::found)
        return;
    NotebookFile& file = m_stored.file;
    // The old start time is taken over because it is what identifies a notebook: with a new one,
    // handInRefusal would take the pupil's own earlier hand-in for someone else's.
    m_started = file.started;
    if (!file.pupil.empty())
        m_pupil = file.pupil;
    m_origin = file.machine.origin;
    m_continuedOn = file.machine.configuration;
    m_notebook.restore(std::move(file.sections), file.model);
    // The sections have been moved out, so the rest is emptied as well. With the status at none,
    // takeSave no longer holds the file back, and the next save writes over it with the continued
    // notebook.
    file = NotebookFile{};
    m_stored.status = StoredNotebook::Status::none;
    m_changed = true;
}

void NotebookKeeper::startNew()
{
    if (m_stored.status == StoredNotebook::Status::found && !m_path.empty()) {
        // Needs the start time of the kept notebook, so it comes before m_stored is cleared below.
        m_keptAs = keepUnderDate(folderOf(m_path), m_stored.file.started);
        // Still in its place: the new notebook is not written over it.
        if (m_keptAs.empty())
            m_mayWrite = false;
    }
    m_stored = StoredNotebook{};
}

NotebookMachine NotebookKeeper::machine() const
{
    NotebookMachine machine;
    machine.configuration = m_notebook.configuration();
    // The origin is named only while the machine still matches the record it came from. If the
    // pupil loads a record and then changes its gear, the configuration goes out alone, as a new
    // machine.
    if (m_origin && machine.configuration && sameMachine(m_origin->record, *machine.configuration))
        machine.origin = m_origin;
    if (machine.configuration)
        return machine;
    // No cell chosen on the game's machine yet: the notebook is still on the
    // machine the pupil last set, the record loaded or the one it was kept with.
    machine.origin = m_origin;
    if (m_origin)
        machine.configuration = m_origin->record;
    else
        machine.configuration = m_continuedOn;
    return machine;
}

void NotebookKeeper::setPupil(std::string name)
{
    // Trimmed before comparing, so blanks added around the same name neither mark a change nor
    // write the name file. That file is written at once, the notebook only at the next save.
    name = trimmed(std::move(name));
    if (name == m_pupil)
        return;
    m_pupil = std::move(name);
    m_changed = true;
    if (!m_path.empty() && m_mayWrite)
        writeWholeFile(folderOf(m_path) + "/" + std::string(kPupilNameFile), m_pupil + "\n");
}

NotebookFile NotebookKeeper::file(std::optional<std::int64_t> handedIn) const
{
    return notebookFile(m_notebook, m_pupil, m_started, machine(), handedIn);
}

std::string NotebookKeeper::saveIfChanged()
{
    std::string why;
    const std::optional<PendingSave> pending = takeSave(why);
    if (!pending)
        return why;
    why = writeSave(*pending);
    // takeSave has already cleared m_changed, so a failed write must be reported here. A caller
    // that uses takeSave and writeSave by itself has the same duty.
    if (!why.empty())
        saveFailed();
    return why;
}

std::optional<NotebookKeeper::PendingSave> NotebookKeeper::takeSave(std::string& why)
{
    // An empty result has two meanings, told apart by why: empty when there is nothing to save,
    // filled when saving is refused.
    why.clear();
    if (!m_changed || m_path.empty())
        return std::nullopt;
    // While the pupil has not said whether to go on with the kept notebook,
    // it stays as it is; work begun meanwhile is a new notebook, and the
    // kept one goes beside it under its date.
    if (m_stored.status == StoredNotebook::Status::found) {
        if (m_notebook.rowCount() == 0 && !m_notebook.hasModel())
            return std::nullopt;
        // May find that the kept file cannot be moved away and clear m_mayWrite, so the test of
        // that flag has to come after.
        startNew();
    }
    if (!m_mayWrite) {
        why = m_refusal;
        return std::nullopt;
    }
    // Cleared when the picture is taken and not when it has been written, so a change made during
    // the write, such as a new pupil's name, sets it again and goes into the next save. After a
    // refusal it stays set.
    m_changed = false;
    return PendingSave{m_path, sharedFile()};
}

SharedNotebookFile NotebookKeeper::sharedFile()
{
    const std::vector<NotebookSection>& sections = m_notebook.sections();
    // The blocks kept from earlier saves hold only as long as rows are added at the end. After a
    // restore, or with fewer sections than before, they may show another notebook and are dropped.
    if (m_sharedRestores != m_notebook.restores() || m_shared.size() > sections.size()) {
        m_shared.clear();
        m_sharedRestores = m_notebook.restores();
    }
    m_shared.resize(sections.size());
    SharedNotebookFile shared;
    shared.file = notebookFileHead(m_notebook, m_pupil, m_started, machine());
    shared.sections.reserve(sections.size());
    using Block = std::vector<NotebookRow>;
    for (std::size_t si = 0; si < sections.size(); ++si) {
        SharedSection& kept = m_shared[si];
        // A head is kept only for a section that already has another after it, so such a section
        // is shared whole and nothing of it is copied again.
        if (kept.head) {
            shared.sections.push_back(kept);
            continue;
        }
        const NotebookSection& section = sections[si];
        const std::vector<NotebookRow>& rows = section.rows;
        // Adds only blocks that have become full since the last save. With 300 rows there are two
        // of 128 and 44 rows are left over; at 400 rows a third block is added, as 3 * 128 = 384,
        // and 16 are left.
        while ((kept.rows.size() + 1) * kSharedRows <= rows.size()) {
            const auto from = rows.begin() + static_cast<std::ptrdiff_t>(kept.rows.size() * kSharedRows);
            kept.rows.push_back(std::make_shared<const Block>(from, from + kSharedRows));
        }
        // Copies the pointers and not the rows. The leftover rows go into now alone, because in
        // the cache a short block would upset the count of full ones.
        SharedSection now = kept;
        const std::size_t rest = kept.rows.size() * kSharedRows;
        if (rest < rows.size())
            now.rows.push_back(
                std::make_shared<const Block>(rows.begin() + static_cast<std::ptrdiff_t>(rest), rows.end()));
        // The fields are copied one by one to leave out the rows. A field added to NotebookSection
        // has to be added here too, or the saved file would lack it.
        auto head = std::make_shared<NotebookSection>();
        head->number = section.number;
        head->cause = section.cause;
        head->machine = section.machine;
        head->configuration = section.configuration;
        head->versions = section.versions;
        head->streak = section.streak;
        head->streakInputs = section.streakInputs;
        head->lastCheck = section.lastCheck;
        now.head = std::move(head);
        // Must come before now is moved away. The short last block may go into the cache here,
        // because the head now set keeps the loop above from running again for this section.
        if (si + 1 < sections.size())
            kept = now;
        shared.sections.push_back(std::move(now));
    }
    return shared;
}

std::string NotebookKeeper::writeSave(const PendingSave& save) { return writeWholeFile(save.path, notebookJson(save.file)); }

std::string NotebookKeeper::handIn(const std::string& path, const std::string& pupil)
{
    // First, so that the name is in the copy handed in. m_mayWrite is not asked here: a notebook
    // that cannot be saved in its own place can still be handed in.
    setPupil(pupil);
    if (std::string refused = handInRefusal(path); !refused.empty())
        return refused;
    return writeWholeFile(path, notebookJson(file(m_clock())));
}

std::string NotebookKeeper::handInRefusal(const std::string& path) const
{
    // Handing in again after more experiments replaces the earlier hand-in,
    // which is the same notebook, begun at the same moment; the record file,
    // the teacher's files or another pupil's hand-in of the same name stay.
    bool missing = false;
    const NotebookRead there = readNotebookFile(path, &missing);
    if (missing)
        return {};
    const std::string name = "«" + fileName(path) + "»";
    if (there.status != NotebookRead::Status::ok)
        return "c'è già un file " + name + " che non è un quaderno consegnato: non viene sostituito, scegli un altro nome";
    // The start time, to the millisecond, decides whether it is the same notebook; the pupil's
    // name serves only for the message.
    if (there.file.started != m_started)
        return name + " è la consegna di un altro quaderno (" +
               (there.file.pupil.empty() ? std::string("senza nome") : there.file.pupil) + ", iniziato il " +
               shownTime(there.file.started) + "): non viene sostituita, scegli un altro nome";
    return {};
}

std::string NotebookKeeper::handInName(const std::string& folder, const std::string& pupil) const
{
    // handInFileName always ends in kHandInSuffix, so the suffix can be cut off by length. The
    // names tried are "rossi-anna.rz47q", then "rossi-anna-2.rz47q" and so on up to 99, and the
    // first one not refused is taken.
    const std::string first = handInFileName(pupil);
    const std::string stem = first.substr(0, first.size() - kHandInSuffix.size());
    for (int n = 1; n < 100; ++n) {
        const std::string name = n == 1 ? first : stem + "-" + std::to_string(n) + std::string(kHandInSuffix);
        if (handInRefusal(folder + "/" + name).empty())
            return name;
    }
    return first;  // the refusal will tell why, when the pupil keeps it
}

std::string handInTitle(std::string_view name) { return std::string(kHandInTexts.handIn) + ": " + std::string(name); }

// The reason is set in the middle of a sentence that gets its full stop here, so the texts passed
// as why should not end in one. The same goes for the other notices that take a why.
std::string notSavedNotice(std::string_view why) { return "Il quaderno non è stato salvato: " + std::string(why) + "."; }

std::string keptAsNotice(const std::string& keptAs)
{
    return "Il quaderno di prima resta in «" + fileName(keptAs) + "».";
}

std::string startedAnewNotice(const std::string& keptAs)
{
    return "Quaderno nuovo; quello di prima resta in «" + fileName(keptAs) + "».";
}

std::string handedInNotice(const std::string& path) { return "Quaderno consegnato: " + fileName(path); }

std::string notHandedInNotice(std::string_view why)
{
    return "Il quaderno non è stato consegnato: " + std::string(why) + ".";
}

std::string cannotOpenNotice(std::string_view name, std::string_view why)
{
    return "«" + std::string(name) + "» non si può aprire: " + std::string(why) + ".";
}

std::string handInFileName(const std::string& pupil)
{
    // "Rossi Anna" is surname then name, as a class list writes it.
    std::string name;
    // Any run of other characters becomes a single dash, and none is put at the start: "Rossi
    // Anna" gives "rossi-anna". The unsigned char is needed because isalnum and tolower are not
    // defined for negative values.
    for (std::size_t i = 0; i < pupil.size(); ++i) {
        const auto c = static_cast<unsigned char>(pupil[i]);
        if (c >= 0x80) {
            name += static_cast<char>(c);  // UTF-8 letters stay as they are
        } else if (std::isalnum(c)) {
            name += static_cast<char>(std::tolower(c));
        } else if (!name.empty() && name.back() != '-') {
            name += '-';
        }
    }
    // Well under the 255 bytes a file name may take, cut between letters
    // (never inside a UTF-8 one), so that any name the pupil types can be
    // written, and "-2" added.
    constexpr std::size_t kLongest = 80;
    if (name.size() > kLongest) {
        std::size_t cut = kLongest;
        // name[cut] is the first byte dropped. While it is a continuation byte (10xxxxxx) the cut
        // would split a letter, so it moves back: a two-byte letter at bytes 79 and 80 gives cut =
        // 79 and goes entirely.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.resize(cut);
    }
    // After the cut, because shortening can leave a dash at the end. A name with no letters or
    // digits, such as "...", ends up empty and becomes "quaderno".
    while (!name.empty() && name.back() == '-')
        name.pop_back();
    if (name.empty())
        name = "quaderno";
    return name + std::string(kHandInSuffix);
}

std::string shownTime(std::int64_t milliseconds)
{
    const std::string stamp = localStamp(milliseconds);  // 2026-12-30-1415
    // Cuts the stamp by position, so it relies on the form shown above, with four digits of year:
    // that example gives "30/12/2026 14:15". This is local time, while isoTime writes UTC.
    return stamp.substr(8, 2) + "/" + stamp.substr(5, 2) + "/" + stamp.substr(0, 4) + " " + stamp.substr(11, 2) +
           ":" + stamp.substr(13, 2);
}

std::string machineText(const NotebookMachine& machine)
{
    // The origin is asked first because a machine from a record has a configuration as well and
    // would otherwise be called new.
    if (machine.origin)
        return "record " + std::to_string(machine.origin->number) + " del file «" + machine.origin->file +
               "»: " + recordText(machine.origin->record);
    if (machine.configuration)
        return "macchina nuova: " + recordText(*machine.configuration);
    return {};
}

HandInHeading handInHeading(const NotebookFile& file)
{
    HandInHeading heading;
    heading.pupil = file.pupil.empty() ? "(senza nome)" : file.pupil;
    const std::string machine = machineText(file.machine);
    heading.machine = "Macchina: " + (machine.empty() ? "nessuna macchina scelta" : machine);
    heading.when = "Iniziato il " + shownTime(file.started);
    if (file.handedIn)
        heading.when += ", consegnato il " + shownTime(*file.handedIn);
    for (const NotebookSection& section : file.sections)
        for (const ModelVersion& v : section.versions)
            heading.versions.push_back("Sezione " + std::to_string(section.number) + ", versione " +
                                       std::to_string(v.number) + " (" + shownTime(v.at) +
                                       "): uscita 1 = " + v.formulas[0] + "; uscita 2 = " + v.formulas[1]);
    return heading;
}

std::string NotebookKeeper::question() const
{
    // The order matters: a copy beside another has loaded nothing, and a notebook set aside cannot
    // be continued. The texts end without a mark, which startQuestion adds.
    if (m_beside > 0)
        return std::string(m_texts->besideAnother);
    if (m_stored.status == StoredNotebook::Status::setAside) {
        const std::string where =
            m_stored.asidePath.empty()
                ? "è rimasto dov'era e non verrà sovrascritto"
                : "è stato messo da parte in «" + fileName(m_stored.asidePath) + "»";
        return "Il quaderno di prima non si può leggere (" + m_stored.why + "): " + where;
    }
    if (!canContinue())
        return {};
    std::size_t rows = 0;
    for (const NotebookSection& section : m_stored.file.sections)
        rows += section.rows.size();
    return "Il quaderno del " + shownTime(m_stored.file.started) + " (" +
           keptExperimentsText(*m_texts, rows, m_joined.experiments, m_joined.notebooks) + ")";
}

StartQuestion NotebookKeeper::startQuestion() const
{
    StartQuestion asked{question(), {}};
    if (asked.text.empty())
        return asked;
    // The same two cases as in question(), so a notice ends in a full stop with one answer, and
    // the real question ends in a colon with two.
    if (m_beside > 0 || m_stored.status == StoredNotebook::Status::setAside) {
        asked.text += ".";
        asked.answers = {StartAnswer::ok};
    } else {
        asked.text += ":";
        asked.answers = {StartAnswer::goOn, StartAnswer::startNew};
    }
    return asked;
}

std::string_view answerCaption(StartAnswer answer)
{
    switch (answer) {
    case StartAnswer::goOn: return "continualo";
    case StartAnswer::startNew: return "comincia un quaderno nuovo";
    case StartAnswer::ok: return "va bene";
    }
    // Reached only by a value outside the enum. The switch has no default, so compilers that check
    // enum switches can point out a new answer without a caption.
    return {};
}

std::string keptExperimentsText(const CopyTexts& texts, std::size_t experiments, std::size_t joined, int copies)
{
    const bool one = experiments == 1;
    std::string text = std::to_string(experiments) + (one ? " esperimento" : " esperimenti");
    // A copy joined with its model alone brought no experiment to speak of.
    if (joined == 0 || copies <= 0)
        return text;
    // The articles around these words are feminine, so copy and copies must be feminine nouns,
    // singular and plural.
    const std::string copy(texts.copy);
    const std::string others(texts.copies);
    // With 1 experiment, joined from one copy, the text is "1 esperimento, fatto nell'altra" and
    // the word for the copy.
    if (joined >= experiments) {
        // Every experiment came from other copies: where they were made.
        if (copies == 1)
            return text + (one ? ", fatto nell'altra " : ", fatti nell'altra ") + copy;
        return text + (one ? ", fatto in un'altra " + copy : ", fatti nelle altre " + others);
    }
    // Here at least one experiment is the notebook's own, so the total is 2 or more. 5 experiments
    // with 2 joined from one copy give "5 esperimenti, compresi quelli dell'altra" and the word.
    if (joined == 1)
        return text + ", compreso quello " + (copies == 1 ? "dell'altra " + copy : "di un'altra " + copy);
    return text + ", compresi quelli " + (copies == 1 ? "dell'altra " + copy : "delle altre " + others);
}

}  // namespace rz47
