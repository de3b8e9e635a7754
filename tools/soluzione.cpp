// rz47-soluzione: the teacher's solution sheet of a record file, as a PDF.
//
//   rz47-soluzione FILE.txt [--record N] [-o OUT.pdf]
//
// Reads record N (the first by default) and writes one or two
// A4 pages in Italian: the hidden configuration, the formulas of both
// outputs for every gear colour of the record's level, and the
// machine's outputs for the inputs 0 to 50. Black on white, so that it
// prints well on any printer.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "notebook/print_page.h"
#include "notebook/solution_sheet.h"
#include "records/record_file.h"
#include "tools/paper_pdf.h"
#include "tools/sheet_output.h"

using namespace rz47;

namespace {

constexpr const char* kProgram = "rz47-soluzione";

QString q(const std::string& text) { return QString::fromStdString(text); }

int fail(const QString& message) { return toolFailure(kProgram, message); }

const char* kUsage = "uso: rz47-soluzione FILE.txt [--record N] [-o FILE.pdf]\n"
                     "Scrive la scheda delle soluzioni per l'insegnante del record N (il primo se manca)\n"
                     "di un file di record del gioco RZ47. Senza -o la scheda va accanto al file,\n"
                     "con lo stesso nome e la fine «-soluzione.pdf».\n";

// An `output` left empty makes readOptions derive the name from `input`; `record` counts from 1.
struct Options {
    QString input;
    QString output;
    int record = 1;
};

// Draws top to bottom on A4 pages, in millimetres.
class SheetPainter {
public:
    // Constructing the painter begins the PDF, so the writer's resolution, page size and margins
    // must be set before. A failed start throws nothing and shows in the painter's isActive(),
    // which drawSheet checks.
    explicit SheetPainter(QPdfWriter& writer) : m_writer(writer), m_painter(&writer)
    {
        m_painter.setRenderHint(QPainter::Antialiasing);
    }

    // All positions are in dots: the 18 mm side margins leave 174 mm of an A4 page's 210, about
    // 2055 dots at 300 dpi, and the lowest 16 mm stay empty.
    double left() const { return mm(18); }
    double width() const { return mm(210 - 36); }
    double bottom() const { return mm(297 - 16); }

    // A paragraph at the current line, wrapped to `width` from `indent`.
    void text(const QString& text, const QFont& f, double indent = 0, double after = 1.2)
    {
        m_painter.setFont(f);
        const QRectF box(left() + mm(indent), m_y, width() - mm(indent), bottom() - m_y);
        // drawText reports in `used` the space the wrapped text took, so the next part starts
        // below its last line however many lines there were.
        QRectF used;
        m_painter.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text, &used);
        m_y += used.height() + mm(after);
    }

    void rule(double after = 2.5)
    {
        m_painter.setPen(QPen(Qt::black, mm(0.3)));
        m_painter.drawLine(QPointF(left(), m_y), QPointF(left() + width(), m_y));
        m_y += mm(after);
    }

    void skip(double millimetres) { m_y += mm(millimetres); }

    void newPage()
    {
        // The painter stays active across the break, so just the line position has to go back to
        // the top margin.
        m_writer.newPage();
        m_y = mm(16);
    }

    QPainter& painter() { return m_painter; }
    double y() const { return m_y; }
    void setY(double y) { m_y = y; }

private:
    QPdfWriter& m_writer;
    QPainter m_painter;
    double m_y = mm(16);
};

