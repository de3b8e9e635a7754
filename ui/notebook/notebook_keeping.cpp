/*
 * Saves the notebook after changes, asks at the start whether to go on with the stored one, and
 * writes and opens hand-ins. A change notice posts one event; when it arrives, save() takes a
 * pending save from the keeper and passes it to the writer, whose result returns to saveDone()
 * through the event loop. The start's question is a label on the canvas that stands in for the
 * hint line until an answer, or work begun without one, closes it. The hand-in buttons join a
 * panel as the controller builds it.
 */
#include "ui/notebook/notebook_keeping.h"

#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "notebook/notebook_json.h"
#include "notebook/notebook_store.h"
#include "records/save_and_open.h"
#include "ui/machine/qt_text.h"
#include "ui/notebook/notebook_controller.h"
#include "ui/notebook/notebook_table_model.h"
#include "ui/notebook/notebook_panel.h"
#include "ui/window/main_window.h"

namespace rz47 {

namespace {

// Registered at run time, so the number does not clash with other registered event types.
const QEvent::Type kSaveEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
const QString kHandInFilter = QStringLiteral("Quaderno da consegnare (*.rz47q)");

// The link of an answer of the start's question, as the line hands it back.
QString answerLink(StartAnswer answer)
{
    // The words come back through linkActivated in ask(), which tests for "continua" and "nuovo"
    // and takes any other link, such as "ok", as a plain close. A word changed here must change
    // there too.
    switch (answer) {
    case StartAnswer::goOn: return QStringLiteral("continua");
    case StartAnswer::startNew: return QStringLiteral("nuovo");
    case StartAnswer::ok: return QStringLiteral("ok");
    }
    return {};
}

// An empty text from the three asking methods means that the pupil gave up, and the callers then
// stop without a message.
class QtHandInDialogs final : public HandInDialogs {
public:
    QString askPupil(QWidget* parent, const QString& known) override
    {
        bool ok = false;
        const QString name = QInputDialog::getText(parent, toQString(kHandInTexts.handIn),
                                                   toQString(kHandInTexts.askPupil),
                                                   QLineEdit::Normal, known, &ok);
        // Trimmed, so a name made of spaces alone counts as none.
        return ok ? name.trimmed() : QString();
    }
    QString chooseHandInFile(QWidget* parent, const QString& proposed) override
    {
        QFileDialog dialog(parent, toQString(kHandInTexts.handIn), proposed, kHandInFilter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("rz47q"));
        dialog.selectFile(proposed);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                       : QString();
    }
    QString chooseHandInToOpen(QWidget* parent, const QString& folder) override
    {
        return QFileDialog::getOpenFileName(parent, toQString(kHandInTexts.open), folder, kHandInFilter);
    }
    void tell(QWidget* parent, const QString& message) override
    {
        QMessageBox::information(parent, QStringLiteral("quaderno"), message);
    }
};

// The hand-in's notebook, apart from the pupil's own. A base of the view,
// so it outlives the view's table, which is destroyed with the dialog.
struct HandInNotebook {
    Notebook m_notebook;
};

// A hand-in shown as it was handed in: who, on which machine, every
// experiment and every version of the model; nothing in it can be changed.
class HandInView : private HandInNotebook, public QDialog {
public:
    HandInView(QWidget* parent, NotebookFile file, const QString& name) : QDialog(parent)
    {
        // The view is shown without exec() and nobody waits for it, so closing it is what frees
        // it.
        setAttribute(Qt::WA_DeleteOnClose);
        setObjectName(QStringLiteral("consegna"));
        setWindowTitle(toQString(handInTitle(name.toStdString())));
        auto* layout = new QVBoxLayout(this);
        // Read here, before restore() moves the sections out of the file.
        const HandInHeading heading = handInHeading(file);
        // The label shows HTML, so texts from the file are escaped: a pupil entered as "A<b>"
        // appears just so instead of turning the rest bold. One arg call for all three keeps a
        // "%2" inside a name from being filled in.
        QString head = QStringLiteral("<b>%1</b><br>%2<br>%3")
                           .arg(toQString(heading.pupil).toHtmlEscaped(), toQString(heading.machine).toHtmlEscaped(),
                                toQString(heading.when).toHtmlEscaped());
        for (const std::string& version : heading.versions)
            head += QStringLiteral("<br>") + toQString(version).toHtmlEscaped();
        auto* top = new QLabel(head, this);
        top->setObjectName(QStringLiteral("intestazione"));
        top->setWordWrap(true);
        top->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        layout->addWidget(top);
        m_notebook.restore(std::move(file.sections), file.model);
        auto* table = new QTableView(this);
        table->setObjectName(QStringLiteral("experiments"));
        auto* model = new NotebookTableModel(m_notebook, table);
        table->setModel(model);
        // A heading row becomes one cell across the whole table. Setting the spans once is enough,
        // because this notebook does not change after restore().
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->isHeading(row))
                table->setSpan(row, 0, 1, NotebookTableModel::colCount);
        table->verticalHeader()->hide();
        table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        table->horizontalHeader()->setStretchLastSection(true);
        layout->addWidget(table, 1);
        resize(720, 520);
    }
};

}  // namespace

