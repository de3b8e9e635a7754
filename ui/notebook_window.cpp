/*
 * Builds the table, plot, prediction fields and buttons once, then redraws them from the notebook
 * model as it reports changes. A change reaches notebookChanged, which moves the plot to the
 * newest section and runs refresh; the table rebuild also refills m_rowSection, through which a
 * picked row finds its section. Typed predictions travel the other way, from field to model, while
 * predictionsFilled copies the model's own values into the fields with signals blocked. Both
 * exports prepare their bytes first and then share writeChosenFile, which asks for a path and
 * remembers the folder.
 */
#include "ui/notebook_window.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSignalBlocker>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableWidget>
#include <QVBoxLayout>

#include "notebook/notebook_csv.h"
#include "notebook/notebook_plot.h"
#include "ui/model_editor.h"
#include "ui/notebook_file.h"
#include "ui/notebook_plot_view.h"

namespace rz47 {

namespace {

// The values are table column indices, so their order must match kColumnTitles. A new column also
// changes the array type that columnTitles() returns, which is fixed at 8 entries.
enum Column { colNumber, colLevel, colGear, colInput, colOut1, colPrediction1, colOut2, colPrediction2, colCount };

const std::array<const char*, colCount> kColumnTitles = {
    "n.", "livello", "ingranaggi", "ingresso", "uscita 1", "previsione 1", "uscita 2", "previsione 2",
};
// Output 0 goes to column 4 with its prediction in 5, output 1 to column 6 with its prediction in
// 7.
constexpr std::array<int, kOutputs> kOutputColumns = {colOut1, colOut2};
constexpr std::array<int, kOutputs> kPredictionColumns = {colPrediction1, colPrediction2};

// The mark carries its own leading space because it is appended straight to the prediction text.
// An invalid `back` means the cell keeps the table's normal background.
struct VerdictLook {
    const char* mark;
    QColor text;
    QColor back;
};
// Indexed by Verdict: none, right, wrong.
const std::array<VerdictLook, 3> kVerdictLooks = {{
    {"", QColor(0x33, 0x33, 0x33), QColor()},
    {" ✓", QColor(0x1b, 0x7f, 0x3b), QColor(0xe3, 0xf4, 0xe6)},
    {" ✗", QColor(0xb0, 0x2a, 0x1e), QColor(0xfb, 0xe4, 0xe1)},
}};

const QString kFieldTip = QStringLiteral("Il valore che ti aspetti: un numero intero oppure «impossibile». "
                                         "Puoi anche lasciarlo vuoto.");
const QString kInvalidTip = QStringLiteral("Scrivi un numero intero oppure «impossibile»: "
                                           "così com'è questa previsione non viene contata.");
const QString kInvalidStyle = QStringLiteral("QLineEdit { border: 2px solid #c0392b; border-radius: 3px; "
                                             "background: #fdecea; padding: 2px; }");

QString fromStd(const std::string& text) { return QString::fromStdString(text); }

// The flags leave out ItemIsEditable, so the cell can be selected but not typed into. The caller
// hands the item to the table, which then owns it.
QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment = Qt::AlignCenter) {
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(alignment);
    return item;
}

// What the advice box looks like after the last check of a section.
QString adviceStyle(const NotebookSection& section) {
    // Tested before the streak, so a refuted check decides the colours whatever the streak counts.
    if (section.lastCheck == CheckOutcome::refuted)
        return QStringLiteral("QLabel { background: #fbe4e1; color: #7a1d12; border: 1px solid #e3a59c; "
                              "border-radius: 4px; padding: 6px; }");
    if (section.streak >= kConvincingStreak)
        return QStringLiteral("QLabel { background: #e3f4e6; color: #15532a; border: 1px solid #9fd1ab; "
                              "border-radius: 4px; padding: 6px; font-weight: bold; }");
    return QStringLiteral("QLabel { background: #f4f1e6; color: #3d3a2e; border: 1px solid #ddd6bd; "
                          "border-radius: 4px; padding: 6px; }");
}

} // namespace

const std::array<const char*, 8>& NotebookWindow::columnTitles() { return kColumnTitles; }

