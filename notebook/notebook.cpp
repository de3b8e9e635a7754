/*
 * Records the pupil's experiments in sections, judges each one against the predictions pending at
 * the run, and words the outcome in Italian. Changes to the machine arrive through
 * configurationChanged() and experimentDone(), which open a new section when needed; the last
 * section takes the new rows, versions and streak. setModel() and inputChanged() fill m_pending
 * from the formulas in force, setPrediction() overwrites it by hand, and experimentDone() consumes
 * it, scores the model's version, stores the row and fills it again. The section list is kept
 * non-empty, because nearly all members reach for its last element. The free functions only turn a
 * section or version into text.
 */
#include "notebook/notebook.h"

#include <algorithm>
#include <chrono>

namespace rz47 {

namespace {

// Heading tails, indexed by SectionCause; the first section needs none.
constexpr std::array<std::string_view, 6> kCauseTexts = {
    "", "nuovo meccanismo di calcolo", "ingranaggi scelti", "record caricato", "livello cambiato", "colore cambiato",
};

// The level and gear text causes have no counterpart here, since experimentDone() finds those by
// comparing records. A value outside the enumeration falls through to the mechanism cause.
SectionCause causeOf(ConfigurationChange change)
{
    switch (change) {
    case ConfigurationChange::newMechanism: return SectionCause::mechanism;
    case ConfigurationChange::gearPicked: return SectionCause::gears;
    case ConfigurationChange::recordLoaded: return SectionCause::record;
    }
    return SectionCause::mechanism;
}

// Has to run before the row's input joins the streak, or a first success at an input would find
// itself there and count as repeated. The order of the tests matters too: one wrong verdict
// refutes the run even if the other output was not predicted, and one missing verdict leaves it
// unjudged even if the other is right.
CheckOutcome check(const NotebookRow& row, const NotebookSection& section)
{
    const auto& v = row.verdicts;
    if (std::find(v.begin(), v.end(), Verdict::wrong) != v.end())
        return CheckOutcome::refuted;
    if (!std::all_of(v.begin(), v.end(), [](Verdict x) { return x == Verdict::right; }))
        return CheckOutcome::unjudged;
    const auto& seen = section.streakInputs;
    return std::find(seen.begin(), seen.end(), row.record.input) != seen.end() ? CheckOutcome::repeated
                                                                               : CheckOutcome::confirmed;
}

}  // namespace

std::string sectionHeading(const NotebookSection& section)
{
    std::string heading = "Sezione " + std::to_string(section.number);
    // The enumerator's value is the index, so the table must keep the order of SectionCause and
    // gain an entry whenever the enumeration does.
    const std::string_view tail = kCauseTexts[static_cast<std::size_t>(section.cause)];
    if (!tail.empty())
        heading += " — " + std::string(tail);
    // The dash comes once, before whichever part is first: a first section on a named machine
    // reads "Sezione 1 — record 2 di classe.txt", while a later one puts a colon between cause and
    // machine.
    if (!section.machine.empty())
        heading += (tail.empty() ? " — " : ": ") + section.machine;
    return heading;
}

std::string streakText(const NotebookSection& section)
{
    return "Previsioni giuste di fila: " + std::to_string(section.streak);
}

namespace {

std::string joined(const std::vector<int>& numbers)
{
    std::string text;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        // The separator goes in front of a number, and the last number gets " e ". For 3, 8, 12
        // the index 1 gives ", " and the index 2, where 2 + 1 equals the size, gives " e ": "3, 8
        // e 12". A single number gets none.
        if (i > 0)
            text += i + 1 == numbers.size() ? " e " : ", ";
        text += std::to_string(numbers[i]);
    }
    return text;
}

// "agli ingressi 3, 8 e 12" or "all'ingresso 3".
std::string atInputs(const std::vector<int>& inputs)
{
    return (inputs.size() == 1 ? "all'ingresso " : "agli ingressi ") + joined(inputs);
}

std::string streakFacts(const NotebookSection& section)
{
    // With no streak there are no inputs to list, and atInputs() would end in a bare "agli
    // ingressi ". Otherwise the list has one input per counted run, as experimentDone() grows both
    // together.
    if (section.streak == 0)
        return "";
    return "Entrambe le uscite come previsto " + atInputs(section.streakInputs) + ".";
}

// "l'uscita 2 è stata 3, la previsione era 4" for every output predicted wrong.
std::string missedFacts(const NotebookRow& row)
{
    const std::array<const std::string*, kOutputs> shown = {&row.record.out1, &row.record.out2};
    std::string text;
    for (std::size_t i = 0; i < kOutputs; ++i) {
        if (row.verdicts[i] != Verdict::wrong)
            continue;
        if (!text.empty())
            text += "; ";
        // Dereferencing the prediction relies on a wrong verdict being given only to an output
        // that had one. Outputs are numbered from 1 for the pupil, so index 0 is "uscita 1".
        text += "l'uscita " + std::to_string(i + 1) + " è stata " + *shown[i] + ", la previsione era " +
                predictionText(*row.predictions[i]);
    }
    return text;
}

}  // namespace

