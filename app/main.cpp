// The game: the machine with the real clock, random generator and beep, in
// its window.
#include <cstdio>
#include <thread>

#include <fontconfig/fontconfig.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QIcon>

#include "model/machine_state.h"
#include "model/system_ports.h"
#include "ui/control_table.h"
#include "ui/main_window.h"
#include "ui/media_paths.h"
#include "ui/tone_beeper.h"

namespace {

// With RZ47_BENCH set, the program reports on stderr when its window first
// paints, for the start-up benchmark; it changes nothing else.
class FirstPaintReporter : public QObject {
public:
    explicit FirstPaintReporter(const QElapsedTimer& since) : m_since(since) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_reported) {
            m_reported = true;
            std::fprintf(stderr, "first-paint %lld\n", static_cast<long long>(m_since.elapsed()));
            std::fflush(stderr);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& m_since;
    bool m_reported = false;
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

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();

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
    app.setWindowIcon(QIcon(rz47::mediaPath(QStringLiteral("rz47.png"))));

    rz47::SystemClock clock;
    rz47::DefaultRandom random;
    rz47::ToneBeeper beeper;
    rz47::Machine machine(rz47::Ports{&clock, &random, &beeper, nullptr, nullptr});

    rz47::MainWindow window(machine, rz47::programFolder(), nullptr);

    EndOnClose endOnClose;
    window.installEventFilter(&endOnClose);

    FirstPaintReporter reporter(sinceStart);
    if (qEnvironmentVariableIsSet("RZ47_BENCH"))
        window.canvas()->installEventFilter(&reporter);

    window.showMaximized();
    return app.exec();
}
