// rz47-soluzione run on record files: the PDF it writes holds the sheet's
// formulas and the machine's table, and a bad call gets an Italian answer.
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "notebook/solution_sheet.h"
#include "records/record_format.h"

using namespace rz47;

namespace {

struct Run {
    int code = -1;
    QString out, err;
};

Run run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// The PDF's text, one page or all.
QString pdfText(const QString& pdf, int page = 0, bool layout = false)
{
    QStringList args;
    if (page > 0)
        args << "-f" << QString::number(page) << "-l" << QString::number(page);
    if (layout)
        args << "-layout";
    args << pdf << "-";
    return run("pdftotext", args).out;
}

}  // namespace

class TestSheetPdf : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void holdsTheSheet_data();
    void holdsTheSheet();
    void refusesBadCalls_data();
    void refusesBadCalls();
    void outputs_data();
    void outputs();

private:
    QTemporaryDir m_dir;
    QString m_records;
};

void TestSheetPdf::initTestCase()
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        QSKIP("pdftotext (poppler-utils) is missing");
    QVERIFY(m_dir.isValid());
    m_records = m_dir.filePath("classe.txt");
    QFile file(m_records);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A heading takes no number: the records are numbered as the game
    // numbers them.
    file.write("Classe 3A, esperimenti di marzo\r\n"
               "\"livello3*blu*2*1*3*4*7*5*9\"\r\n"
               "\"livello4*grigio*1*1*2*2*1*1*4\"\r\n"
               "\"livello1*rosso*3*3*3*3*4*1*1\"\r\n"
               "\"Livello2*rosso*1*1*2*2*1*1*4\"\r\n");
}

// clang-format off
void TestSheetPdf::holdsTheSheet_data() {
    QTest::addColumn<int>("record");
    QTest::addColumn<QString>("line");
    QTest::newRow("cascade level") << 1 << "\"livello3*blu*2*1*3*4*7*5*9\"";
    QTest::newRow("crossed level, a divisor of 1") << 2 << "\"livello4*grigio*1*1*2*2*1*1*4\"";
    QTest::newRow("one shared cell") << 3 << "\"livello1*rosso*3*3*3*3*4*1*1\"";
}
// clang-format on

void TestSheetPdf::holdsTheSheet()
{
    QFETCH(int, record);
    QFETCH(QString, line);
    const QString pdf = m_dir.filePath(QStringLiteral("scheda%1.pdf").arg(record));
    const Run made = run(RZ47_SOLUZIONE_PATH, {m_records, "--record", QString::number(record), "-o", pdf});
    const auto sayWhy = qScopeGuard([&] {
        if (QTest::currentTestFailed())
            qWarning("%s", qPrintable(made.err));
    });
    QCOMPARE(made.code, 0);
    QCOMPARE(made.out.trimmed(), pdf);

    const auto parsed = recordFromFileStart((line + "\r\n").toStdString());
    QVERIFY(parsed);
    const auto sheet = solutionSheet(*parsed);
    QVERIFY(sheet);

    QVERIFY(run("pdfinfo", {pdf}).out.contains(QRegularExpression("Pages:\\s+2\\n")));
    const QString text = pdfText(pdf, 1);
    QVERIFY(text.contains("scheda delle soluzioni per l'insegnante"));
    QVERIFY(text.contains(QStringLiteral("Livello: %1").arg(QString::fromStdString(parsed->level))));
    QVERIFY(text.contains(QStringLiteral("Meccanismo di calcolo: %1").arg(parsed->mechanism)));
    // Every formula of every colour, as the core wrote it; lines joined so
    // that a formula wrapped over two lines still reads whole.
    const QString joined = QString(text).replace('\n', ' ');
    for (const SheetColour& colour : sheet->colours) {
        QVERIFY(joined.contains(
            QStringLiteral("Ingranaggi «%1»")
                .arg(QString::fromStdString(std::string(kGearTexts[static_cast<std::size_t>(colour.gear)])))));
        for (const SheetCase& c : colour.cases) {
            if (!c.when.empty())
                QVERIFY(joined.contains(QString::fromStdString(c.when)));
            for (std::size_t o = 0; o < 2; ++o) {
                const QString formula =
                    QStringLiteral("uscita %1 = %2").arg(o + 1).arg(QString::fromStdString(piecesText(c.outputs[o])));
                QVERIFY2(joined.contains(formula), qPrintable(formula));
            }
        }
    }

    // The table: every input with the machine's outputs in each case.
    const std::size_t cases = sheet->table.front().shown.size();
    const int group = 1 + 2 * static_cast<int>(cases);
    QMap<int, QStringList> rows;
    for (const QString& l : pdfText(pdf, 2, true).split('\n')) {
        const QStringList words = l.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        bool number = false;
        if (words.isEmpty() || words.size() % group != 0)
            continue;
        words.front().toInt(&number);
        if (!number)
            continue;
        for (int at = 0; at < words.size(); at += group)
            rows[words[at].toInt()] = words.mid(at + 1, group - 1);
    }
    QCOMPARE(rows.size(), 51);
    for (const SheetRow& row : sheet->table) {
        QStringList expected;
        for (const auto& pair : row.shown)
            expected << QString::fromStdString(pair[0]) << QString::fromStdString(pair[1]);
        QCOMPARE(rows.value(row.input), expected);
    }
}

