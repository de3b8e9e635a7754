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

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>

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

// From now on this process's removals of files get `action`: killed
// (SECCOMP_RET_KILL_PROCESS) or refused (SECCOMP_RET_ERRNO). False when the
// system would not take the filter.
bool onRemoval(std::uint32_t action)
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unlink, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_unlinkat, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, action),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

class TestNotebookCopies : public QObject {
    Q_OBJECT
private slots:
    void copiesKeepNotebooksOfTheirOwn_data();
    void copiesKeepNotebooksOfTheirOwn();
    void givenClaim();
    void keptExperimentsCounted();
    void everyNotebookTakenWritesNone_data();
    void everyNotebookTakenWritesNone();
    void holdEndsWithItsProcess_data();
    void holdEndsWithItsProcess();
    void joinLeftBehindIsNotJoinedTwice_data();
    void joinLeftBehindIsNotJoinedTwice();
};

void TestNotebookCopies::copiesKeepNotebooksOfTheirOwn_data()
{
    // Copy i runs runs[i] experiments at inputs from 10 * i; they run all
    // at once, and those in `running` still run when the next copy starts.
    QTest::addColumn<QList<int>>("runs");
    QTest::addColumn<QList<int>>("running");
    QTest::addColumn<QList<int>>("joinedAtNext");  // the copies whose experiments the next one continues
    QTest::addColumn<QString>("counted");  // the next one's question's count, when it keeps "quaderno.json"
    QTest::newRow("a pupil double-clicks twice") << QList<int>{3, 2} << QList<int>{} << QList<int>{0, 1}
                                                 << "5 esperimenti, compresi quelli dell'altra finestra";
    QTest::newRow("one experiment in the other") << QList<int>{2, 1} << QList<int>{} << QList<int>{0, 1}
                                                 << "3 esperimenti, compreso quello dell'altra finestra";
    QTest::newRow("three copies") << QList<int>{3, 2, 4} << QList<int>{} << QList<int>{0, 1, 2}
                                  << "9 esperimenti, compresi quelli delle altre finestre";
    QTest::newRow("the first copy ran nothing") << QList<int>{0, 2} << QList<int>{} << QList<int>{1}
                                                << "2 esperimenti, fatti nell'altra finestra";
    QTest::newRow("the only experiment in the other") << QList<int>{0, 1} << QList<int>{} << QList<int>{1}
                                                      << "1 esperimento, fatto nell'altra finestra";
    QTest::newRow("the second still runs") << QList<int>{3, 2} << QList<int>{1} << QList<int>{0} << "3 esperimenti";
    QTest::newRow("the first still runs") << QList<int>{3, 2, 1} << QList<int>{0} << QList<int>{} << "";
}

void TestNotebookCopies::copiesKeepNotebooksOfTheirOwn()
{
    QFETCH(QList<int>, runs);
    QFETCH(QList<int>, running);
    QFETCH(QList<int>, joinedAtNext);
    QFETCH(QString, counted);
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
            QCOMPARE(next.question(), "Il quaderno del " + shownTime(next.stored().file.started) + " (" +
                                          counted.toStdString() + ")");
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
    // Where this tab's experiments go is told, not asked.
    QCOMPARE(beside.keeper.startQuestion().text, std::string(kTabTexts.besideAnother) + ".");
    QCOMPARE(beside.keeper.startQuestion().answers, std::vector<StartAnswer>{StartAnswer::ok});
    QCOMPARE(inputsKept(beside.keeper.path()), range(1, 1));
    // Held by the tabs' own locks: no lock file is made.
    QCOMPARE(QDir(dir.path()).entryList({"*.lock"}), QStringList{});
    Notebook notebook;
    NotebookKeeper next(notebook, path, systemMilliseconds, {0, true});
    QCOMPARE(next.joined(), 1);
    QVERIFY(next.question().ends_with("(3 esperimenti, compreso quello dell'altra scheda)"));
    QCOMPARE(next.startQuestion().text, next.question() + ":");
    QCOMPARE(next.startQuestion().answers, (std::vector<StartAnswer>{StartAnswer::goOn, StartAnswer::startNew}));
    QCOMPARE(inputsKept(path), (std::vector<int>{0, 1, 10}));
}

