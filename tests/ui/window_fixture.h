// The window on fake ports, with a media folder of its own.
#pragma once

#include <memory>

#include <QTemporaryDir>
#include <QTest>

#include "tests/ui/window_fakes.h"
#include "ui/control_table.h"
#include "ui/main_window.h"

namespace rz47::test {

struct WindowFixture {
    QTemporaryDir media;
    FakeClock clock;
    FakeRandom random;
    FakeBeeper beeper;
    FakeTutor tutor;
    Machine machine;
    std::unique_ptr<MainWindow> window;
    MovieRecorder movie;

    explicit WindowFixture(bool withTutor = true, bool fillMedia = true)
    {
        installFontSubstitutions();
        if (fillMedia)
            fillMediaFolder(QDir(media.path()));
        machine.ports = Ports{&clock, &random, &beeper, nullptr, nullptr};
        tutor.machine = &machine;
        window = std::make_unique<MainWindow>(machine, media.path(), withTutor ? &tutor : nullptr);
        // Ticks come from the tests, never from the wall clock.
        window->lampTimer().stop();
        movie.next = machine.ports.movie;
        machine.ports.movie = &movie;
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

} // namespace rz47::test
