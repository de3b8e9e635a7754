/*
 * Swaps Qt's process-wide message handler for one that prints fatal messages alone, after the name
 * in g_program.
 */
#include "tools/quiet_toolkit.h"

#include <QMessageLogContext>
#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace rz47 {

namespace {

const char* g_program = "rz47";

void toldOnlyWhenFatal(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s: %s\n", g_program, message.toLocal8Bit().constData());
}

}  // namespace

void quietToolkit(const char* program)
{
    // Keeps the pointer, not a copy, so the text must last.
    g_program = program;
    qInstallMessageHandler(toldOnlyWhenFatal);
}

}  // namespace rz47
