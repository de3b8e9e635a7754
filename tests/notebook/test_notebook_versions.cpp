// The pupil's model in the notebook: predictions filled from its formulas,
// and the versions it goes through.
#include <QTest>

#include "model/machine.h"
#include "notebook/notebook_csv.h"
#include "notebook_steps.h"

using namespace rz47;
using namespace rz47::test;

namespace {

// Takes a Notebook through a pupil's session and checks the predictions it fills in, the score of
// each model version and the two CSV exports. Sessions are mostly lists of Act steps that perform
// plays in order, carrying the slider value from one step to the next. versionsOf then turns the
// versions of a section into short strings, so a whole history can be compared at once. The last
// test puts a Machine in front of the notebook to show that slider events arrive through its port.
QString text(const std::optional<Prediction>& p) { return p ? QString::fromStdString(predictionText(*p)) : "-"; }

// Counts the fill notifications alone; other notebook changes are ignored, so they cannot disturb
// the count.
class FillListener : public NotebookListener {
public:
    void notebookChanged() override {}
    void predictionsFilled() override { ++fills; }
    int fills = 0;
};

// One step of a session: a model handed in, the slider moved, or a run
// whose displays showed out1 and out2. A section change has no model.
struct Act {
    // The kind decides how a and b are read: two formulas for model, the slider value as decimal
    // text in a for input, the output number in a and the typed text in b for predict, and the two
    // display texts for runShown.
    enum Kind { model, input, predict, runShown, section } kind;
    std::string a, b;
};
Act model(std::string f1, std::string f2) { return {Act::model, std::move(f1), std::move(f2)}; }
Act slider(int x) { return {Act::input, std::to_string(x), {}}; }
Act shown(std::string out1, std::string out2) { return {Act::runShown, std::move(out1), std::move(out2)}; }
Act newSection() { return {Act::section, {}, {}}; }
// The pupil types over the prediction of output 1 or 2.
Act typed(int output, std::string prediction) { return {Act::predict, std::to_string(output), std::move(prediction)}; }

void perform(Notebook& notebook, const std::vector<Act>& acts)
{
    // The slider position outlives the step that set it, because a run step carries only its
    // displays. A run before any slider step is recorded at input 0.
    int input = 0;
    for (const Act& act : acts) {
        switch (act.kind) {
        case Act::model: notebook.setModel(act.a, act.b); break;
        case Act::input:
            input = std::stoi(act.a);
            notebook.inputChanged(input);
            break;
        case Act::runShown: {
            ExperimentRecord r;
            // Numbers go on across sections: a run after two earlier ones gets number 3 even when
            // it is the first of section 2.
            r.number = static_cast<int>(notebook.rowCount()) + 1;
            r.level = "livello1";
            r.gear = "rosso";
            r.input = input;
            r.out1 = act.a;
            r.out2 = act.b;
            notebook.experimentDone(r);
            break;
        }
        // Steps name the outputs 1 and 2, the notebook counts them from 0.
        case Act::predict: notebook.setPrediction(static_cast<std::size_t>(std::stoi(act.a) - 1), act.b); break;
        case Act::section: notebook.configurationChanged(ConfigurationChange::newMechanism); break;
        }
    }
}

// "n:f1|f2:predicted/cameTrue:firstFailed" for each version of a section.
QStringList versionsOf(const NotebookSection& section)
{
    QStringList out;
    for (const ModelVersion& v : section.versions)
        out << QStringLiteral("%1:%2|%3:%4/%5:%6")
                   .arg(v.number)
                   .arg(QString::fromStdString(v.formulas[0]), QString::fromStdString(v.formulas[1]))
                   .arg(v.predicted)
                   .arg(v.cameTrue)
                   .arg(v.firstFailedInput ? QString::number(*v.firstFailedInput) : "-");
    return out;
}

}  // namespace

// addColumn and QFETCH pass values through Qt's meta-type system, which has to know this type. The
// macro specialises a Qt template, so it stands outside the unnamed namespace.
Q_DECLARE_METATYPE(std::vector<Act>)

class TestNotebookVersions : public QObject {
    Q_OBJECT
private slots:
    void fillsPredictionsForTheSlider();
    void pupilOverwritesOnlyTheRun();
    void keepsVersions_data();
    void keepsVersions();
    void refusesBadFormulas();
    void exportsVersions();
    void hearsTheMachinesSlider();
};

