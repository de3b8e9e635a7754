// The experiment notebook: every experiment the pupil runs, grouped in
// sections, with the predictions the pupil wrote before each run.
//
// It watches the machine through MachineObserver and never sees the hidden
// configuration: it knows only what the displays showed and when the
// configuration may have changed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/machine_state.h"
#include "model/ports.h"
#include "notebook/expression.h"
#include "notebook/prediction.h"
#include "records/record_format.h"

namespace rz47 {

inline constexpr std::size_t kOutputs = 2;

// The wall clock of the notebook: milliseconds since 1970-01-01 00:00 UTC.
// Each experiment and each version of the model keeps the time it was made.
using WallClock = std::function<std::int64_t()>;
std::int64_t systemMilliseconds();

// Why a section began. The first section begins with the notebook; the
// machine's changes come through configurationChanged; the level and colour
// causes come from the experiments themselves, because another level text or
// gear text makes the machine compute with another table even though nothing
// hidden was drawn again.
enum class SectionCause { start, mechanism, gears, record, level, gearText };

struct NotebookRow {
    ExperimentRecord record;
    std::int64_t at = 0;  // when it ran, WallClock time
    std::array<std::optional<Prediction>, kOutputs> predictions{};
    std::array<Verdict, kOutputs> verdicts{Verdict::none, Verdict::none};
    // The version of the pupil's model in force at the run (0: none), and
    // what it predicted for this input, whatever the pupil then typed.
    int version = 0;
    std::array<std::optional<Prediction>, kOutputs> modelPredictions{};
};

// One version of the pupil's model within a section: its two formulas and
// how it fared against the machine.
struct ModelVersion {
    int number = 1;
    std::int64_t at = 0;  // when it was written (or carried into its section)
    std::array<std::string, kOutputs> formulas;  // as written, blanks trimmed; empty when not written
    std::array<std::string, kOutputs> canonical;  // the same written out evenly
    int predicted = 0;  // runs it predicted an output of
    int cameTrue = 0;  // of those, runs with none of its predictions wrong
    std::optional<int> firstFailedInput;  // the input of its first wrong prediction
};

// What became of the formulas the pupil handed in.
struct ModelEdit {
    std::array<FormulaParse, kOutputs> parses;
    bool accepted = false;  // both formulas empty or valid: the model is now these
    bool newVersion = false;  // and they started a version of their own
};

// How the last experiment of a section bore on the pupil's model.
enum class CheckOutcome {
    none,  // no experiment yet
    unjudged,  // not both outputs predicted (or a display held no result), none wrong
    confirmed,  // both predicted, both right, at an input new to the streak
    repeated,  // both right, but at an input the streak had already confirmed
    refuted,  // at least one prediction wrong
};

struct NotebookSection {
    int number = 1;
    SectionCause cause = SectionCause::start;
    // Which machine the section's experiments ran on, as the machine told
    // it: "record 2 di classe.txt", "non più il record 2 di classe.txt", or
    // empty for a machine of the pupil's own.
    std::string machine;
    // The hidden configuration the section's experiments ran on, as a
    // record, with the level and gear texts of its first experiment; none
    // before its first experiment or when the machine was never probed.
    std::optional<Record> configuration;
    std::vector<NotebookRow> rows;
    // The versions of the pupil's model in this section, oldest first; a
    // model written when the section begins is its version 1.
    std::vector<ModelVersion> versions;
    // Experiments in a row, each at a different input, whose two outputs
    // were both predicted right. Unjudged runs and repeated inputs leave it
    // as it is; a wrong prediction ends it.
    int streak = 0;
    std::vector<int> streakInputs;
    CheckOutcome lastCheck = CheckOutcome::none;
};

// The pupil-facing texts of a section, in Italian.
// "Sezione 2 — nuovo meccanismo di calcolo", "Sezione 3 — record caricato:
// record 2 di classe.txt"
std::string sectionHeading(const NotebookSection& section);
std::string streakText(const NotebookSection& section);  // "Previsioni giuste di fila: 2"
// What the last experiment showed of the pupil's predictions, as facts: which
// came true, at which inputs, which did not. It never rates the model.
std::string factsText(const NotebookSection& section);
// A version of the model as the list of versions shows it: "versione 2:
// uscita 1 = x + 3; uscita 2 = uscita 1 * 2 — 4 esperimenti previsti, 3
// avverati, primo errore con ingresso 7", or "— nessun esperimento ancora".
std::string versionText(const ModelVersion& version);

class NotebookListener {
public:
    virtual ~NotebookListener() = default;
    // A row or a section was added.
    virtual void notebookChanged() = 0;
    // The pupil's model filled the pending predictions afresh.
    virtual void predictionsFilled() {}
};

// Reads the machine's hidden configuration as a record; none while a
// channel names no cell.
using MachineProbe = std::function<std::optional<Record>()>;

class Notebook : public MachineObserver {
public:
    explicit Notebook(WallClock clock = systemMilliseconds);

