// The notebook's rules: sections, predictions, verdicts and the streak.
#include <QTest>

#include "notebook_steps.h"

using namespace rz47;
using namespace rz47::test;

// These let the enums serve as column types for addColumn and QFETCH. The macro specialises a Qt
// template, so it has to stand outside any namespace, which is why the names are fully qualified.
Q_DECLARE_METATYPE(rz47::PredictionStatus)
Q_DECLARE_METATYPE(rz47::Verdict)
Q_DECLARE_METATYPE(rz47::CheckOutcome)

namespace {

// Counts its notifications, so a test can tell one call from two or from none.
class CountingListener : public NotebookListener {
public:
    void notebookChanged() override { ++calls; }
    int calls = 0;
};

// Takes itself and a second listener off the notebook from inside the callback, so the list of
// listeners changes while the notebook is still working through it.
class SelfRemovingListener : public NotebookListener {
public:
    explicit SelfRemovingListener(Notebook& n) : notebook(n) {}
    void notebookChanged() override
    {
        ++calls;
        notebook.removeListener(this);
        notebook.removeListener(other);
    }
    // Not owned. The notebook has to outlive this listener, which calls back into it on
    // notification.
    Notebook& notebook;
    // Not owned. To test a removal ahead of its turn, set it before the first notification and
    // register that listener after this one.
    NotebookListener* other = nullptr;
    int calls = 0;
};

}  // namespace

// Qt Test pairs a slot with its _data slot by name: the table is filled first, then the test body
// runs once per row. Renaming one without the other breaks the pair. The slots without a table run
// once.
class TestNotebookModel : public QObject {
    Q_OBJECT
private slots:
    void parsesPredictions_data();
    void parsesPredictions();
    void judgesPredictions_data();
    void judgesPredictions();
    void startsSections_data();
    void startsSections();
    void countsStreak_data();
    void countsStreak();
    void predictionsBelongToOneRun();
    void toldListenersMayLeave();
    void watchKnowsTheModelInForce();
};

// clang-format off
void TestNotebookModel::parsesPredictions_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<PredictionStatus>("status");
    // This column and the next are compared for valid rows alone; in the invalid and empty rows,
    // false and 0 are mere fillers.
    QTest::addColumn<bool>("impossible");
    QTest::addColumn<qlonglong>("value");

    const auto valid = PredictionStatus::valid, invalid = PredictionStatus::invalid, empty = PredictionStatus::empty;
    // The LL suffix matters: a cell's type must match the column's declared type, and a plain 12
    // would be an int in a qlonglong column.
    QTest::newRow("number with blanks") << " 12 " << valid << false << 12LL;
    QTest::newRow("negative") << "-3" << valid << false << -3LL;
    QTest::newRow("plus sign") << "+7" << valid << false << 7LL;
    QTest::newRow("leading zeros") << "007" << valid << false << 7LL;
    QTest::newRow("minus zero") << "-0" << valid << false << 0LL;
    QTest::newRow("impossibile") << "impossibile" << valid << true << 0LL;
    // Surrounding tabs and blanks are dropped and case is ignored, yet the word must be whole:
    // "impossibil" below is invalid.
    QTest::newRow("impossibile in capitals") << "\tIMPOSSIBILE " << valid << true << 0LL;
    QTest::newRow("nothing") << "" << empty << false << 0LL;
    // Blanks alone count as empty, not invalid, just like no text at all.
    QTest::newRow("only blanks") << "   " << empty << false << 0LL;
    QTest::newRow("decimal point") << "3.5" << invalid << false << 0LL;
    QTest::newRow("decimal comma") << "3,5" << invalid << false << 0LL;
    QTest::newRow("trailing letter") << "12a" << invalid << false << 0LL;
    QTest::newRow("sign alone") << "-" << invalid << false << 0LL;
    // Blanks are allowed around a number but not inside it, neither after the sign nor between
    // digits.
    QTest::newRow("sign then blank") << "- 3" << invalid << false << 0LL;
    QTest::newRow("two numbers") << "1 2" << invalid << false << 0LL;
    QTest::newRow("word cut short") << "impossibil" << invalid << false << 0LL;
    // Twenty digits do not fit in 64 bits, whose signed maximum is 9223372036854775807. The text
    // has to be refused, not clamped or wrapped to some other number.
    QTest::newRow("too many digits") << "99999999999999999999" << invalid << false << 0LL;
}
// clang-format on

