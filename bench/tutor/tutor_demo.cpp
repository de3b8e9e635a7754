// Bix introduces itself over a plain backdrop, as at the game's start, then
// the machine's first lines follow. Quits after the seconds given (default 30).
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include "tutor/tutor.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;

    QLabel backdrop(QStringLiteral("RZ47"));
    backdrop.setAlignment(Qt::AlignCenter);
    backdrop.setStyleSheet(QStringLiteral("background: #b9c4cf; color: #6b7c8c; font-size: 96px;"));
    backdrop.showMaximized();

    rz47::Tutor tutor(QCoreApplication::applicationDirPath());
    QTimer::singleShot(300, [&] {
        tutor.loadTutor();
        tutor.introduceTutor();
        if (auto* port = tutor.port())
            port->speak("..Ok baby.\\pau=500\\.Adesso scegli un colore dal menù ingranaggi");
    });
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}