    // The notebook reads the hidden configuration through `probe` after
    // every change of it and every experiment, to keep with each section
    // the machine it ran on. The pupil never sees it.
    void setMachineProbe(MachineProbe probe) { m_probe = std::move(probe); }
    // Told whether a model is in force: at once, and after every restore()
    // and every accepted setModel(), so the machine knows what the pupil
    // already has.
    void setModelWatch(std::function<void(bool inForce)> watch);
    // The configuration as it was read last.
    const std::optional<Record>& configuration() const { return m_configuration; }

    // Takes the place of everything the notebook held: `sections` (at
    // least one) and the model in force, none for no model. Listeners are
    // not told; a panel built on the notebook must be built afresh.
    void restore(std::vector<NotebookSection> sections, const std::optional<std::array<std::string, kOutputs>>& model);
    // How many times restore() replaced everything. Between two restores
    // only the last section changes, and its rows are only added to: a row
    // or a section before the last stays as it is.
    std::uint64_t restores() const { return m_restores; }
    // The formulas of the model in force as written; none without a model.
    std::optional<std::array<std::string, kOutputs>> modelTexts() const;

    void experimentDone(const ExperimentRecord& record) override;
    void machineNamed(const std::string& phrase) override;
    void configurationChanged(ConfigurationChange change) override;
    // Before each experiment the model predicts the input on the slider.
    void inputChanged(int input) override;

    // The pupil's model: the formulas of output 1 and output 2, either of
    // them empty. Accepted only when neither is wrong; then the pending
    // predictions follow it. Formulas that differ from the current
    // version's start a new version, unless that version has predicted
    // nothing yet and is simply rewritten; two empty ones withdraw the
    // model. A formula that cannot be read leaves the model as it was.
    ModelEdit setModel(std::string_view formula1, std::string_view formula2);
    bool hasModel() const { return m_modelActive; }
    // The version in force in the current section, none without a model.
    const ModelVersion* currentVersion() const;
    // What the model predicts for `input`; none for an output it leaves out.
    std::array<std::optional<Prediction>, kOutputs> modelPredictions(int input) const;

    // The pupil's prediction for output 0 or 1 of the next experiment, as
    // typed. An invalid or empty text leaves that output unpredicted. The
    // next experiment takes both predictions and clears them.
    PredictionStatus setPrediction(std::size_t output, std::string_view typed);
    const std::array<std::optional<Prediction>, kOutputs>& pendingPredictions() const { return m_pending; }

    const std::vector<NotebookSection>& sections() const { return m_sections; }
    const NotebookSection& currentSection() const { return m_sections.back(); }
    std::size_t rowCount() const;

    // Listeners are told after the change; one may be removed while told.
    void addListener(NotebookListener* listener);
    void removeListener(NotebookListener* listener);

private:
    void beginSection(SectionCause cause);
    void notify();
    void tellModelWatch() const;
    void fillFromModel();
    void scoreVersion(NotebookRow& row);

    WallClock m_clock;
    MachineProbe m_probe;
    std::function<void(bool)> m_modelWatch;
    std::optional<Record> m_configuration;
    std::vector<NotebookSection> m_sections;
    std::array<std::optional<Prediction>, kOutputs> m_pending{};
    std::vector<NotebookListener*> m_listeners;

    std::uint64_t m_restores = 0;
    std::optional<int> m_input;  // the slider's value, once told
    std::string m_machine;  // the machine's name last told, for the next section
    bool m_modelActive = false;
    std::array<std::optional<Formula>, kOutputs> m_model{};
    std::array<std::string, kOutputs> m_modelTexts;
};

}  // namespace rz47
