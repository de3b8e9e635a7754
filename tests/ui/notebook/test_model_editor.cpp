// The model editor on the offscreen platform: the place of a mistake, the
// versions list, the export, and the notebook window's filled predictions.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTest>

#include "notebook/notebook_csv.h"
#include "ui/notebook/model_editor.h"
#include "ui/notebook/notebook_panel.h"

using namespace rz47;

namespace {

// Types formulas into a model editor as a pupil would, then checks both what the editor shows and
// what the notebook holds. Typing only updates the marks under the fields; a version reaches the
// notebook when the formulas are applied by Return, the button or a direct call. Made-up
// experiments then give the notebook results to judge the predictions by. Each test builds its own
// notebook, so none depends on another. These dialogs answer with a preset path and collect the
// failure messages, so an export runs without waiting for a person.
class FakeDialogs : public NotebookDialogs {
public:
    QString chooseSaveFile(QWidget*, const QString&, const QString&, const QString&, const QString&) override
    {
        return answer;
    }
    void tellFailure(QWidget*, const QString&, const QString& message) override { failures << message; }
    QString answer;
    QStringList failures;
};

void experiment(Notebook& notebook, int input, const char* out1, const char* out2)
{
    ExperimentRecord r;
    // Numbering from the rows already held gives 1, 2, 3 and so on without the caller keeping
    // count.
    r.number = static_cast<int>(notebook.rowCount()) + 1;
    r.level = "livello1";
    r.gear = "rosso";
    r.input = input;
    r.out1 = out1;
    r.out2 = out2;
    // The input is announced before the result, so that the model's predictions for it are in
    // place when the outputs are judged.
    notebook.inputChanged(input);
    notebook.experimentDone(r);
}

// The field is checked at each key, so half-typed formulas may be marked on the way; only the
// state after the last key counts. An empty text just clears the field.
void type(QLineEdit* field, const QString& text)
{
    field->clear();
    QTest::keyClicks(field, text);
}

QStringList listed(const QListWidget* list)
{
    QStringList out;
    // Bold marks the version in force; the added star lets one text comparison check it too.
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text() + (list->item(i)->font().bold() ? " *" : "");
    return out;
}

}  // namespace

class TestModelEditor : public QObject {
    Q_OBJECT
private slots:
    void marksTheMistake_data();
    void marksTheMistake();
    void listsVersions();
    void keepsModelOnBadFormula();
    void longMessagesWrap();
    void exportsHistory();
    void windowShowsFilledPredictions();
};

// clang-format off
void TestModelEditor::marksTheMistake_data() {
    QTest::addColumn<int>("output");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("column");
    // Columns count from 1. This text has 7 characters and breaks off, so the mistake lies at 8,
    // one past its end.
    QTest::newRow("end of a sum") << 1 << "x + 3 +" << 8;
    QTest::newRow("near the start") << 1 << "3x" << 2;
    // The × is one character here but two bytes in UTF-8: the text has 17 characters, so the
    // missing bracket is told at 18, where a count of bytes would say 19.
    QTest::newRow("far along") << 2 << "uscita 1 × (x + 1" << 18;
    QTest::newRow("output 2 in its own formula") << 2 << "x + uscita 2" << 5;
}
// clang-format on

void TestModelEditor::marksTheMistake()
{
    QFETCH(int, output);
    QFETCH(QString, text);
    QFETCH(int, column);
    Notebook notebook;
    ModelEditor editor(notebook);
    editor.resize(700, 400);
    editor.show();
    QLineEdit* field = editor.formulaField(static_cast<std::size_t>(output - 1));
    QLabel* error = editor.errorLabel(static_cast<std::size_t>(output - 1));
    // The formulas are folded under their title until the pupil opens them.
    QVERIFY(!field->isVisible());
    QTest::mouseClick(editor.toggle(), Qt::LeftButton);
    QVERIFY(field->isVisible());
    type(field, text);
    QVERIFY(error->isVisible());
    QVERIFY2(error->text().startsWith(QStringLiteral("▲ carattere %1: ").arg(column)), qPrintable(error->text()));
    // The mark stands under the character at fault.
    const int before = field->fontMetrics().horizontalAdvance(text.left(column - 1));
    // The measured width leaves out the field's own frame and inner margin, so the mark may stand
    // up to 16 pixels further right, but not to the left.
    QVERIFY2(error->indent() >= before && error->indent() <= before + 16,
             qPrintable(QStringLiteral("indent %1, text before %2").arg(error->indent()).arg(before)));
    // Picks the other output's label: output 1 gives index 1, output 2 gives index 0. A mistake in
    // one formula must not mark the other.
    QVERIFY(!editor.errorLabel(static_cast<std::size_t>(2 - output))->isVisible());
    // Mending it takes the mark away.
    type(field, "x");
    QVERIFY(!error->isVisible());
    QVERIFY(field->styleSheet().isEmpty());
}