// The machine's outputs in runs side by side, each run under the titles.
void drawTable(SheetPainter& page, const PrintTable& table)
{
    // At least one run, as `runs` is a divisor below. The rows per run are rounded up: 51 rows in
    // 2 runs give (51 + 1) / 2 = 26, so the second run holds the other 25.
    const int runs = std::max(1, table.runs);
    const int rows = static_cast<int>(table.rows.size());
    const int rowsPerRun = (rows + runs - 1) / runs;
    const int columns = static_cast<int>(table.titles.size());
    const bool narrow = columns > 3;
    const double gap = mm(6);
    const double runWidth = (page.width() - gap * (runs - 1)) / runs;
    const double firstColumn = runWidth * (narrow ? 0.12 : 0.2);
    // What the first column leaves is shared equally by the others, so a table needs at least two
    // titles. With 2 runs of 5 columns a run is (174 - 6) / 2 = 84 mm wide, its first column about
    // 10.1 mm and each other about 18.5 mm.
    const double column = (runWidth - firstColumn) / (columns - 1);
    const double rowHeight = mm(narrow ? 7.6 : 10.2);
    const double top = page.y();
    QPainter& p = page.painter();
    const QFont head = paperFont(narrow ? 7.5 : 8.5, true);
    const QFont body = paperFont(narrow ? 8.5 : 9.5);
    const QPen thin(Qt::black, mm(0.15));
    const QPen grey(QColor(0x99, 0x99, 0x99), mm(0.1));
    const auto cellRect = [&](double x0, double y, int c) {
        const double cx = c == 0 ? x0 : x0 + firstColumn + (c - 1) * column;
        return QRectF(cx, y, c == 0 ? firstColumn : column, rowHeight);
    };

    for (int b = 0; b < runs; ++b) {
        const double x0 = page.left() + b * (runWidth + gap);
        double y = top;
        p.setFont(head);
        p.setPen(thin);
        for (int c = 0; c < columns; ++c)
            p.drawText(cellRect(x0, y, c), Qt::AlignCenter, q(table.titles[static_cast<std::size_t>(c)]));
        y += rowHeight;
        p.drawLine(QPointF(x0, y), QPointF(x0 + runWidth, y));
        for (int r = 0; r < rowsPerRun; ++r) {
            // Rows fill one run from top to bottom before the next begins: at 26 rows per run, the
            // second run starts at row 26. Running out of rows ends the run early.
            const int index = b * rowsPerRun + r;
            if (index >= rows)
                break;
            const auto& cells = table.rows[static_cast<std::size_t>(index)];
            // The pen colours text as well as lines, so it must be set again here after the grey
            // line under the previous row.
            p.setPen(thin);
            // A row with fewer cells than titles leaves its last columns blank, and cells beyond
            // the titles are not drawn.
            for (int c = 0; c < columns && c < static_cast<int>(cells.size()); ++c) {
                const std::string& cell = cells[static_cast<std::size_t>(c)];
                QFont f = body;
                f.setBold(c == 0 && table.rowTitles);
                // The word is set at 80% of the body size, 7.6 points instead of 9.5, or 6.8
                // instead of 8.5 in a narrow table. `f` is a copy made for each cell, so the next
                // one starts from `body` again.
                if (cell == kImpossible)
                    f.setPointSizeF(body.pointSizeF() * 0.8), f.setItalic(true);
                p.setFont(f);
                p.drawText(cellRect(x0, y, c), Qt::AlignCenter, q(cell));
            }
            y += rowHeight;
            p.setPen(grey);
            p.drawLine(QPointF(x0, y), QPointF(x0 + runWidth, y));
        }
        // `y` now stands at the last line drawn in this run, so the upright line ends with its
        // rows even when the run is shorter than the others.
        p.setPen(thin);
        p.drawLine(QPointF(x0 + firstColumn, top), QPointF(x0 + firstColumn, y));
        // The two cases' columns apart.
        if (narrow) {
            // Two columns past the first: with five columns the line falls between the third and
            // the fourth, leaving two on each side.
            const double middle = x0 + firstColumn + 2 * column;
            p.drawLine(QPointF(middle, top), QPointF(middle, y));
        }
    }
}

// The sheet's PDF, made in memory so that it reaches its file in one piece.
bool drawSheet(const PrintPaper& paper, QIODevice& pdf)
{
    QPdfWriter writer(&pdf);
    setUpPaperWriter(writer, paper, kProgram);
    // Declared after the writer, so that the painter is destroyed first, also on the early return
    // below.
    SheetPainter page(writer);
    if (!page.painter().isActive())
        return false;

    // The page of the table, after the break, sets its heading larger.
    bool tablePage = false;
    // The part drawn last, which decides the gaps around headings and rules. Starting as a title,
    // it gives a heading that opens the paper the extra gap too.
    PrintPart before = PrintPart::title;
    for (const PrintBlock& block : paper.blocks) {
        const QString text = q(block.text);
        // A gear colour's formulas stand apart from the one before.
        if (block.part == PrintPart::heading && before != PrintPart::rule && before != PrintPart::newPage)
            page.skip(2.5);
        // Millimetres from the left margin: none at depth 0, 4 at depth 1, and 9 for anything
        // else.
        const double indent = block.depth == 0 ? 0 : block.depth == 1 ? 4 : 9;
        switch (block.part) {
        case PrintPart::title: page.text(text, paperFont(16, true), 0, 1.0); break;
        case PrintPart::byline: page.text(text, paperFont(9.5, false, true), 0, 2.0); break;
        case PrintPart::rule: page.rule(before == PrintPart::byline ? 2.5 : 3.0); break;
        case PrintPart::summary: page.text(text, paperFont(11, true), 0, 1.0); break;
        case PrintPart::body: page.text(text, paperFont(10), 0, 1.5); break;
        case PrintPart::explanation: page.text(text, paperFont(8.5, false, true), 0, tablePage ? 2.5 : 2.0); break;
        case PrintPart::heading: page.text(text, paperFont(tablePage ? 13 : 11, true), 0, tablePage ? 1.5 : 1.0); break;
        case PrintPart::when: page.text(text, paperFont(9.5, false, true), indent, tablePage ? 1.5 : 0.6); break;
        case PrintPart::formula: page.text(text, paperFont(10.5), indent, 0.6); break;
        case PrintPart::aside:
        case PrintPart::item: page.text(text, paperFont(block.depth ? 8.5 : 10, false, true), indent, 0.6); break;
        case PrintPart::table: drawTable(page, block.table); break;
        case PrintPart::newPage: page.newPage(); break;
        }
        // Set after the block is drawn and never cleared, so the larger sizes hold for every block
        // after the first page break.
        tablePage = tablePage || block.part == PrintPart::newPage;
        before = block.part;
    }
    // Ending the painter completes the PDF in the buffer, which must happen before writePaperPdf
    // reads the bytes. A false result is told there as a drawing that failed.
    return page.painter().end();
}

