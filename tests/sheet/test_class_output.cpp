// rz47-classe run on a folder of hand-ins: where its report (-o) and its
// table (--csv) may go, what happens to the files already there, and that
// the teacher reads only the tool's own messages.
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "notebook/class_report.h"
#include "notebook/notebook_keeper.h"
#include "notebook/notebook_json.h"
#include "notebook/notebook_store.h"

using namespace rz47;

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
}

}  // namespace

class TestClassOutput : public QObject {
    Q_OBJECT
private slots:
    void outputs_data();
    void outputs();
    void pageBreaks_data();
    void pageBreaks();
    void folderNamedLikeAnOption();
};

// Each case names the report and the table inside a folder that holds, from
// the start: the class's folder of hand-ins "classe/" with "rossi-anna.rz47q",
// a record file "classe.txt", "old.pdf" and "old.csv" (an earlier report and
// its table) and "voti.csv" (the teacher's own table). "kept" is a file whose
// bytes must not change.
// clang-format off
void TestClassOutput::outputs_data()
{
    QTest::addColumn<QString>("pdf");
    QTest::addColumn<QString>("csv");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");  // "" for no message at all
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QStringList>("made");  // new files there after the run
    QTest::addColumn<int>("sizeLimit");  // the largest file the run may write, in bytes; 0 for none

    const QString hand = "classe/rossi-anna.rz47q";
    QTest::newRow("a new report and table") << "r.pdf" << "r.csv" << 0 << "" << "" << QStringList{"r.pdf", "r.csv"} << 0;
    QTest::newRow("an earlier report and table replaced") << "old.pdf" << "old.csv" << 0 << "" << "" << QStringList{} << 0;
    QTest::newRow("the report over a hand-in")
        << hand << "r.csv" << 1 << "esiste e non è un PDF: il resoconto non lo sostituisce. Dai un altro nome al resoconto con -o."
        << hand << QStringList{} << 0;
    QTest::newRow("the report too large for a size limit")
        << "r.pdf" << "r.csv" << 1 << "il resoconto supera la grandezza che il sistema permette ai file" << "" << QStringList{} << 4096;
    // The table replaces only an earlier table of a class report; refused,
    // it keeps the report from being written too.
    const QString foreign = "non è una tabella del resoconto della classe: la tabella non lo sostituisce. Dai un altro nome alla tabella con --csv.";
    QTest::newRow("the table over a hand-in") << "r.pdf" << hand << 1 << foreign << hand << QStringList{} << 0;
    QTest::newRow("the table over a record file") << "r.pdf" << "classe.txt" << 1 << foreign << "classe.txt" << QStringList{} << 0;
    QTest::newRow("the table over the teacher's own table") << "r.pdf" << "voti.csv" << 1 << foreign << "voti.csv" << QStringList{} << 0;
    QTest::newRow("the table over an earlier report") << "r.pdf" << "old.pdf" << 1 << foreign << "old.pdf" << QStringList{} << 0;
    // Both written to one file would leave the table where the report was said to be.
    const QString oneFile = "il resoconto (-o) e la tabella (--csv) non possono andare nello stesso file";
    QTest::newRow("the report and the table on one new file") << "r.pdf" << "r.pdf" << 1 << oneFile << "" << QStringList{} << 0;
    QTest::newRow("the report and the table on one file, spelled apart") << "r.pdf" << "classe/../r.pdf" << 1 << oneFile << "" << QStringList{} << 0;
    QTest::newRow("the report and the table on an earlier report") << "old.pdf" << "old.pdf" << 1 << oneFile << "old.pdf" << QStringList{} << 0;
    QTest::newRow("the table over a folder") << "r.pdf" << "classe" << 1 << "classe» è una cartella, non un file CSV. Dai un altro nome alla tabella con --csv." << "" << QStringList{} << 0;
}
// clang-format on