void TestModelEditor::listsVersions()
{
    Notebook notebook;
    ModelEditor editor(notebook);
    editor.show();
    type(editor.formulaField(0), "x + 3");
    type(editor.formulaField(1), "uscita 1 * 2");
    QTest::keyClick(editor.formulaField(1), Qt::Key_Return);
    QCOMPARE(editor.statusLabel()->text(), QStringLiteral("In uso la versione 1 del modello."));
    QCOMPARE(listed(editor.versionList()),
             QStringList{"versione 1: uscita 1 = x + 3; uscita 2 = uscita 1 * 2 — nessun esperimento ancora *"});

    // For input 4 the model says 7 and 14, both right. For input 5 it says 8 and 16, but the
    // machine gives 15, so one of two runs came true and the first error is at 5.
    experiment(notebook, 4, "7", "14");
    experiment(notebook, 5, "8", "15");
    type(editor.formulaField(1), "uscita 1 + x");
    QTest::mouseClick(editor.applyButton(), Qt::LeftButton);
    QCOMPARE(listed(editor.versionList()),
             (QStringList{"versione 1: uscita 1 = x + 3; uscita 2 = uscita 1 * 2 — 2 esperimenti previsti, 1 avverato, "
                          "primo errore con ingresso 5",
                          "versione 2: uscita 1 = x + 3; uscita 2 = uscita 1 + x — nessun esperimento ancora *"}));

    // Both fields emptied: no model, no version in force.
    type(editor.formulaField(0), "");
    type(editor.formulaField(1), "");
    // Applying two empty fields succeeds and takes the model out of use. The old versions may stay
    // listed, but none may be bold.
    QVERIFY(editor.apply());
    QVERIFY(!notebook.hasModel());
    QCOMPARE(editor.statusLabel()->text(), QStringLiteral("Nessun modello: le previsioni le scrivi tu."));
    for (int i = 0; i < editor.versionList()->count(); ++i)
        QVERIFY(!editor.versionList()->item(i)->font().bold());
}

void TestModelEditor::keepsModelOnBadFormula()
{
    Notebook notebook;
    ModelEditor editor(notebook);
    editor.show();
    // A label inside a folded section never counts as visible, so the section is opened before the
    // marks are checked.
    editor.setOpen(true);
    type(editor.formulaField(0), "x × 2");
    QVERIFY(editor.apply());
    type(editor.formulaField(0), "x × 2)");
    QVERIFY(!editor.apply());
    QVERIFY(editor.statusLabel()->text().startsWith("Correggi"));
    QVERIFY(editor.errorLabel(0)->isVisible());
    // A refused apply leaves the notebook as it was, with the last good formula still in force.
    QCOMPARE(notebook.currentVersion()->formulas[0], std::string("x × 2"));
    // Output 1 read while it has no formula is marked where it is read.
    type(editor.formulaField(0), "");
    type(editor.formulaField(1), "2 + uscita 1");
    QVERIFY(!editor.apply());
    QVERIFY2(editor.errorLabel(1)->text().startsWith(QStringLiteral("▲ carattere 5: l'uscita 1 non ha")),
             qPrintable(editor.errorLabel(1)->text()));
    QVERIFY(editor.statusLabel()->text().startsWith("Correggi"));

    // Fixed, the formula is no longer marked, and the call to mend it goes.
    type(editor.formulaField(0), "x + 1");
    QVERIFY(editor.statusLabel()->text().startsWith("Correggi"));  // output 2 is still marked
    // Giving output 1 a formula does not clear the mark on output 2; that goes once output 2's own
    // field is typed in again.
    QVERIFY(editor.errorLabel(1)->isVisible());
    type(editor.formulaField(1), "uscita 1 × 2");
    QVERIFY(!editor.errorLabel(0)->isVisible() && !editor.errorLabel(1)->isVisible());
    QVERIFY2(!editor.statusLabel()->text().contains("Correggi"), qPrintable(editor.statusLabel()->text()));
    // Both marks are gone, yet the old formula still holds: typing alone never changes the
    // notebook's model.
    QCOMPARE(notebook.currentVersion()->formulas[0], std::string("x × 2"));
    QVERIFY(editor.apply());
    QCOMPARE(notebook.currentVersion()->formulas[0], std::string("x + 1"));
}

