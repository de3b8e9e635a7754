/*
 * Runs a save or a load for the window: a chooser gives a path or none, the path goes as encoded
 * bytes to the core's command, and the single outcome that comes back is turned into a message by
 * tell. A cancelled dialog takes the same route without a path, so the slots need no branch for
 * it. Save and open dialogs share one remembered folder.
 */
#include "ui/record_commands.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QWidget>

namespace rz47 {
namespace {

std::optional<std::string> localPath(const std::optional<QString>& chosen)
{
    if (!chosen)
        return std::nullopt;
    return QFile::encodeName(*chosen).toStdString();
}

QString startFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QDir(documents).exists() ? documents : QDir::homePath();
}

} // namespace

DialogFileChooser::DialogFileChooser(QWidget* parent)
    : m_parent(parent)
    , m_folder(startFolder())
{
}

std::optional<QString> DialogFileChooser::remember(const QString& chosen)
{
    // A cancelled Qt file dialog returns a null string; it becomes none here and leaves the folder
    // as it was.
    if (chosen.isEmpty())
        return std::nullopt;
    // Choosing /home/a/x.txt makes /home/a the start of the next dialog, whether it saves or
    // opens.
    m_folder = QFileInfo(chosen).absolutePath();
    return chosen;
}

std::optional<QString> DialogFileChooser::chooseSave(const QString& filter)
{
    // Saving appends to the file, so picking an existing one replaces
    // nothing: the dialog must not ask whether to overwrite it.
    return remember(QFileDialog::getSaveFileName(m_parent, QStringLiteral("Salva la configurazione"), m_folder, filter, nullptr,
                                                 QFileDialog::DontConfirmOverwrite));
}

std::optional<QString> DialogFileChooser::chooseOpen(const QString& filter)
{
    return remember(QFileDialog::getOpenFileName(m_parent, QStringLiteral("Apri una configurazione"), m_folder, filter));
}

MessageBoxSink::MessageBoxSink(QWidget* parent)
    : m_parent(parent)
{
}

void MessageBoxSink::show(const QString& text)
{
    const QString title = m_parent ? m_parent->window()->windowTitle() : QString();
    QMessageBox::information(m_parent, title, text);
}

RecordCommands::RecordCommands(Machine& machine, FileChooser& chooser, MessageSink& messages,
                               std::function<void()> rendered, QObject* parent)
    : QObject(parent)
    , m_machine(machine)
    , m_chooser(chooser)
    , m_messages(messages)
    , m_rendered(std::move(rendered))
{
}

void RecordCommands::salva()
{
    tell(salvaClick(m_machine, localPath(m_chooser.chooseSave(kRecordFilter))));
}

void RecordCommands::apri()
{
    // The redraw comes before tell, because a message box would otherwise hold it up until it is
    // closed.
    const RecordOutcome outcome = apriClick(m_machine, localPath(m_chooser.chooseOpen(kRecordFilter)));
    if (outcome == RecordOutcome::loaded && m_rendered)
        m_rendered();
    tell(outcome);
}

void RecordCommands::tell(RecordOutcome outcome)
{
    const std::string_view text = recordMessage(outcome);
    // An empty text means there is nothing to say. A string_view need not end in a zero byte, so
    // its length goes along.
    if (!text.empty())
        m_messages.show(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

} // namespace rz47