NotebookWindow::NotebookWindow(Notebook& model, QWidget* parent, NotebookDialogs* dialogs)
    : QWidget(parent), m_model(model), m_dialogs(dialogs) {
    // m_ownDialogs is filled only when none were passed in; all later code goes through m_dialogs.
    // Dialogs passed in stay the caller's and must outlive their use here.
    if (!m_dialogs) {
        m_ownDialogs = std::make_unique<QtNotebookDialogs>();
        m_dialogs = m_ownDialogs.get();
    }
    // Its own window even when the main window owns it.
    setWindowFlag(Qt::Window);
    setWindowTitle(QStringLiteral("quaderno"));
    setObjectName(QStringLiteral("quaderno"));
    m_folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The system may name a documents folder that does not exist, so the home folder stands in for
    // it.
    if (m_folder.isEmpty() || !QDir(m_folder).exists()) m_folder = QDir::homePath();

    m_table = new QTableWidget(0, colCount, this);
    m_table->setObjectName(QStringLiteral("experiments"));
    QStringList titles;
    for (const char* title : kColumnTitles) titles << QString::fromUtf8(title);
    m_table->setHorizontalHeaderLabels(titles);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setMinimumWidth(560);
    // The signal carries four numbers; the lambda takes just the first, the new current row.
    // Moving with the arrow keys therefore plots a section just as a click does.
    connect(m_table, &QTableWidget::currentCellChanged, this, [this](int row) { rowPicked(row); });

    m_plot = new NotebookPlotView(this);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->addWidget(m_table);
    splitter->addWidget(m_plot);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setChildrenCollapsible(false);

    auto* predictionsBox = new QGroupBox(QStringLiteral("Previsioni per il prossimo esperimento"), this);
    auto* grid = new QGridLayout(predictionsBox);
    for (std::size_t i = 0; i < kOutputs; ++i) {
        const QString name = QStringLiteral("previsione %1").arg(i + 1);
        auto* label = new QLabel(QStringLiteral("uscita %1:").arg(i + 1), predictionsBox);
        auto* field = new QLineEdit(predictionsBox);
        field->setObjectName(QStringLiteral("prediction%1").arg(i + 1));
        field->setAccessibleName(name);
        field->setPlaceholderText(QStringLiteral("numero o impossibile"));
        field->setToolTip(kFieldTip);
        field->setMaxLength(24);
        field->setMinimumWidth(170);
        label->setBuddy(field);
        // `i` is captured by value, so each field reports its own output. textChanged also fires
        // when code changes the text, which is how clearing a field empties the prediction in the
        // model.
        connect(field, &QLineEdit::textChanged, this, [this, i] { predictionEdited(i); });
        grid->addWidget(label, 0, static_cast<int>(2 * i));
        grid->addWidget(field, 0, static_cast<int>(2 * i + 1));
        m_predictions[i] = field;
    }
    auto* hint = new QLabel(QStringLiteral("Scrivile prima di premere «esperimento»: dopo la prova il quaderno "
                                           "segna ✓ o ✗ accanto a ogni uscita."),
                            predictionsBox);
    hint->setWordWrap(true);
    hint->setStyleSheet(QStringLiteral("color: #555;"));
    // Spans the two label and field pairs in columns 0 to 3; the empty column 4 takes the spare
    // width.
    grid->addWidget(hint, 1, 0, 1, 4);
    grid->setColumnStretch(4, 1);

    m_streak = new QLabel(this);
    m_streak->setObjectName(QStringLiteral("streak"));
    QFont bold = m_streak->font();
    bold.setBold(true);
    m_streak->setFont(bold);
    m_advice = new QLabel(this);
    m_advice->setObjectName(QStringLiteral("advice"));
    m_advice->setWordWrap(true);
    // Room for two lines of text plus the 14 pixels of the style's frame: 6 of padding and 1 of
    // border, above and below. The layout then stays still when short advice follows longer
    // advice.
    m_advice->setMinimumHeight(m_advice->fontMetrics().height() * 2 + 14);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_exportButton = new QPushButton(QStringLiteral("esporta CSV"), this);
    m_plotButton = new QPushButton(QStringLiteral("salva grafico"), this);
    connect(m_exportButton, &QPushButton::clicked, this, [this] { exportCsv(); });
    connect(m_plotButton, &QPushButton::clicked, this, [this] { savePlot(); });

    auto* adviceRow = new QHBoxLayout;
    adviceRow->addWidget(m_streak);
    adviceRow->addWidget(m_advice, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status, 1);
    buttons->addWidget(m_exportButton);
    buttons->addWidget(m_plotButton);

    m_modelEditor = new ModelEditor(m_model, this, m_dialogs);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(m_modelEditor);
    layout->addWidget(predictionsBox);
    layout->addLayout(adviceRow);
    layout->addLayout(buttons);

    QSize size(1180, 720);
    // Both sides are capped on their own. With 1366 x 728 available, 95% is 1298 x 692, so the
    // window opens at 1180 x 692.
    if (const QScreen* shown = screen()) size = size.boundedTo(shown->availableGeometry().size() * 0.95);
    resize(size);
    // Registered once all widgets exist, since a notification uses them straight away. m_rowsSeen
    // starts at the present count so that rows already in the notebook are not taken for a new
    // run.
    m_model.addListener(this);
    m_rowsSeen = m_model.rowCount();
    refresh();
}

