// Bix over a plain backdrop, as in the game: the introduction, then what the
// machine says when a level and a gear are picked, the input is first set
// and the first experiments run. Quits after the seconds given (default 90).
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include "model/tutor_lines.h"
#include "ui/tutor/tutor.h"

namespace {

void send(rz47::TutorPort& port, std::span<const rz47::TutorRequest> requests)
{
    for (const auto& r : requests) {
        if (r.kind == rz47::TutorRequest::Kind::speak)
            port.speak(std::string(r.text));
        else
            port.play(std::string(r.text));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 90;

    QLabel backdrop(QStringLiteral("RZ47"));
    backdrop.setAlignment(Qt::AlignCenter);
    backdrop.setStyleSheet(QStringLiteral("background: #b9c4cf; color: #6b7c8c; font-size: 96px;"));
    backdrop.showMaximized();

    rz47::Tutor tutor(QCoreApplication::applicationDirPath());
    QTimer::singleShot(300, [&] {
        tutor.loadTutor();
        tutor.introduceTutor();
        if (!tutor.agent())
            return;
        rz47::TutorPort* port = &tutor;
        port->speak(std::string(rz47::kLevelPickedLine));
        send(*port, rz47::kGearPickedRequests);
        port->speak(std::string(rz47::kFirstInputLine));
        for (int n = 1; n <= 6; ++n)
            send(*port, rz47::experimentComment(n));
    });
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}
