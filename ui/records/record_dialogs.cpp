/*
 * Carries out saving, loading and going back to the last loaded record, and implements the dialogs
 * these ask through. A save gets its path and its request on the window's thread; a worker then
 * stores it and reports through queued calls, so signals and messages still come from the window's
 * thread. m_save is set for as long as a worker runs, and saveEnded joins that worker before
 * clearing it. A load stays on the window's thread and leaves its record in the place m_loaded
 * points to, where tornaAlRecord finds it.
 */
#include "ui/records/record_dialogs.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/machine/qt_text.h"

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

}  // namespace

DialogRecordChooser::DialogRecordChooser(QWidget* parent) : m_parent(parent) {}

std::optional<std::size_t> DialogRecordChooser::chooseRecord(const std::vector<Record>& records)
{
    QDialog dialog(m_parent);
    dialog.setObjectName(QStringLiteral("sceltaRecord"));
    dialog.setWindowTitle(QStringLiteral("Scegli un record"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QStringLiteral("Il file contiene %1 record. Quale vuoi aprire?").arg(records.size()));
    layout->addWidget(label);

    auto* list = new QTreeWidget;
    list->setObjectName(QStringLiteral("records"));
    list->setRootIsDecorated(false);
    list->setAllColumnsShowFocus(true);
    list->setHeaderLabels({QStringLiteral("Numero"), QStringLiteral("Livello"), QStringLiteral("Ingranaggi")});
    for (std::size_t i = 0; i < records.size(); ++i)
        new QTreeWidgetItem(list, {QString::number(i + 1), toQString(records[i].level), toQString(records[i].gear)});
    list->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // With no records topLevelItem(0) is null, so no row is current and even Open gives none
    // below.
    list->setCurrentItem(list->topLevelItem(0));
    label->setBuddy(list);
    layout->addWidget(list);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Open | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Open)->setText(QStringLiteral("Apri"));
    buttons->button(QDialogButtonBox::Open)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QTreeWidget::itemActivated, &dialog, &QDialog::accept);
    list->setFocus();

    if (dialog.exec() != QDialog::Accepted || !list->currentItem())
        return std::nullopt;
    // Rows are added in the order of the vector and never sorted, so a row's position is the
    // index: the row numbered 3 gives 2.
    return static_cast<std::size_t>(list->indexOfTopLevelItem(list->currentItem()));
}

DialogFileChooser::DialogFileChooser(QWidget* parent) : m_parent(parent), m_folder(startFolder()) {}

std::optional<QString> DialogFileChooser::remember(const QString& chosen)
{
    // An empty string is a cancelled dialog, which must not change the remembered folder.
    if (chosen.isEmpty())
        return std::nullopt;
    m_folder = QFileInfo(chosen).absolutePath();
    return chosen;
}

std::optional<QString> DialogFileChooser::chooseSave(const QString& filter)
{
    // Saving appends to the file, so picking an existing one replaces
    // nothing: the dialog must not ask whether to overwrite it.
    return remember(QFileDialog::getSaveFileName(m_parent, QStringLiteral("Salva la configurazione"), m_folder, filter,
                                                 nullptr, QFileDialog::DontConfirmOverwrite));
}

std::optional<QString> DialogFileChooser::chooseOpen(const QString& filter)
{
    return remember(
        QFileDialog::getOpenFileName(m_parent, QStringLiteral("Apri una configurazione"), m_folder, filter));
}

MessageBoxSink::MessageBoxSink(QWidget* parent) : m_parent(parent) {}

void MessageBoxSink::show(const QString& text)
{
    const QString title = m_parent ? m_parent->window()->windowTitle() : QString();
    QMessageBox::information(m_parent, title, text);
}

SaveWaitDialog::SaveWaitDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("attesaSalvataggio"));
    setWindowTitle(QStringLiteral("Salvataggio in attesa"));
}

void SaveWaitDialog::showText(const QString& text)
{
    // Its contents are made when first needed: the button's icon is looked
    // up in the desktop's icon theme, a walk through its folders that would
    // otherwise hold up the game's first frame.
    auto* label = findChild<QLabel*>(QStringLiteral("testo"));
    // Only the first call builds the contents; later ones find the label by its object name and
    // just replace the text.
    if (!label) {
        auto* layout = new QVBoxLayout(this);
        label = new QLabel;
        label->setObjectName(QStringLiteral("testo"));
        label->setWordWrap(true);
        layout->addWidget(label);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel);
        buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Annulla"));
        layout->addWidget(buttons);
        // Rejecting hides the dialog and emits rejected; the save itself is not touched from here.
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    label->setText(text);
    // show() returns at once, unlike exec(), so the caller's event loop goes on while the save
    // waits.
    show();
    raise();
}

RecordDialogs::RecordDialogs(Machine& machine, FileChooser& chooser, MessageSink& messages,
                             std::function<void()> rendered, QObject* parent)
    : QObject(parent), m_machine(machine), m_chooser(chooser), m_messages(messages), m_rendered(std::move(rendered))
{
}

RecordDialogs::~RecordDialogs()
{
    // The flag must be set before the join, or the join could last as long as the file is held.
    // The worker uses this object to post its calls, so it has to end before the object does;
    // calls still queued are dropped with it, and saveEnded does not run for them.
    if (m_save) {
        m_save->givenUp = true;
        m_save->worker.join();
    }
}

