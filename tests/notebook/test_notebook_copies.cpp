// Copies of the game on one data folder: the first keeps "quaderno.json",
// each copy started while it runs a notebook of its own beside it, and the
// next copy to keep "quaderno.json" joins to it those of the copies that have
// ended, so no copy's experiments are written over or lost; a copy that ends
// in any way, killed included, lets the next one keep the notebook.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "notebook/notebook_json.h"
#include "notebook/notebook_keeper.h"
#include "notebook/notebook_store.h"

using namespace rz47;

namespace {

// The inputs of copy i's `count` experiments, after `in`.
std::vector<int> range(int copy, int count, std::vector<int> in = {})
{
    for (int i = 0; i < count; ++i)
        in.push_back(10 * copy + i);
    return in;
}

// A copy of the game: its notebook and keeper, and the experiments it ran
// (inputs 10 × copy, 10 × copy + 1, …), saved as the game saves them.
struct Copy {
    Notebook notebook;
    NotebookKeeper keeper;
    Copy(const std::string& path, int copy, int runs, NotebookClaim claim = {})
        : keeper(notebook, path, systemMilliseconds, claim)
    {
        for (const int input : range(copy, runs))
            notebook.experimentDone(ExperimentRecord{input + 1, "livello1", "rosso", input, "1", "2"});
        QCOMPARE(keeper.saveIfChanged(), std::string());
    }
};

// The inputs of every experiment of the notebook, in its order.
std::vector<int> inputs(const std::vector<NotebookSection>& sections)
{
    std::vector<int> in;
    for (const NotebookSection& s : sections)
        for (const NotebookRow& row : s.rows)
            in.push_back(row.record.input);
    return in;
}

std::vector<int> inputsKept(const std::string& path)
{
    const auto bytes = readWholeFile(path, 1 << 24);
    return bytes ? inputs(readNotebookJson(*bytes).file.sections) : std::vector<int>{};
}

}  // namespace

class TestNotebookCopies : public QObject {
    Q_OBJECT
private slots:
    void copiesKeepNotebooksOfTheirOwn_data();
    void copiesKeepNotebooksOfTheirOwn();
    void givenClaim();
    void everyNotebookTakenWritesNone_data();
    void everyNotebookTakenWritesNone();
    void holdEndsWithItsProcess_data();
    void holdEndsWithItsProcess();
};

void TestNotebookCopies::copiesKeepNotebooksOfTheirOwn_data()
{
    // Copy i runs runs[i] experiments at inputs from 10 * i; they run all
    // at once, and those in `running` still run when the next copy starts.
    QTest::addColumn<QList<int>>("runs");
    QTest::addColumn<QList<int>>("running");
    QTest::addColumn<QList<int>>("joinedAtNext");  // the copies whose experiments the next one continues
    QTest::newRow("a pupil double-clicks twice") << QList<int>{3, 2} << QList<int>{} << QList<int>{0, 1};
    QTest::newRow("three copies") << QList<int>{3, 2, 4} << QList<int>{} << QList<int>{0, 1, 2};
    QTest::newRow("the first copy ran nothing") << QList<int>{0, 2} << QList<int>{} << QList<int>{1};
    QTest::newRow("the second still runs") << QList<int>{3, 2} << QList<int>{1} << QList<int>{0};
    QTest::newRow("the first still runs") << QList<int>{3, 2, 1} << QList<int>{0} << QList<int>{};
}

void TestNotebookCopies::copiesKeepNotebooksOfTheirOwn()
{
    QFETCH(QList<int>, runs);
    QFETCH(QList<int>, running);
    QFETCH(QList<int>, joinedAtNext);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string path = folder + "/quaderno.json";

    std::vector<std::unique_ptr<Copy>> copies;
    for (int i = 0; i < runs.size(); ++i) {
        copies.push_back(std::make_unique<Copy>(path, i, runs[i]));
        const NotebookKeeper& keeper = copies.back()->keeper;
        QCOMPARE(keeper.beside(), i);
        QVERIFY(!keeper.canContinue());
        QCOMPARE(keeper.question(), i == 0 ? std::string() : std::string(kWindowTexts.besideAnother));
    }
    // Each copy's saves went to a file of its own, the others' untouched.
    for (int i = 0; i < runs.size(); ++i)
        QCOMPARE(inputsKept(copies[i]->keeper.path()), range(i, runs[i]));
    for (int i = 0; i < runs.size(); ++i)
        if (!running.contains(i))
            copies[i].reset();

    std::vector<int> expected;
    for (const int i : joinedAtNext)
        expected = range(i, runs[i], expected);
    {
        Notebook notebook;
        NotebookKeeper next(notebook, path);
        QCOMPARE(next.beside(), running.contains(0) ? static_cast<int>(runs.size()) : 0);
        if (next.beside() == 0) {
            const int besides = static_cast<int>(joinedAtNext.size()) - (joinedAtNext.contains(0) ? 1 : 0);
            QCOMPARE(next.joined(), besides);
            QCOMPARE(next.canContinue(), !expected.empty());
            QCOMPARE(inputsKept(path), expected);
            const std::string_view joined =
                besides == 0 ? "esperimenti" : besides == 1 ? kWindowTexts.joinedOne : kWindowTexts.joinedMore;
            QVERIFY(next.question().find(std::string(joined) + ")") != std::string::npos);
            next.continueStored();
            QCOMPARE(inputs(notebook.sections()), expected);
            // The sections are numbered on, as the notebook would number them.
            for (std::size_t s = 0; s < notebook.sections().size(); ++s)
                QCOMPARE(notebook.sections()[s].number, static_cast<int>(s) + 1);
        }
        // The copies still running keep their notebooks as they were.
        for (const int i : running)
            QCOMPARE(inputsKept(copies[i]->keeper.path()), range(i, runs[i]));
    }
    // Once every copy has ended, the next one continues every experiment.
    copies.clear();
    Notebook notebook;
    NotebookKeeper last(notebook, path);
    QCOMPARE(last.beside(), 0);
    last.continueStored();
    std::vector<int> all = inputs(notebook.sections());
    std::sort(all.begin(), all.end());
    std::vector<int> every;
    for (int i = 0; i < runs.size(); ++i)
        every = range(i, runs[i], every);
    QCOMPARE(all, every);
    for (int n = 1; n <= static_cast<int>(runs.size()); ++n)
        QVERIFY(!QFile::exists(QString::fromStdString(folder + "/" + besideNotebookName(n))));
}