// clang-format off
void TestSheetPdf::refusesBadCalls_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    QTest::newRow("no file") << QStringList{} << "uso: rz47-soluzione";
    QTest::newRow("missing file") << QStringList{"manca.txt"} << "non riesco a leggere il file «manca.txt»";
    QTest::newRow("folder given as the file")
        << QStringList{m_dir.path()} << QString::fromUtf8("Non è possibile leggere il file %1: è una cartella").arg(m_dir.path());
    // Its own memory where nothing is mapped: the read fails with EIO.
    QTest::newRow("read error") << QStringList{"/proc/self/mem"}
                                << QString::fromUtf8("Non è possibile leggere il file /proc/self/mem: il disco");
    QTest::newRow("record past the end") << QStringList{"@", "--record", "7"} << "ha 4 record: il record n. 7 non c'è";
    QTest::newRow("record number zero") << QStringList{"@", "--record", "0"} << "deve essere 1 o più";
    QTest::newRow("no level") << QStringList{"@", "--record", "4"} << "non indica un livello della macchina";
    QTest::newRow("unknown option") << QStringList{"@", "--colore"} << "opzione sconosciuta «--colore»";
}
// clang-format on

void TestSheetPdf::refusesBadCalls()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    args.replaceInStrings("@", m_records);
    args << "-o" << m_dir.filePath("rifiutata.pdf");
    const Run made = run(RZ47_SOLUZIONE_PATH, args);
    QCOMPARE(made.code, 1);
    QVERIFY2(made.err.contains(message), qPrintable(made.err));
    QVERIFY(!QFile::exists(m_dir.filePath("rifiutata.pdf")));
}

// Where the sheet may go and what happens to the file there. Each case runs
// in a shell with $P the tool, $IN the record file, $D an empty folder of its
// own and $OUT the output name; the shell prints the folder's names after
// the run, so that cases inside a private mount (a tiny disk, a read-only
// folder) are looked at before the mount goes, and once more after it, from
// the test's side. "old.pdf" and "notes.txt" are made in $D first.
// clang-format off
void TestSheetPdf::outputs_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");  // in the error output; "" for none at all
    QTest::addColumn<QString>("left");  // the folder's names after the run
    QTest::addColumn<QString>("kept");  // the file whose bytes must not change, "" for none

    const QString run = R"("$P" "$IN" -o "$OUT")";
    const QString same = "è il file dei record stesso";
    QTest::newRow("the record file itself") << "OUT=$IN; " + run << 1 << same << "notes.txt old.pdf" << "$IN";
    QTest::newRow("the record file, spelt otherwise") << R"(OUT=$(dirname "$IN")/./$(basename "$IN"); )" + run << 1 << same << "notes.txt old.pdf" << "$IN";
    QTest::newRow("a symbolic link to the record file") << R"(ln -s "$IN" "$D/link.pdf"; OUT=$D/link.pdf; )" + run << 1 << same << "link.pdf notes.txt old.pdf" << "$IN";
    QTest::newRow("a hard link of the record file") << R"(ln "$IN" "$D/hard.pdf"; OUT=$D/hard.pdf; )" + run << 1 << same << "hard.pdf notes.txt old.pdf" << "$IN";
    QTest::newRow("a file that is no PDF") << "OUT=$D/notes.txt; " + run << 1 << "esiste e non è un PDF" << "notes.txt old.pdf" << "$D/notes.txt";
    QTest::newRow("a device (/dev/full)") << "OUT=/dev/full; " + run << 1 << "non è un file PDF" << "notes.txt old.pdf" << "";
    QTest::newRow("a folder") << "OUT=$D; " + run << 1 << "è una cartella" << "notes.txt old.pdf" << "";
    QTest::newRow("a folder that is not there") << "OUT=$D/manca/s.pdf; " + run << 1 << "la cartella «" << "notes.txt old.pdf" << "";
    QTest::newRow("a new file") << "OUT=$D/s.pdf; " + run << 0 << "" << "notes.txt old.pdf s.pdf" << "";
    QTest::newRow("an older sheet replaced") << "OUT=$D/old.pdf; " + run << 0 << "" << "notes.txt old.pdf" << "";
    QTest::newRow("a record file whose name begins with a dash, after --") << R"x(cd "$(dirname "$IN")"; cp "$IN" ./-classe.txt; OUT=$D/s.pdf; "$P" -o "$OUT" -- -classe.txt)x" << 0 << "" << "notes.txt old.pdf s.pdf" << "";
    QTest::newRow("an empty file") << R"(: > "$D/empty.pdf"; OUT=$D/empty.pdf; )" + run << 0 << "" << "empty.pdf notes.txt old.pdf" << "";
    QTest::newRow("a link to an older sheet, kept a link") << R"(ln -s old.pdf "$D/link.pdf"; OUT=$D/link.pdf; )" + run + R"( && test -L "$OUT")" << 0 << "" << "link.pdf notes.txt old.pdf" << "";
    QTest::newRow("a file size limit") << "OUT=$D/s.pdf; prlimit --fsize=4096 " + run << 1 << "supera la grandezza che il sistema permette" << "notes.txt old.pdf" << "";
    QTest::newRow("a file size limit, over an older sheet") << "OUT=$D/old.pdf; prlimit --fsize=4096 " + run << 1 << "è rimasto com'era" << "notes.txt old.pdf" << "$D/old.pdf";
    // A private mount of a 16 KiB disk, where the sheet (some 35 KiB) cannot fit.
    const QString tiny = R"(unshare -rm sh -ec 'mount -t tmpfs -o size=16k tmpfs "$D"; printf "%%PDF-old" > "$D/old.pdf"; : > "$D/notes.txt"; )";
    QTest::newRow("a full disk") << tiny + R"(OUT=$D/s.pdf; "$P" "$IN" -o "$OUT" || { echo "exit $?"; ls -A "$D"; exit 1; }')" << 1 << "il disco è pieno" << "exit 1 notes.txt old.pdf notes.txt old.pdf" << "";
    QTest::newRow("a full disk, over an older sheet") << tiny + R"(OUT=$D/old.pdf; "$P" "$IN" -o "$OUT" || { echo "exit $?"; ls -A "$D"; cat "$D/old.pdf"; echo; exit 1; }')" << 1 << "è rimasto com'era" << "exit 1 notes.txt old.pdf %PDF-old notes.txt old.pdf" << "";
    QTest::newRow("a read-only folder") << R"(unshare -rm sh -ec 'mount --bind "$D" "$D"; mount -o remount,bind,ro "$D"; OUT=$D/s.pdf; "$P" "$IN" -o "$OUT" || { echo "exit $?"; ls -A "$D"; exit 1; }')" << 1 << "non si può scrivere" << "exit 1 notes.txt old.pdf notes.txt old.pdf" << "";
}
// clang-format on