void TestNotebookModel::parsesPredictions()
{
    QFETCH(QString, typed);
    QFETCH(PredictionStatus, status);
    QFETCH(bool, impossible);
    QFETCH(qlonglong, value);
    const PredictionParse parsed = parsePrediction(typed.toStdString());
    QCOMPARE(parsed.status, status);
    // For other statuses the prediction's content is left unchecked, so callers should look at the
    // status first.
    if (status == PredictionStatus::valid) {
        QCOMPARE(parsed.prediction.impossible, impossible);
        QCOMPARE(parsed.prediction.value, value);
    }
}

// clang-format off
void TestNotebookModel::judgesPredictions_data() {
    QTest::addColumn<QString>("predicted");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<Verdict>("verdict");

    QTest::newRow("same number") << "12" << "12" << Verdict::right;
    QTest::newRow("negative number") << "-4" << "-4" << Verdict::right;
    QTest::newRow("other number") << "12" << "13" << Verdict::wrong;
    QTest::newRow("impossibile foreseen") << "impossibile" << "impossibile" << Verdict::right;
    // A parsed "impossibile" carries the value 0, so comparing values alone would make it equal to
    // a typed 0. This row and the next check that the two stay distinct in both directions.
    QTest::newRow("number, machine says impossibile") << "0" << "impossibile" << Verdict::wrong;
    QTest::newRow("impossibile, machine says a number") << "impossibile" << "0" << Verdict::wrong;
    QTest::newRow("no prediction") << "" << "12" << Verdict::none;
    // A display that holds no result gives no verdict, rather than a wrong one. The same goes for
    // the text "Output" in the next row, which is neither a number nor "impossibile".
    QTest::newRow("emptied display") << "12" << "" << Verdict::none;
    QTest::newRow("initial display") << "12" << "Output" << Verdict::none;
}
// clang-format on

void TestNotebookModel::judgesPredictions()
{
    QFETCH(QString, predicted);
    QFETCH(QString, shown);
    QFETCH(Verdict, verdict);
    const PredictionParse parsed = parsePrediction(predicted.toStdString());
    // Only a valid parse becomes a prediction. The empty text of the "no prediction" row turns
    // into nullopt here, and judge must answer none for it.
    const std::optional<Prediction> prediction =
        parsed.status == PredictionStatus::valid ? std::optional(parsed.prediction) : std::nullopt;
    QCOMPARE(judge(prediction, shown.toStdString()), verdict);
}

// clang-format off
void TestNotebookModel::startsSections_data() {
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QStringList>("headings");
    // Runs expected in each section, in the same order as the headings.
    QTest::addColumn<QList<int>>("rows");

    QTest::newRow("runs alike stay together")
        << Steps{run(1, "2", "3"), run(2, "4", "6"), run(3, "6", "9")} << QStringList{"Sezione 1"} << QList<int>{3};
    QTest::newRow("new mechanism between runs")
        << Steps{run(1, "2", "3"), change(ConfigurationChange::newMechanism), run(2, "4", "6")}
        << QStringList{"Sezione 1", "Sezione 2 — nuovo meccanismo di calcolo"} << QList<int>{1, 1};
    // With no run noted yet, changes open no new section: the first heading stays plain, without a
    // reason after its number.
    QTest::newRow("changes before the first run")
        << Steps{change(ConfigurationChange::newMechanism), change(ConfigurationChange::gearPicked), run(1, "2", "3")} << QStringList{"Sezione 1"}
        << QList<int>{1};
    // The second change finds section 2 still without runs, so it renames that section instead of
    // opening a third.
    QTest::newRow("several changes make one section, named after the last")
        << Steps{run(1, "2", "3"), change(ConfigurationChange::newMechanism), change(ConfigurationChange::gearPicked), run(2, "4", "6")}
        << QStringList{"Sezione 1", "Sezione 2 — ingranaggi scelti"} << QList<int>{1, 1};
    // The section appears as soon as the change happens, hence a row count of 0 at the end.
    QTest::newRow("record loaded, no run yet")
        << Steps{run(1, "2", "3"), change(ConfigurationChange::recordLoaded)} << QStringList{"Sezione 1", "Sezione 2 — record caricato"}
        << QList<int>{1, 0};
    // No change step here: the new section comes from the run's level text differing from that of
    // the run before it.
    QTest::newRow("another level text")
        << Steps{run(1, "2", "3"), run(2, "4", "6", "", "", "livello2")}
        << QStringList{"Sezione 1", "Sezione 2 — livello cambiato"} << QList<int>{1, 1};
    QTest::newRow("another gear text without a pick")
        << Steps{run(1, "2", "3"), run(2, "4", "6", "", "", "livello1", "verde")}
        << QStringList{"Sezione 1", "Sezione 2 — colore cambiato"} << QList<int>{1, 1};
    // The run right after the pick joins the section the pick opened; only the differing level
    // text opens section 3. The repeated input 1 has no bearing on sections.
    QTest::newRow("gear pick then level change")
        << Steps{run(1, "2", "3"), change(ConfigurationChange::gearPicked), run(1, "5", "6"), run(1, "7", "8", "", "", "livello3")}
        << QStringList{"Sezione 1", "Sezione 2 — ingranaggi scelti", "Sezione 3 — livello cambiato"}
        << QList<int>{1, 1, 1};
}
// clang-format on

