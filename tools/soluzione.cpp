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
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <cstdio>
#include <optional>
#include <string>

#include "notebook/solution_sheet.h"
#include "records/save_and_open.h"
#include "records/record_file.h"
#include "records/record_format.h"
#include "records/record_lines.h"
#include "tools/quiet_toolkit.h"
#include "tools/sheet_output.h"

using namespace rz47;

namespace {

constexpr int kDpi = 300;

QString q(const std::string& text) { return QString::fromStdString(text); }

int fail(const QString& message)
{
    std::fprintf(stderr, "rz47-soluzione: %s\n", message.toLocal8Bit().constData());
    return 1;
}

const char* kUsage = "uso: rz47-soluzione FILE.txt [--record N] [-o FILE.pdf]\n"
                     "Scrive la scheda delle soluzioni per l'insegnante del record N (il primo se manca)\n"
                     "di un file di record del gioco RZ47. Senza -o la scheda va accanto al file,\n"
                     "con lo stesso nome e la fine «-soluzione.pdf».\n";

struct Options {
    QString input;
    QString output;
    int record = 1;
};

// Draws top to bottom on A4 pages, in millimetres.
class SheetPainter {
public:
    explicit SheetPainter(QPdfWriter& writer) : m_writer(writer), m_painter(&writer)
    {
        m_painter.setRenderHint(QPainter::Antialiasing);
    }

    static double mm(double value) { return value * kDpi / 25.4; }

    double left() const { return mm(18); }
    double width() const { return mm(210 - 36); }
    double bottom() const { return mm(297 - 16); }

    QFont font(double points, bool bold = false, bool italic = false) const
    {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setStyleHint(QFont::SansSerif);
        f.setPointSizeF(points);
        f.setBold(bold);
        f.setItalic(italic);
        // Without ligatures, so that "fi" reads back from the PDF as two
        // letters; the sheet's plain Latin text needs no shaping.
        f.setStyleStrategy(QFont::PreferNoShaping);
        return f;
    }