std::string factsText(const NotebookSection& section)
{
    // The outcomes that quote the last experiment need at least one row in the section.
    // experimentDone() sets lastCheck and appends the row in the same call, and restored sections
    // must agree in the same way.
    switch (section.lastCheck) {
    case CheckOutcome::none:
        return "Prima di premere «esperimento» scrivi nelle caselle delle previsioni che cosa ti aspetti nelle "
               "due uscite.";
    case CheckOutcome::refuted: {
        const NotebookRow& last = section.rows.back();
        return "All'ingresso " + std::to_string(last.record.input) + " " + missedFacts(last) +
               ". Il conto delle previsioni giuste di fila riparte da 0.";
    }
    // The streak is at least 1 here, since the input was found among its inputs. With inputs 3 and
    // 8 confirmed, another right run at 3 says the count stays at 2 and then lists "agli ingressi
    // 3 e 8".
    case CheckOutcome::repeated:
        return "L'ingresso " + std::to_string(section.rows.back().record.input) +
               " era già nel conto: il conto resta " + std::to_string(section.streak) + ". " + streakFacts(section);
    case CheckOutcome::confirmed:
    case CheckOutcome::unjudged: break;
    }
    // A confirmed run is already in the streak and so in the list. An unjudged run shows the
    // streak as it stood, which is an empty text when the count is 0.
    return streakFacts(section);
}

std::string versionText(const ModelVersion& version)
{
    std::string formulas;
    // An output without a formula is left out, along with its separator: a model for output 2
    // alone begins "versione 1: uscita 2 = ".
    for (std::size_t i = 0; i < kOutputs; ++i)
        if (!version.formulas[i].empty()) {
            if (!formulas.empty())
                formulas += "; ";
            formulas += "uscita " + std::to_string(i + 1) + " = " + version.formulas[i];
        }
    std::string text = "versione " + std::to_string(version.number) + ": " + formulas + " — ";
    if (version.predicted == 0)
        return text + "nessun esperimento ancora";
    // The two counts choose singular or plural separately, as in "4 esperimenti previsti, 1
    // avverato".
    text += std::to_string(version.predicted) +
            (version.predicted == 1 ? " esperimento previsto, " : " esperimenti previsti, ") +
            std::to_string(version.cameTrue) + (version.cameTrue == 1 ? " avverato" : " avverati");
    if (version.firstFailedInput)
        text += ", primo errore con ingresso " + std::to_string(*version.firstFailedInput);
    return text;
}

// Wall time, not a steady clock: it can be set back while the program runs, so the times of
// successive rows need not rise. Fractions of a millisecond are cut off.
std::int64_t systemMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The first section exists from the start, so m_sections.back() is valid before any experiment.
Notebook::Notebook(WallClock clock) : m_clock(std::move(clock)) { m_sections.push_back(NotebookSection{}); }

// Replaces the sections and the model together and drops pending predictions, which belonged to
// the old contents. An empty list still yields one section, to keep back() valid. The formulas are
// parsed again from their texts; no version is added, as the sections bring their own.
void Notebook::restore(std::vector<NotebookSection> sections,
                       const std::optional<std::array<std::string, kOutputs>>& model)
{
    if (sections.empty())
        sections.push_back(NotebookSection{});
    m_sections = std::move(sections);
    // Tells holders of row or section positions that what they remember no longer applies, since
    // the contents may differ even where the counts are equal.
    ++m_restores;
    m_pending = {};
    m_modelActive = false;
    m_model = {};
    m_modelTexts = {};
    if (model) {
        // Formulas the notebook once took read back; one that no longer does
        // leaves that output without a formula rather than losing the other.
        const auto first = parseFormula((*model)[0], FormulaOutput::first);
        auto second = parseFormula((*model)[1], FormulaOutput::second);
        // A second formula that reads output 1 cannot be evaluated without the first, so it is
        // dropped too. setModel() keeps the same rule by refusing such a pair.
        if (second.formula && second.formula->readsOutput1() && !first.formula)
            second.formula.reset();
        m_model = {first.formula, second.formula};
        m_modelTexts = *model;
        m_modelActive = m_model[0] || m_model[1];
    }
    tellModelWatch();
}