void TestNotebookModel::startsSections()
{
    QFETCH(Steps, steps);
    QFETCH(QStringList, headings);
    QFETCH(QList<int>, rows);
    // A fresh notebook per row keeps sections and streaks from leaking between cases.
    Notebook notebook;
    play(notebook, steps);
    QStringList gotHeadings;
    QList<int> gotRows;
    for (const auto& section : notebook.sections()) {
        gotHeadings << QString::fromStdString(sectionHeading(section));
        gotRows << static_cast<int>(section.rows.size());
    }
    // Comparing whole lists also checks the number of sections, so an extra empty one would fail.
    QCOMPARE(gotHeadings, headings);
    QCOMPARE(gotRows, rows);
}

// clang-format off
void TestNotebookModel::countsStreak_data() {
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<int>("streak");
    QTest::addColumn<CheckOutcome>("last");
    QTest::addColumn<QString>("facts");

    // Arguments are the input, the two displayed outputs, then the two predictions. The helper
    // wrong misses only output 2, showing 3 against a predicted 4, which is enough to refute the
    // run.
    const auto right = [](int input) { return run(input, "2", "impossibile", "2", "impossibile"); };
    const auto wrong = [](int input) { return run(input, "2", "3", "2", "4"); };

    QTest::newRow("three right at new inputs")
        << Steps{right(1), right(2), right(3)} << 3 << CheckOutcome::confirmed
        << "Entrambe le uscite come previsto agli ingressi 1, 2 e 3.";
    QTest::newRow("one right") << Steps{right(7)} << 1 << CheckOutcome::confirmed
                               << "Entrambe le uscite come previsto all'ingresso 7.";
    QTest::newRow("one wrong ends the streak")
        << Steps{right(1), right(2), right(3), wrong(4)} << 0 << CheckOutcome::refuted
        << "All'ingresso 4 l'uscita 2 è stata 3, la previsione era 4. "
           "Il conto delle previsioni giuste di fila riparte da 0.";
    QTest::newRow("both wrong are both told")
        << Steps{run(9, "impossibile", "3", "5", "impossibile")} << 0 << CheckOutcome::refuted
        << "All'ingresso 9 l'uscita 1 è stata impossibile, la previsione era 5; l'uscita 2 è stata 3, la "
           "previsione era impossibile. Il conto delle previsioni giuste di fila riparte da 0.";
    // A run counts towards the streak only if both outputs were predicted. With one right and one
    // blank the streak stays 2, and the text still names inputs 1 and 2.
    QTest::newRow("one output predicted, right, changes nothing")
        << Steps{right(1), right(2), run(3, "2", "3", "2", "")} << 2 << CheckOutcome::unjudged
        << "Entrambe le uscite come previsto agli ingressi 1 e 2.";
    // The rule is not symmetric: a single right prediction adds nothing, but a single wrong one
    // resets the streak.
    QTest::newRow("one output predicted, wrong, ends it")
        << Steps{right(1), right(2), run(3, "2", "3", "", "9")} << 0 << CheckOutcome::refuted
        << "All'ingresso 3 l'uscita 2 è stata 3, la previsione era 9. "
           "Il conto delle previsioni giuste di fila riparte da 0.";
    // The run at input 2 is neither counted nor a break, so inputs 1, 3 and 4 give 3.
    QTest::newRow("an unpredicted run in between")
        << Steps{right(1), run(2, "2", "3"), right(3), right(4)} << 3 << CheckOutcome::confirmed
        << "Entrambe le uscite come previsto agli ingressi 1, 3 e 4.";
    // The streak counts distinct inputs: the second success at 5 is reported as repeated and
    // leaves the count at 1.
    QTest::newRow("the same input again adds nothing")
        << Steps{right(5), right(5)} << 1 << CheckOutcome::repeated
        << "L'ingresso 5 era già nel conto: il conto resta 1. Entrambe le uscite come previsto all'ingresso 5.";
    QTest::newRow("after a repeat a new input counts")
        << Steps{right(5), right(5), right(6)} << 2 << CheckOutcome::confirmed
        << "Entrambe le uscite come previsto agli ingressi 5 e 6.";
    // The reset also forgets which inputs were counted. If 5 were still remembered after the miss
    // at 6, the last run would be repeated with a streak of 0, not confirmed with 1.
    QTest::newRow("a wrong run frees the inputs again")
        << Steps{right(5), wrong(6), right(5)} << 1 << CheckOutcome::confirmed
        << "Entrambe le uscite come previsto all'ingresso 5.";
    // Both predictions are filled in, but the displays are empty, so there is nothing to judge and
    // the streak of 1 survives.
    QTest::newRow("display without a result judges nothing")
        << Steps{right(1), run(2, "", "", "2", "3")} << 1 << CheckOutcome::unjudged
        << "Entrambe le uscite come previsto all'ingresso 1.";
    // Streak and counted inputs belong to the section, so the three successes before the change do
    // not carry over.
    QTest::newRow("a new section starts a new streak")
        << Steps{right(1), right(2), right(3), change(ConfigurationChange::newMechanism), right(4)} << 1 << CheckOutcome::confirmed
        << "Entrambe le uscite come previsto all'ingresso 4.";
    // Unjudged with a streak of 0 gives an empty text, whereas none, in the next row, gives the
    // opening hint.
    QTest::newRow("unpredicted runs say nothing new") << Steps{run(4, "2", "3")} << 0 << CheckOutcome::unjudged << "";
    QTest::newRow("nothing yet") << Steps{} << 0 << CheckOutcome::none
                                 << "Prima di premere «esperimento» scrivi nelle caselle delle previsioni che "
                                    "cosa ti aspetti nelle due uscite.";
}
// clang-format on

