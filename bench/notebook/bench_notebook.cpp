// What the notebook panel costs the pupil, on a real window:
//   - a click on "esperimento" to the outputs painted and flushed, with the
//     panel shown at 2000 rows, against the same window with it hidden,
//     the two interleaved click by click;
//   - heap per 1000 experiments: the notebook alone, and with the panel
//     shown and painting each one;
//   - the first open of the panel at 1000 rows, against a first open at
//     none, each in a fresh window, interleaved;
//   - the save after an experiment at 10 000 rows: how long the window's
//     thread is held by it, the whole save made there (as the driver still
//     makes it) against the notebook's contents handed to the writer's
//     thread, interleaved, and the time until the file is on the disk.
//   rz47-bench-notebook [MEDIA_FOLDER] [CLICKS] [OPENS] [SAVES]
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSlider>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "model/machine.h"
#include "model/system_ports.h"
#include "notebook/notebook.h"
#include "notebook/notebook_keeper.h"
#include "ui/machine/control_table.h"
#include "ui/window/main_window.h"
#include "ui/notebook/notebook_controller.h"
#include "ui/notebook/notebook_keeping.h"

namespace {

using Clock = std::chrono::steady_clock;

class SilentBeeper : public rz47::Beeper {
public:
    void beep(int, int) override {}
};

class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Runs the event loop until `watch` saw a paint and nothing is left to do,
// so the frame holding it has been flushed; false after a second.
bool waitForPaint(PaintWatch& watch)
{
    QElapsedTimer limit;
    limit.start();
    while (!watch.painted && limit.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return watch.painted;
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    std::vector<double> ms;
    void print(const char* name) const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        std::printf("%-44s min %7.3f  median %7.3f  max %7.3f ms  (%zu runs)\n", name, sorted.front(),
                    sorted[sorted.size() / 2], sorted.back(), sorted.size());
    }
    double median() const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

// An experiment as the machine reports it, all different.
rz47::ExperimentRecord record(int number)
{
    rz47::ExperimentRecord r;
    r.number = number;
    r.level = "livello1";
    r.gear = "rosso";
    r.input = number % 51;
    r.out1 = std::to_string(r.input * 3 + 2);
    r.out2 = number % 7 == 0 ? std::string(rz47::kImpossible) : std::to_string(r.input + 9);
    return r;
}

void fill(rz47::Notebook& notebook, int rows, bool paint)
{
    for (int i = 0; i < rows; ++i) {
        notebook.setPrediction(0, std::to_string(i % 51));
        notebook.experimentDone(record(static_cast<int>(notebook.rowCount()) + 1));
        if (paint)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

std::size_t heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The game's window on a notebook, maximized and active.
struct Game {
    rz47::SystemClock clock;
    rz47::DefaultRandom random;
    SilentBeeper beeper;
    rz47::Notebook notebook;
    rz47::Machine machine{rz47::Ports{&clock, &random, &beeper, nullptr, &notebook}};
    rz47::MainWindow window;
    rz47::NotebookController quaderno{window, notebook};

    explicit Game(const QString& media) : window(machine, media, nullptr)
    {
        rz47::Ports wired = machine.ports();
        wired.movie = window.movie();
        machine.setPorts(wired);
        window.lampTimer().stop();
        window.showMaximized();
    }
    bool ready() { return QTest::qWaitForWindowActive(&window); }
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    rz47::installFontSubstitutions();
    const QString media = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QCoreApplication::applicationDirPath();
    const int clicks = argc > 2 ? std::max(2, atoi(argv[2])) : 40;
    const int opens = argc > 3 ? std::max(1, atoi(argv[3])) : 10;
    const int saves = argc > 4 ? std::max(1, atoi(argv[4])) : 10;

    // First opens, each in a fresh window: 1000 rows against none.
    Figures openFull, openEmpty;
    for (int run = 0; run < opens; ++run) {
        for (int rows : {0, 1000}) {
            Game game(media);
            if (!game.ready()) {
                std::fprintf(stderr, "the window never became active\n");
                return 1;
            }
            fill(game.notebook, rows, false);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const auto start = Clock::now();
            game.quaderno.show();
            PaintWatch watch;
            game.quaderno.panel()->table()->viewport()->installEventFilter(&watch);
            if (!waitForPaint(watch)) {
                std::fprintf(stderr, "the notebook was not painted\n");
                return 1;
            }
            (rows ? openFull : openEmpty).ms.push_back(msSince(start));
        }
    }

    Game game(media);
    if (!game.ready())
        return 1;

    // Heap per 1000 experiments: the notebook alone (panel never built) ...
    const std::size_t bare = heapBytes();
    fill(game.notebook, 1000, false);
    const std::size_t core = heapBytes() - bare;
    // ... and with the panel shown, each experiment painted.
    game.quaderno.show();
    fill(game.notebook, 10, true);
    const std::size_t shown = heapBytes();
    fill(game.notebook, 1000, true);
    const std::size_t panel = heapBytes() - shown;

    // Click to outputs at 2000 rows, panel shown and hidden in turn.
    fill(game.notebook, 2000 - static_cast<int>(game.notebook.rowCount()), false);
    auto* level = game.window.findChild<QComboBox*>(QStringLiteral("Combo2"));
    auto* gear = game.window.findChild<QComboBox*>(QStringLiteral("Combo1"));
    auto* slider = game.window.findChild<QSlider*>(QStringLiteral("Slider1"));
    QWidget* exp = game.window.findChild<QWidget*>(QStringLiteral("exp"));
    QWidget* out1 = game.window.findChild<QWidget*>(QStringLiteral("out1"));
    QTest::keyClick(level, Qt::Key_Down);
    QTest::keyClick(gear, Qt::Key_Down);
    QTest::keyClick(slider, Qt::Key_PageUp);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() / 2));

    PaintWatch watch;
    out1->installEventFilter(&watch);
    Figures withPanel, withoutPanel;
    for (int i = 0; i < clicks; ++i) {
        const bool panelShown = i % 2 == 0;
        if (panelShown != game.quaderno.shown()) {
            game.quaderno.toggle();
            QTest::qWait(30);
        }
        // A new input empties the outputs, so the experiment repaints them.
        watch.painted = false;
        QTest::keyClick(slider, i % 4 < 2 ? Qt::Key_Right : Qt::Key_Left);
        waitForPaint(watch);
        QTest::qWait(5);

        watch.painted = false;
        const auto start = Clock::now();
        QTest::mouseClick(exp, Qt::LeftButton);
        if (!waitForPaint(watch)) {
            std::fprintf(stderr, "the outputs were not painted after click %d\n", i + 1);
            return 1;
        }
        (panelShown ? withPanel : withoutPanel).ms.push_back(msSince(start));
    }

    // The save at 10 000 rows, in a window of its own with the panel hidden.
    Figures savedOnThread, handedOff, onDisk;
    std::size_t bigRows = 0;
    {
        QTemporaryDir folder;
        Game big(media);
        if (!big.ready())
            return 1;
        fill(big.notebook, 10000, false);
        rz47::NotebookKeeper keeper(big.notebook, folder.filePath(QStringLiteral("quaderno.json")).toStdString());
        rz47::NotebookKeeping keeping(big.window, big.notebook, keeper, big.quaderno);
        for (int i = 0; i < 2 * saves; ++i) {
            big.notebook.experimentDone(record(static_cast<int>(big.notebook.rowCount()) + 1));
            const auto start = Clock::now();
            if (i % 2 == 0) {
                if (!keeper.saveIfChanged().empty())
                    return 1;
                savedOnThread.ms.push_back(msSince(start));
            } else {
                keeping.save();
                handedOff.ms.push_back(msSince(start));
                keeping.finishSaving();
                onDisk.ms.push_back(msSince(start));
            }
        }
        bigRows = big.notebook.rowCount();
    }

    std::printf("notebook at %zu rows at the end\n", game.notebook.rowCount());
    withPanel.print("click to outputs, panel shown, 2000+ rows");
    withoutPanel.print("click to outputs, panel hidden (baseline)");
    std::printf("%-44s %.2f  (goal: shown <= 5 ms: %s)\n", "ratio shown / hidden",
                withPanel.median() / withoutPanel.median(), withPanel.median() <= 5 ? "met" : "NOT met");
    openFull.print("first open at 1000 rows");
    openEmpty.print("first open at 0 rows (baseline)");
    const double openRatio = openFull.median() / openEmpty.median();
    std::printf("%-44s %.2f  (goal: <= 1.1: %s)\n", "ratio 1000 / 0 rows", openRatio,
                openRatio <= 1.1 ? "met" : "NOT met");
    std::printf("save at %zu rows:\n", bigRows);
    savedOnThread.print("  whole save on the window's thread (baseline)");
    handedOff.print("  window's thread, handed to the writer");
    onDisk.print("  handed off to on the disk");
    std::printf("%-44s %.3f  (goal: <= 0.1)\n", "ratio window's thread / baseline",
                handedOff.median() / savedOnThread.median());
    std::printf("%-44s %.3f MiB\n", "heap per 1000 rows, notebook alone", core / 1048576.0);
    std::printf("%-44s %.3f MiB  (goal <= 1 MiB: %s)\n", "heap per 1000 rows, notebook + panel shown",
                panel / 1048576.0, panel <= 1048576 ? "met" : "NOT met");
    return 0;
}