NotebookWindow::~NotebookWindow() { m_model.removeListener(this); }

void NotebookWindow::notebookChanged() {
    const std::size_t rows = m_model.rowCount();
    // Any difference counts, fewer rows as well as more. The count is stored before the fields are
    // cleared, because clearing runs predictionEdited and so calls back into the model.
    if (rows != m_rowsSeen) {
        m_rowsSeen = rows;
        // The predictions were for the run just made: start afresh.
        for (QLineEdit* field : m_predictions) field->clear();
    }
    // Every notification brings the plot back to the newest section, even if an older one was
    // picked. The model must hold at least one section: the unsigned subtraction would wrap from
    // 0.
    m_plotted = m_model.sections().size() - 1;
    refresh();
}

void NotebookWindow::predictionsFilled() {
    const auto& pending = m_model.pendingPredictions();
    for (std::size_t i = 0; i < kOutputs; ++i) {
        // An output without a pending prediction keeps whatever its field shows.
        if (!pending[i]) continue;
        QLineEdit* field = m_predictions[i];
        // Without the blocker, setText would send the value back to the model through
        // predictionEdited. As that handler is skipped, the error style and tip left by earlier
        // invalid text are reset here by hand.
        const QSignalBlocker blocker(field);
        field->setText(fromStd(predictionText(*pending[i])));
        field->setStyleSheet(QString());
        field->setToolTip(kFieldTip);
    }
}

void NotebookWindow::refresh() {
    // Keeps a picked section where it can and falls back to the last one when the model now has
    // fewer. refreshPlot indexes without a check and relies on this.
    if (m_plotted >= m_model.sections().size()) m_plotted = m_model.sections().size() - 1;
    refreshTable();
    refreshPlot();
    refreshAdvice();
}

void NotebookWindow::refreshTable() {
    // Rebuilding moves the current cell, which would otherwise call rowPicked while m_rowSection
    // is only partly filled.
    const QSignalBlocker blocker(m_table);
    m_table->clearSpans();
    m_table->setRowCount(0);
    m_rowSection.clear();

    const auto& sections = m_model.sections();
    int total = 0;
    // One heading row per section plus its experiments: sections with 3 and 0 rows need 4 + 1 = 5,
    // and m_rowSection becomes 0, 0, 0, 0, 1.
    for (const auto& section : sections) total += 1 + static_cast<int>(section.rows.size());
    m_table->setRowCount(total);

    QFont headingFont = m_table->font();
    headingFont.setBold(true);
    int row = 0;
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const NotebookSection& section = sections[s];
        auto* heading = cell(fromStd(sectionHeading(section)), Qt::AlignLeft | Qt::AlignVCenter);
        heading->setFont(headingFont);
        heading->setBackground(QColor(0xe4, 0xeb, 0xf5));
        heading->setForeground(QColor(0x1d, 0x3a, 0x66));
        m_table->setItem(row, 0, heading);
        m_table->setSpan(row, 0, 1, colCount);
        // Pushed exactly once per table row, heading or experiment, in step with `row`; otherwise
        // a pick would plot the wrong section.
        m_rowSection.push_back(s);
        ++row;

        for (const NotebookRow& entry : section.rows) {
            const ExperimentRecord& r = entry.record;
            m_table->setItem(row, colNumber, cell(QString::number(r.number)));
            m_table->setItem(row, colLevel, cell(fromStd(r.level).trimmed()));
            m_table->setItem(row, colGear, cell(fromStd(r.gear).trimmed()));
            m_table->setItem(row, colInput, cell(QString::number(r.input)));
            const std::array<const std::string*, kOutputs> shown = {&r.out1, &r.out2};
            for (std::size_t i = 0; i < kOutputs; ++i) {
                auto* out = cell(fromStd(*shown[i]));
                if (*shown[i] == kImpossible) {
                    QFont italic = out->font();
                    italic.setItalic(true);
                    out->setFont(italic);
                }
                m_table->setItem(row, kOutputColumns[i], out);

                // The verdict's value is the index, so a new verdict needs its own entry in
                // kVerdictLooks.
                const VerdictLook& look = kVerdictLooks[static_cast<std::size_t>(entry.verdicts[i])];
                const QString predicted =
                    entry.predictions[i] ? fromStd(predictionText(*entry.predictions[i])) : QString();
                // The mark is added only to a prediction that was made: a right "12" shows as "12
                // ✓", a missing one stays blank.
                auto* prediction = cell(predicted.isEmpty() ? QString() : predicted + QString::fromUtf8(look.mark));
                prediction->setForeground(look.text);
                if (look.back.isValid()) prediction->setBackground(look.back);
                m_table->setItem(row, kPredictionColumns[i], prediction);
            }
            m_rowSection.push_back(s);
            ++row;
        }
    }
    // With no current cell left, picking any row counts as a change and reaches rowPicked.
    m_table->setCurrentCell(-1, -1);
    m_table->clearSelection();
    m_table->scrollToBottom();
}