void TestNotebookModel::countsStreak()
{
    QFETCH(Steps, steps);
    QFETCH(int, streak);
    QFETCH(CheckOutcome, last);
    QFETCH(QString, facts);
    Notebook notebook;
    play(notebook, steps);
    // Also read in the "nothing yet" row, so a notebook without any run must already have a
    // current section.
    const NotebookSection& section = notebook.currentSection();
    QCOMPARE(section.streak, streak);
    QCOMPARE(section.lastCheck, last);
    QCOMPARE(QString::fromStdString(streakText(section)), QStringLiteral("Previsioni giuste di fila: %1").arg(streak));
    const QString told = QString::fromStdString(factsText(section));
    QCOMPARE(told, facts);
    // The notebook tells what happened; whether the model is valid is the
    // pupil's to decide.
    for (const char* verdict : {"modello", "sembra", "regge", "affidabil", "corregg", "bravo", "!"})
        QVERIFY2(!told.contains(QString::fromUtf8(verdict), Qt::CaseInsensitive), qPrintable(told));
}

// Follows predictions from typing to the row of the run that uses them up, calling setPrediction
// and experimentDone directly instead of playing steps.
void TestNotebookModel::predictionsBelongToOneRun()
{
    Notebook notebook;
    QCOMPARE(notebook.setPrediction(0, "12"), PredictionStatus::valid);
    QCOMPARE(notebook.setPrediction(1, "impossibile"), PredictionStatus::valid);
    // An invalid text withdraws the earlier valid one: it is ignored, not kept.
    QCOMPARE(notebook.setPrediction(1, "boh"), PredictionStatus::invalid);
    // Outputs are indexed 0 and 1. Index 2 is answered with invalid even though "1" is a
    // well-formed number.
    QCOMPARE(notebook.setPrediction(2, "1"), PredictionStatus::invalid);
    QVERIFY(!notebook.pendingPredictions()[1]);

    ExperimentRecord record;
    record.number = 1;
    record.level = "livello1";
    record.gear = "rosso";
    record.input = 4;
    record.out1 = "12";
    record.out2 = "7";
    notebook.experimentDone(record);
    const NotebookRow& first = notebook.currentSection().rows.back();
    // The fields are impossible, then value: an ordinary number, 12.
    QCOMPARE(first.predictions[0], std::optional(Prediction{false, 12}));
    QVERIFY(!first.predictions[1]);
    QCOMPARE(first.verdicts[0], Verdict::right);
    // Output 2 did show 7, but its prediction was withdrawn by "boh", so there is no verdict.
    QCOMPARE(first.verdicts[1], Verdict::none);
    // The run moves the pending predictions into its row and clears them.
    QVERIFY(!notebook.pendingPredictions()[0] && !notebook.pendingPredictions()[1]);

    // The next run, with nothing typed in between, is unpredicted.
    record.number = 2;
    // The record still shows 12 on output 1, so a prediction left over from the first run would
    // wrongly count as right again.
    notebook.experimentDone(record);
    QVERIFY(!notebook.currentSection().rows.back().predictions[0]);
}

