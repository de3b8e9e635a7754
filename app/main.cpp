// The game: the machine with the real clock, random generator and beep, in
// its window.
#include <cstdio>
#include <functional>
#include <utility>
#include <memory>
#include <thread>

#include <fontconfig/fontconfig.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QMenuBar>
#include <QPixmap>
#include <QTimer>
#include <QTranslator>

#include "model/machine_state.h"
#include "model/system_ports.h"
#include "ui/control_table.h"
#include "ui/main_window.h"
#include "notebook/notebook.h"
#include "records/record_file.h"
#include "tutor/tutor.h"
#include "ui/media_budget.h"
#include "ui/media_paths.h"
#include "ui/notebook_panel.h"
#include "ui/record_commands.h"
#include "ui/tone_beeper.h"

namespace {

// With RZ47_BENCH set, the program reports on stderr when its window first
// paints, and where on the screen its controls and menu entries lie each time
// the window settles in a new place ("at NAME X Y W H"), so a benchmark can
// click them from outside; it changes nothing else.
class BenchReporter : public QObject {
public:
    BenchReporter(const QElapsedTimer& since, QMainWindow& window) : m_since(since), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_reported) {
            m_reported = true;
            std::fprintf(stderr, "first-paint %lld\n", static_cast<long long>(m_since.elapsed()));
            std::fflush(stderr);
        }
        if (watched == &m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            QTimer::singleShot(0, this, [this] { reportPlaces(); });
        return QObject::eventFilter(watched, event);
    }

private:
    void reportPlaces()
    {
        const auto at = [](const QString& name, QPoint topLeft, QSize size) {
            std::fprintf(stderr, "at %s %d %d %d %d\n", qPrintable(name), topLeft.x(), topLeft.y(), size.width(),
                         size.height());
        };
        for (const char* name : {"out1", "out2", "in1", "exp", "Slider1", "Combo1", "Combo2"}) {
            if (const auto* w = m_window.findChild<QWidget*>(QString::fromLatin1(name)))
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

    const QElapsedTimer& m_since;
    QMainWindow& m_window;
    bool m_reported = false;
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

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
#if defined(__GLIBC__)
    // One allocator arena for every thread. The game's other threads (Bix's
    // drawing, his voice, the tones) allocate little and seldom, and an arena
    // of their own each kept a few hundred kilobytes of pages to itself.
    mallopt(M_ARENA_MAX, 1);
#endif
    // A save into a file at the size limit fails with a message; the signal
    // would end the game.
    rz47::ignoreFileSizeSignal();

    // The menu bar belongs in the window, as the pupil expects it, never in a
    // desktop's global menu; asking the desktop for one also costs a bus
    // round trip before the first frame.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);

    // Reading the system's font configuration takes about as long as
    // connecting to the display, and the window needs both before its first
    // frame: do them side by side. Fontconfig guards its own start.
    std::thread fontConfiguration([] { FcInit(); });
    QApplication app(argc, argv);
    fontConfiguration.join();
    rz47::installFontSubstitutions();
    // The toolkit's own texts (file dialog buttons, message boxes) in Italian
    // like the rest of the game. Nothing of the toolkit's own shows in the
    // first frame: they are read, with the window icon, right after it.
    QTranslator toolkitItalian;

    rz47::SystemClock clock;
    rz47::DefaultRandom random;
    rz47::ToneBeeper beeper;
    rz47::Notebook notebook;
    rz47::Tutor tutor(rz47::programFolder());
    rz47::Machine machine(rz47::Ports{&clock, &random, &beeper, nullptr, &notebook, &tutor});

    rz47::MainWindow window(machine, rz47::programFolder(), &tutor);
    machine.ports.movie = window.movie();
    // Bix rests under the machine, above its window only.
    tutor.restBelow(window.canvas());

    // file > salva / apri through the system's dialogs.
    rz47::DialogFileChooser chooser(&window);
    rz47::MessageBoxSink messages(&window);
    rz47::DialogRecordChooser recordChooser(&window);
    rz47::RecordCommands records(machine, chooser, messages, [&window] { window.render(); });
    records.setRecordChooser(&recordChooser);
    QObject::connect(&records, &rz47::RecordCommands::notice, &window, &rz47::MainWindow::showNotice);
    QObject::connect(&window, &rz47::MainWindow::salvaTriggered, &records, &rz47::RecordCommands::salva);
    QObject::connect(&window, &rz47::MainWindow::apriTriggered, &records, &rz47::RecordCommands::apri);

    // The experiment notebook, last on the menu bar, beside the machine. It
    // follows every experiment from the start; its panel, with the chart, is
    // only built when the pupil first opens it.
    rz47::NotebookPanel notebookPanel(window, notebook);

    // rz47 FILE: the game starts on the first record of FILE, as "apri"
    // would load it, right after the start-up sequence; its messages speak
    // of the file named at start.
    const QStringList arguments = app.arguments();
    std::unique_ptr<PresetChooser> presetChooser;
    std::unique_ptr<rz47::RecordCommands> preset;
    if (arguments.size() > 1) {
        presetChooser = std::make_unique<PresetChooser>(arguments.at(1));
        preset = std::make_unique<rz47::RecordCommands>(machine, *presetChooser, messages,
                                                        [&window] { window.render(); });
        preset->setOrigin(rz47::FileOrigin::commandLine);
        QObject::connect(&window, &rz47::MainWindow::startUpDone, preset.get(), &rz47::RecordCommands::apri,
                         Qt::QueuedConnection);
    }

    EndOnClose endOnClose;
    window.installEventFilter(&endOnClose);

    BenchReporter reporter(sinceStart, window);
    if (qEnvironmentVariableIsSet("RZ47_BENCH")) {
        window.canvas()->installEventFilter(&reporter);
        window.installEventFilter(&reporter);
    }

    AfterFirstFrame afterFirstFrame(*window.canvas(), [&app, &toolkitItalian] {
        if (toolkitItalian.load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            app.installTranslator(&toolkitItalian);
        app.setWindowIcon(QIcon(QPixmap::fromImage(rz47::readPicture(rz47::mediaPath(QStringLiteral("rz47.png"))))));
    });

    window.showMaximized();
    return app.exec();
}
