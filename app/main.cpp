// The game: the machine with the real clock, random generator and beep, in
// its window.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <memory>
#include <optional>
#include <string_view>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QSettings>
#include <QTimer>
#include <QTranslator>

#include "model/machine.h"
#include "model/system_ports.h"
#include "ui/machine/control_table.h"
#include "ui/window/main_window.h"
#include "notebook/notebook.h"
#include "records/record_file.h"
#include "ui/tutor/tutor.h"
#include "ui/machine/media_budget.h"
#include "ui/machine/media_paths.h"
#include "ui/machine/qt_text.h"
#include "notebook/notebook_keeper.h"
#include "notebook/notebook_store.h"
#include "records/save_and_open.h"
#include "ui/notebook/notebook_keeping.h"
#include "ui/notebook/notebook_controller.h"
#include "ui/records/record_dialogs.h"
#include "ui/audio/tone_beeper.h"

namespace {

// With RZ47_BENCH set, the program reports on stderr where on the screen its
// controls and menu entries lie each time the window settles in a new place
// and each time the drawing moves within it, as when the notebook opens beside
// it, and once the first frame is drawn, the controls then placed ("at NAME X
// Y W H"), so a benchmark can click them and a test find them from outside; it
// changes nothing else. (The benchmark times the first frame on the X server
// itself.)
class BenchReporter : public QObject {
public:
    explicit BenchReporter(QMainWindow& window) : m_window(window) {}