// The browser's page finds out itself which notebook its tab keeps: the
// keeper takes no lock and joins every notebook beside that the page left
// in the folder, and tells the pupil of tabs.
void TestNotebookCopies::givenClaim()
{
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/quaderno.json";
    Copy first(path, 0, 2, {0, true});
    Copy beside(path, 1, 1, {1, true});
    QCOMPARE(first.keeper.beside(), 0);
    QCOMPARE(beside.keeper.beside(), 1);
    QCOMPARE(beside.keeper.question(), std::string(kTabTexts.besideAnother));
    QCOMPARE(inputsKept(beside.keeper.path()), range(1, 1));
    // Held by the tabs' own locks: no lock file is made.
    QCOMPARE(QDir(dir.path()).entryList({"*.lock"}), QStringList{});
    Notebook notebook;
    NotebookKeeper next(notebook, path, systemMilliseconds, {0, true});
    QCOMPARE(next.joined(), 1);
    QVERIFY(next.question().ends_with(std::string(kTabTexts.joinedOne) + ")"));
    QCOMPARE(inputsKept(path), (std::vector<int>{0, 1, 10}));
}

void TestNotebookCopies::everyNotebookTakenWritesNone_data()
{
    QTest::addColumn<bool>("tabs");
    QTest::newRow("windows, by the folder's locks") << false;
    QTest::newRow("tabs, by the page's") << true;
}

// With "quaderno.json" and every notebook beside it held, one more copy
// writes over none of them: its saves are refused, saying why.
void TestNotebookCopies::everyNotebookTakenWritesNone()
{
    QFETCH(bool, tabs);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    std::vector<NotebookHold> holds;
    if (!tabs) {
        holds.push_back(NotebookHold::take(folder, kStoredNotebookName));
        for (int n = 1; n <= kMostBesideNotebooks; ++n)
            holds.push_back(NotebookHold::take(folder, besideNotebookName(n)));
        for (const NotebookHold& hold : holds)
            QCOMPARE(hold.state(), NotebookHold::State::held);
    }
    const QStringList before = QDir(dir.path()).entryList(QDir::Files);
    Notebook notebook;
    NotebookKeeper keeper(notebook, folder + "/quaderno.json", systemMilliseconds,
                          tabs ? NotebookClaim{-1, true} : NotebookClaim{});
    QCOMPARE(keeper.beside(), -1);
    QCOMPARE(keeper.question(), std::string());
    notebook.experimentDone(ExperimentRecord{1, "livello1", "rosso", 4, "1", "2"});
    QCOMPARE(keeper.saveIfChanged(), std::string((tabs ? kTabTexts : kWindowTexts).tooMany));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), before);
}

void TestNotebookCopies::holdEndsWithItsProcess_data()
{
    QTest::addColumn<int>("signal");
    QTest::newRow("killed") << SIGKILL;
    QTest::newRow("crashed") << SIGSEGV;
    QTest::newRow("ended without closing anything") << 0;
}

// A copy in another process holds the notebook until that process ends, in
// any way: then the next copy keeps "quaderno.json" and finds its work.
void TestNotebookCopies::holdEndsWithItsProcess()
{
    QFETCH(int, signal);
    QTemporaryDir dir;
    const std::string path = dir.path().toStdString() + "/quaderno.json";
    int ready[2];
    int go[2];
    QCOMPARE(::pipe(ready), 0);
    QCOMPARE(::pipe(go), 0);
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    // Should a check fail, the child waits no longer.
    struct Reaped {
        pid_t child;
        ~Reaped()
        {
            if (child > 0 && ::kill(child, SIGKILL) == 0)
                ::waitpid(child, nullptr, 0);
        }
    } reaped{child};
    if (child == 0) {
        Copy copy(path, 0, 3);
        char c = copy.keeper.beside() == 0 ? 'y' : 'n';
        (void)!::write(ready[1], &c, 1);
        (void)!::read(go[0], &c, 1);
        if (signal != 0) {
            std::signal(signal, SIG_DFL);  // not the test's own crash report
            std::raise(signal);
        }
        ::_exit(0);
    }
    char c = 0;
    QCOMPARE(::read(ready[0], &c, 1), ssize_t{1});
    QCOMPARE(c, 'y');
    {
        Copy second(path, 1, 0);
        QCOMPARE(second.keeper.beside(), 1);
    }
    QCOMPARE(::write(go[1], &c, 1), ssize_t{1});
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    reaped.child = 0;
    QCOMPARE(WIFSIGNALED(status) ? WTERMSIG(status) : 0, signal);
    for (const int fd : {ready[0], ready[1], go[0], go[1]})
        ::close(fd);

    Notebook notebook;
    NotebookKeeper next(notebook, path);
    QCOMPARE(next.beside(), 0);
    QVERIFY(next.canContinue());
    next.continueStored();
    QCOMPARE(inputs(notebook.sections()), range(0, 3));
}

QTEST_GUILESS_MAIN(TestNotebookCopies)
#include "test_notebook_copies.moc"