void TestNotebookVersions::fillsPredictionsForTheSlider()
{
    Notebook notebook;
    FillListener listener;
    notebook.addListener(&listener);
    notebook.setModel("x + 3", "uscita 1 : 2");
    QCOMPARE(text(notebook.pendingPredictions()[0]), QString("-"));  // no input yet
    notebook.inputChanged(5);
    QCOMPARE(text(notebook.pendingPredictions()[0]), QString("8"));
    // The second formula divides output 1, not the input: 5 + 3 = 8, and 8 : 2 = 4.
    QCOMPARE(text(notebook.pendingPredictions()[1]), QString("4"));
    notebook.inputChanged(1);
    QCOMPARE(text(notebook.pendingPredictions()[1]), QString("2"));
    // The count is taken just before the edit, so the check sees only what setModel causes: one
    // notification, though both predictions change.
    const int fills = listener.fills;
    notebook.setModel("x - 3", "uscita 1 : 2");
    QCOMPARE(listener.fills, fills + 1);
    // At input 1 the formula x - 3 gives -2, which counts as impossibile. The second formula reads
    // output 1 and so becomes impossibile too.
    QCOMPARE(text(notebook.pendingPredictions()[0]), QString("impossibile"));
    QCOMPARE(text(notebook.pendingPredictions()[1]), QString("impossibile"));
    // The listener is declared after the notebook and is destroyed first, so it is taken off while
    // both still exist.
    notebook.removeListener(&listener);
}

void TestNotebookVersions::pupilOverwritesOnlyTheRun()
{
    Notebook notebook;
    // For input 5 the model fills in 8 and 10; the pupil then replaces the 10 with 11 before the
    // displays show 10.
    perform(notebook, {model("x + 3", "x × 2"), slider(5), typed(2, "11"), shown("8", "10")});
    const NotebookRow& row = notebook.currentSection().rows.back();
    QCOMPARE(text(row.predictions[0]), QString("8"));
    QCOMPARE(text(row.predictions[1]), QString("11"));
    QCOMPARE(row.verdicts[1], Verdict::wrong);
    // The model itself was right, and is scored as such.
    QCOMPARE(text(row.modelPredictions[1]), QString("10"));
    QCOMPARE(row.version, 1);
    // The typed 11 does not count against the version: its own values 8 and 10 both came true,
    // hence 1/1 and no failed input.
    QCOMPARE(versionsOf(notebook.currentSection()), QStringList{"1:x + 3|x × 2:1/1:-"});
    // The next run is predicted by the model again.
    QCOMPARE(text(notebook.pendingPredictions()[1]), QString("10"));
}

// clang-format off
void TestNotebookVersions::keepsVersions_data() {
    QTest::addColumn<std::vector<Act>>("acts");
    QTest::addColumn<QStringList>("versions");  // of the last section

    // At 7 the second formula gives 14 against 15, at 9 it gives 18 against 17. Only the first
    // failing input is kept, so the result names 7.
    QTest::newRow("one version, right then wrong")
        << std::vector<Act>{model("x+3", "x*2"), slider(5), shown("8", "10"), slider(7), shown("10", "15"),
                            slider(9), shown("12", "17")}
        << QStringList{"1:x+3|x*2:3/1:7"};
    // The same experiment at 7 is scored once for each version: 14 is wrong in version 1, 2 × 7 +
    // 1 = 15 is right in version 2.
    QTest::newRow("an edit after runs starts version 2")
        << std::vector<Act>{model("x+3", "x*2"), slider(7), shown("10", "15"), model("x+3", "x*2+1"),
                            shown("10", "15"), slider(0), shown("3", "1")}
        << QStringList{"1:x+3|x*2:1/0:7", "2:x+3|x*2+1:2/2:-"};
    // Version 1 has no runs yet, so its text is replaced and the number stays. Output 2 has no
    // formula, and the 0 it shows does not affect the score.
    QTest::newRow("an edit before any run rewrites the version")
        << std::vector<Act>{model("x+4", ""), model("x+3", ""), slider(2), shown("5", "0")}
        << QStringList{"1:x+3|:1/1:-"};
    // Spaces and needless brackets do not make a different model, and the version keeps the
    // spelling it was first given.
    QTest::newRow("the same model written otherwise is no new version")
        << std::vector<Act>{model("x+3", ""), slider(2), shown("5", "0"), model(" x + 3 ", ""),
                            model("(x)+3", "")}
        << QStringList{"1:x+3|:1/1:-"};
    // Emptying both formulas ends version 1, and the run without a model is scored nowhere.
    // Writing the same formula again opens version 2 with nothing predicted yet.
    QTest::newRow("withdrawn and written again")
        << std::vector<Act>{model("x+3", ""), slider(2), shown("5", "0"), model("", ""), shown("5", "0"),
                            model("x+3", "")}
        << QStringList{"1:x+3|:1/1:-", "2:x+3|:0/0:-"};
    // Such a run is left out of the number of predictions as well, not just out of those that came
    // true.
    QTest::newRow("a display with no result counts nothing")
        << std::vector<Act>{model("x", "x"), slider(2), shown("", "Output")} << QStringList{"1:x|x:0/0:-"};
    QTest::newRow("impossibile predicted right")
        << std::vector<Act>{model("x-3", "uscita 1 + 1"), slider(2), shown("impossibile", "impossibile")}
        << QStringList{"1:x-3|uscita 1 + 1:1/1:-"};
    // The old section ends with x+2 as its version 2, which had failed at input 2. The new section
    // counts from 1 again with an empty score, and 2 + 2 = 4 comes true.
    QTest::newRow("a new section starts from the model as it stands")
        << std::vector<Act>{model("x+3", ""), slider(2), shown("5", "0"), model("x+2", ""), shown("5", "0"),
                            newSection(), shown("4", "0")}
        << QStringList{"1:x+2|:1/1:-"};
}
// clang-format on

