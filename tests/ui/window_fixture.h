// The window on fake ports, with a media folder of its own.
#pragma once

#include <memory>
#include <string_view>

#include <QTemporaryDir>
#include <QTest>

#include "tests/ui/window_fakes.h"
#include "ui/machine/control_table.h"
#include "ui/window/main_window.h"

namespace rz47::test {

// How the fake tutor logs a speech request.
inline QString speech(std::string_view text)
{
    return QStringLiteral("speak ") + QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The random draw that makes the start-up give a cell the value v when the
// clock digit is 3: v = 3 + k, less 9 from 10 on.
inline double drawFor(int value) { return (value >= 3 ? value - 3 : value + 6) / 10.0 + 0.05; }

struct WindowFixture {
    QTemporaryDir media;
    FakeClock clock;
    FakeRandom random;
    FakeBeeper beeper;
    FakeTutor tutor;
    Machine machine;
    std::unique_ptr<MainWindow> window;
    FakeMovie movie;

    explicit WindowFixture(bool withTutor = true, bool fillMedia = true)
    {
        clock.whenEmpty = "10:20:33";
        installFontSubstitutions();
        if (fillMedia)
            fillMediaFolder(QDir(media.path()));
        // Wired as the program wires them: every port at hand first, the
        // window's movie player once the window is built.
        machine.setPorts(Ports{&clock, &random, &beeper, nullptr, nullptr, withTutor ? &tutor : nullptr});
        tutor.machine = &machine;
        window = std::make_unique<MainWindow>(machine, media.path(), withTutor ? &tutor : nullptr);
        // Ticks come from the tests, never from the wall clock.
        window->lampTimer().stop();
        movie.next = window->movie();
        Ports wired = machine.ports();
        wired.movie = &movie;
        machine.setPorts(wired);
    }

    // Shows the window and waits for the activation that starts the machine.
    bool start()
    {
        window->show();
        return QTest::qWaitForWindowActive(window.get()) && window->startedUp();
    }

    template <class T = QWidget>
    T* control(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }
};

}  // namespace rz47::test
