/*
 * Takes one formula per output from the pupil, hands both to the notebook and lists the section's
 * model versions. Typing runs checkField, which parses that field alone and marks its mistake;
 * Enter or the button runs apply, which gives both texts to the notebook and marks the fields from
 * the parses it returns. A change notice from the notebook leads to refresh, which rebuilds the
 * list. The building steps depend on their order, because the first one also makes the body that
 * holds the fields.
 */
#include "ui/notebook/model_editor.h"

#include <algorithm>

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>
#include <QVBoxLayout>

#include "notebook/notebook_csv.h"
#include "ui/notebook/notebook_file.h"
#include "ui/machine/qt_text.h"

namespace rz47 {

namespace {

const QString kErrorStyle = QStringLiteral("QLineEdit { border: 2px solid #c0392b; border-radius: 3px; "
                                           "background: #fdecea; padding: 2px; }");
const QString kHelp = QStringLiteral("Scrivi le formule con x (l'ingresso), numeri interi, + − × : e le "
                                     "parentesi; nell'uscita 2 puoi usare anche «uscita 1». Premi Invio o "
                                     "«usa il modello»: il quaderno scriverà da solo le previsioni.");
// Serves as a state too: checkField compares the status line with this very text to know that the
// call to mend is showing.
const QString kMendFormula =
    QStringLiteral("Correggi la formula segnata in rosso: il modello di prima resta in uso.");

// Where the character at `column` (from 1) of the field's text begins, in
// the field's own pixels.
int characterX(const QLineEdit* field, int column)
{
    // The style is asked for the rectangle the field's text is laid out in, so the result follows
    // the frame and any style sheet in force.
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const QMargins margins = field->textMargins();
    // Column 1 has nothing before it and gives the text's left edge; for "2 + y" and column 5 the
    // width of "2 + " is added.
    const QString before = field->text().left(column - 1);
    // QLineEdit keeps 2 pixels between its contents and the first letter.
    return contents.left() + margins.left() + 2 + field->fontMetrics().horizontalAdvance(before);
}

}  // namespace

ModelEditor::ModelEditor(Notebook& model, QWidget* parent, NotebookDialogs* dialogs)
    : QWidget(parent), m_model(model), m_dialogs(dialogs)
{
    // m_dialogs is the pointer used everywhere; m_ownDialogs is filled just when the caller gave
    // none, to own the default.
    if (!m_dialogs) {
        m_ownDialogs = std::make_unique<QtNotebookDialogs>();
        m_dialogs = m_ownDialogs.get();
    }
    setObjectName(QStringLiteral("modello"));

    // The order the widgets are made in is the default order of Tab: the
    // steps keep it.
    buildToggle();
    // The grid has no parent until buildBody puts it in the body's layout, so the two calls belong
    // together.
    QGridLayout* formulas = buildFormulaFields();
    buildBody(formulas);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_toggle, 0, Qt::AlignLeft);
    layout->addWidget(m_body);
    // Hidden by hand: the toggle starts unchecked, so no toggled() comes to fold the body.
    m_body->hide();

    // Last, because a notice runs refresh, which needs the list and the export button to exist.
    m_model.addListener(this);
    refresh();
}

void ModelEditor::buildToggle()
{
    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(QStringLiteral("modelToggle"));
    m_toggle->setText(QStringLiteral("Il mio modello"));
    m_toggle->setToolTip(QStringLiteral("Apri o chiudi le formule del tuo modello"));
    m_toggle->setCheckable(true);
    m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toggle->setArrowType(Qt::RightArrow);
    m_toggle->setAutoRaise(true);
    QFont bold = m_toggle->font();
    bold.setBold(true);
    m_toggle->setFont(bold);
    m_body = new QWidget(this);
    connect(m_toggle, &QToolButton::toggled, this, [this](bool open) { setOpen(open); });
}