void TestClassOutput::outputs()
{
    QFETCH(QString, pdf);
    QFETCH(QString, csv);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, kept);
    QFETCH(QStringList, made);
    QFETCH(int, sizeLimit);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QDir at(dir.path());
    QVERIFY(at.mkdir("classe"));
    {
        Notebook notebook;
        NotebookKeeper keeper(notebook, {}, [] { return std::int64_t{1'700'000'000'000}; });
        QCOMPARE(keeper.handIn(at.filePath("classe/rossi-anna.rz47q").toStdString(), "Rossi Anna"), std::string());
    }
    const std::string olderTable = classReportCsv(ClassReport{}) + "\"Bianchi Luca\";x;sì;3;3;1;;no;no;;;1\r\n";
    for (const auto& [name, bytes] :
         {std::pair<QString, std::string>{"classe.txt", "\"livello1*rosso*1*2*1*2*4*3*3\"\r\n"},
          {"old.pdf", "%PDF-old"},
          {"old.csv", olderTable},
          {"voti.csv", "alunno;voto\r\nRossi Anna;8\r\n"}})
        QCOMPARE(writeWholeFile(at.filePath(name).toStdString(), bytes), std::string());
    const QStringList before = at.entryList(QDir::Files | QDir::Hidden);
    const QByteArray keptBefore = kept.isEmpty() ? QByteArray() : bytesOf(at.filePath(kept));

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("XDG_RUNTIME_DIR");  // as in a terminal of a plain session
    p.setProcessEnvironment(env);
    const QStringList args{at.filePath("classe"), "-o", at.filePath(pdf), "--csv", at.filePath(csv)};
    if (sizeLimit > 0)
        p.start("prlimit", QStringList{QStringLiteral("--fsize=%1").arg(sizeLimit), RZ47_CLASSE_PATH} + args);
    else
        p.start(RZ47_CLASSE_PATH, args);
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    const auto sayWhy = qScopeGuard([&] {
        if (QTest::currentTestFailed())
            qWarning("out: %s\nerr: %s", qPrintable(out), qPrintable(err));
    });
    QCOMPARE(p.exitCode(), code);
    if (message.isEmpty()) {
        QCOMPARE(err, QString());
    } else {
        QVERIFY(err.startsWith("rz47-classe: "));
        QVERIFY(err.contains(message));
        QCOMPARE(err.count('\n'), 1);
    }
    if (!kept.isEmpty())
        QCOMPARE(bytesOf(at.filePath(kept)), keptBefore);
    QStringList now = at.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : before)
        now.removeOne(name);
    made.sort();
    QCOMPARE(now, made);  // no temporary file left behind either
    if (code == 0) {
        QCOMPARE(out, at.filePath(pdf) + "\n" + at.filePath(csv) + "\n");
        QVERIFY(bytesOf(at.filePath(pdf)).startsWith("%PDF-"));
        const QByteArray table = bytesOf(at.filePath(csv));
        QVERIFY(table.startsWith(QByteArray::fromStdString(classReportCsv(ClassReport{}))));
        QVERIFY(table.contains("Rossi Anna"));
    }
}

// Classes of sizes about where the pupils' table fills a page: a page that
// holds some of its rows holds at least three, or the whole table.
void TestClassOutput::pageBreaks_data()
{
    QTest::addColumn<int>("pupils");
    for (const int pupils : {3, 19, 20, 21, 22, 23, 25, 46, 47, 48, 49})
        QTest::addRow("%d pupils", pupils) << pupils;
}

void TestClassOutput::pageBreaks()
{
    QFETCH(int, pupils);
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is missing");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Record record{"livello1", "rosso", 1, 2, 1, 2, 4, 3, 3};
    for (int n = 1; n <= pupils; ++n) {
        const std::string pupil = "Alunno " + std::to_string(100 + n).substr(1);
        NotebookFile file{pupil, 1'798'640'000'000, 1'798'650'000'000, {RecordOrigin{"classe.txt", 1, record}, record},
                          std::vector<NotebookSection>(1), {}};
        QCOMPARE(writeWholeFile(dir.filePath(QString::fromStdString(handInFileName(pupil))).toStdString(),
                                notebookJson(file)),
                 std::string());
    }
    const QString pdf = dir.filePath("r.pdf");
    QProcess tool;
    tool.start(RZ47_CLASSE_PATH, {dir.path(), "-o", pdf});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 0);
    QProcess text;
    text.start("pdftotext", {pdf, "-"});
    QVERIFY(text.waitForFinished(60000));
    const QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split('\f');
    int seen = 0;
    for (int p = 0; p < pages.size(); ++p) {
        const int rows = static_cast<int>(pages[p].count("Alunno "));
        QVERIFY2(rows == 0 || rows >= std::min(3, pupils), qPrintable(QStringLiteral("page %1: %2 rows").arg(p + 1).arg(rows)));
        seen += rows;
    }
    QCOMPARE(seen, pupils);
}

// A folder whose name begins with a dash is given after "--", as to the game.
void TestClassOutput::folderNamedLikeAnOption()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir("-3B"));
    {
        Notebook notebook;
        NotebookKeeper keeper(notebook, {}, [] { return std::int64_t{1'700'000'000'000}; });
        QCOMPARE(keeper.handIn(dir.filePath("-3B/rossi-anna.rz47q").toStdString(), "Rossi Anna"), std::string());
    }
    QProcess tool;
    tool.setWorkingDirectory(dir.path());
    tool.start(RZ47_CLASSE_PATH, {"-o", "r.pdf", "--", "-3B"});
    QVERIFY(tool.waitForFinished(60000));
    QVERIFY2(tool.exitCode() == 0, tool.readAllStandardError().constData());
    QVERIFY(bytesOf(dir.filePath("r.pdf")).startsWith("%PDF-"));
}

QTEST_GUILESS_MAIN(TestClassOutput)
#include "test_class_output.moc"
