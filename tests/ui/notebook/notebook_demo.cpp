// Opens the notebook window over a few made-up experiments, to look at it.
// With "live" as argument the experiments arrive one a second; with
// "modello" the pupil writes a model, runs it, mends it and runs it again
// (and with a file name after it, the window is saved there as a picture).
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

#include "tests/notebook/notebook_steps.h"
#include "ui/notebook/model_editor.h"
#include "ui/notebook/notebook_panel.h"

using namespace rz47;
using namespace rz47::test;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const bool live = argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("live");

    const Steps steps = {
        run(5, "12", "17"),
        run(10, "22", "27", "22", "30"),
        run(0, "impossibile", "7", "impossibile", "7"),
        run(20, "42", "47", "42", "47"),
        change(ConfigurationChange::newMechanism),
        run(3, "9", "81", "", "", "livello3", "verde"),
        run(8, "24", "576", "24", "", "livello3", "verde"),
        run(12, "36", "1296", "36", "1296", "livello3", "verde"),
        run(50, "150", "impossibile", "150", "impossibile", "livello3", "verde"),
        run(25, "75", "5625", "75", "5625", "livello3", "verde"),
        run(1, "3", "9", "3", "9", "livello3", "verde"),
    };

    Notebook notebook;
    NotebookPanel window(notebook, nullptr, nullptr, QStringLiteral(RZ47_PLOT_MODULE));
    window.show();
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == QLatin1String("modello")) {
        ModelEditor* editor = window.modelEditor();
        editor->setOpen(true);
        const auto write = [&](const char* f1, const char* f2) {
            editor->formulaField(0)->setText(QString::fromUtf8(f1));
            editor->formulaField(1)->setText(QString::fromUtf8(f2));
            editor->apply();
        };
        // The machine: output 1 = x + 2, output 2 = output 1 × 3.
        const auto experiment = [&](int x) {
            notebook.inputChanged(x);
            ExperimentRecord r;
            r.number = static_cast<int>(notebook.rowCount()) + 1;
            r.level = "livello3";
            r.gear = "rosso";
            r.input = x;
            r.out1 = std::to_string(x + 2);
            r.out2 = std::to_string((x + 2) * 3);
            notebook.experimentDone(r);
        };
        write("x + 2", "uscita 1 + 3");
        for (int x : {4, 0, 9})
            experiment(x);
        write("x + 2", "uscita 1 × 3");
        for (int x : {12, 30, 7})
            experiment(x);
        notebook.inputChanged(21);
        // A formula being typed, not yet used, with its mistake marked.
        if (argc > 3)
            editor->formulaField(1)->setText(QString::fromUtf8(argv[3]));
        if (argc > 2) {
            window.resize(1180, 900);
            QTimer::singleShot(200, [&] {
                window.grab().save(QString::fromLocal8Bit(argv[2]));
                app.quit();
            });
        }
        return app.exec();
    }
    if (!live) {
        play(notebook, steps);
        return app.exec();
    }
    std::size_t next = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (next < steps.size())
            play(notebook, {steps[next++]});
    });
    timer.start(1000);
    return app.exec();
}
