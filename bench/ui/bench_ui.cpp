// How long the pupil waits from a click on "esperimento" to the outputs on
// screen: the click, the machine's run, the window's render and the paint of
// the output display, on a real window.
//   rz47-bench-ui [MEDIA_FOLDER] [CLICKS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QSlider>
#include <QTest>

#include "model/machine_state.h"
#include "model/system_ports.h"
#include "ui/control_table.h"
#include "ui/main_window.h"

namespace {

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

// Runs the event loop until the watched display has been painted; false
// when it was not within a second.
bool waitForPaint(PaintWatch& watch)
{
    QElapsedTimer limit;
    limit.start();
    while (!watch.painted && limit.elapsed() < 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return watch.painted;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    rz47::installFontSubstitutions();
    const QString media = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QCoreApplication::applicationDirPath();
    const int clicks = argc > 2 ? std::max(1, atoi(argv[2])) : 100;

    rz47::SystemClock clock;
    rz47::DefaultRandom random;
    SilentBeeper beeper;
    rz47::Machine machine(rz47::Ports{&clock, &random, &beeper, nullptr, nullptr});
    rz47::MainWindow window(machine, media, nullptr);
    window.showMaximized();
    if (!QTest::qWaitForWindowActive(&window)) {
        std::fprintf(stderr, "the window never became active\n");
        return 1;
    }

    auto* level = window.findChild<QComboBox*>(QStringLiteral("Combo2"));
    auto* gear = window.findChild<QComboBox*>(QStringLiteral("Combo1"));
    auto* slider = window.findChild<QSlider*>(QStringLiteral("Slider1"));
    QWidget* exp = window.findChild<QWidget*>(QStringLiteral("exp"));
    QWidget* out1 = window.findChild<QWidget*>(QStringLiteral("out1"));
    QTest::keyClick(level, Qt::Key_Down);
    QTest::keyClick(gear, Qt::Key_Down);
    QTest::keyClick(slider, Qt::Key_PageUp);
    QTest::keyClick(slider, Qt::Key_PageUp);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() / 2));

    PaintWatch watch;
    out1->installEventFilter(&watch);
    std::vector<double> ms;
    for (int i = 0; i < clicks; ++i) {
        // A new input empties the outputs, so the experiment repaints them.
        watch.painted = false;
        QTest::keyClick(slider, i % 2 ? Qt::Key_Left : Qt::Key_Right);
        waitForPaint(watch);

        watch.painted = false;
        const auto start = std::chrono::steady_clock::now();
        QTest::mouseClick(exp, Qt::LeftButton);
        if (!waitForPaint(watch)) {
            std::fprintf(stderr, "the outputs were not painted after click %d\n", i + 1);
            return 1;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("exp-click-to-paint median %.3f ms, p90 %.3f ms, max %.3f ms over %d clicks\n", ms[ms.size() / 2],
                ms[ms.size() * 9 / 10], ms.back(), clicks);
    return 0;
}