void TestSheetPdf::outputs()
{
    QFETCH(QString, script);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, left);
    QFETCH(QString, kept);
    if (script.contains("unshare") && run("unshare", {"-rm", "true"}).code != 0)
        QSKIP("no private mounts here (unshare -rm)");

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath("out");
    QVERIFY(QDir().mkpath(folder));
    const QString records = dir.filePath("classe.txt");
    QVERIFY(QFile::copy(m_records, records));
    for (const auto& [name, bytes] : {std::pair{"old.pdf", QByteArray("%PDF-old")}, {"notes.txt", QByteArray("appunti\n")}}) {
        QFile f(QDir(folder).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const QString keptPath = QString(kept).replace("$IN", records).replace("$D", folder);
    QByteArray before;
    if (!keptPath.isEmpty()) {
        QFile f(keptPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        before = f.readAll();
    }

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("P", RZ47_SOLUZIONE_PATH);
    env.insert("IN", records);
    env.insert("D", folder);
    env.remove("XDG_RUNTIME_DIR");
    p.setProcessEnvironment(env);
    p.start("sh", {"-c", script + QStringLiteral(R"(; code=$?; ls -A "$D"; exit $code)")});
    QVERIFY(p.waitForFinished(60000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    const auto sayWhy = qScopeGuard([&] {
        if (QTest::currentTestFailed())
            qWarning("out: %s\nerr: %s", qPrintable(out), qPrintable(err));
    });
    QCOMPARE(p.exitCode(), code);
    // Only the tool's own messages, one line, naming the file.
    if (message.isEmpty()) {
        QCOMPARE(err, QString());
    } else {
        QVERIFY(err.contains(message));
        QCOMPARE(err.count('\n'), 1);
        QVERIFY(err.startsWith("rz47-soluzione: "));
    }
    QStringList names = out.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    names.removeIf([&](const QString& n) { return n.startsWith('/'); });  // the sheet's name, printed on success
    QCOMPARE(names.join(' '), left);
    if (!keptPath.isEmpty()) {
        QFile f(keptPath);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
    // A sheet that was written is whole.
    if (code == 0) {
        const QString sheet = out.split('\n').front();
        QVERIFY(run("pdfinfo", {sheet}).out.contains(QRegularExpression("Pages:\\s+2\\n")));
    }
}

QTEST_GUILESS_MAIN(TestSheetPdf)
#include "test_sheet_pdf.moc"