// The new watcher is told the present state at once, so it need not wait for the next edit to be
// in step.
void Notebook::setModelWatch(std::function<void(bool inForce)> watch)
{
    m_modelWatch = std::move(watch);
    tellModelWatch();
}

void Notebook::tellModelWatch() const
{
    // Calling an empty std::function would throw, and having no watcher is an ordinary state.
    if (m_modelWatch)
        m_modelWatch(m_modelActive);
}

std::optional<std::array<std::string, kOutputs>> Notebook::modelTexts() const
{
    if (!m_modelActive)
        return std::nullopt;
    return m_modelTexts;
}

std::size_t Notebook::rowCount() const
{
    std::size_t count = 0;
    for (const auto& section : m_sections)
        count += section.rows.size();
    return count;
}

// A section with no rows is relabelled in place and keeps its number, so sections without
// experiments do not pile up. Otherwise a new one follows, with the name last given to
// machineNamed().
void Notebook::beginSection(SectionCause cause)
{
    NotebookSection& current = m_sections.back();
    if (current.rows.empty()) {
        // Several changes before any experiment make one section, named
        // after the last; the first section is the start of the notebook,
        // on whichever machine was set before its first experiment.
        if (m_sections.size() > 1)
            current.cause = cause;
        current.machine = m_machine;
        return;
    }
    NotebookSection next;
    next.number = current.number + 1;
    next.cause = cause;
    next.machine = m_machine;
    // The model the pupil has written goes on into the new machine, where it
    // has yet to prove itself: it is that section's version 1.
    if (const ModelVersion* version = currentVersion()) {
        // Number and counts start from their defaults, version 1 with nothing predicted, whatever
        // the old section's version had scored. The copy is complete before the push_back below,
        // which may move the sections and leave both `current` and `version` dangling.
        ModelVersion carried;
        carried.at = m_clock();
        carried.formulas = version->formulas;
        carried.canonical = version->canonical;
        next.versions.push_back(std::move(carried));
    }
    m_sections.push_back(std::move(next));
}

// Null also when a model is in force but the section holds no versions, as restored data may have
// it. The pointer lasts only until the versions or the sections grow.
const ModelVersion* Notebook::currentVersion() const
{
    const auto& versions = m_sections.back().versions;
    return m_modelActive && !versions.empty() ? &versions.back() : nullptr;
}

std::array<std::optional<Prediction>, kOutputs> Notebook::modelPredictions(int input) const
{
    std::array<std::optional<Prediction>, kOutputs> out{};
    if (!m_modelActive)
        return out;
    // Output 2 reads output 1 as the model itself predicts it.
    ModelValue first;
    if (m_model[0]) {
        first = m_model[0]->evaluate(input);
        // A formula with no value at this input still makes a prediction, marked by the first
        // member; an empty optional means there is no formula. With x + 3 and output 1 times 2,
        // input 4 gives 7 and then 14.
        out[0] = Prediction{!first, first ? *first : 0};
    }
    if (m_model[1]) {
        const ModelValue second = m_model[1]->evaluate(input, first);
        out[1] = Prediction{!second, second ? *second : 0};
    }
    return out;
}