NotebookKeeping::NotebookKeeping(MainWindow& window, Notebook& notebook, NotebookKeeper& keeper,
                                 NotebookController& quaderno, HandInDialogs* dialogs, NotebookWriter::Write write)
    : QObject(&window), m_window(window), m_notebook(notebook), m_keeper(keeper), m_quaderno(quaderno),
      m_dialogs(dialogs), m_writer(std::make_unique<NotebookWriter>(
                              [this](const std::string& why) {
                                  // Queued, so saveDone runs from the event loop in this object's
                                  // thread, whichever thread the writer reports from. The lambda
                                  // holds a copy of `why`, since the reference may end with the
                                  // callback; Qt drops a call still waiting when this object is
                                  // destroyed.
                                  QMetaObject::invokeMethod(this, [this, why] { saveDone(why); }, Qt::QueuedConnection);
                              },
                              std::move(write)))
{
    if (!m_dialogs) {
        m_ownDialogs = std::make_unique<QtHandInDialogs>();
        m_dialogs = m_ownDialogs.get();
    }
    m_notebook.addListener(this);
    // Through the signal rather than once here, because the panel is built on demand and again by
    // rebuild(), and a new one comes without buttons.
    connect(&m_quaderno, &NotebookController::built, this, &NotebookKeeping::addHandInButtons);

    // No answers means there is nothing to ask, and the hint line stays as it is.
    const StartQuestion asked = m_keeper.startQuestion();
    if (asked.answers.empty())
        return;
    // Text and captions are escaped while the tags are added around them. With goOn and startNew
    // the line ends in two links, "continua" and "nuovo", with kBetweenAnswers between them.
    QString html = toQString(asked.text).toHtmlEscaped() + QLatin1Char(' ');
    for (std::size_t i = 0; i < asked.answers.size(); ++i) {
        if (i > 0)
            html += toQString(kBetweenAnswers);
        html += QStringLiteral("<a href=\"%1\">%2</a>")
                    .arg(answerLink(asked.answers[i]), toQString(answerCaption(asked.answers[i])).toHtmlEscaped());
    }
    ask(html);
}

NotebookKeeping::~NotebookKeeping()
{
    // Taken off first, so that no notice reaches an object being destroyed.
    m_notebook.removeListener(this);
    // The saves handed in are written before the game goes: the writer ends
    // here, joined, while the keeper and the notebook still stand.
    m_writer.reset();
}

void NotebookKeeping::ask(const QString& html)
{
    // The hint line lends the question its place and font; it is looked up by object name.
    auto* hint = m_window.findChild<QLabel*>(QStringLiteral("hint"));
    // On the canvas itself, not on the hint's drawn layer: that layer lets
    // the mouse through to what lies under it, and the links are clicked.
    m_ask = new QLabel(m_window.canvas());
    m_ask->setObjectName(QStringLiteral("riprendi"));
    m_ask->setTextFormat(Qt::RichText);
    // Lets the links be followed with the keyboard as well as the mouse.
    m_ask->setTextInteractionFlags(Qt::TextBrowserInteraction);
    m_ask->setWordWrap(true);
    m_ask->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The links in the line's own pale yellow, underlined, on the machine.
    m_ask->setText(QStringLiteral("<span style=\"color:#fff0a0\">%1</span>")
                       .arg(QString(html).replace(QStringLiteral("<a "),
                                                  QStringLiteral("<a style=\"color:#ffffff\" "))));
    if (hint) {
        // While the question stands, it has the line to itself.
        hint->hide();
        // Set before followHint(), which does nothing without it; it also reminds closeAsk() to
        // show the line again.
        m_hiddenHint = hint;
        followHint();
        // Watched just while the question stands; closeAsk() takes the filter off.
        m_window.canvas()->installEventFilter(this);
    }
    m_ask->setAccessibleName(toQString(kStartQuestionName));
    connect(m_ask, &QLabel::linkActivated, this, [this](const QString& link) {
        if (link == QLatin1String("continua"))
            continueStored();
        else if (link == QLatin1String("nuovo"))
            startNew();
        else
            closeAsk();
    });
    m_ask->show();
    // Raised above the widgets already on the canvas, which would otherwise cover it or take its
    // clicks.
    m_ask->raise();
}

