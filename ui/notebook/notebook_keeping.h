// The notebook kept on the disk, as the window shows it: the one line under
// the machine that asks at the start whether to go on with the kept
// notebook or begin a new one, the save once each experiment's outputs are
// on the screen, and the hand-in ("consegna", Ctrl+S in the notebook) and
// its read-only view ("apri consegna").
#pragma once

#include <memory>

#include <QObject>
#include <QPointer>
#include <QString>

#include "notebook/notebook.h"
#include "notebook/notebook_keeper.h"
#include "ui/notebook/notebook_writer.h"

class QLabel;
class QWidget;

namespace rz47 {

class MainWindow;
class NotebookController;
class NotebookPanel;

// Asks the pupil for the hand-in's name and file, and for a hand-in to open.
class HandInDialogs {
public:
    virtual ~HandInDialogs() = default;
    // The pupil's name ("Cognome Nome"), `known` offered; empty when cancelled.
    virtual QString askPupil(QWidget* parent, const QString& known) = 0;
    // The file to write, `proposed` offered; empty when cancelled.
    virtual QString chooseHandInFile(QWidget* parent, const QString& proposed) = 0;
    virtual QString chooseHandInToOpen(QWidget* parent, const QString& folder) = 0;
    virtual void tell(QWidget* parent, const QString& message) = 0;
};

class NotebookKeeping : public QObject, private NotebookListener {
    Q_OBJECT
public:
    // `dialogs` null: the toolkit's own. All must outlive this object.
    // `write` writes each save on the writer's thread (see NotebookWriter).
    NotebookKeeping(MainWindow& window, Notebook& notebook, NotebookKeeper& keeper, NotebookController& quaderno,
                    HandInDialogs* dialogs = nullptr, NotebookWriter::Write write = NotebookKeeper::writeSave);
    ~NotebookKeeping() override;

    // The line of the start's question, of a notebook put aside or of a
    // notebook kept beside another copy's; null once answered (that of a
    // notebook beside, once its first experiment is saved) or when there
    // was nothing to ask.
    QLabel* askLine() const { return m_ask; }
    // The last read-only window of a hand-in, null when none is open.
    QWidget* handInView() const { return m_view; }

public slots:
    void continueStored();
    void startNew();
    // Writes the hand-in; true when written.
    bool handIn();
    void openHandIn();
    // The machine was loaded from record `number` of `path`.
    void recordLoaded(const QString& path, int number);
    // Saves now if the notebook changed: takes the notebook's contents and
    // hands them to the writer's thread. A failure is told on the line under
    // the machine, once until a save succeeds again.
    void save();
    // Returns once every save taken so far is on the disk.
    void finishSaving() { m_writer->finish(); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void notebookChanged() override;
    void ask(const QString& html);
    void closeAsk();
    // The question stands where the hint line stands, in its font: the line
    // is placed anew whenever the drawing is scaled to the window.
    void followHint();
    void addHandInButtons(NotebookPanel* panel);
    // A save's outcome, on the window's thread.
    void saveDone(const std::string& why);

    MainWindow& m_window;
    Notebook& m_notebook;
    NotebookKeeper& m_keeper;
    NotebookController& m_quaderno;
    HandInDialogs* m_dialogs;
    std::unique_ptr<HandInDialogs> m_ownDialogs;
    QLabel* m_ask = nullptr;
    QPointer<QWidget> m_hiddenHint;
    QPointer<QWidget> m_view;
    QString m_recordFolder;
    bool m_saveQueued = false;
    bool m_failureTold = false;
    std::unique_ptr<NotebookWriter> m_writer;
};

}  // namespace rz47