// Works in two stages: both texts are parsed and checked first, and the early return there leaves
// model, versions and pending predictions untouched. Only then are the formulas installed and the
// version list updated.
ModelEdit Notebook::setModel(std::string_view formula1, std::string_view formula2)
{
    ModelEdit edit;
    edit.parses = {parseFormula(formula1, FormulaOutput::first), parseFormula(formula2, FormulaOutput::second)};
    FormulaParse& second = edit.parses[1];
    if (second.formula && second.formula->readsOutput1() && edit.parses[0].status != FormulaParse::Status::valid) {
        // The column has to be read before the reset destroys the formula that knows it.
        const int column = second.formula->output1Column();
        second.status = FormulaParse::Status::invalid;
        second.formula.reset();
        second.error = FormulaError{column, "l'uscita 1 non ha ancora una formula da cui leggere"};
    }
    for (const FormulaParse& parse : edit.parses)
        if (parse.status == FormulaParse::Status::invalid)
            return edit;
    edit.accepted = true;

    const bool empty = !edit.parses[0].formula && !edit.parses[1].formula;
    auto& versions = m_sections.back().versions;
    // Withdrawing the model keeps the versions already written and the predictions already
    // pending. Writing the same formulas again later starts a new version, because
    // currentVersion() is null while no model is in force.
    if (empty) {
        m_modelActive = false;
        m_model = {};
        m_modelTexts = {};
    } else {
        ModelVersion written;
        written.at = m_clock();
        const std::array<std::string_view, kOutputs> typed = {formula1, formula2};
        for (std::size_t i = 0; i < kOutputs; ++i) {
            m_model[i] = edit.parses[i].formula;
            written.canonical[i] = m_model[i] ? m_model[i]->canonical() : std::string();
            std::string_view text = typed[i];
            while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
                text.remove_prefix(1);
            while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
                text.remove_suffix(1);
            written.formulas[i] = m_model[i] ? std::string(text) : std::string();
        }
        // Copied here because `written` may be moved into the list below. The texts follow the
        // latest spelling even when the version in force keeps its earlier one.
        m_modelTexts = written.formulas;
        // Has to come before m_modelActive is set: the flag still tells whether a model was in
        // force before this edit, and that decides between comparing with the last version and
        // starting another.
        const ModelVersion* current = currentVersion();
        if (current && current->canonical == written.canonical) {
            // The same model written another way is no new thought.
        } else if (current && current->predicted == 0) {
            // A version that has scored no run is overwritten and keeps its number, so trying out
            // several formulas between two experiments leaves one version, not several.
            versions.back().formulas = written.formulas;
            versions.back().canonical = written.canonical;
            versions.back().at = written.at;
        } else {
            written.number = static_cast<int>(versions.size()) + 1;
            versions.push_back(std::move(written));
            edit.newVersion = true;
        }
        m_modelActive = true;
    }
    // The new model is fully in place before outsiders hear of it. The predictions are filled
    // last, so during notebookChanged() the pending ones are still those from before the edit.
    tellModelWatch();
    notify();
    fillFromModel();
    return edit;
}

void Notebook::inputChanged(int input)
{
    // A repeated report of the same input must not refill the predictions, or it would overwrite
    // what the pupil has typed over them.
    if (m_input == input)
        return;
    m_input = input;
    fillFromModel();
}