    // After the events in hand: the widgets are in their new places by then.
    void reportSoon()
    {
        QTimer::singleShot(0, this, [this] { reportPlaces(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            reportSoon();
        return QObject::eventFilter(watched, event);
    }

private:
    void reportPlaces()
    {
        const auto at = [](const QString& name, QPoint topLeft, QSize size) {
            std::fprintf(stderr, "at %s %d %d %d %d\n", qPrintable(name), topLeft.x(), topLeft.y(), size.width(),
                         size.height());
        };
        namespace N = rz47::control_name;
        for (std::string_view name : {N::out1, N::out2, N::in1, N::exp, N::Slider1, N::Combo1, N::Combo2}) {
            if (const auto* w = m_window.findChild<QWidget*>(rz47::toQString(name)))
                at(w->objectName(), w->mapToGlobal(QPoint(0, 0)), w->size());
        }
        QMenuBar* bar = m_window.menuBar();
        for (QAction* action : bar->actions()) {
            const QRect r = bar->actionGeometry(action);
            if (!action->objectName().isEmpty())
                at(action->objectName(), bar->mapToGlobal(r.topLeft()), r.size());
        }
        std::fflush(stderr);
    }

    QMainWindow& m_window;
};

// Runs `then` once, as soon as the widget's first frame is on its way to the
// screen: what the pupil does not see in that frame waits until after it.
class AfterFirstFrame : public QObject {
public:
    AfterFirstFrame(QWidget& widget, std::function<void()> then) : m_widget(widget), m_then(std::move(then))
    {
        m_widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_then) {
            m_widget.removeEventFilter(this);
            // Queued: the paint in progress is flushed to the screen first.
            QTimer::singleShot(0, this, [this] { std::exchange(m_then, nullptr)(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget& m_widget;
    std::function<void()> m_then;
};

// Closing the machine's window ends the game even while another window of
// the program (the tutor's, say) is still on screen.
class EndOnClose : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            QCoreApplication::exit(0);
        return QObject::eventFilter(watched, event);
    }
};

// A teacher's preset: the record file named on the command line stands for
// the pupil's choice in the opening dialog, once.
class PresetChooser : public rz47::FileChooser {
public:
    explicit PresetChooser(QString path) : m_path(std::move(path)) {}
    std::optional<QString> chooseSave(const QString&) override { return std::nullopt; }
    std::optional<QString> chooseOpen(const QString&) override { return m_path; }

private:
    QString m_path;
};

// The toolkit's own texts (file dialog buttons, message boxes, command-line
// faults) in Italian like the rest of the game.
void installToolkitItalian(QCoreApplication& app, QTranslator& translator)
{
    if (translator.load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        app.installTranslator(&translator);
}

// The command line: -h/--help, -v/--version and the one record file. Qt's
// own options (-platform, -display, ...) are taken out by QApplication, and
// "--" ends the options, so a file may begin with a dash.
class CommandLine {
public:
    CommandLine()
        : m_help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Mostra questo aiuto.")),
          m_version({QStringLiteral("v"), QStringLiteral("version")}, QStringLiteral("Mostra la versione."))
    {
        // One dash and a word is one option, as with Qt's own: "-file.txt"
        // is not "-f -i -l ...".
        m_parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        m_parser.setApplicationDescription(QStringLiteral("RZ47, gioco didattico sul concetto di modello."));
        m_parser.addOption(m_help);
        m_parser.addOption(m_version);
        m_parser.addPositionalArgument(QStringLiteral("FILE"),
                                       QStringLiteral("file di configurazione da aprire all'avvio"),
                                       QStringLiteral("[FILE]"));
    }

    // Before the toolkit connects to the display, which a terminal may not
    // have: the help or the version is printed and the status to end with
    // returned. Qt's own options are still in `argv` here, so other faults
    // wait for check().
    std::optional<int> printOnly(int argc, char* argv[])
    {
        QStringList arguments;
        for (int i = 0; i < argc; ++i)
            arguments << QString::fromLocal8Bit(argv[i]);
        m_parser.parse(arguments);
        const bool help = m_parser.isSet(m_help);
        if (!help && !m_parser.isSet(m_version))
            return std::nullopt;
        // The toolkit's words around the help ("Utilizzo", "Opzioni") in
        // Italian too; the usage line names the command, not its folder.
        int textArgc = 1;
        char name[] = "rz47";
        char* textArgv[] = {name, nullptr};
        QCoreApplication text(textArgc, textArgv);
        QTranslator italian;
        if (italian.load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            text.installTranslator(&italian);
        const QString out = help ? m_parser.helpText() : QStringLiteral("rz47 " RZ47_VERSION "\n");
        std::fputs(out.toLocal8Bit().constData(), stdout);
        return EXIT_SUCCESS;
    }

    // With the application's arguments, Qt's own taken out: false for an
    // unknown option or more than one file, the fault told on stderr when
    // `tell` is set.
    bool check(const QStringList& arguments, bool tell = false)
    {
        QString fault;
        if (!m_parser.parse(arguments))
            fault = m_parser.errorText();
        else if (m_parser.positionalArguments().size() > 1)
            fault = QStringLiteral("Un solo FILE, non %1.").arg(m_parser.positionalArguments().size());
        if (fault.isEmpty())
            return true;
        if (tell)
            std::fprintf(stderr, "rz47: %s\nAiuto: rz47 --help\n", qPrintable(fault));
        return false;
    }

    // The record file to start on, if one is named.
    std::optional<QString> recordFile() const
    {
        const QStringList files = m_parser.positionalArguments();
        if (files.isEmpty())
            return std::nullopt;
        return files.first();
    }

private:
    QCommandLineParser m_parser;
    QCommandLineOption m_help;
    QCommandLineOption m_version;
};

// The palette the pupil chose last time, kept in the user's settings, and
// each new choice kept there.
void keepContrastChoice(rz47::MainWindow& window, QSettings& settings)
{
    static const QString key = QStringLiteral("vista/contrasto_alto");
    if (settings.value(key, false).toBool())
        window.setHighContrast(true);
    QObject::connect(&window, &rz47::MainWindow::highContrastChosen, &window, [&settings](bool high) {
        settings.setValue(key, high);
        settings.sync();
    });
}

// file > salva / apri through the system's dialogs, and the record file
// named on the command line.
class RecordFiles {
public:
    RecordFiles(rz47::Machine& machine, rz47::MainWindow& window)
        : m_machine(machine), m_window(window), m_chooser(&window), m_messages(&window), m_recordChooser(&window),
          m_saveWait(&window), m_records(machine, m_chooser, m_messages, [&window] { window.render(); })
    {
        m_records.setRecordChooser(&m_recordChooser);
        // The record to go back to, whichever of the file menu or the
        // command line loaded it.
        m_records.shareLoadedRecord(m_lastLoaded);
        using rz47::MainWindow;
        using rz47::RecordDialogs;
        QObject::connect(&window, &MainWindow::tornaTriggered, &m_records, &RecordDialogs::tornaAlRecord);
        QObject::connect(&m_records, &RecordDialogs::notice, &window, &MainWindow::showNotice);
        QObject::connect(&m_records, &RecordDialogs::saveWaiting, &m_saveWait, &rz47::SaveWaitDialog::showText);
        QObject::connect(&m_records, &RecordDialogs::saveWaitOver, &m_saveWait, &QDialog::hide);
        QObject::connect(&m_saveWait, &QDialog::rejected, &m_records, &RecordDialogs::giveUpSave);
        QObject::connect(&window, &MainWindow::salvaTriggered, &m_records, &RecordDialogs::salva);
        QObject::connect(&window, &MainWindow::apriTriggered, &m_records, &RecordDialogs::apri);
    }

    rz47::RecordDialogs& records() { return m_records; }

    // rz47 FILE: the game starts on the first record of FILE, as "apri"
    // would load it, right after the start-up sequence; its messages speak
    // of the file named at start.
    void startOn(const QString& file, rz47::NotebookKeeping& keeping)
    {
        m_presetChooser = std::make_unique<PresetChooser>(file);
        m_preset = std::make_unique<rz47::RecordDialogs>(m_machine, *m_presetChooser, m_messages,
                                                         [this] { m_window.render(); });
        m_preset->setOrigin(rz47::FileOrigin::commandLine);
        m_preset->shareLoadedRecord(m_lastLoaded);
        QObject::connect(m_preset.get(), &rz47::RecordDialogs::loaded, &keeping,
                         &rz47::NotebookKeeping::recordLoaded);
        QObject::connect(&m_window, &rz47::MainWindow::startUpDone, m_preset.get(), &rz47::RecordDialogs::apri,
                         Qt::QueuedConnection);
    }

private:
    rz47::Machine& m_machine;
    rz47::MainWindow& m_window;
    rz47::DialogFileChooser m_chooser;
    rz47::MessageBoxSink m_messages;
    rz47::DialogRecordChooser m_recordChooser;
    rz47::SaveWaitDialog m_saveWait;
    rz47::RecordDialogs m_records;
    std::optional<rz47::LoadedRecord> m_lastLoaded;
    std::unique_ptr<PresetChooser> m_presetChooser;
    std::unique_ptr<rz47::RecordDialogs> m_preset;
};

// Where the notebook is kept between games: in the user's data folder, or
// nowhere when there is none.
std::string storedNotebookPath()
{
    const std::string dataFolder = rz47::dataFolder();
    return dataFolder.empty() ? std::string() : dataFolder + "/" + std::string(rz47::kStoredNotebookName);
}

// The machine with its real ports, in its window beside the notebook, with
// the record files and Bix; runs until the game ends.
int runGame(QApplication& app, QTranslator& toolkitItalian, const CommandLine& commandLine)
{
    rz47::SystemClock clock;
    rz47::DefaultRandom random;
    rz47::ToneBeeper beeper;
    rz47::Notebook notebook;
    rz47::Tutor tutor(rz47::programFolder());
    rz47::Machine machine(rz47::Ports{&clock, &random, &beeper, nullptr, &notebook, &tutor});

    rz47::MainWindow window(machine, rz47::programFolder(), &tutor);
    rz47::Ports wired = machine.ports();
    wired.movie = window.movie();
    machine.setPorts(wired);
    QSettings settings(QStringLiteral("rz47"), QStringLiteral("rz47"));
    keepContrastChoice(window, settings);
    // Bix stays above the machine's window only, and off its controls,
    // displays and notebook.
    tutor.keepClear(&window, [&window] { return window.coveredAreas(); });
    QObject::connect(&window, &rz47::MainWindow::drawingMoved, &tutor, &rz47::Tutor::coveredChanged);

    RecordFiles recordFiles(machine, window);

    // The experiment notebook, last on the menu bar, beside the machine. It
    // follows every experiment from the start; its panel, with the chart, is
    // only built when the pupil first opens it.
    rz47::NotebookController quaderno(window, notebook);

    // The notebook is kept in the user's data folder after every experiment
    // and model change; at the start the line under the machine asks whether
    // to go on with the one kept there.
    notebook.setMachineProbe([&machine] { return rz47::recordFromMachine(machine); });
    notebook.setModelWatch([&machine](bool inForce) { machine.pupilModelChanged(inForce); });
    rz47::NotebookKeeper keeper(notebook, storedNotebookPath());
    rz47::NotebookKeeping keeping(window, notebook, keeper, quaderno);
    QObject::connect(&recordFiles.records(), &rz47::RecordDialogs::loaded, &keeping,
                     &rz47::NotebookKeeping::recordLoaded);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &keeping, &rz47::NotebookKeeping::save);

    if (const std::optional<QString> recordFile = commandLine.recordFile())
        recordFiles.startOn(*recordFile, keeping);

    EndOnClose endOnClose;
    window.installEventFilter(&endOnClose);

    BenchReporter reporter(window);
    const bool bench = qEnvironmentVariableIsSet("RZ47_BENCH");
    if (bench) {
        window.installEventFilter(&reporter);
        QObject::connect(&window, &rz47::MainWindow::drawingMoved, &reporter, &BenchReporter::reportSoon);
    }

    AfterFirstFrame afterFirstFrame(*window.canvas(), [&app, &toolkitItalian, &reporter, bench] {
        if (bench)
            reporter.reportSoon();
        installToolkitItalian(app, toolkitItalian);
        app.setWindowIcon(QIcon(QPixmap::fromImage(rz47::readPicture(rz47::mediaPath(QStringLiteral("rz47.png"))))));
    });

    window.showMaximized();
    return app.exec();
}

}  // namespace

int main(int argc, char* argv[])
{
#if defined(__GLIBC__)
    // One allocator arena for every thread. The game's other threads (Bix's
    // drawing, his voice, the tones) allocate little and seldom, and an arena
    // of their own each kept a few hundred kilobytes of pages to itself.
    mallopt(M_ARENA_MAX, 1);
    // Blocks of 128 KB and more in mappings of their own, given back whole
    // when freed. Left to itself the allocator raises that bound to the
    // largest block freed so far, and the notebook's file text made at the
    // save after every experiment (some 200 bytes an experiment, freed once
    // written) moved into the heap, whose freed pages stayed with the game.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
    // A save into a file at the size limit fails with a message; the signal
    // would end the game.
    rz47::ignoreFileSizeSignal();

    CommandLine commandLine;
    if (const std::optional<int> status = commandLine.printOnly(argc, argv))
        return *status;

    // The menu bar belongs in the window, as the pupil expects it, never in a
    // desktop's global menu; asking the desktop for one also costs a bus
    // round trip before the first frame.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);

    // The system's font configuration is read by the toolkit on the window's
    // thread when the first texts are laid out, as in any Qt program: a thread
    // of its own for it paid off on four cores only and cost the time on one.
    QApplication app(argc, argv);
    rz47::installFontSubstitutions();
    // Nothing of the toolkit's own texts shows in the first frame: they are
    // read, with the window icon, right after it.
    QTranslator toolkitItalian;
    if (!commandLine.check(app.arguments())) {
        // Told again in Italian, the toolkit's words included.
        installToolkitItalian(app, toolkitItalian);
        commandLine.check(app.arguments(), true);
        return EXIT_FAILURE;
    }

    return runGame(app, toolkitItalian, commandLine);
}
