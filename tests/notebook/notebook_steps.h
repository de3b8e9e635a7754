// A small script of what the machine tells the notebook, for the tests.
#pragma once

#include <string>
#include <vector>

#include <QCoreApplication>
#include <QMetaType>

#include "notebook/notebook.h"

namespace rz47::test {

struct Step {
    bool change = false;  // a configurationChanged, else an experiment
    ConfigurationChange what = ConfigurationChange::newMechanism;
    std::string predict1, predict2;  // typed just before the experiment
    ExperimentRecord record;
};

inline Step change(ConfigurationChange what)
{
    Step s;
    s.change = true;
    s.what = what;
    return s;
}

inline Step run(int input, std::string out1, std::string out2, std::string predict1 = {}, std::string predict2 = {},
                std::string level = "livello1", std::string gear = "rosso")
{
    Step s;
    s.predict1 = std::move(predict1);
    s.predict2 = std::move(predict2);
    s.record.level = std::move(level);
    s.record.gear = std::move(gear);
    s.record.input = input;
    s.record.out1 = std::move(out1);
    s.record.out2 = std::move(out2);
    return s;
}

// Numbers the experiments 1, 2, ... as the machine does, and feeds them,
// letting a window on the notebook catch up after each step as it would
// once the machine's outputs are painted.
inline void play(Notebook& notebook, const std::vector<Step>& steps)
{
    int number = static_cast<int>(notebook.rowCount());
    for (const Step& s : steps) {
        if (s.change) {
            notebook.configurationChanged(s.what);
            QCoreApplication::processEvents();
            continue;
        }
        notebook.setPrediction(0, s.predict1);
        notebook.setPrediction(1, s.predict2);
        ExperimentRecord record = s.record;
        record.number = ++number;
        notebook.experimentDone(record);
        QCoreApplication::processEvents();
    }
}

using Steps = std::vector<Step>;

}  // namespace rz47::test

Q_DECLARE_METATYPE(rz47::test::Steps)
