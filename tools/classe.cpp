// rz47-classe: the teacher's report of a class's handed-in notebooks, as a
// PDF (and a CSV table with --csv).
//
//   rz47-classe FOLDER [-o OUT.pdf] [--csv OUT.csv]
//
// Reads every .rz47q file of FOLDER and lays out the figures the core works
// out (notebook/class_report.h): one line per pupil, the class's totals,
// the pupils on another machine and the files that could not be counted.
// A4 landscape, black on white.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <string>
#include <vector>

#include "notebook/class_report.h"
#include "records/record_file.h"
#include "tools/quiet_toolkit.h"
#include "tools/sheet_output.h"

using namespace rz47;

namespace {

constexpr int kDpi = 300;

QString q(const std::string& text) { return QString::fromStdString(text); }

int fail(const QString& message)
{
    std::fprintf(stderr, "rz47-classe: %s\n", message.toLocal8Bit().constData());
    return 1;
}

const char* kUsage = "uso: rz47-classe CARTELLA [-o FILE.pdf] [--csv FILE.csv]\n"
                     "Legge tutti i quaderni consegnati (file .rz47q) della CARTELLA e scrive il\n"
                     "resoconto della classe per l'insegnante. Senza -o il resoconto va nella\n"
                     "cartella stessa, come «resoconto-classe.pdf».\n";

double mm(double value) { return value * kDpi / 25.4; }

QFont font(double points, bool bold = false, bool italic = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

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
        const QFont head = font(8.5, true);
        const QFont body = font(9);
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
        for (const QStringList& row : rows) {
            if (m_y + rowHeight > bottom()) {
                newPage();
                header();
            }
            drawRow(row, body, false);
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

QString yesNo(bool found) { return found ? QStringLiteral("sì") : QStringLiteral("no"); }

QString optionalNumber(const std::optional<int>& n) { return n ? QString::number(*n) : QStringLiteral("—"); }

QStringList pupilRow(const PupilSummary& p)
{
    return {q(p.pupil),
            QString::number(p.experiments),
            QString::number(p.distinctInputs),
            QString::number(p.versions),
            optionalNumber(p.settledAt),
            p.hasModel ? yesNo(p.found[0]) : QStringLiteral("nessun modello"),
            p.hasModel ? yesNo(p.found[1]) : QStringLiteral("nessun modello"),
            q(durationText(p.timeSpent))};
}

QString spreadText(const Spread& s)
{
    if (s.count == 0)
        return QStringLiteral("nessuno");
    QString median = QString::number(s.median, 'f', s.median == static_cast<int>(s.median) ? 0 : 1);
    median.replace(QLatin1Char('.'), QLatin1Char(','));
    return QStringLiteral("mediana %1 esperimenti (da %2 a %3)").arg(median).arg(s.least).arg(s.most);
}

bool drawReport(const ClassReport& report, QIODevice& device)
{
    QPdfWriter writer(&device);
    writer.setResolution(kDpi);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(QPageLayout::Landscape);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(QStringLiteral("RZ47 — resoconto della classe"));
    writer.setCreator(QStringLiteral("rz47-classe"));
    ReportPainter page(writer);
    if (!page.painter().isActive())
        return false;

    const std::size_t counted = report.pupils.size();
    page.text(QStringLiteral("RZ47 — resoconto della classe"), font(16, true), 1.0);
    page.text(QStringLiteral("Cartella «%1»: %2 quaderni letti, %3 alunni sulla macchina della classe, %4 su "
                             "un'altra, %5 file non contati.")
                  .arg(q(report.folder))
                  .arg(report.filesRead)
                  .arg(counted)
                  .arg(report.apart.size())
                  .arg(report.problems.size()),
              font(9.5, false, true), 1.0);
    page.text(QStringLiteral("Macchina della classe: %1")
                  .arg(report.classMachineText.empty() ? QStringLiteral("nessuna") : q(report.classMachineText)),
              font(10.5, true), 2.0);
    for (std::size_t o = 0; o < kOutputs; ++o)
        page.text(QStringLiteral("Uscita %1: la regola l'hanno trovata %2 alunni su %3; %4.")
                      .arg(o + 1)
                      .arg(report.foundCount[o])
                      .arg(counted)
                      .arg(spreadText(report.experimentsToFind[o])),
                  font(10.5), 0.8);
    page.text(QStringLiteral("«Trovata» vuol dire che l'ultimo modello dell'alunno dà le uscite della macchina per "
                             "tutti gli ingressi da 0 a 50, a ogni secondo dell'orologio (la macchina stessa è "
                             "stata fatta funzionare con il record del quaderno). «Prevede tutto dall'esperimento» "
                             "è il primo esperimento da cui una versione del modello ha previsto giuste entrambe le "
                             "uscite di quello e di tutti gli esperimenti seguenti. Gli esperimenti per trovare una "
                             "regola sono quelli fatti prima della prima versione giusta per quell'uscita."),
              font(8.5, false, true), 3.0);

    const QStringList titles{QStringLiteral("alunno"),         QStringLiteral("esperimenti"),
                             QStringLiteral("ingressi diversi"), QStringLiteral("versioni del modello"),
                             QStringLiteral("prevede tutto dall'esp."), QStringLiteral("uscita 1 trovata"),
                             QStringLiteral("uscita 2 trovata"), QStringLiteral("tempo")};
    const std::vector<double> widths{0.22, 0.09, 0.1, 0.11, 0.13, 0.12, 0.12, 0.11};
    std::vector<QStringList> rows;
    for (const PupilSummary& p : report.pupils)
        rows.push_back(pupilRow(p));
    page.table(titles, widths, rows);

    if (!report.apart.empty()) {
        page.text(QStringLiteral("Alunni che hanno lavorato su un'altra macchina"), font(12, true), 1.0);
        rows.clear();
        for (const PupilSummary& p : report.apart)
            rows.push_back(pupilRow(p));
        page.table(titles, widths, rows);
        for (const PupilSummary& p : report.apart)
            page.text(QStringLiteral("%1: %2").arg(q(p.pupil), p.machine.configuration
                                                                  ? QStringLiteral("macchina ") +
                                                                        q(recordText(*p.machine.configuration))
                                                                  : QStringLiteral("nessuna macchina scelta")),
                      font(9), 0.5);
        page.text(QString(), font(4), 2.0);
    }
    if (!report.problems.empty()) {
        page.text(QStringLiteral("File non contati o contati con riserva"), font(12, true), 1.0);
        for (const HandInProblem& problem : report.problems)
            page.text(QStringLiteral("«%1»: %2").arg(q(problem.file), q(problem.why)), font(9.5), 0.6);
    }
    return page.painter().end();
}

}  // namespace

int main(int argc, char** argv)
{
    // A file size limit comes back as a write error, told, instead of a
    // signal that ends the program with half a report.
    ignoreFileSizeSignal();
    quietToolkit("rz47-classe");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    QString folder, output, csv;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == QLatin1String("-o") || arg == QLatin1String("--csv")) {
            if (i + 1 >= args.size())
                return fail(QStringLiteral("dopo %1 manca il nome del file\n%2").arg(arg, QString::fromUtf8(kUsage)));
            (arg == QLatin1String("-o") ? output : csv) = args[++i];
            continue;
        }
        if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1)
            return fail(QStringLiteral("opzione sconosciuta «%1»\n%2").arg(arg, QString::fromUtf8(kUsage)));
        if (!folder.isEmpty())
            return fail(QStringLiteral("una sola cartella, per favore\n%1").arg(QString::fromUtf8(kUsage)));
        folder = arg;
    }
    if (folder.isEmpty())
        return fail(QString::fromUtf8(kUsage));
    if (output.isEmpty())
        output = QDir(folder).filePath(QStringLiteral("resoconto-classe.pdf"));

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
    if (const std::string refused = refuseOutput(kClassReportOutput, {}, target); !refused.empty())
        return fail(QString::fromLocal8Bit(refused.c_str()));
    if (!csv.isEmpty())
        if (const std::string refused = refuseOutput(table, {}, tableTarget); !refused.empty())
            return fail(QString::fromLocal8Bit(refused.c_str()));
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    if (!drawReport(*report, pdf))
        return fail(QStringLiteral("non riesco a disegnare il resoconto «%1»").arg(output));
    const QByteArray& drawn = pdf.data();
    if (const std::string error =
            writeOutputFile(kClassReportOutput, target, std::string_view(drawn.constData(), std::size_t(drawn.size())));
        !error.empty())
        return fail(QString::fromLocal8Bit(error.c_str()));
    std::printf("%s\n", QFile::encodeName(output).constData());
    if (!csv.isEmpty()) {
        if (const std::string error = writeOutputFile(table, tableTarget, classReportCsv(*report)); !error.empty())
            return fail(QString::fromLocal8Bit(error.c_str()));
        std::printf("%s\n", QFile::encodeName(csv).constData());
    }
    return 0;
}