void NotebookKeeping::followHint()
{
    // Calls from the event filter are queued, so the question may have been closed before one
    // arrives.
    if (!m_ask || !m_hiddenHint)
        return;
    // The font goes first, because heightForWidth() below measures with it.
    m_ask->setFont(m_hiddenHint->font());
    // The line's place is given in its layer's coordinates and has to be mapped to the canvas, the
    // question's parent. For a line of 300 x 20, words needing 34 pixels give 300 x 34, and words
    // needing 15 keep 300 x 20.
    const QWidget* layer = m_hiddenHint->parentWidget();
    const QRect line = m_hiddenHint->geometry();
    // The question is the line's width and as tall as its own words need.
    m_ask->setGeometry(QRect(layer->mapTo(m_ask->parentWidget(), line.topLeft()),
                             QSize(line.width(), std::max(line.height(), m_ask->heightForWidth(line.width())))));
}

bool NotebookKeeping::eventFilter(QObject* watched, QEvent* event)
{
    // The window places the hint line on the same resize (or, zoomed, as
    // the canvas scrolls), after this filter: the question follows once it has.
    if (watched == m_window.canvas() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        QMetaObject::invokeMethod(this, &NotebookKeeping::followHint, Qt::QueuedConnection);
    // The filter just watches: the canvas still receives the event.
    return QObject::eventFilter(watched, event);
}

void NotebookKeeping::closeAsk()
{
    if (m_window.canvas())
        m_window.canvas()->removeEventFilter(this);
    // Not deleted on the spot, because closeAsk() can run inside this label's own linkActivated
    // signal.
    if (m_ask)
        m_ask->deleteLater();
    // Cleared at once although the label lives on until the event loop deletes it: save() and
    // followHint() read null as no question standing.
    m_ask = nullptr;
    if (m_hiddenHint)
        m_hiddenHint->show();
    m_hiddenHint = nullptr;
}

void NotebookKeeping::continueStored()
{
    // Closed before save() runs below, which would otherwise take a question still on screen for
    // work begun without an answer.
    closeAsk();
    m_keeper.continueStored();
    // The panel shows what the notebook held when it was built: built anew.
    m_quaderno.rebuild();
    save();
}

void NotebookKeeping::startNew()
{
    closeAsk();
    m_keeper.startNew();
    // The notice tells where the earlier notebook was kept; without such a name there is nothing
    // to tell.
    if (!m_keeper.keptAs().empty())
        m_window.showNotice(toQString(keptAsNotice(m_keeper.keptAs())));
}

void NotebookKeeping::notebookChanged()
{
    // After the window's paint of the outputs, like the panel's catch-up:
    // the save is posted below the paint's priority.
    if (m_saveQueued)
        return;
    // Several changes before the event arrives make one save: the first posts it, the others
    // return at the flag.
    m_saveQueued = true;
    // Qt::LowEventPriority is -1, so this goes out at -3, behind events of normal priority 0. The
    // queue takes ownership of the event.
    QCoreApplication::postEvent(this, new QEvent(kSaveEvent), Qt::LowEventPriority - 2);
}

bool NotebookKeeping::event(QEvent* event)
{
    if (event->type() != kSaveEvent)
        return QObject::event(event);
    // Cleared before saving, so that a change made during the save queues another one.
    m_saveQueued = false;
    save();
    return true;
}

void NotebookKeeping::save()
{
    // Noted before takeSave(), which can end the choice of going on; the comparison below needs
    // both states.
    const bool wasAsking = m_keeper.canContinue();
    std::string why;
    // Three outcomes: a save to write, no save with a reason in `why`, or neither, when nothing
    // needs doing.
    std::optional<NotebookKeeper::PendingSave> pending = m_keeper.takeSave(why);
    // Where this copy's experiments go stands until the first of them.
    if (pending && m_keeper.beside() > 0 && m_ask)
        closeAsk();
    // Skipped when the test above has already closed the question, since m_ask is then null.
    if (wasAsking && !m_keeper.canContinue() && m_ask) {
        // Work began before the answer: it is a new notebook.
        closeAsk();
        if (!m_keeper.keptAs().empty())
            m_window.showNotice(toQString(startedAnewNotice(m_keeper.keptAs())));
    }
    // A failure met before anything reached the writer goes the same way as one the writer
    // reports.
    if (pending)
        m_writer->write(std::move(*pending));
    else if (!why.empty())
        saveDone(why);
}

void NotebookKeeping::saveDone(const std::string& why)
{
    if (why.empty()) {
        m_failureTold = false;
        return;
    }
    // The keeper hears of each failure, the pupil just of the first in a row: after fail, fail,
    // success, fail, notices appear for the first and the last, because a success clears the flag.
    m_keeper.saveFailed();
    if (!m_failureTold)
        m_window.showNotice(toQString(notSavedNotice(why)));
    m_failureTold = true;
}

void NotebookKeeping::recordLoaded(const QString& path, int number)
{
    // Kept even when the machine yields no record, because both hand-in dialogs start from this
    // folder.
    m_recordFolder = QFileInfo(path).absolutePath();
    if (const auto record = recordFromMachine(m_window.machine()))
        m_keeper.recordLoaded(RecordOrigin{QFileInfo(path).fileName().toStdString(), number, *record});
}

bool NotebookKeeping::handIn()
{
    // Dialogs open over the panel once it is built, otherwise over the window. The cast gives both
    // branches of the choice a common type.
    QWidget* parent = m_quaderno.panel() ? static_cast<QWidget*>(m_quaderno.panel()) : &m_window;
    QString pupil = toQString(m_keeper.pupil());
    // A name the keeper already knows is used without asking again.
    if (pupil.isEmpty()) {
        pupil = m_dialogs->askPupil(parent, pupil);
        if (pupil.isEmpty())
            return false;
    }
    QString folder = m_recordFolder;
    // The last record's folder is proposed if it can be written to, then the documents folder,
    // then home. A record opened from a read-only disk therefore leads to the documents folder.
    if (folder.isEmpty() || !QFileInfo(folder).isWritable())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    const QString proposed =
        QDir(folder).filePath(toQString(m_keeper.handInName(folder.toStdString(), pupil.toStdString())));
    const QString path = m_dialogs->chooseHandInFile(parent, proposed);
    if (path.isEmpty())
        return false;
    const std::string why = m_keeper.handIn(path.toStdString(), pupil.toStdString());
    // On failure the pupil is told why, and neither the save nor the success notice below happens.
    if (!why.empty()) {
        m_dialogs->tell(parent, toQString(notHandedInNotice(why)));
        return false;
    }
    save();
    m_window.showNotice(toQString(handedInNotice(path.toStdString())));
    return true;
}

void NotebookKeeping::openHandIn()
{
    QWidget* parent = m_quaderno.panel() ? static_cast<QWidget*>(m_quaderno.panel()) : &m_window;
    // Opening just reads, so the folder is not tested for writing as it is in handIn().
    const QString folder = m_recordFolder.isEmpty() ? QDir::homePath() : m_recordFolder;
    const QString path = m_dialogs->chooseHandInToOpen(parent, folder);
    if (path.isEmpty())
        return;
    NotebookRead read = readNotebookFile(path.toStdString());
    // An unreadable file ends in a message with its name and the reason, before any view is made.
    if (read.status != NotebookRead::Status::ok) {
        m_dialogs->tell(parent, toQString(cannotOpenNotice(QFileInfo(path).fileName().toStdString(), read.why)));
        return;
    }
    // A child of the window, not of the panel, so the view survives rebuild(), which deletes the
    // panel.
    auto* view = new HandInView(&m_window, std::move(read.file), QFileInfo(path).fileName());
    view->show();
    // Points to the latest view; an earlier one stays open and deletes itself when closed.
    m_view = view;
}

void NotebookKeeping::addHandInButtons(NotebookPanel* panel)
{
    // The row and the shortcut are children of the panel and go with it, so a rebuilt panel starts
    // with a single set.
    auto* row = new QWidget(panel);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* hand = new QPushButton(toQString(kHandInTexts.handIn), row);
    hand->setObjectName(QStringLiteral("consegna"));
    hand->setToolTip(toQString(kHandInTexts.handInTip));
    auto* open = new QPushButton(toQString(kHandInTexts.open), row);
    open->setObjectName(QStringLiteral("apri consegna"));
    layout->addWidget(hand);
    layout->addWidget(open);
    layout->addStretch(1);
    connect(hand, &QPushButton::clicked, this, [this] { handIn(); });
    connect(open, &QPushButton::clicked, this, &NotebookKeeping::openHandIn);
    // The save key hands in, since ordinary saving needs no key: it follows the changes by itself.
    auto* key = new QShortcut(QKeySequence::Save, panel);
    // Acts just while the focus is within the panel, leaving the same key free for the rest of the
    // window.
    key->setContext(Qt::WidgetWithChildrenShortcut);
    connect(key, &QShortcut::activated, this, [this] { handIn(); });
    panel->addSection(row);
}

}  // namespace rz47
