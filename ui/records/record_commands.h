// The file menu's "salva" and "apri" as the window sees them: a file dialog
// picks the path, the record commands of the core do the work, and the pupil
// is told in a message box when something went wrong, or by a line under the
// machine where a saved record went.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>

#include "model/machine_state.h"
#include "records/record_commands.h"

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

class RecordCommands : public QObject {
    Q_OBJECT
public:
    // `rendered` redraws the window after a load has changed the machine.
    RecordCommands(Machine& machine, FileChooser& chooser, MessageSink& messages, std::function<void()> rendered,
                   QObject* parent = nullptr);

    // Lets the pupil pick among a file's records; without one, apri loads
    // the first.
    void setRecordChooser(RecordChooser* records) { m_records = records; }
    // Where the files come from, for the wording of the messages.
    void setOrigin(FileOrigin origin) { m_origin = origin; }
    // Where the last record loaded is kept for "torna al record"; commands
    // that share one place go back to whichever of them loaded last. Must
    // outlive this object; by default its own.
    void shareLoadedRecord(std::optional<LoadedRecord>& place) { m_loaded = &place; }

public slots:
    void salva();
    void apri();
    // Puts the last record loaded into the machine again, as it was read.
    void tornaAlRecord();

signals:
    // After a save: where the record went, in Italian, for a line that
    // blocks nothing.
    void notice(const QString& text);

private:
    void tell(RecordOutcome outcome);

    Machine& m_machine;
    FileChooser& m_chooser;
    MessageSink& m_messages;
    std::function<void()> m_rendered;
    RecordChooser* m_records = nullptr;
    FileOrigin m_origin = FileOrigin::dialog;
    std::optional<LoadedRecord> m_ownLoaded;
    std::optional<LoadedRecord>* m_loaded = &m_ownLoaded;
};

}  // namespace rz47
