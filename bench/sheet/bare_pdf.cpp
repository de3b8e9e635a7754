// The baseline of the solution sheet's benchmark: a bare Qt program that
// writes given pages with QPdfWriter and nothing else. The pages come as
// lines of text items, each "PAGE<TAB>LEFT<TAB>TOP<TAB>POINTS<TAB>FACE<TAB>TEXT"
// (millimetres from the page's corner; FACE r, b or i for DejaVu Sans
// regular, bold or oblique), which bench/sheet/run reads out of the sheet
// it has just written: the same texts in the same faces, so the same glyphs
// to embed (the rules between them left out).
//
//     rz47-bare-pdf ITEMS.tsv OUT.pdf
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3)
        return 2;
    QFile items(QString::fromLocal8Bit(argv[1]));
    if (!items.open(QIODevice::ReadOnly))
        return 2;
    QPdfWriter writer(QString::fromLocal8Bit(argv[2]));
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    const auto mm = [](double value) { return value * 300 / 25.4; };
    int page = 1;
    while (!items.atEnd()) {
        const QStringList f = QString::fromUtf8(items.readLine()).chopped(1).split(QLatin1Char('\t'));
        if (f.size() < 6)
            continue;
        if (f[0].toInt() != page) {
            writer.newPage();
            page = f[0].toInt();
        }
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(f[3].toDouble());
        font.setBold(f[4] == QLatin1String("b"));
        font.setItalic(f[4] == QLatin1String("i"));
        painter.setFont(font);
        painter.drawText(QRectF(mm(f[1].toDouble()), mm(f[2].toDouble()), mm(200), mm(40)), Qt::AlignLeft | Qt::AlignTop,
                         f.mid(5).join(QLatin1Char('\t')));
    }
    return painter.end() ? 0 : 1;
}
