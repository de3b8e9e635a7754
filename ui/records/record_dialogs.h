// The file menu's "salva" and "apri" as the window sees them: a file dialog
// picks the path, the record commands of the core do the work, and the pupil
// is told in a message box when something went wrong, or by a line under the
// machine where a saved record went. A save goes to the file on a thread of
// its own, so that a file another program holds never stops the window.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <QDialog>
#include <QObject>
#include <QString>

#include "model/machine.h"
#include "records/save_and_open.h"

class QWidget;

namespace rz47 {

// The one file type both dialogs offer.
inline const QString kRecordFilter = QStringLiteral("Documenti(*.txt)");

// Asks the pupil for a file; none when the dialog is cancelled.
class FileChooser {
public:
    virtual ~FileChooser() = default;
    virtual std::optional<QString> chooseSave(const QString& filter) = 0;
    virtual std::optional<QString> chooseOpen(const QString& filter) = 0;
};

// Shows the pupil a short Italian message.
class MessageSink {
public:
    virtual ~MessageSink() = default;
    virtual void show(const QString& text) = 0;
};

// Asks the pupil which of a file's records to load; its index, or none when
// the pupil gives up.
class RecordChooser {
public:
    virtual ~RecordChooser() = default;
    virtual std::optional<std::size_t> chooseRecord(const std::vector<Record>& records) = 0;
};

// A small modal list of the records (number, level, gear) with the first one
// picked: arrows move, Enter or a double click opens, Escape gives up.
class DialogRecordChooser : public RecordChooser {
public:
    explicit DialogRecordChooser(QWidget* parent);
    std::optional<std::size_t> chooseRecord(const std::vector<Record>& records) override;

private:
    QWidget* m_parent;
};

// The system's own file dialogs (its native ones where there are any),
// modal on `parent`. Each dialog opens in the folder of the last choice.
class DialogFileChooser : public FileChooser {
public:
    explicit DialogFileChooser(QWidget* parent);
    std::optional<QString> chooseSave(const QString& filter) override;
    std::optional<QString> chooseOpen(const QString& filter) override;

private:
    std::optional<QString> remember(const QString& chosen);

    QWidget* m_parent;
    QString m_folder;
};

// An information box over `parent`, titled like its window.
class MessageBoxSink : public MessageSink {
public:
    explicit MessageBoxSink(QWidget* parent);
    void show(const QString& text) override;

private:
    QWidget* m_parent;
};

// Stands beside the window while a save waits for a file another program
// holds: what is happening, and "Annulla" (or Escape) to give the save up.
// The window goes on meanwhile.
class SaveWaitDialog : public QDialog {
    Q_OBJECT
public:
    explicit SaveWaitDialog(QWidget* parent);

public slots:
    void showText(const QString& text);
};

// salva, apri and "torna al record" run through the dialogs above: the
// choice from a FileChooser, the work by the core's commands, the outcome told
// through a MessageSink.
class RecordDialogs : public QObject {
    Q_OBJECT
public:
    // How long a save waits for a held file before the pupil is told.
    static constexpr std::chrono::milliseconds kTellWaitAfter{1000};

    // `rendered` redraws the window after a load has changed the machine.
    RecordDialogs(Machine& machine, FileChooser& chooser, MessageSink& messages, std::function<void()> rendered,
                  QObject* parent = nullptr);
    // A save still waiting is given up, and its thread ended.
    ~RecordDialogs() override;

    // Lets the pupil pick among a file's records; without one, apri loads
    // the first.
    void setRecordChooser(RecordChooser* records) { m_records = records; }
    // Where the files come from, for the wording of the messages.
    void setOrigin(FileOrigin origin) { m_origin = origin; }
    // Where the last record loaded is kept for "torna al record"; commands
    // that share one place go back to whichever of them loaded last. Must
    // outlive this object; by default its own.
    void shareLoadedRecord(std::optional<LoadedRecord>& place) { m_loaded = &place; }

    // A save is on its way to the file.
    bool saving() const { return m_save != nullptr; }

public slots:
    // While a save is on its way, another click of salva does nothing.
    void salva();
    void apri();
    // The pupil stops waiting for the file; a save that already got it goes
    // through.
    void giveUpSave();
    // Puts the last record loaded into the machine again, as it was read.
    void tornaAlRecord();

signals:
    // After a save: where the record went, in Italian, for a line that
    // blocks nothing.
    void notice(const QString& text);
    // After a load: the file and the number of the record loaded, from 1.
    void loaded(const QString& path, int number);
    // The save has waited kTellWaitAfter for a file another program holds.
    void saveWaiting(const QString& text);
    // The save that waited has ended, one way or the other.
    void saveWaitOver();
    // A save has ended, with `outcome`.
    void saveDone(rz47::RecordOutcome outcome);

private:
    struct PendingSave {
        std::atomic<bool> givenUp{false};
        bool waitTold = false;
        std::thread worker;
    };

    void saveEnded(RecordOutcome outcome, const SavedRecord& saved);
    // `fileName`: the file without its folder, for the messages that name it.
    void tell(RecordOutcome outcome, const QString& fileName = {});

    Machine& m_machine;
    FileChooser& m_chooser;
    MessageSink& m_messages;
    std::function<void()> m_rendered;
    RecordChooser* m_records = nullptr;
    FileOrigin m_origin = FileOrigin::dialog;
    std::optional<LoadedRecord> m_ownLoaded;
    std::optional<LoadedRecord>* m_loaded = &m_ownLoaded;
    std::unique_ptr<PendingSave> m_save;
};

}  // namespace rz47
