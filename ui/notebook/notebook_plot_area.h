// The notebook's plot as the panel sees it. The charts themselves live in a
// module of their own, beside the program, loaded when the panel first shows
// a plot: a game played without the notebook never loads the chart library.
#pragma once

#include <QPixmap>
#include <QWidget>

#include "notebook/notebook_plot.h"

QT_BEGIN_NAMESPACE
class QAbstractSeries;
class QChart;
class QXYSeries;
QT_END_NAMESPACE

namespace rz47 {

class NotebookPlotArea : public QWidget {
public:
    using QWidget::QWidget;

    // Draws `plot`; `title` names the section.
    virtual void showPlot(const SectionPlot& plot, const QString& title) = 0;
    // The plot stands where its parent laid it out, as it will be painted:
    // what it keeps back until then (the cascade's second chart) joins now.
    virtual void placed() = 0;
    // What is drawn, for saving as a picture; null when nothing can be.
    virtual QPixmap picture() const = 0;

    // The charts: outputs against the input, and the second output against
    // the first; null without the chart module.
    virtual QChart* inputChart() const = 0;
    virtual QChart* cascadeChart() const = 0;
    virtual bool cascadeShown() const = 0;
    // The points marked for `series`, one of the charts' series: it gives
    // them their name, look and legend entry but holds none itself. Null
    // for any other series.
    virtual const QXYSeries* marks(const QAbstractSeries* series) const = 0;
};

// The plot from the chart module `moduleFile`, by default the one of
// plotModulePath(); when the module cannot be loaded, a note that says so in
// its place. The module is loaded at the first call, for the rest of the run.
NotebookPlotArea* makeNotebookPlot(QWidget* parent = nullptr, const QString& moduleFile = {});

// The module's file, in the program's folder.
QString plotModulePath();

// The module's one export, "rz47_make_notebook_plot", a C function.
using MakeNotebookPlot = NotebookPlotArea* (*)(QWidget* parent);

}  // namespace rz47