// Checks that listeners can be removed during a notification, and that one removed before its turn
// is not called even in that same round.
void TestNotebookModel::toldListenersMayLeave()
{
    Notebook notebook;
    CountingListener counting, removed;
    SelfRemovingListener leaving(notebook);
    leaving.other = &removed;
    notebook.addListener(&counting);
    notebook.addListener(&counting);  // a second add is ignored
    notebook.addListener(&leaving);
    // Registration order matters: this listener comes after the one that removes it. Added
    // earlier, it would be called once before leaving.
    notebook.addListener(&removed);

    play(notebook, {run(1, "2", "3"), change(ConfigurationChange::newMechanism)});
    // Two steps give two notifications. A duplicate registration taken at face value would make
    // this 4.
    QCOMPARE(counting.calls, 2);
    // Called for the run, and gone before the change is announced.
    QCOMPARE(leaving.calls, 1);
    QCOMPARE(removed.calls, 0);  // removed before its turn came
}

// Supplies a main without an application object, as these tests need neither event loop nor GUI.
// The class declaration above is all the macro needs, so the last test can be defined after it.
QTEST_APPLESS_MAIN(TestNotebookModel)
void TestNotebookModel::watchKnowsTheModelInForce()
{
    // What the notebook tells its watch after each change of its model: the
    // machine reads nothing back, so every way a model comes or goes tells.
    using Model = std::optional<std::array<std::string, kOutputs>>;
    struct Step {
        const char* name;
        std::function<void(Notebook&)> change;
        // The exact sequence of calls expected from the step: an empty list means the watch must
        // stay silent.
        std::vector<bool> told;
    };
    // The steps share one notebook, so their order counts. An unreadable formula is met with
    // silence in setModel but with false in restore. The last step expects false again although no
    // model was in force before it: restore tells its result even when nothing changed.
    const Step steps[] = {
        {"formula put in force", [](Notebook& n) { n.setModel("x + 1", ""); }, {true}},
        {"formula that cannot be read", [](Notebook& n) { n.setModel("x +", ""); }, {}},
        {"model withdrawn", [](Notebook& n) { n.setModel("", ""); }, {false}},
        {"restored with a model", [](Notebook& n) { n.restore({}, Model{{"", "x * 2"}}); }, {true}},
        {"restored with formulas no longer read", [](Notebook& n) { n.restore({}, Model{{"x +", ""}}); }, {false}},
        {"restored without a model", [](Notebook& n) { n.restore({}, std::nullopt); }, {false}},
    };
    Notebook notebook;
    std::vector<bool> told;
    notebook.setModelWatch([&told](bool inForce) { told.push_back(inForce); });
    // Setting the watch reports the current state at once, here false for a new notebook.
    QCOMPARE(told, std::vector<bool>{false});
    for (const Step& step : steps) {
        // Cleared so that each step is compared with its own calls alone.
        told.clear();
        step.change(notebook);
        // The name is the same on both sides, so it never decides the result; it ties the
        // comparison to its step.
        QCOMPARE(std::pair(QString(step.name), told), std::pair(QString(step.name), step.told));
    }
}

#include "test_notebook_model.moc"