QGridLayout* ModelEditor::buildFormulaFields()
{
    auto* grid = new QGridLayout;
    // No gap between rows, so that a message sits right under its field.
    grid->setVerticalSpacing(0);
    static const std::array<const char*, kOutputs> placeholders = {"per esempio: x + 3", "per esempio: uscita 1 × 2"};
    for (std::size_t i = 0; i < kOutputs; ++i) {
        // Outputs count from 0 in the code and from 1 for the pupil and in object names: index 0
        // is "uscita 1", formula1 and formulaError1.
        auto* label = new QLabel(QStringLiteral("uscita %1 =").arg(i + 1), m_body);
        auto* field = new QLineEdit(m_body);
        field->setObjectName(QStringLiteral("formula%1").arg(i + 1));
        field->setAccessibleName(QStringLiteral("formula dell'uscita %1").arg(i + 1));
        field->setPlaceholderText(QString::fromUtf8(placeholders[i]));
        field->setMaxLength(200);
        field->setMinimumWidth(120);
        label->setBuddy(field);
        auto* error = new QLabel(m_body);
        error->setObjectName(QStringLiteral("formulaError%1").arg(i + 1));
        error->setStyleSheet(QStringLiteral("color: #b0261a;"));
        error->setTextFormat(Qt::PlainText);
        // A long message goes on the next line, never past the panel's edge.
        error->setWordWrap(true);
        // An explicit minimum replaces the one the label would ask for its text, so a long word
        // cannot hold the panel wide.
        error->setMinimumWidth(1);
        error->hide();
        // textChanged, unlike textEdited, also comes for text set by the program, which is
        // therefore checked as well.
        connect(field, &QLineEdit::textChanged, this, [this, i] { checkField(i); });
        connect(field, &QLineEdit::returnPressed, this, [this] { apply(); });
        // Two rows an output, the field and its message: output 0 takes rows 0 and 1, output 1
        // takes rows 2 and 3.
        const int row = static_cast<int>(2 * i);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        grid->addWidget(error, row + 1, 1);
        m_fields[i] = field;
        m_errors[i] = error;
    }
    grid->setColumnStretch(1, 1);
    return grid;
}

void ModelEditor::buildBody(QGridLayout* formulas)
{
    m_apply = new QPushButton(QStringLiteral("usa il modello"), m_body);
    m_apply->setObjectName(QStringLiteral("applyModel"));
    connect(m_apply, &QPushButton::clicked, this, [this] { apply(); });
    m_export = new QPushButton(QStringLiteral("esporta storia"), m_body);
    m_export->setObjectName(QStringLiteral("exportHistory"));
    connect(m_export, &QPushButton::clicked, this, [this] { exportHistory(); });

    auto* help = new QLabel(kHelp, m_body);
    help->setWordWrap(true);
    help->setStyleSheet(QStringLiteral("color: #555;"));

    m_status = new QLabel(m_body);
    m_status->setObjectName(QStringLiteral("modelStatus"));
    m_status->setWordWrap(true);
    m_status->setMinimumWidth(1);

    auto* versionsTitle = new QLabel(QStringLiteral("Versioni del modello in questa sezione"), m_body);
    m_versions = new QListWidget(m_body);
    m_versions->setObjectName(QStringLiteral("versions"));
    m_versions->setAccessibleName(QStringLiteral("versioni del modello"));
    // Room for a few versions; more scroll.
    m_versions->setFixedHeight(m_versions->fontMetrics().height() * 5 + 12);

    auto* buttons = new QHBoxLayout;
    // The status takes the spare width, which keeps the buttons at the right edge.
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_apply);
    buttons->addWidget(m_export);

    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addLayout(formulas);
    bodyLayout->addWidget(help);
    bodyLayout->addLayout(buttons);
    bodyLayout->addWidget(versionsTitle);
    bodyLayout->addWidget(m_versions);
}

// The toggle's checked state is the one record of open or folded; no separate flag can fall out of
// step with it.
bool ModelEditor::isOpen() const { return m_toggle->isChecked(); }

void ModelEditor::setOpen(bool open)
{
    // On a mismatch the inner call finds the toggle already set and does the work, then the outer
    // call repeats it with the same result.
    if (m_toggle->isChecked() != open)
        m_toggle->setChecked(open);  // comes back here through toggled()
    m_toggle->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
    m_body->setVisible(open);
    if (open)
        m_fields[0]->setFocus(Qt::OtherFocusReason);
}

// The notebook outlives the editor and would go on calling a destroyed listener.
ModelEditor::~ModelEditor() { m_model.removeListener(this); }

void ModelEditor::notebookChanged() { refresh(); }

