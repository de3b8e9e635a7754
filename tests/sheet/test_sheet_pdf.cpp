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

QTEST_GUILESS_MAIN(TestSheetPdf)
#include "test_sheet_pdf.moc"
