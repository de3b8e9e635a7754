// The experiment notebook: every experiment the pupil runs, grouped in
// sections, with the predictions the pupil wrote before each run.
//
// It watches the machine through MachineObserver and never sees the hidden
// configuration: it knows only what the displays showed and when the
// configuration may have changed.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/machine_state.h"
#include "model/ports.h"
#include "notebook/prediction.h"

namespace rz47 {

inline constexpr std::size_t kOutputs = 2;

// Why a section began. The first section begins with the notebook; the
// machine's reasons come through configurationChanged; the level and colour
// causes come from the experiments themselves, because another level text or
// gear text makes the machine compute with another table even though nothing
// hidden was drawn again.
enum class SectionCause { start, mechanism, gears, record, level, gearText, other };

struct NotebookRow {
    ExperimentRecord record;
    std::array<std::optional<Prediction>, kOutputs> predictions{};
    std::array<Verdict, kOutputs> verdicts{Verdict::none, Verdict::none};
};

// How the last experiment of a section bore on the pupil's model.
enum class CheckOutcome {
    none,         // no experiment yet
    unjudged,     // not both outputs predicted (or a display held no result), none wrong
    confirmed,    // both predicted, both right, at an input new to the streak
    repeated,     // both right, but at an input the streak had already confirmed
    refuted,      // at least one prediction wrong
};

struct NotebookSection {
    int number = 1;
    SectionCause cause = SectionCause::start;
    std::vector<NotebookRow> rows;
    // Experiments in a row, each at a different input, whose two outputs
    // were both predicted right. Unjudged runs and repeated inputs leave it
    // as it is; a wrong prediction ends it.
    int streak = 0;
    std::vector<int> streakInputs;
    CheckOutcome lastCheck = CheckOutcome::none;
};

// The pupil-facing texts of a section, in Italian.
std::string sectionHeading(const NotebookSection& section);  // "Sezione 2 — nuovo meccanismo di calcolo"
std::string streakText(const NotebookSection& section);      // "Previsioni giuste di fila: 2"
// What the last experiment showed of the pupil's predictions, as facts: which
// came true, at which inputs, which did not. It never rates the model.
std::string factsText(const NotebookSection& section);

class NotebookListener {
public:
    virtual ~NotebookListener() = default;
    // A row or a section was added.
    virtual void notebookChanged() = 0;
};

class Notebook : public MachineObserver {
public:
    Notebook();

    void experimentDone(const ExperimentRecord& record) override;
    void configurationChanged(const std::string& reason) override;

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

    std::vector<NotebookSection> m_sections;
    std::array<std::optional<Prediction>, kOutputs> m_pending{};
    std::vector<NotebookListener*> m_listeners;
};

} // namespace rz47