void Notebook::fillFromModel()
{
    if (!m_modelActive || !m_input)
        return;
    const auto predicted = modelPredictions(*m_input);
    // Only outputs with a formula are overwritten: with a model for output 1 alone, a prediction
    // typed for output 2 survives a move of the slider.
    for (std::size_t i = 0; i < kOutputs; ++i)
        if (predicted[i])
            m_pending[i] = predicted[i];
    // Looping over a copy keeps the iteration valid if a listener changes the list, and the search
    // in the live list skips one removed in the meantime.
    const std::vector<NotebookListener*> listeners = m_listeners;
    for (NotebookListener* listener : listeners)
        if (std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
            listener->predictionsFilled();
}

// Judges the model by its own predictions, not by m_pending, which the pupil may have changed. The
// row gets the version number even if nothing could be judged; the counts move only if at least
// one output was. A model for output 1 alone that proves right thus scores one run predicted and
// one come true.
void Notebook::scoreVersion(NotebookRow& row)
{
    const ModelVersion* current = currentVersion();
    if (!current)
        return;
    ModelVersion& version = m_sections.back().versions.back();
    row.version = version.number;
    row.modelPredictions = modelPredictions(row.record.input);
    const std::array<const std::string*, kOutputs> shown = {&row.record.out1, &row.record.out2};
    bool judged = false, wrong = false;
    for (std::size_t i = 0; i < kOutputs; ++i) {
        const Verdict verdict = judge(row.modelPredictions[i], *shown[i]);
        judged = judged || verdict != Verdict::none;
        wrong = wrong || verdict == Verdict::wrong;
    }
    if (!judged)
        return;
    ++version.predicted;
    if (!wrong)
        ++version.cameTrue;
    else if (!version.firstFailedInput)
        version.firstFailedInput = row.record.input;
}

// Only remembered: the name reaches a section at the next beginSection(), so it must be told
// before the change it belongs to.
void Notebook::machineNamed(const std::string& phrase) { m_machine = phrase; }

void Notebook::configurationChanged(ConfigurationChange change)
{
    // Read before the section begins, so that its first experiment finds the configuration it will
    // run on.
    if (m_probe)
        m_configuration = m_probe();
    beginSection(causeOf(change));
    notify();
}

void Notebook::experimentDone(const ExperimentRecord& record)
{
    // Levels and gears are compared only within the current section; without rows there is nothing
    // to differ from. If both texts changed, one section begins, with the level as its cause.
    if (!m_sections.back().rows.empty()) {
        const ExperimentRecord& last = m_sections.back().rows.back().record;
        if (last.level != record.level)
            beginSection(SectionCause::level);
        else if (last.gear != record.gear)
            beginSection(SectionCause::gearText);
    }
    // Taken only now, because beginSection() may have moved the sections in memory.
    NotebookSection& section = m_sections.back();
    if (section.rows.empty() && m_configuration) {
        // The configuration as it stood before this run: a division by a
        // parameter of 1 may have raised it during the run.
        section.configuration = m_configuration;
        section.configuration->level = record.level;
        section.configuration->gear = record.gear;
    }
    // Read again after the section has taken its copy, so a change made during the run counts for
    // the next section only.
    if (m_probe)
        m_configuration = m_probe();

    NotebookRow row;
    row.record = record;
    row.at = m_clock();
    row.predictions = m_pending;
    const std::array<const std::string*, kOutputs> shown = {&record.out1, &record.out2};
    for (std::size_t i = 0; i < kOutputs; ++i)
        row.verdicts[i] = judge(row.predictions[i], *shown[i]);
    // Cleared once the row holds them, so a prediction serves for a single experiment.
    m_pending = {};
    scoreVersion(row);

    section.lastCheck = check(row, section);
    switch (section.lastCheck) {
    case CheckOutcome::refuted:
        section.streak = 0;
        section.streakInputs.clear();
        break;
    case CheckOutcome::confirmed:
        // Count and input list grow together and are emptied together; streakFacts() and the
        // search for repeated inputs depend on that.
        ++section.streak;
        section.streakInputs.push_back(record.input);
        break;
    case CheckOutcome::none:
    case CheckOutcome::unjudged:
    case CheckOutcome::repeated: break;
    }
    section.rows.push_back(std::move(row));
    // Listeners see the new row while the pending predictions are still empty; the model's next
    // ones are announced separately by fillFromModel().
    notify();
    // The slider has not moved: the model predicts the same input again.
    m_input = record.input;
    // Called directly, since inputChanged() would return at once for an input equal to the one
    // remembered.
    fillFromModel();
}

// A text that is not valid also wipes what the model had filled in for that output, so the run
// goes unpredicted there unless the model fills it again first. An output out of range changes
// nothing.
PredictionStatus Notebook::setPrediction(std::size_t output, std::string_view typed)
{
    if (output >= kOutputs)
        return PredictionStatus::invalid;
    const PredictionParse parsed = parsePrediction(typed);
    if (parsed.status == PredictionStatus::valid)
        m_pending[output] = parsed.prediction;
    else
        m_pending[output].reset();
    return parsed.status;
}

// Null and repeated pointers are ignored, so each listener is told once per change. The notebook
// does not own listeners: one must be removed before it is destroyed.
void Notebook::addListener(NotebookListener* listener)
{
    if (listener && std::find(m_listeners.begin(), m_listeners.end(), listener) == m_listeners.end())
        m_listeners.push_back(listener);
}

void Notebook::removeListener(NotebookListener* listener) { std::erase(m_listeners, listener); }

void Notebook::notify()
{
    // A listener may remove itself (or another) while being told. The few
    // listeners are copied to the stack, so an experiment allocates nothing
    // for them.
    std::array<NotebookListener*, 8> few{};
    std::vector<NotebookListener*> many;
    // The count is fixed before anyone is told, so a listener added meanwhile waits for the next
    // change. Up to 8 fit in the array; a ninth makes the whole list go to the vector.
    const std::size_t n = m_listeners.size();
    NotebookListener** listeners = few.data();
    if (n > few.size()) {
        many = m_listeners;
        listeners = many.data();
    } else {
        std::copy(m_listeners.begin(), m_listeners.end(), few.begin());
    }
    for (std::size_t i = 0; i < n; ++i)
        if (std::find(m_listeners.begin(), m_listeners.end(), listeners[i]) != m_listeners.end())
            listeners[i]->notebookChanged();
}

}  // namespace rz47
