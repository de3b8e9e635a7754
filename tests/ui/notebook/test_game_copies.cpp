// Two copies of the game started on one data folder, each a process of its
// own with its window, as a pupil double-clicking twice starts them: each
// runs experiments by the keyboard and ends as the pupil closes it or killed,
// and the next copy started goes on with every experiment of both.
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>

#include "notebook/notebook_keeper.h"
#include "notebook/notebook_store.h"
#include "tests/ui/window_fixture.h"
#include "ui/machine/qt_text.h"
#include "ui/notebook/notebook_controller.h"
#include "ui/notebook/notebook_keeping.h"

using namespace rz47;
using namespace rz47::test;

namespace {

QString inputsText(const Notebook& notebook)
{
    QStringList in;
    for (const NotebookSection& s : notebook.sections())
        for (const NotebookRow& row : s.rows)
            in << QString::number(row.record.input);
    return in.join(' ');
}

// The child: a copy of the game keeping its notebook in `folder`. It tells
// the line under its machine, goes on with the kept notebook when it is
// offered, runs `runs` experiments from input `from` + 1 on, tells the
// inputs of its notebook once they are on the disk, and ends when a line
// comes on its input, as when the pupil closes the window.
int runCopy(const std::string& folder, int from, int runs)
{
    Notebook notebook;
    WindowFixture f;
    Ports wired = f.machine.ports();
    wired.observer = &notebook;
    f.machine.setPorts(wired);
    NotebookController quaderno(*f.window, notebook, nullptr, QStringLiteral(RZ47_PLOT_MODULE));
    NotebookKeeper keeper(notebook, folder + "/" + std::string(kStoredNotebookName));
    NotebookKeeping keeping(*f.window, notebook, keeper, quaderno);
    if (!f.start())
        return 3;
    QLabel* ask = keeping.askLine();
    std::printf("line %s\n", ask ? qPrintable(ask->text()) : "");
    if (keeper.canContinue())
        keeping.continueStored();
    for (int i = 0; i < from; ++i)
        QTest::keyClick(f.control("Slider1"), Qt::Key_Right);
    for (int i = 0; i < runs; ++i) {
        QTest::keyClick(f.control("Combo2"), Qt::Key_Down);
        QTest::keyClick(f.control("Combo1"), Qt::Key_Down);
        QTest::keyClick(f.control("Slider1"), Qt::Key_Right);
        f.control<QPushButton>("exp")->click();
    }
    // The saves are posted after each paint; the last is made here, and
    // every one joined.
    QCoreApplication::processEvents();
    keeping.save();
    keeping.finishSaving();
    if (keeper.changed())
        return 4;
    std::printf("saved %s\n", qPrintable(inputsText(notebook)));
    std::fflush(stdout);
    QEventLoop loop;
    QSocketNotifier closed(0, QSocketNotifier::Read);
    QObject::connect(&closed, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
    loop.exec();
    // As the game ends: the save on quitting, the writer joined.
    keeping.save();
    keeping.finishSaving();
    return 0;
}

// A copy of the game in a child process.
struct Copy {
    QProcess process;
    QString line;  // the line under its machine at the start
    QString inputs;  // of its notebook once its experiments were saved

    Copy(const QString& folder, int from, int runs)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--copy"), folder, QString::number(from), QString::number(runs)});
    }
    // Its two lines, once its experiments are on the disk.
    bool saved()
    {
        const auto readLine = [this](const char* head) {
            while (!process.canReadLine())
                if (!process.waitForReadyRead(30000))
                    return QString();
            const QString said = QString::fromUtf8(process.readLine()).chopped(1);
            return said.startsWith(QLatin1String(head)) ? said.mid(int(std::strlen(head))) : QString();
        };
        line = readLine("line ");
        inputs = readLine("saved ");
        return !inputs.isNull();
    }
    // Ends as the pupil closes its window, or killed.
    bool end(bool killed)
    {
        if (killed)
            process.kill();
        else
            process.write("\n");
        return process.waitForFinished(30000) && (killed || process.exitCode() == 0);
    }
};

}  // namespace

class TestGameCopies : public QObject {
    Q_OBJECT
private slots:
    void nothingOfEitherIsLost_data();
    void nothingOfEitherIsLost();
    void theGameHoldsItsNotebook();
};

void TestGameCopies::nothingOfEitherIsLost_data()
{
    QTest::addColumn<bool>("firstKilled");
    QTest::addColumn<bool>("secondKilled");
    QTest::newRow("both closed") << false << false;
    QTest::newRow("the first killed") << true << false;
    QTest::newRow("the second killed") << false << true;
    QTest::newRow("both killed") << true << true;
}

void TestGameCopies::nothingOfEitherIsLost()
{
    QFETCH(bool, firstKilled);
    QFETCH(bool, secondKilled);
    QTemporaryDir dir;
    Copy first(dir.path(), 0, 3);
    QVERIFY(first.saved());
    QCOMPARE(first.line, QString());
    QCOMPARE(first.inputs, QStringLiteral("1 2 3"));
    Copy second(dir.path(), 10, 2);
    QVERIFY(second.saved());
    QVERIFY2(second.line.contains(toQString(kWindowTexts.besideAnother).toHtmlEscaped()), qPrintable(second.line));
    QCOMPARE(second.inputs, QStringLiteral("11 12"));
    QVERIFY(first.end(firstKilled));
    QVERIFY(second.end(secondKilled));

    Copy next(dir.path(), 20, 1);
    QVERIFY(next.saved());
    QVERIFY2(next.line.contains(QStringLiteral("(5 esperimenti, compresi quelli dell'altra finestra)")),
             qPrintable(next.line));
    QCOMPARE(next.inputs, QStringLiteral("1 2 3 11 12 21"));
    QVERIFY(next.end(false));
}

// The program itself, twice on one data folder: the first holds
// "quaderno.json", the second the first notebook beside it, each until it is
// killed.
void TestGameCopies::theGameHoldsItsNotebook()
{
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString() + "/rz47";
    const auto start = [&dir](QProcess& game) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), dir.path());
        env.insert(QStringLiteral("RZ47_BENCH"), QStringLiteral("1"));
        game.setProcessEnvironment(env);
        game.setReadChannel(QProcess::StandardError);
        game.start(QStringLiteral(RZ47_GAME), {});
        // Its controls' places are told once its first frame is drawn, the
        // notebook's keeper long made.
        QByteArray said;
        while (!said.contains("\nat ") && !said.startsWith("at "))
            if (!game.waitForReadyRead(30000))
                return false;
            else
                said += game.readAllStandardError();
        return true;
    };
    const auto state = [&folder](std::string_view name) { return NotebookHold::take(folder, name).state(); };
    QProcess first;
    QVERIFY(start(first));
    QProcess second;
    QVERIFY(start(second));
    QCOMPARE(state(kStoredNotebookName), NotebookHold::State::heldElsewhere);
    QCOMPARE(state(besideNotebookName(1)), NotebookHold::State::heldElsewhere);
    first.kill();
    QVERIFY(first.waitForFinished());
    QCOMPARE(state(kStoredNotebookName), NotebookHold::State::held);
    QCOMPARE(state(besideNotebookName(1)), NotebookHold::State::heldElsewhere);
    second.kill();
    QVERIFY(second.waitForFinished());
    QCOMPARE(state(besideNotebookName(1)), NotebookHold::State::held);
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--copy") == 0)
        return runCopy(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    TestGameCopies test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_game_copies.moc"
