// rz47-classe: the teacher's report of a class's handed-in notebooks, as a
// PDF (and a CSV table with --csv).
//
//   rz47-classe FOLDER [-o OUT.pdf] [--csv OUT.csv]
//
// Reads every .rz47q file of FOLDER and lays out the figures the core works
// out (notebook/class_report.h): one line per pupil, the class's totals,
// the pupils on another machine and the files that could not be counted.
// A4 landscape, black on white.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "notebook/class_report.h"
#include "notebook/print_page.h"
#include "records/record_file.h"
#include "tools/paper_pdf.h"
#include "tools/sheet_output.h"

using namespace rz47;

namespace {

constexpr const char* kProgram = "rz47-classe";

QString q(const std::string& text) { return QString::fromStdString(text); }

int fail(const QString& message) { return toolFailure(kProgram, message); }

const char* kUsage = "uso: rz47-classe CARTELLA [-o FILE.pdf] [--csv FILE.csv]\n"
                     "Legge tutti i quaderni consegnati (file .rz47q) della CARTELLA e scrive il\n"
                     "resoconto della classe per l'insegnante. Senza -o il resoconto va nella\n"
                     "cartella stessa, come «resoconto-classe.pdf».\n";

// Top to bottom on A4 landscape pages, in millimetres; a new page when the
// next piece does not fit.
class ReportPainter {
public:
    explicit ReportPainter(QPdfWriter& writer) : m_writer(writer), m_painter(&writer) {}

    double left() const { return mm(14); }
    double width() const { return mm(297 - 28); }
    double bottom() const { return mm(210 - 14); }