void TestNotebookVersions::keepsVersions()
{
    QFETCH(std::vector<Act>, acts);
    QFETCH(QStringList, versions);
    Notebook notebook;
    perform(notebook, acts);
    QCOMPARE(versionsOf(notebook.currentSection()), versions);
}

void TestNotebookVersions::refusesBadFormulas()
{
    Notebook notebook;
    notebook.setModel("x + 1", "");
    // A refused edit changes nothing at all: the second formula is valid by itself, yet the old
    // pair stays in force. The text has four characters, so the missing operand is reported at
    // column 5, counted from 1.
    ModelEdit edit = notebook.setModel("x + ", "x");
    QVERIFY(!edit.accepted);
    QCOMPARE(edit.parses[0].error->column, 5);
    QCOMPARE(notebook.currentVersion()->formulas[0], std::string("x + 1"));
    QCOMPARE(notebook.currentVersion()->formulas[1], std::string());

    // Output 2 may not refer to output 1 while that has no formula. The column counts characters,
    // not bytes: the × is one column although UTF-8 stores it in two bytes, so "uscita" starts at
    // 5.
    edit = notebook.setModel("", "2 × uscita 1");
    QVERIFY(!edit.accepted);
    QCOMPARE(edit.parses[0].status, FormulaParse::Status::empty);
    QCOMPARE(edit.parses[1].error->column, 5);
    QVERIFY(edit.parses[1].error->message.find("non ha ancora una formula") != std::string::npos);
    QVERIFY(notebook.hasModel());

    // Two empty formulas are a valid edit that withdraws the model, unlike an empty first formula
    // that the second one needs.
    edit = notebook.setModel("", "");
    QVERIFY(edit.accepted);
    QVERIFY(!notebook.hasModel());
    QVERIFY(!notebook.currentVersion());
}

void TestNotebookVersions::exportsVersions()
{
    Notebook notebook;
    // The first run comes before any model and belongs to no version. The three edits follow with
    // no run between them, so section 1 ends up with a single version, holding x*2.
    perform(notebook, {slider(4), shown("7", "8"), model("x+3", "x, 2"), model("x+3", "2x"), model("x+3", "x*2"),
                       shown("7", "8"), newSection(), slider(6), shown("9", "13")});
    // The text starts with the UTF-8 byte order mark and its lines end in CR LF. The hex escape
    // stops at the "s" of "sezione"; a title starting with a letter from a to f would be read as
    // part of the escape.
    const std::string history =
        "\xEF\xBB\xBFsezione;versione;uscita 1 =;uscita 2 =;esperimenti previsti;previsioni avverate;"
        "primo ingresso sbagliato\r\n"
        "1;1;x+3;x*2;1;1;\r\n"
        "2;1;x+3;x*2;1;0;6\r\n";
    QCOMPARE(QByteArray::fromStdString(modelHistoryCsv(notebook)), QByteArray::fromStdString(history));
    const std::string csv = notebookCsv(notebook);
    // Without a model the prediction, verdict and version fields stay empty, but their separators
    // remain so that the columns line up.
    QVERIFY(csv.find("1;1;livello1;rosso;4;7;;;8;;;\r\n") != std::string::npos);
    QVERIFY(csv.find("1;2;livello1;rosso;4;7;7;giusta;8;8;giusta;1\r\n") != std::string::npos);
    // The model says 6 × 2 = 12 and the display shows 13; the history therefore gives 6 as the
    // first failing input of section 2.
    QVERIFY(csv.find("2;3;livello1;rosso;6;9;9;giusta;13;12;sbagliata;1\r\n") != std::string::npos);
}

void TestNotebookVersions::hearsTheMachinesSlider()
{
    Notebook notebook;
    // The notebook is the only port connected. It is declared before the machine and so outlives
    // the pointer the machine was given.
    Machine machine(Ports{nullptr, nullptr, nullptr, nullptr, &notebook});
    notebook.setModel("x × 2", "");
    Controls controls;
    controls.slider = 13;
    machine.slider1Change(controls);
    QCOMPARE(text(notebook.pendingPredictions()[0]), QString("26"));
    controls.slider = 14;
    // Both slider handlers have to pass the input on. A new value, 14, shows that the click does
    // so itself and that 28 is not left over from the change event.
    machine.slider1Click(controls);
    QCOMPARE(text(notebook.pendingPredictions()[0]), QString("28"));
}

QTEST_APPLESS_MAIN(TestNotebookVersions)
#include "test_notebook_versions.moc"
