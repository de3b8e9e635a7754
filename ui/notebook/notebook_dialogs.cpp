/*
 * Runs Qt's save dialog and warning box for the notebook; both are modal, so a call returns once
 * the pupil has closed the box.
 */
#include "ui/notebook/notebook_dialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace rz47 {

QString QtNotebookDialogs::chooseSaveFile(QWidget* parent, const QString& caption, const QString& proposed,
                                          const QString& filter, const QString& suffix)
{
    QFileDialog dialog(parent, caption, proposed, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    dialog.selectFile(proposed);
    // Cancelling and an empty selection both come back as an empty text, leaving callers a single
    // case to test.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.front();
}

void QtNotebookDialogs::tellFailure(QWidget* parent, const QString& caption, const QString& message)
{
    QMessageBox::warning(parent, caption, message);
}

}  // namespace rz47