void NotebookWindow::refreshPlot() {
    const NotebookSection& section = m_model.sections()[m_plotted];
    // The qualifier is needed: inside the class, plain plotSection finds the member that takes an
    // index and hides the free function.
    m_plot->showPlot(rz47::plotSection(section), QStringLiteral("Sezione %1").arg(section.number));
}

void NotebookWindow::refreshAdvice() {
    // Advice and streak follow the current section, not the plotted one, so picking an older
    // section leaves them alone.
    const NotebookSection& section = m_model.currentSection();
    m_streak->setText(fromStd(streakText(section)));
    const QString advice = fromStd(adviceText(section));
    m_advice->setText(advice);
    // Empty advice drops the style too, so no coloured empty box remains.
    m_advice->setStyleSheet(advice.isEmpty() ? QString() : adviceStyle(section));
}

void NotebookWindow::predictionEdited(std::size_t output) {
    QLineEdit* field = m_predictions[output];
    // Runs at each change of the text, so a half-typed value is judged as well. The text itself is
    // left as typed; only the look and the tip change.
    const PredictionStatus status = m_model.setPrediction(output, field->text().toStdString());
    const bool invalid = status == PredictionStatus::invalid;
    field->setStyleSheet(invalid ? kInvalidStyle : QString());
    field->setToolTip(invalid ? kInvalidTip : kFieldTip);
}

void NotebookWindow::rowPicked(int row) {
    // The row is -1 when the table has no current cell.
    if (row < 0 || static_cast<std::size_t>(row) >= m_rowSection.size()) return;
    plotSection(m_rowSection[static_cast<std::size_t>(row)]);
}

void NotebookWindow::plotSection(std::size_t index) {
    // Picking another row of the section already plotted costs no redraw.
    if (index >= m_model.sections().size() || index == m_plotted) return;
    m_plotted = index;
    refreshPlot();
}

bool NotebookWindow::writeChosenFile(const QString& caption, const QString& fileName, const QString& filter,
                                     const QString& suffix, const QByteArray& bytes, const QString& what) {
    const QString path =
        m_dialogs->chooseSaveFile(this, caption, QDir(m_folder).filePath(fileName), filter, suffix);
    // Cancelling leaves the status line and the remembered folder untouched.
    if (path.isEmpty()) return false;
    const QString name = QFileInfo(path).fileName();
    const QString reason = writeFileAtomically(path, bytes);
    if (!reason.isEmpty()) {
        // Clears an earlier "Salvato" message, which would contradict the failure being shown.
        m_status->setText(QString());
        m_dialogs->tellFailure(this, caption,
                               QStringLiteral("Non è stato possibile salvare %1 in «%2».\n%3\n"
                                              "Se c'era già un file con questo nome, è rimasto com'era.")
                                   .arg(what, QDir::toNativeSeparators(path), reason));
        return false;
    }
    // Remembered only after a successful write; the next dialog of either export starts here.
    m_folder = QFileInfo(path).absolutePath();
    m_status->setText(QStringLiteral("Salvato: %1").arg(name));
    return true;
}

bool NotebookWindow::exportCsv() {
    // Built before the dialog opens, so the file holds the notebook as it stood when the export
    // began.
    const std::string csv = notebookCsv(m_model);
    return writeChosenFile(QStringLiteral("esporta CSV"), QStringLiteral("quaderno.csv"),
                           QStringLiteral("Tabella CSV (*.csv)"), QStringLiteral("csv"),
                           QByteArray(csv.data(), static_cast<qsizetype>(csv.size())), QStringLiteral("il quaderno"));
}

bool NotebookWindow::savePlot() {
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // A failed save may leave some bytes behind; clearing them lets the one emptiness test
        // below cover every failure, before a file name is asked for.
        if (!m_plot->picture().save(&buffer, "PNG")) png.clear();
    }
    if (png.isEmpty()) {
        m_dialogs->tellFailure(this, QStringLiteral("salva grafico"),
                               QStringLiteral("Non è stato possibile preparare l'immagine del grafico."));
        return false;
    }
    return writeChosenFile(QStringLiteral("salva grafico"), QStringLiteral("grafico.png"),
                           QStringLiteral("Immagine PNG (*.png)"), QStringLiteral("png"), png,
                           QStringLiteral("il grafico"));
}

} // namespace rz47
