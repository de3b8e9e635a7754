// The baseline of the window benchmarks: the barest Qt window, opened
// maximized, reporting its first paint exactly as the game does.
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

namespace {

class BareWindow : public QWidget {
public:
    explicit BareWindow(const QElapsedTimer& since) : m_since(since) { setWindowTitle(QStringLiteral("bare")); }

protected:
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_reported) {
            m_reported = true;
            std::fprintf(stderr, "first-paint %lld\n", static_cast<long long>(m_since.elapsed()));
            std::fflush(stderr);
        }
        return QWidget::event(event);
    }

private:
    const QElapsedTimer& m_since;
    bool m_reported = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer since;
    since.start();
    QApplication app(argc, argv);
    BareWindow window(since);
    window.showMaximized();
    return app.exec();
}