// In a narrow panel a long message goes on over more lines, inside the panel.
void TestModelEditor::longMessagesWrap()
{
    Notebook notebook;
    ModelEditor editor(notebook);
    editor.resize(260, 400);
    editor.show();
    editor.setOpen(true);
    type(editor.formulaField(1), "2 + uscita 1");
    QVERIFY(!editor.apply());
    // Lets the pending layout events run, so that the labels have their final sizes before they
    // are measured.
    QTest::qWait(0);
    for (QLabel* label : {editor.errorLabel(1), editor.statusLabel()}) {
        QVERIFY(label->isVisible());
        QVERIFY(label->wordWrap());
        QVERIFY2(label->mapTo(&editor, QPoint(label->width(), 0)).x() <= editor.width(),
                 qPrintable(label->objectName()));
        // More than one line: the whole message is there, wrapped.
        QVERIFY2(label->height() > 2 * label->fontMetrics().height() - 2, qPrintable(label->objectName()));
    }
}

void TestModelEditor::exportsHistory()
{
    QTemporaryDir dir;
    FakeDialogs dialogs;
    dialogs.answer = dir.filePath("storia.csv");
    Notebook notebook;
    ModelEditor editor(notebook, nullptr, &dialogs);
    type(editor.formulaField(0), "x : 2");
    editor.apply();
    experiment(notebook, 9, "4", "0");
    QVERIFY(editor.exportHistory());
    QFile file(dialogs.answer);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray::fromStdString(modelHistoryCsv(notebook)));
    // 9 : 2 gives the whole number 4, so the one prediction came true. Output 2 has no formula and
    // its 0 is not held against the model: the row ends in 1 predicted, 1 right and no first
    // error.
    QVERIFY(QByteArray::fromStdString(modelHistoryCsv(notebook)).contains("1;1;x : 2;;1;1;\r\n"));
    // The folder "manca" was not created, so the file cannot be opened; the export must return
    // false and tell the pupil once.
    dialogs.answer = dir.filePath("manca/storia.csv");
    QVERIFY(!editor.exportHistory());
    QCOMPARE(dialogs.failures.size(), 1);
}

void TestModelEditor::windowShowsFilledPredictions()
{
    FakeDialogs dialogs;
    Notebook notebook;
    NotebookPanel window(notebook, nullptr, &dialogs, QStringLiteral(RZ47_PLOT_MODULE));
    window.show();
    QVERIFY(window.modelEditor());
    type(window.modelEditor()->formulaField(0), "x - 2");
    type(window.modelEditor()->formulaField(1), "uscita 1 : 2");
    window.modelEditor()->apply();
    notebook.inputChanged(1);
    // 1 - 2 falls below zero, which the model predicts as "impossibile"; output 2 reads output 1
    // and so becomes impossible as well.
    QCOMPARE(window.predictionField(0)->text(), QStringLiteral("impossibile"));
    QCOMPARE(window.predictionField(1)->text(), QStringLiteral("impossibile"));
    notebook.inputChanged(9);
    QCOMPARE(window.predictionField(0)->text(), QStringLiteral("7"));
    // Division drops the remainder: 9 - 2 is 7, and 7 : 2 gives 3.
    QCOMPARE(window.predictionField(1)->text(), QStringLiteral("3"));
    // The pupil's own guess for output 2 goes into the run.
    type(window.predictionField(1), "4");
    // The helper announces input 9 a second time. As the input is the same, the typed 4 must
    // survive and not be filled over with the model's 3.
    experiment(notebook, 9, "7", "4");
    const NotebookRow& row = notebook.currentSection().rows.back();
    QCOMPARE(QString::fromStdString(predictionText(*row.predictions[1])), QStringLiteral("4"));
    QCOMPARE(row.verdicts[1], Verdict::right);
    // After the run the model predicts the same input again.
    QCOMPARE(window.predictionField(1)->text(), QStringLiteral("3"));
}

QTEST_MAIN(TestModelEditor)
#include "test_model_editor.moc"
