// The program ends while Bix's pictures are being drawn on the worker
// thread: the X library ends the process with exit() when the X server goes
// away, and the pupil's esci or a closed window takes the toolkit down. Each
// ending runs in a child process of its own, at a number of moments into the
// drawing; none may end in a crash.
#include <QApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "ui/tutor/agent.h"

using namespace rz47;

namespace {

// The child: Bix shown at twice his size, so that his pictures take a while
// to draw, and the program ended `delayMs` after the show.
int endWhileDrawing(const char* how, int delayMs)
{
    auto agent = std::make_unique<Agent>(AgentOptions{{}, nullptr, false, true, true, QStringLiteral(RZ47_BIN_DIR "/rz47-svg.so")});
    if (!agent->load(QStringLiteral("genie"), QStringLiteral(RZ47_BIN_DIR "/genie.acs")))
        return 3;
    agent->setCharacterScale(2.0);
    agent->show();
    QTimer::singleShot(delayMs, [&agent, how] {
        if (std::strcmp(how, "exit") == 0)
            std::exit(7);  // as the X library does when the server is gone
        if (std::strcmp(how, "quit") == 0)
            agent.reset();  // the window's parts go first, then the toolkit
        QCoreApplication::quit();
    });
    return QApplication::exec();
}

}  // namespace

class TestTutorExit : public QObject {
    Q_OBJECT
private slots:
    void endsWithoutACrash_data();
    void endsWithoutACrash();
};

void TestTutorExit::endsWithoutACrash_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("code");
    for (const int delay : {0, 2, 5, 10, 20, 40, 80}) {
        QTest::addRow("exit() after %d ms", delay) << "exit" << delay << 7;
        QTest::addRow("Bix then the toolkit let go after %d ms", delay) << "quit" << delay << 0;
        QTest::addRow("the event loop left after %d ms, Bix last", delay) << "leave" << delay << 0;
    }
}

void TestTutorExit::endsWithoutACrash()
{
    QFETCH(QString, how);
    QFETCH(int, delayMs);
    for (int round = 0; round < 3; ++round) {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--end"), how, QString::number(delayMs)});
        QVERIFY(child.waitForFinished(60000));
        const QByteArray said = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, said.constData());
        QTEST(child.exitCode(), "code");
    }
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--end") == 0)
        return endWhileDrawing(argv[2], std::atoi(argv[3]));
    TestTutorExit test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_tutor_exit.moc"
