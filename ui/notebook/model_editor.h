// The pupil's model in the notebook: the formulas of the two outputs, the
// place of a mistake in them, and the versions the model went through in
// the current section.
#pragma once

#include <array>
#include <memory>

#include <QWidget>

#include "notebook/notebook.h"
#include "ui/notebook/notebook_dialogs.h"

QT_BEGIN_NAMESPACE
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
QT_END_NAMESPACE

namespace rz47 {

class ModelEditor : public QWidget, private NotebookListener {
    Q_OBJECT
public:
    // Follows `model` until destroyed; `model` must outlive it. `dialogs`
    // chooses the file of the exported history; null means the toolkit's.
    explicit ModelEditor(Notebook& model, QWidget* parent = nullptr, NotebookDialogs* dialogs = nullptr);
    ~ModelEditor() override;

    QLineEdit* formulaField(std::size_t output) const { return m_fields[output]; }
    // Under each field: a mark under the character at fault and the message.
    QLabel* errorLabel(std::size_t output) const { return m_errors[output]; }
    QListWidget* versionList() const { return m_versions; }
    QLabel* statusLabel() const { return m_status; }
    QPushButton* applyButton() const { return m_apply; }
    // The title: a toggle that opens and folds the formulas, so that the
    // table and the plot keep their room until the pupil writes a model.
    QToolButton* toggle() const { return m_toggle; }
    bool isOpen() const;
    void setOpen(bool open);

public slots:
    // Hands the two formulas to the notebook; true when it took them.
    bool apply();
    // Asks for a file and writes the model's history as CSV.
    bool exportHistory();
    // Shows the versions of the notebook's current section.
    void refresh();

private:
    // The steps of the constructor, in the order of the widgets they make.
    void buildToggle();
    QGridLayout* buildFormulaFields();
    void buildBody(QGridLayout* formulas);
    void notebookChanged() override;
    void checkField(std::size_t output);
    void showError(std::size_t output, const std::optional<FormulaError>& error);

    Notebook& m_model;
    std::unique_ptr<NotebookDialogs> m_ownDialogs;
    NotebookDialogs* m_dialogs = nullptr;
    std::array<QLineEdit*, kOutputs> m_fields{};
    std::array<QLabel*, kOutputs> m_errors{};
    QListWidget* m_versions = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_export = nullptr;
    QToolButton* m_toggle = nullptr;
    QWidget* m_body = nullptr;
};

}  // namespace rz47
