// Opens the notebook window over a few made-up experiments, to look at it.
// With "live" as argument the experiments arrive one a second.
#include <QApplication>
#include <QTimer>

#include "notebook_steps.h"
#include "ui/notebook_window.h"

using namespace rz47;
using namespace rz47::test;

// Fills a notebook from a fixed list of steps and shows it in its window. Without "live" all steps
// are played before the event loop starts; with it a timer plays one step per tick, a
// configuration change taking a tick like an experiment.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool live = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("live");

    const Steps steps = {
        run(5, "12", "17"),
        run(10, "22", "27", "22", "30"),
        run(0, "impossibile", "7", "impossibile", "7"),
        run(20, "42", "47", "42", "47"),
        change("meccanismo"),
        run(3, "9", "81", "", "", "livello3", "verde"),
        run(8, "24", "576", "24", "", "livello3", "verde"),
        run(12, "36", "1296", "36", "1296", "livello3", "verde"),
        run(50, "150", "impossibile", "150", "impossibile", "livello3", "verde"),
        run(25, "75", "5625", "75", "5625", "livello3", "verde"),
        run(1, "3", "9", "3", "9", "livello3", "verde"),
    };

    Notebook notebook;
    NotebookWindow window(notebook);
    window.show();
    if (!live) {
        play(notebook, steps);
        return app.exec();
    }
    std::size_t next = 0;
    QTimer timer;
    // The lambda holds next, steps and notebook by reference, which works because main stays in
    // exec. After the last step the ticks do nothing.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (next < steps.size()) play(notebook, {steps[next++]});
    });
    timer.start(1000);
    return app.exec();
}