    // A paragraph at the current line, wrapped to `width` from `indent`.
    void text(const QString& text, const QFont& f, double indent = 0, double after = 1.2)
    {
        m_painter.setFont(f);
        const QRectF box(left() + mm(indent), m_y, width() - mm(indent), bottom() - m_y);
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

QString gearName(Gear gear) { return q(std::string(kGearTexts[static_cast<std::size_t>(gear)])); }

void drawFormulas(SheetPainter& page, const SolutionSheet& sheet)
{
    for (const SheetColour& colour : sheet.colours) {
        QString heading = QStringLiteral("Ingranaggi «%1»").arg(gearName(colour.gear));
        if (sheet.recordGear == colour.gear)
            heading += QStringLiteral("  (quelli del record)");
        heading += QStringLiteral(" — P1 = %1, P2 = %2").arg(colour.parameters[0]).arg(colour.parameters[1]);
        page.text(heading, page.font(11, true), 0, 1.0);
        for (const SheetCase& c : colour.cases) {
            double indent = 4;
            if (!c.when.empty()) {
                page.text(QStringLiteral("%1:").arg(q(c.when)), page.font(9.5, false, true), indent, 0.6);
                indent = 9;
            }
            for (std::size_t o = 0; o < c.outputs.size(); ++o)
                page.text(QStringLiteral("uscita %1 = %2").arg(o + 1).arg(q(piecesText(c.outputs[o]))), page.font(10.5),
                          indent, 0.6);
        }
        for (const std::string& note : colour.notes)
            page.text(q(note), page.font(8.5, false, true), 4, 0.6);
        page.skip(2.5);
    }
}

void drawTable(SheetPainter& page, const SolutionSheet& sheet)
{
    const SheetColour& own = sheet.colours[static_cast<std::size_t>(*sheet.recordGear)];
    page.text(QStringLiteral("Uscite della macchina per ogni ingresso — ingranaggi «%1»").arg(gearName(own.gear)),
              page.font(13, true), 0, 1.5);
    const bool twoCases = own.cases.size() > 1;
    if (twoCases)
        page.text(QStringLiteral("A: %1.   B: %2.").arg(q(own.cases[0].when), q(own.cases[1].when)),
                  page.font(9.5, false, true), 0, 1.5);
    page.text(QStringLiteral("Valori calcolati facendo funzionare la macchina stessa, dopo un primo esperimento."),
              page.font(8.5, false, true), 0, 2.5);

    // Three blocks of 17 rows side by side, or two of 26 with both cases.
    const int blocks = twoCases ? 2 : 3;
    const int inputs = kInputRange.highest - kInputRange.lowest + 1;
    const int rowsPerBlock = (inputs + blocks - 1) / blocks;
    QStringList titles{QStringLiteral("x")};
    if (twoCases)
        titles << QStringLiteral("A uscita 1") << QStringLiteral("A uscita 2") << QStringLiteral("B uscita 1")
               << QStringLiteral("B uscita 2");
    else
        titles << QStringLiteral("uscita 1") << QStringLiteral("uscita 2");
    const double gap = SheetPainter::mm(6);
    const double blockWidth = (page.width() - gap * (blocks - 1)) / blocks;
    const double firstColumn = blockWidth * (twoCases ? 0.12 : 0.2);
    const double column = (blockWidth - firstColumn) / (titles.size() - 1);
    const double rowHeight = SheetPainter::mm(twoCases ? 7.6 : 10.2);
    const double top = page.y();
    QPainter& p = page.painter();
    const QFont head = page.font(twoCases ? 7.5 : 8.5, true);
    const QFont body = page.font(twoCases ? 8.5 : 9.5);
    const QPen thin(Qt::black, SheetPainter::mm(0.15));
    const QPen grey(QColor(0x99, 0x99, 0x99), SheetPainter::mm(0.1));

    for (int b = 0; b < blocks; ++b) {
        const double x0 = page.left() + b * (blockWidth + gap);
        double y = top;
        p.setFont(head);
        p.setPen(thin);
        for (int c = 0; c < titles.size(); ++c) {
            const double cx = c == 0 ? x0 : x0 + firstColumn + (c - 1) * column;
            const double cw = c == 0 ? firstColumn : column;
            p.drawText(QRectF(cx, y, cw, rowHeight), Qt::AlignCenter, titles[c]);
        }
        y += rowHeight;
        p.drawLine(QPointF(x0, y), QPointF(x0 + blockWidth, y));
        for (int r = 0; r < rowsPerBlock; ++r) {
            const int index = b * rowsPerBlock + r;
            if (index >= inputs)
                break;
            const SheetRow& row = sheet.table[static_cast<std::size_t>(index)];
            QStringList cells{QString::number(row.input)};
            for (const auto& shown : row.shown)
                cells << q(shown[0]) << q(shown[1]);
            p.setFont(body);
            p.setPen(thin);
            for (int c = 0; c < cells.size(); ++c) {
                const double cx = c == 0 ? x0 : x0 + firstColumn + (c - 1) * column;
                const double cw = c == 0 ? firstColumn : column;
                QFont f = body;
                f.setBold(c == 0);
                if (cells[c] == QLatin1String(kImpossible.data()))
                    f.setPointSizeF(body.pointSizeF() * 0.8), f.setItalic(true);
                p.setFont(f);
                p.drawText(QRectF(cx, y, cw, rowHeight), Qt::AlignCenter, cells[c]);
            }
            y += rowHeight;
            p.setPen(grey);
            p.drawLine(QPointF(x0, y), QPointF(x0 + blockWidth, y));
        }
        p.setPen(thin);
        p.drawLine(QPointF(x0 + firstColumn, top), QPointF(x0 + firstColumn, y));
        if (twoCases) {
            const double middle = x0 + firstColumn + 2 * column;
            p.drawLine(QPointF(middle, top), QPointF(middle, y));
        }
    }
}

// The sheet's PDF, made in memory so that it reaches its file in one piece.
bool drawSheet(const SolutionSheet& sheet, const QString& source, int recordNumber, QIODevice& pdf)
{
    QPdfWriter writer(&pdf);
    writer.setResolution(kDpi);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(QStringLiteral("RZ47 — scheda delle soluzioni"));
    writer.setCreator(QStringLiteral("rz47-soluzione"));
    SheetPainter page(writer);
    if (!page.painter().isActive())
        return false;

    const Record& r = sheet.record;
    page.text(QStringLiteral("RZ47 — scheda delle soluzioni per l'insegnante"), page.font(16, true), 0, 1.0);
    page.text(QStringLiteral("Record n. %1 del file «%2». Da non mostrare agli alunni.")
                  .arg(recordNumber)
                  .arg(QFileInfo(source).fileName()),
              page.font(9.5, false, true), 0, 2.0);
    page.rule();
    page.text(QStringLiteral("Livello: %1     Ingranaggi del record: %2     Meccanismo di calcolo: %3")
                  .arg(q(r.level), q(r.gear))
                  .arg(r.mechanism),
              page.font(11, true), 0, 1.0);
    QString cells = QStringLiteral("Parametro 1 (P1) = %1, nella cella riga %2, colonna %3.   "
                                   "Parametro 2 (P2) = %4, nella cella riga %5, colonna %6.")
                        .arg(sheet.sharedCell ? r.p2 : r.p1)
                        .arg(r.row1)
                        .arg(r.col1)
                        .arg(r.p2)
                        .arg(r.row2)
                        .arg(r.col2);
    if (sheet.sharedCell)
        cells += QStringLiteral(" I due canali leggono la stessa cella.");
    page.text(cells, page.font(10), 0, 1.5);
    page.text(QStringLiteral("Le formule sono scritte come le scrivono gli alunni nel quaderno: x è l'ingresso "
                             "(da 0 a 50), «:» è la divisione intera (arrotondata per difetto), |…| è la "
                             "distanza tra due numeri (la differenza senza segno). Un risultato che sarebbe "
                             "sotto zero la macchina lo mostra come «impossibile». Per gli altri colori "
                             "valgono i parametri del record: scegliendo gli ingranaggi dall'elenco la "
                             "macchina sceglie però nuove celle."),
              page.font(8.5, false, true), 0, 2.0);
    if (sheet.level == Level::livello3)
        page.text(QStringLiteral("Al livello 3 l'uscita 2 parte dal numero che mostra l'uscita 1, e da 0 quando "
                                 "l'uscita 1 mostra «impossibile»."),
                  page.font(8.5, false, true), 0, 2.0);
    page.rule(3.0);
    drawFormulas(page, sheet);

    if (sheet.recordGear && !sheet.table.empty()) {
        page.newPage();
        drawTable(page, sheet);
    } else {
        page.text(QStringLiteral("Il testo degli ingranaggi del record, «%1», non è un colore: con esso la "
                                 "macchina non calcola nulla, e la tabella delle uscite manca.")
                      .arg(q(r.gear)),
                  page.font(10, false, true));
    }
    return page.painter().end();
}

}  // namespace

int main(int argc, char** argv)
{
    // A file size limit comes back as a write error, told, instead of a
    // signal that ends the program with half a sheet.
    ignoreFileSizeSignal();
    quietToolkit("rz47-soluzione");
    // The sheet needs fonts, not a screen: it runs the same in a terminal
    // with no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    Options options;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == QLatin1String("--record") || arg == QLatin1String("-o")) {
            if (i + 1 >= args.size())
                return fail(QStringLiteral("dopo %1 manca il valore\n%2").arg(arg, QString::fromUtf8(kUsage)));
            const QString value = args[++i];
            if (arg == QLatin1String("-o")) {
                options.output = value;
                continue;
            }
            bool ok = false;
            options.record = value.toInt(&ok);
            if (!ok || options.record < 1)
                return fail(QStringLiteral("il numero del record deve essere 1 o più, non «%1»").arg(value));
            continue;
        }
        if (arg.startsWith(QLatin1Char('-')) && arg.size() > 1)
            return fail(QStringLiteral("opzione sconosciuta «%1»\n%2").arg(arg, QString::fromUtf8(kUsage)));
        if (!options.input.isEmpty())
            return fail(QStringLiteral("un solo file di record, per favore\n%1").arg(QString::fromUtf8(kUsage)));
        options.input = arg;
    }
    if (options.input.isEmpty())
        return fail(QString::fromUtf8(kUsage));
    if (options.output.isEmpty()) {
        const QFileInfo info(options.input);
        options.output = info.dir().filePath(info.completeBaseName() + QStringLiteral("-soluzione.pdf"));
    }

