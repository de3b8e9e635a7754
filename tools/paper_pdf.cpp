/*
 * Readies a tool to paint with Qt without a screen, describes a paper to the PDF writer, and
 * carries the finished drawing from memory to its file. startPaperTool comes before the
 * application object, and setUpPaperWriter before a painter starts on the writer. writePaperPdf
 * then has the caller's function draw into a buffer and passes the bytes to writeOutputFile.
 */
#include "tools/paper_pdf.h"

#include <QBuffer>
#include <QFile>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QtGlobal>

#include <cstdio>
#include <string>
#include <string_view>

#include "records/record_file.h"
#include "tools/quiet_toolkit.h"

namespace rz47 {

void startPaperTool(const char* program)
{
    ignoreFileSizeSignal();
    quietToolkit(program);
    // Qt picks its platform plugin when the application object is made, so a later change would do
    // nothing; a platform already named in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

int toolFailure(const char* program, const QString& message)
{
    std::fprintf(stderr, "%s: %s\n", program, message.toLocal8Bit().constData());
    return 1;
}

QFont paperFont(double points, bool bold, bool italic)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

void setUpPaperWriter(QPdfWriter& writer, const PrintPaper& paper, const char* program)
{
    writer.setResolution(kPaperDpi);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageOrientation(paper.landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setTitle(QString::fromStdString(paper.title));
    writer.setCreator(QString::fromLatin1(program));
}

QString writePaperPdf(const OutputKind& kind, const QString& output, const std::function<bool(QIODevice&)>& draw)
{
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    // A failed drawing returns before writeOutputFile, so a file already at `output` is untouched.
    if (!draw(pdf))
        return QStringLiteral("non riesco a disegnare %1 «%2»")
            .arg(QString::fromUtf8(kind.subject.data(), qsizetype(kind.subject.size())), output);
    const QByteArray& drawn = pdf.data();
    const std::string error = writeOutputFile(kind, QFile::encodeName(output).toStdString(),
                                              std::string_view(drawn.constData(), std::size_t(drawn.size())));
    return QString::fromLocal8Bit(error.c_str());
}

}  // namespace rz47
