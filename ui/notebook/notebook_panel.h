// The "quaderno": the notebook's panel beside the machine. It lists every
// experiment of the notebook by sections, takes the pupil's predictions for
// the next run, tells what came of them, plots a section and writes the
// notebook and the plot to files.
//
// From top to bottom: the prediction fields, the facts of the last run, any
// sections added with addSection(), the table over the plot (in two tabs
// where the panel is narrow), the file buttons. It stays usable from about
// 230 pixels wide.
//
// While hidden it only notes that the notebook changed; the table catches up
// and the plot is drawn when it is shown. The plot, and with it the chart
// library's objects, is made on the first show.
#pragma once

#include <array>
#include <memory>

#include <QString>
#include <QWidget>

#include "notebook/notebook.h"
#include "ui/notebook/notebook_dialogs.h"

QT_BEGIN_NAMESPACE
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTableView;
class QVBoxLayout;
QT_END_NAMESPACE

namespace rz47 {

class ModelEditor;
class NotebookPlotArea;
class NotebookTableModel;

class NotebookPanel : public QWidget, private NotebookListener {
    Q_OBJECT
public:
    // `dialogs` chooses files and shows failures; null means the toolkit's
    // own dialogs. The panel follows `model` until it is destroyed, and
    // `model` must outlive it. `plotModule` names the chart module's file;
    // by default the one in the program folder.
    explicit NotebookPanel(Notebook& model, QWidget* parent = nullptr, NotebookDialogs* dialogs = nullptr,
                            QString plotModule = {});
    ~NotebookPanel() override;

    // Columns of the table, in order.
    static const std::array<const char*, 8>& columnTitles();

    QTableView* table() const { return m_table; }
    NotebookTableModel* tableModel() const { return m_tableModel; }
    // Null until the panel is first shown.
    NotebookPlotArea* plotView() const { return m_plot; }
    QLineEdit* predictionField(std::size_t output) const { return m_predictions[output]; }
    QLabel* factsLabel() const { return m_facts; }
    QLabel* streakLabel() const { return m_streak; }
    QLabel* statusLabel() const { return m_status; }
    ModelEditor* modelEditor() const { return m_modelEditor; }
    // Index into model.sections() of the section the plot shows.
    std::size_t plottedSection() const { return m_plotted; }

    // Puts `section` into the panel, under the facts of the last run and
    // above the table; the panel takes it over.
    void addSection(QWidget* section);

    // As wide as the table with its level and gear columns left out: every
    // output and prediction in sight without scrolling sideways.
    QSize sizeHint() const override;
    // Shown for the first time, the panel makes the plot before its parts
    // show.
    void setVisible(bool visible) override;

public slots:
    // Ask for a file and write the notebook / the plot; true when written.
    bool exportCsv();
    bool savePlot();
    // Plots section `index` of the model (the newest section again follows
    // each new experiment).
    void plotSection(std::size_t index);

signals:
    // Enter in a prediction field: the pupil asks for the experiment.
    void experimentRequested();

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The steps of the constructor, in the order of the widgets they make.
    QGroupBox* buildPredictions();
    void buildFacts();
    void buildTable();
    void buildViews();
    QHBoxLayout* buildFileButtons();
    void notebookChanged() override;
    // The pupil's model wrote the predictions: the fields show them.
    void predictionsFilled() override;
    void arrange();
    // Makes the plot, draws it and puts it in the views; then, once it is
    // laid out there, it must be told it is placed().
    void makePlot();
    void catchUp();
    void predictionEdited(std::size_t output);
    void rowPicked(int row);
    void refreshPlot();
    void refreshFacts();
    void fitColumns();
    // Notes how long the outputs and predictions of the rows come since the
    // last call are; true when one is longer than any before it.
    bool noteLengths();
    // A row of the table: one line of its font and some air.
    int lineHeight() const;
    // A section's heading row as high as its text needs, wrapped across the
    // table's width; every heading at once when the widths change.
    void fitHeading(int row);
    void fitHeadings();
    bool writeChosenFile(const QString& caption, const QString& fileName, const QString& filter, const QString& suffix,
                         const QByteArray& bytes, const QString& what);

    Notebook& m_model;
    std::unique_ptr<NotebookDialogs> m_ownDialogs;
    NotebookDialogs* m_dialogs = nullptr;
    QString m_plotModule;

    QScrollArea* m_scroll = nullptr;  // around all the panel's parts
    QVBoxLayout* m_layout = nullptr;  // the parts, top to bottom
    QStackedWidget* m_views = nullptr;  // the splitter or the tabs
    QSplitter* m_splitter = nullptr;
    QTabWidget* m_tabs = nullptr;
    QLabel* m_hint = nullptr;
    NotebookTableModel* m_tableModel = nullptr;
    QTableView* m_table = nullptr;
    NotebookPlotArea* m_plot = nullptr;
    std::array<QLineEdit*, kOutputs> m_predictions{};
    QLabel* m_streak = nullptr;
    QLabel* m_facts = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_exportButton = nullptr;
    QPushButton* m_plotButton = nullptr;
    ModelEditor* m_modelEditor = nullptr;

    std::size_t m_plotted = 0;
    std::size_t m_rowsSeen = 0;
    bool m_behind = false;  // the notebook changed while the panel was hidden
    bool m_catchUpQueued = false;  // a catch-up waits for the outputs' paint
    bool m_placed = false;  // the plot was told it stands in the views
    bool m_shortTitles = false;
    bool m_atNewest = true;  // the table shows its last row
    bool m_keepingToNewest = false;
    int m_narrowWidth = 0;
    // The rows noteLengths() has seen, and the longest number of each
    // output and of each prediction among them, in characters.
    struct RowPlace {
        std::size_t section = 0;
        std::size_t row = 0;
    };
    RowPlace m_lengthsSeen;
    std::array<int, kOutputs> m_outputLengths{};
    std::array<int, kOutputs> m_predictionLengths{};
    QString m_folder;  // where the pupil last saved
};

}  // namespace rz47