// The start's count of the kept experiments, in a window and in a tab,
// words those the notebooks of other copies brought as their numbers ask.
void TestNotebookCopies::keptExperimentsCounted()
{
    const struct {
        std::size_t experiments;
        std::size_t joined;
        int copies;
        const char* window;
        const char* tab;
    } cases[] = {
        {0, 0, 0, "0 esperimenti", "0 esperimenti"},
        {1, 0, 0, "1 esperimento", "1 esperimento"},
        {3, 0, 0, "3 esperimenti", "3 esperimenti"},
        // A copy that kept only its model brought no experiment.
        {3, 0, 1, "3 esperimenti", "3 esperimenti"},
        {1, 1, 1, "1 esperimento, fatto nell'altra finestra", "1 esperimento, fatto nell'altra scheda"},
        {1, 1, 2, "1 esperimento, fatto in un'altra finestra", "1 esperimento, fatto in un'altra scheda"},
        {2, 2, 1, "2 esperimenti, fatti nell'altra finestra", "2 esperimenti, fatti nell'altra scheda"},
        {6, 6, 3, "6 esperimenti, fatti nelle altre finestre", "6 esperimenti, fatti nelle altre schede"},
        {2, 1, 1, "2 esperimenti, compreso quello dell'altra finestra",
         "2 esperimenti, compreso quello dell'altra scheda"},
        {7, 1, 2, "7 esperimenti, compreso quello di un'altra finestra",
         "7 esperimenti, compreso quello di un'altra scheda"},
        {5, 2, 1, "5 esperimenti, compresi quelli dell'altra finestra",
         "5 esperimenti, compresi quelli dell'altra scheda"},
        {9, 4, 2, "9 esperimenti, compresi quelli delle altre finestre",
         "9 esperimenti, compresi quelli delle altre schede"},
    };
    for (const auto& c : cases) {
        const std::string name = std::to_string(c.experiments) + " of which " + std::to_string(c.joined) +
                                 " from " + std::to_string(c.copies);
        QVERIFY2(keptExperimentsText(kWindowTexts, c.experiments, c.joined, c.copies) == c.window, name.c_str());
        QVERIFY2(keptExperimentsText(kTabTexts, c.experiments, c.joined, c.copies) == c.tab, name.c_str());
    }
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
    QVERIFY(keeper.startQuestion().answers.empty());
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

void TestNotebookCopies::joinLeftBehindIsNotJoinedTwice_data()
{
    QTest::addColumn<bool>("killed");  // else the removal fails and the game goes on
    QTest::addColumn<int>("runsAfter");  // experiments the pupil then ran in the joined notebook
    QTest::newRow("killed between writing and removing") << true << 0;
    QTest::newRow("the notebook beside could not be removed") << false << 0;
    QTest::newRow("could not be removed, the pupil went on") << false << 2;
}

// The start that joins a copy's notebook writes the joined "quaderno.json"
// and then removes the one beside. A start stopped in between (here in a
// child, at its first removal of a file) leaves both; the next start removes
// the one beside without joining its experiments a second time.
void TestNotebookCopies::joinLeftBehindIsNotJoinedTwice()
{
    QFETCH(bool, killed);
    QFETCH(int, runsAfter);
    QTemporaryDir dir;
    const std::string folder = dir.path().toStdString();
    const std::string path = folder + "/quaderno.json";
    const std::string besidePath = folder + "/" + besideNotebookName(1);
    {
        Copy first(path, 0, 3);
        Copy second(path, 1, 2);
        QCOMPARE(second.keeper.beside(), 1);
    }
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        if (!onRemoval(killed ? SECCOMP_RET_KILL_PROCESS : SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA)))
            ::_exit(3);
        Notebook notebook;
        NotebookKeeper keeper(notebook, path);
        keeper.continueStored();
        for (const int input : range(2, runsAfter))
            notebook.experimentDone(ExperimentRecord{input + 1, "livello1", "rosso", input, "1", "2"});
        ::_exit(keeper.joined() == 1 && keeper.saveIfChanged().empty() ? 0 : 4);
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(!WIFEXITED(status) || WEXITSTATUS(status) != 3, "the system took no filter of system calls");
    if (killed)
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS);
    else
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Both steps' files as the child left them: joined, and still beside.
    const std::vector<int> joined = range(2, runsAfter, range(1, 2, range(0, 3)));
    QCOMPARE(inputsKept(path), joined);
    QCOMPARE(inputsKept(besidePath), range(1, 2));

    Notebook notebook;
    NotebookKeeper next(notebook, path);
    QCOMPARE(next.beside(), 0);
    QCOMPARE(next.joined(), 1);
    QCOMPARE(inputsKept(path), joined);
    QVERIFY(!QFile::exists(QString::fromStdString(besidePath)));
    next.continueStored();
    QCOMPARE(inputs(notebook.sections()), joined);
}

QTEST_GUILESS_MAIN(TestNotebookCopies)
#include "test_notebook_copies.moc"
