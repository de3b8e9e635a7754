// The baseline of the window benchmarks: a bare Qt program of the game's
// kind. A main window with a menu bar, six labels (the first in the game's
// output colour, light cyan, which the benchmark looks for on the screen)
// and a blinking movie, opened maximized.
//
//     rz47-bare-window BLINKING.gif [--esperimento]
//
// With --esperimento, a button too, whose click writes the next number into
// the cyan label: the baseline of the click to the outputs on the screen. The
// program then reports on stderr where the button and the label lie each time
// the window settles in a new place ("at exp X Y W H", "at out1 ..."), as the
// game does under RZ47_BENCH.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QMovie>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace {

class PlaceReporter : public QObject {
public:
    PlaceReporter(QWidget& window, QWidget& button, QWidget& label)
        : m_window(window), m_button(button), m_label(label)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
            QTimer::singleShot(0, this, [this] { report(); });
        return QObject::eventFilter(watched, event);
    }

private:
    void report()
    {
        for (auto [name, widget] : {std::pair{"exp", &m_button}, std::pair{"out1", &m_label}}) {
            const QPoint at = widget->mapToGlobal(QPoint(0, 0));
            std::fprintf(stderr, "at %s %d %d %d %d\n", name, at.x(), at.y(), widget->width(), widget->height());
        }
        std::fflush(stderr);
    }

    QWidget& m_window;
    QWidget& m_button;
    QWidget& m_label;
};

}  // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("bare"));
    for (const char* menu : {"file", "Bix", "Informazioni", "vista", "quaderno"})
        window.menuBar()->addMenu(QString::fromLatin1(menu))->addAction(QStringLiteral("voce"));

    auto* central = new QWidget;
    const QString texts[] = {"Output", "Output", "Input", "Livello", "Ingranaggi", "esperimenti e modelli"};
    QLabel* output = nullptr;
    for (int i = 0; i < 6; ++i) {
        auto* label = new QLabel(texts[i], central);
        if (i == 0)
            output = label;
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

    std::unique_ptr<PlaceReporter> reporter;
    if (argc > 2 && std::strcmp(argv[2], "--esperimento") == 0) {
        auto* button = new QPushButton(QStringLiteral("esperimento"), central);
        button->setGeometry(300, 420, 120, 30);
        int done = 0;
        QObject::connect(button, &QPushButton::clicked, output,
                         [output, &done] { output->setText(QString::number(++done)); });
        reporter = std::make_unique<PlaceReporter>(window, *button, *output);
    }

    window.setCentralWidget(central);
    window.showMaximized();
    return app.exec();
}