// The command line's words into `options`; an exit status when the tool
// stops there: the help asked for, or a mistake told.
std::optional<int> readOptions(const QStringList& args, Options& options)
{
    // After "--" every word is a name, as the game takes it: one that
    // begins with a dash is no option there.
    bool namesOnly = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // A lone "-" is too short to be an option and counts as a file name.
        const bool option = !namesOnly && arg.startsWith(QLatin1Char('-')) && arg.size() > 1;
        if (option && arg == QLatin1String("--")) {
            namesOnly = true;
            continue;
        }
        if (option && (arg == QLatin1String("-h") || arg == QLatin1String("--help"))) {
            // Help that was asked for goes to the standard output with status 0; the mistakes
            // below go through fail to the error output with status 1.
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (option && (arg == QLatin1String("--record") || arg == QLatin1String("-o"))) {
            if (i + 1 >= args.size())
                return fail(QStringLiteral("dopo %1 manca il valore\n%2").arg(arg, QString::fromUtf8(kUsage)));
            // The next word is the value whatever it looks like, even with a dash in front, and
            // the increment keeps the loop from reading it again. An option given twice keeps its
            // last value.
            const QString value = args[++i];
            if (arg == QLatin1String("-o")) {
                options.output = value;
                continue;
            }
            bool ok = false;
            options.record = value.toInt(&ok);
            // toInt clears `ok` for text that is no number and for one too large for an int; 0 and
            // negative numbers convert, so they need the second test.
            if (!ok || options.record < 1)
                return fail(QStringLiteral("il numero del record deve essere 1 o più, non «%1»").arg(value));
            continue;
        }
        if (option)
            return fail(QStringLiteral("opzione sconosciuta «%1»\n%2").arg(arg, QString::fromUtf8(kUsage)));
        if (!options.input.isEmpty())
            return fail(QStringLiteral("un solo file di record, per favore\n%1").arg(QString::fromUtf8(kUsage)));
        options.input = arg;
    }
    if (options.input.isEmpty())
        return fail(QString::fromUtf8(kUsage));
    if (options.output.isEmpty()) {
        const QFileInfo info(options.input);
        // completeBaseName drops the last suffix alone: "classe/prova.b.txt" becomes
        // "classe/prova.b-soluzione.pdf", in the input's folder rather than the current one.
        options.output = info.dir().filePath(info.completeBaseName() + QStringLiteral("-soluzione.pdf"));
    }
    // No status means that the options are complete and main goes on.
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv)
{
    startPaperTool(kProgram);
    QGuiApplication app(argc, argv);

    Options options;
    if (const std::optional<int> status = readOptions(app.arguments().mid(1), options))
        return *status;

    // Numbered as the game numbers them, so that N is the number a save told.
    std::string why;
    const auto record = numberedRecord(QFile::encodeName(options.input).toStdString(), options.input.toStdString(),
                                       static_cast<std::size_t>(options.record), &why);
    if (!record)
        return fail(q(why));
    const auto sheet = solutionSheet(*record, &why);
    // A record that was read may still give no sheet, and `why` then holds the reason. The name
    // and the reason go into one arg call, so that a "%3" inside the file's name is not taken for
    // a place to fill.
    if (!sheet)
        return fail(QStringLiteral("nessuna scheda per il record n. %1 del file «%2»: %3")
                        .arg(options.record)
                        .arg(options.input, q(why)));

    const std::string input = QFile::encodeName(options.input).toStdString();
    const std::string output = QFile::encodeName(options.output).toStdString();
    // This check must come before the writing, since writeOutputFile renames over whatever file is
    // there. The refusal quotes the name in the file system's encoding, hence fromLocal8Bit and
    // not q().
    if (const std::string refused = refuseOutput(kSolutionSheetOutput, input, output); !refused.empty())
        return fail(QString::fromLocal8Bit(refused.c_str()));
    const PrintPaper paper = solutionSheetPaper(
        *sheet, SheetSource{QFileInfo(options.input).fileName().toStdString(), static_cast<std::size_t>(options.record)});
    if (const QString error =
            writePaperPdf(kSolutionSheetOutput, options.output, [&paper](QIODevice& pdf) { return drawSheet(paper, pdf); });
        !error.isEmpty())
        return fail(error);
    // The name goes out in the file system's own bytes, so a script can use it as it is. If the
    // output cannot be flushed the status is 1, though the PDF is already in place.
    std::printf("%s\n", QFile::encodeName(options.output).constData());
    return std::fflush(stdout) == 0 ? 0 : 1;
}
