// The "quaderno": the notebook's window. It shows every experiment of the
// notebook by sections, takes the pupil's predictions for the next run,
// plots a section and writes the notebook and the plot to files.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include <QString>
#include <QWidget>

#include "notebook/notebook.h"
#include "ui/notebook_dialogs.h"

QT_BEGIN_NAMESPACE
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
QT_END_NAMESPACE

namespace rz47 {

class ModelEditor;
class NotebookPlotView;

class NotebookWindow : public QWidget, private NotebookListener {
    Q_OBJECT
public:
    // `dialogs` chooses files and shows failures; null means the toolkit's
    // own dialogs. The window follows `model` until it is destroyed, and
    // `model` must outlive it.
    explicit NotebookWindow(Notebook& model, QWidget* parent = nullptr, NotebookDialogs* dialogs = nullptr);
    ~NotebookWindow() override;

    // Columns of the table, in order.
    static const std::array<const char*, 8>& columnTitles();

    QTableWidget* table() const { return m_table; }
    NotebookPlotView* plotView() const { return m_plot; }
    QLineEdit* predictionField(std::size_t output) const { return m_predictions[output]; }
    QLabel* adviceLabel() const { return m_advice; }
    QLabel* streakLabel() const { return m_streak; }
    QLabel* statusLabel() const { return m_status; }
    ModelEditor* modelEditor() const { return m_modelEditor; }
    // Index into model.sections() of the section the plot shows.
    std::size_t plottedSection() const { return m_plotted; }

public slots:
    // Redraws everything from the model.
    void refresh();
    // Ask for a file and write the notebook / the plot; true when written.
    bool exportCsv();
    bool savePlot();
    // Plots section `index` of the model (the newest section again follows
    // each new experiment).
    void plotSection(std::size_t index);

private:
    void notebookChanged() override;
    // The pupil's model wrote the predictions: the fields show them.
    void predictionsFilled() override;
    void predictionEdited(std::size_t output);
    void rowPicked(int row);
    void refreshTable();
    void refreshPlot();
    void refreshAdvice();
    bool writeChosenFile(const QString& caption, const QString& fileName, const QString& filter,
                         const QString& suffix, const QByteArray& bytes, const QString& what);

    Notebook& m_model;
    std::unique_ptr<NotebookDialogs> m_ownDialogs;
    NotebookDialogs* m_dialogs = nullptr;

    QTableWidget* m_table = nullptr;
    NotebookPlotView* m_plot = nullptr;
    std::array<QLineEdit*, kOutputs> m_predictions{};
    QLabel* m_streak = nullptr;
    QLabel* m_advice = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_exportButton = nullptr;
    QPushButton* m_plotButton = nullptr;
    ModelEditor* m_modelEditor = nullptr;

    std::vector<std::size_t> m_rowSection;  // table row -> section index
    std::size_t m_plotted = 0;
    std::size_t m_rowsSeen = 0;
    QString m_folder;  // where the pupil last saved
};

} // namespace rz47
