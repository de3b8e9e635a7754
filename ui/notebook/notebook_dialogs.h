// The few dialogs the notebook window needs, behind a small interface so the
// tests can choose files and hear failures without a modal dialog.
#pragma once

#include <QString>

class QWidget;

namespace rz47 {

class NotebookDialogs {
public:
    virtual ~NotebookDialogs() = default;
    // The file the pupil chose to write, or an empty text when cancelled.
    // `suffix` is added to a name typed without one.
    virtual QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& proposed,
                                   const QString& filter, const QString& suffix) = 0;
    // Tells the pupil that something could not be done.
    virtual void tellFailure(QWidget* parent, const QString& caption, const QString& message) = 0;
};

// The toolkit's file dialog and message box.
class QtNotebookDialogs final : public NotebookDialogs {
public:
    QString chooseSaveFile(QWidget* parent, const QString& caption, const QString& proposed, const QString& filter,
                           const QString& suffix) override;
    void tellFailure(QWidget* parent, const QString& caption, const QString& message) override;
};

}  // namespace rz47