    void text(const QString& text, const QFont& f, double after = 1.2)
    {
        m_painter.setFont(f);
        const QRectF box(left(), m_y, width(), bottom() - m_y);
        QRectF used = m_painter.boundingRect(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
        room(used.height());
        m_painter.drawText(QRectF(left(), m_y, width(), bottom() - m_y), Qt::TextWordWrap | Qt::AlignLeft, text, &used);
        m_y += used.height() + mm(after);
    }

    // A table with a header row repeated on every page; `widths` in
    // fractions of the page's width; the first column left-aligned.
    void table(const QStringList& titles, const std::vector<double>& widths, const std::vector<QStringList>& rows)
    {
        const double rowHeight = mm(6.2);
        const QFont head = paperFont(8.5, true);
        const QFont body = paperFont(9);
        // The header's titles wrap onto two lines; a pupil's cells are cut
        // short with "…" rather than run into the next column.
        const auto drawRow = [&](const QStringList& cells, const QFont& f, bool header) {
            m_painter.setFont(f);
            const double height = header ? rowHeight * 1.8 : rowHeight;
            double x = left();
            for (int c = 0; c < cells.size(); ++c) {
                const double w = width() * widths[static_cast<std::size_t>(c)];
                const QRectF cell(x + mm(1), m_y, w - mm(2), height);
                const auto align = (c == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter;
                if (header)
                    m_painter.drawText(cell, align | Qt::TextWordWrap, cells[c]);
                else
                    m_painter.drawText(cell, align,
                                       m_painter.fontMetrics().elidedText(cells[c], Qt::ElideRight, int(cell.width())));
                x += w;
            }
            const bool rule = header;
            m_y += height;
            m_painter.setPen(QPen(rule ? Qt::black : QColor(0x99, 0x99, 0x99), mm(rule ? 0.3 : 0.1)));
            m_painter.drawLine(QPointF(left(), m_y), QPointF(left() + width(), m_y));
            m_painter.setPen(QPen(Qt::black));
        };
        const auto header = [&] { drawRow(titles, head, true); };
        room(rowHeight * 3);
        header();
        // A page never leaves the table's last one or two pupils alone
        // under the header on the next: it ends a few rows early instead.
        constexpr std::size_t kLeastOnAPage = 3;
        for (std::size_t i = 0; i < rows.size();) {
            const std::size_t left = rows.size() - i;
            std::size_t take = std::max<std::size_t>(1, static_cast<std::size_t>((bottom() - m_y) / rowHeight));
            if (left > take && left - take < kLeastOnAPage && left - kLeastOnAPage >= kLeastOnAPage)
                take = left - kLeastOnAPage;
            for (const std::size_t end = std::min(rows.size(), i + take); i < end; ++i)
                drawRow(rows[i], body, false);
            if (i < rows.size()) {
                newPage();
                header();
            }
        }
        m_y += mm(4);
    }

    void room(double height)
    {
        if (m_y + height > bottom() && m_y > mm(20))
            newPage();
    }

    void newPage()
    {
        m_writer.newPage();
        m_y = mm(14);
    }

    QPainter& painter() { return m_painter; }

private:
    QPdfWriter& m_writer;
    QPainter m_painter;
    double m_y = mm(14);
};

// The report's PDF, A4 landscape, from the paper the core writes.
bool drawReport(const PrintPaper& paper, QIODevice& device)
{
    QPdfWriter writer(&device);
    setUpPaperWriter(writer, paper, kProgram);
    ReportPainter page(writer);
    if (!page.painter().isActive())
        return false;

    // The pupil's name is the widest column.
    const std::vector<double> widths{0.22, 0.09, 0.1, 0.11, 0.13, 0.12, 0.12, 0.11};
    PrintPart before = PrintPart::title;
    for (const PrintBlock& block : paper.blocks) {
        const QString text = q(block.text);
        // The next part after a list stands apart from it.
        if (block.part == PrintPart::heading && before == PrintPart::item)
            page.text(QString(), paperFont(4), 2.0);
        switch (block.part) {
        case PrintPart::title: page.text(text, paperFont(16, true), 1.0); break;
        case PrintPart::byline: page.text(text, paperFont(9.5, false, true), 1.0); break;
        case PrintPart::summary: page.text(text, paperFont(10.5, true), 2.0); break;
        case PrintPart::body: page.text(text, paperFont(10.5), 0.8); break;
        case PrintPart::explanation: page.text(text, paperFont(8.5, false, true), 3.0); break;
        case PrintPart::heading: page.text(text, paperFont(12, true), 1.0); break;
        case PrintPart::when:
        case PrintPart::formula:
        case PrintPart::aside:
        case PrintPart::item: page.text(text, paperFont(9.5), 0.6); break;
        case PrintPart::table: {
            QStringList titles;
            for (const std::string& title : block.table.titles)
                titles << q(title);
            std::vector<QStringList> rows;
            for (const auto& cells : block.table.rows) {
                QStringList row;
                for (const std::string& cell : cells)
                    row << q(cell);
                rows.push_back(row);
            }
            page.table(titles, widths, rows);
            break;
        }
        case PrintPart::rule: page.text(QString(), paperFont(4), 2.0); break;
        case PrintPart::newPage: page.newPage(); break;
        }
        before = block.part;
    }
    return page.painter().end();
}

struct Options {
    QString folder;
    QString output;
    QString csv;
};

// The command line's words into `options`; an exit status when the tool
// stops there: the help asked for, or a mistake told.
std::optional<int> readOptions(const QStringList& args, Options& options)
{
    // After "--" every word is a name, as the game takes it: one that
    // begins with a dash is no option there.
    bool namesOnly = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        const bool option = !namesOnly && arg.startsWith(QLatin1Char('-')) && arg.size() > 1;
        if (option && arg == QLatin1String("--")) {
            namesOnly = true;
            continue;
        }
        if (option && (arg == QLatin1String("-h") || arg == QLatin1String("--help"))) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (option && (arg == QLatin1String("-o") || arg == QLatin1String("--csv"))) {
            if (i + 1 >= args.size())
                return fail(QStringLiteral("dopo %1 manca il nome del file\n%2").arg(arg, QString::fromUtf8(kUsage)));
            (arg == QLatin1String("-o") ? options.output : options.csv) = args[++i];
            continue;
        }
        if (option)
            return fail(QStringLiteral("opzione sconosciuta «%1»\n%2").arg(arg, QString::fromUtf8(kUsage)));
        if (!options.folder.isEmpty())
            return fail(QStringLiteral("una sola cartella, per favore\n%1").arg(QString::fromUtf8(kUsage)));
        options.folder = arg;
    }
    if (options.folder.isEmpty())
        return fail(QString::fromUtf8(kUsage));
    if (options.output.isEmpty())
        options.output = QDir(options.folder).filePath(QStringLiteral("resoconto-classe.pdf"));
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
    const QString& folder = options.folder;
    const QString& output = options.output;
    const QString& csv = options.csv;

    std::string why;
    const auto report = classReport(QFile::encodeName(folder).toStdString(), &why);
    if (!report)
        return fail(q(why));
    for (const HandInProblem& problem : report->problems)
        std::fprintf(stderr, "rz47-classe: %s: %s\n", problem.file.c_str(), problem.why.c_str());
    // Whole or not at all, and never over a file the tool did not make (a
    // hand-in, a record file, the teacher's own table), as the solution sheet
    // is written. Both names are looked at before either is written.
    const std::string target = QFile::encodeName(output).toStdString();
    const std::string tableTarget = QFile::encodeName(csv).toStdString();
    // The table may replace an earlier table of a class report only: a file
    // that begins with the report's header line, which is all an empty
    // report's table holds.
    const std::string header = classReportCsv(ClassReport{});
    const OutputKind table{"la tabella", "alla tabella", "--csv", "una tabella del resoconto della classe",
                           "un file CSV", header, "rz47-classe"};
    // One would end as the other: the report written, then lost under the table.
    if (!csv.isEmpty() && sameOutputFile(target, tableTarget))
        return fail(QStringLiteral("il resoconto (-o) e la tabella (--csv) non possono andare nello stesso file «%1»: "
                                   "dai loro due nomi diversi.")
                        .arg(csv));
    if (const std::string refused = refuseOutput(kClassReportOutput, {}, target); !refused.empty())
        return fail(QString::fromLocal8Bit(refused.c_str()));
    if (!csv.isEmpty())
        if (const std::string refused = refuseOutput(table, {}, tableTarget); !refused.empty())
            return fail(QString::fromLocal8Bit(refused.c_str()));
    const PrintPaper paper = classReportPaper(*report);
    if (const QString error =
            writePaperPdf(kClassReportOutput, output, [&paper](QIODevice& pdf) { return drawReport(paper, pdf); });
        !error.isEmpty())
        return fail(error);
    std::printf("%s\n", QFile::encodeName(output).constData());
    if (!csv.isEmpty()) {
        if (const std::string error = writeOutputFile(table, tableTarget, classReportCsv(*report)); !error.empty())
            return fail(QString::fromLocal8Bit(error.c_str()));
        std::printf("%s\n", QFile::encodeName(csv).constData());
    }
    return 0;
}