void ModelEditor::refresh()
{
    m_versions->clear();
    // Compared by address below, so the bold row depends on this pointing into the section's own
    // list; null leaves every row plain.
    const ModelVersion* current = m_model.currentVersion();
    for (const ModelVersion& version : m_model.currentSection().versions) {
        auto* item = new QListWidgetItem(toQString(versionText(version)), m_versions);
        if (&version == current) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
        }
    }
    // Off just while there is a single section without versions; a second section is enough to
    // turn it on, even if the current one is empty.
    m_export->setEnabled(m_model.sections().size() > 1 || !m_model.currentSection().versions.empty());
}

void ModelEditor::checkField(std::size_t output)
{
    // The two outputs are parsed under different rules: the second formula may refer to output 1.
    const FormulaParse parse = parseFormula(m_fields[output]->text().toStdString(),
                                            output == 0 ? FormulaOutput::first : FormulaOutput::second);
    // Comes before the test below, which looks at the labels as they now stand. That test asks
    // isHidden rather than isVisible, because folding the body makes a label invisible while its
    // mark still holds.
    showError(output, parse.error);
    // The call to mend a formula goes once nothing is marked any more.
    if (m_status->text() == kMendFormula &&
        std::none_of(m_errors.begin(), m_errors.end(), [](const QLabel* label) { return !label->isHidden(); }))
        m_status->setText(QStringLiteral("Formule corrette: premi Invio o «usa il modello» per usarle."));
}

void ModelEditor::showError(std::size_t output, const std::optional<FormulaError>& error)
{
    QLineEdit* field = m_fields[output];
    QLabel* label = m_errors[output];
    if (!error) {
        field->setStyleSheet(QString());
        // Its parent's font again: the panel gives a marked field its font
        // by hand at each zoom.
        field->setFont(QFont());
        label->hide();
        label->clear();
        return;
    }
    // Set before characterX measures, because the border and padding move the text. A character
    // found at 30 pixels gives an indent of 26; the floor of 0 matters because QLabel takes a
    // negative indent as leave to choose its own.
    field->setStyleSheet(kErrorStyle);
    // The mark stands under the character at fault; the field and its
    // message start at the same left edge.
    label->setIndent(std::max(0, characterX(field, error->column) - 4));
    label->setText(QStringLiteral("▲ ") + toQString(formulaErrorText(*error)));
    label->show();
}

bool ModelEditor::apply()
{
    const ModelEdit edit = m_model.setModel(m_fields[0]->text().toStdString(), m_fields[1]->text().toStdString());
    // Both fields are marked anew from the notebook's parses before the outcome is looked at, so
    // marks left from typing are renewed or dropped.
    for (std::size_t i = 0; i < kOutputs; ++i)
        showError(i, edit.parses[i].error);
    if (!edit.accepted) {
        m_status->setText(kMendFormula);
        return false;
    }
    // An accepted edit may still leave no version in use; the other branch tells the pupil so.
    if (const ModelVersion* version = m_model.currentVersion())
        m_status->setText(QStringLiteral("In uso la versione %1 del modello.").arg(version->number));
    else
        m_status->setText(QStringLiteral("Nessun modello: le previsioni le scrivi tu."));
    // Called directly, so the list is right whether or not the edit raised a change notice.
    refresh();
    return true;
}

bool ModelEditor::exportHistory()
{
    const QString caption = QStringLiteral("esporta storia del modello");
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents folder may be unknown or named but absent; the home folder then takes its
    // place.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const QString path = m_dialogs->chooseSaveFile(this, caption, QDir(folder).filePath(QStringLiteral("modello.csv")),
                                                   QStringLiteral("Tabella CSV (*.csv)"), QStringLiteral("csv"));
    // A cancelled dialog is no failure: nothing is told and the status stays as it was.
    if (path.isEmpty())
        return false;
    const std::string csv = modelHistoryCsv(m_model);
    const QString reason = writeFileAtomically(path, QByteArray(csv.data(), static_cast<qsizetype>(csv.size())));
    if (!reason.isEmpty()) {
        // Path and reason go in through one arg call, so a path that itself contains "%2" is not
        // taken for a placeholder.
        m_dialogs->tellFailure(this, caption,
                               QStringLiteral("Non è stato possibile salvare la storia del modello in «%1».\n%2")
                                   .arg(QDir::toNativeSeparators(path), reason));
        return false;
    }
    m_status->setText(QStringLiteral("Salvato: %1").arg(QFileInfo(path).fileName()));
    return true;
}

}  // namespace rz47