    // Numbered as the game numbers them, so that N is the number a save told.
    const auto wanted = static_cast<std::size_t>(options.record);
    std::optional<Record> record;
    RecordLines lines([&](std::size_t number, Record&& found) {
        if (number == wanted)
            record = std::move(found);
        return number < wanted;
    });
    const ReadResult read = readRecords(QFile::encodeName(options.input).toStdString(), lines);
    if (read == ReadResult::missing)
        return fail(QStringLiteral("non riesco a leggere il file «%1»").arg(options.input));
    if (const std::string why = unreadableFileMessage(read, options.input.toStdString()); !why.empty())
        return fail(q(why));
    if (!record && read == ReadResult::pastLimit)
        return fail(QStringLiteral("il file «%1» va oltre i %2 record o i %3 MiB che il gioco apre: il record n. %4 "
                                   "non c'è tra questi")
                        .arg(options.input)
                        .arg(kMaxRecords)
                        .arg(kMaxRecordFileBytes >> 20)
                        .arg(options.record));
    if (!record)
        return fail(QStringLiteral("il file «%1» ha %2 record: il record n. %3 non c'è")
                        .arg(options.input)
                        .arg(lines.records())
                        .arg(options.record));
    std::string why;
    const auto sheet = solutionSheet(*record, &why);
    if (!sheet)
        return fail(QStringLiteral("nessuna scheda per il record n. %1 del file «%2»: %3")
                        .arg(options.record)
                        .arg(options.input, q(why)));

    const std::string input = QFile::encodeName(options.input).toStdString();
    const std::string output = QFile::encodeName(options.output).toStdString();
    if (const std::string refused = refuseOutput(kSolutionSheetOutput, input, output); !refused.empty())
        return fail(QString::fromLocal8Bit(refused.c_str()));
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    if (!drawSheet(*sheet, options.input, options.record, pdf))
        return fail(QStringLiteral("non riesco a disegnare la scheda «%1»").arg(options.output));
    const QByteArray& drawn = pdf.data();
    if (const std::string error = writeOutputFile(kSolutionSheetOutput, output, std::string_view(drawn.constData(), std::size_t(drawn.size())));
        !error.empty())
        return fail(QString::fromLocal8Bit(error.c_str()));
    std::printf("%s\n", QFile::encodeName(options.output).constData());
    return std::fflush(stdout) == 0 ? 0 : 1;
}
