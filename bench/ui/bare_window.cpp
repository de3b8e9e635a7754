// The baseline of the window benchmarks: a bare Qt program of the game's
// kind. A main window with a menu bar, six labels (the first in the game's
// output colour, light cyan, which the benchmark looks for on the screen)
// and a blinking movie, opened maximized.
//
//     rz47-bare-window BLINKING.gif
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMovie>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    for (const char* menu : {"file", "Bix", "Informazioni", "vista", "quaderno"})
        window.menuBar()->addMenu(QString::fromLatin1(menu))->addAction(QStringLiteral("voce"));

    auto* central = new QWidget;
    const QString texts[] = {"Output", "Output", "Input", "Livello", "Ingranaggi", "esperimenti e modelli"};
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(texts[i], central);
        label->setGeometry(70 + 230 * (i % 3), 70 + 170 * (i / 3), 170, 110);
        label->setAlignment(Qt::AlignCenter);
        if (i == 0) {
            label->setAutoFillBackground(true);
            label->setStyleSheet(QStringLiteral("background: rgb(192, 255, 255); color: red"));
        }
    }
    auto* lamp = new QLabel(central);
    lamp->setGeometry(70, 420, 33, 33);
    auto* movie = new QMovie(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString(), QByteArray(), lamp);
    lamp->setMovie(movie);
    movie->start();

    window.setCentralWidget(central);
    window.showMaximized();
    return app.exec();
}