void RecordDialogs::salva()
{
    if (m_save)
        return;
    auto prepared = prepareSave(m_machine, localPath(m_chooser.chooseSave(kRecordFilter)));
    // The outcome is already settled, so no worker starts; saveDone still goes out for whoever
    // waits for the end.
    if (const auto* outcome = std::get_if<RecordOutcome>(&prepared)) {
        tell(*outcome);
        emit saveDone(*outcome);
        return;
    }
    m_save = std::make_unique<PendingSave>();
    PendingSave* save = m_save.get();
    // The worker keeps a plain pointer to the PendingSave, which stays valid because m_save is
    // reset only after the join. It takes the request with it and touches no other member
    // directly.
    save->worker = std::thread([this, save, request = std::get<SaveRequest>(std::move(prepared))] {
        bool told = false;
        const auto keepWaiting = [&](std::chrono::milliseconds waited) {
            // Posts the notice once per save: a wait of 400 ms posts nothing, the first call at
            // 1000 ms or more does, and later calls find told set.
            if (!told && waited >= kTellWaitAfter) {
                told = true;
                const QString name = QFileInfo(QFile::decodeName(request.path.c_str())).fileName();
                const QString text = toQString(saveWaitingNotice(name.toStdString()));
                QMetaObject::invokeMethod(
                    this,
                    [this, text] {
                        // Runs later on the window's thread, when the pupil may already have given
                        // up. Then waitTold stays false, and saveEnded emits no saveWaitOver for a
                        // wait that was never announced.
                        if (m_save && !m_save->givenUp) {
                            m_save->waitTold = true;
                            emit saveWaiting(text);
                        }
                    },
                    Qt::QueuedConnection);
            }
            // givenUp is atomic because the window's thread sets it while the worker reads it
            // here.
            return !save->givenUp;
        };
        SavedRecord saved;
        const RecordOutcome outcome = storeRecord(request, keepWaiting, &saved);
        // Queued calls to one object run in the order they were posted, so a waiting notice is
        // handled before the end of its save. The outcome and the saved record travel as copies,
        // since the worker's locals are gone by then.
        QMetaObject::invokeMethod(
            this, [this, outcome, saved] { saveEnded(outcome, saved); }, Qt::QueuedConnection);
    });
}

void RecordDialogs::giveUpSave()
{
    if (m_save)
        m_save->givenUp = true;
}

void RecordDialogs::saveEnded(RecordOutcome outcome, const SavedRecord& saved)
{
    // The worker has nothing left to do but return.
    m_save->worker.join();
    const bool givenUp = m_save->givenUp;
    const bool waitTold = m_save->waitTold;
    // The flags are copied out first because this frees them. Clearing m_save before the signals
    // lets a slot see saving() as false and start another save.
    m_save.reset();
    if (waitTold)
        emit saveWaitOver();
    // Success is announced even when the pupil gave up, since the record did reach the file. After
    // giving up, only fileInUse stays silent; other failures are still told.
    if (outcome == RecordOutcome::saved) {
        const QString name = QFileInfo(QFile::decodeName(saved.path.c_str())).fileName();
        emit notice(toQString(saveNotice(name.toStdString(), saved.number)));
    } else if (!(givenUp && outcome == RecordOutcome::fileInUse)) {
        // A save the pupil gave up needs no word.
        tell(outcome);
    }
    emit saveDone(outcome);
}

void RecordDialogs::apri()
{
    std::size_t picked = 0;  // the first record, unless the pupil picks another
    RecordPicker pick;
    // Without a chooser pick stays an empty function and picked stays 0.
    if (m_records)
        pick = [this, &picked](const std::vector<Record>& records) {
            const auto choice = m_records->chooseRecord(records);
            picked = choice.value_or(0);
            return choice;
        };
    LoadedRecord chosen;
    const std::optional<std::string> path = localPath(m_chooser.chooseOpen(kRecordFilter));
    const RecordOutcome outcome = apriClick(m_machine, path, pick, &chosen);
    // The record is kept and the window redrawn before loaded is emitted, so listeners find both
    // up to date. Any other outcome leaves the previously kept record in place.
    if (outcome == RecordOutcome::loaded) {
        *m_loaded = std::move(chosen);
        if (m_rendered)
            m_rendered();
        // picked counts from 0 and the signal from 1, so index 2 is reported as record 3.
        emit loaded(QString::fromStdString(*path), static_cast<int>(picked) + 1);
    }
    tell(outcome, path ? QFileInfo(QFile::decodeName(path->c_str())).fileName() : QString());
}

void RecordDialogs::tornaAlRecord()
{
    // m_loaded points to an optional: one star reaches the place, two reach the record. Before the
    // first load the place is empty and nothing happens.
    if (!*m_loaded)
        return;
    returnToRecord(m_machine, **m_loaded);
    if (m_rendered)
        m_rendered();
}

void RecordDialogs::tell(RecordOutcome outcome, const QString& fileName)
{
    const std::string text = recordMessage(outcome, m_origin, fileName.toStdString());
    // The core gives an empty text for an outcome that needs no word, and then no message is
    // shown.
    if (!text.empty())
        m_messages.show(toQString(text));
}

}  // namespace rz47
