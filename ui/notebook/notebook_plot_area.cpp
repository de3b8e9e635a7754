#include "ui/notebook/notebook_plot_area.h"

#include <QLabel>
#include <QLibrary>
#include <QVBoxLayout>

#include "ui/machine/media_paths.h"

namespace rz47 {

namespace {

// In place of the charts when their module is missing or broken.
class MissingPlot : public NotebookPlotArea {
public:
    MissingPlot(const QString& why, QWidget* parent) : NotebookPlotArea(parent)
    {
        auto* note = new QLabel(QStringLiteral("Il grafico non è disponibile.\n%1").arg(why), this);
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignCenter);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(note);
    }
    void showPlot(const SectionPlot&, const QString&) override {}
    void placed() override {}
    QPixmap picture() const override { return {}; }
    QChart* inputChart() const override { return nullptr; }
    QChart* cascadeChart() const override { return nullptr; }
    bool cascadeShown() const override { return false; }
    const QXYSeries* marks(const QAbstractSeries*) const override { return nullptr; }
};

}  // namespace

QString plotModulePath() { return programFolder() + QStringLiteral("/rz47-plot.so"); }

NotebookPlotArea* makeNotebookPlot(QWidget* parent, const QString& moduleFile)
{
    // Loaded once and kept for the rest of the run: the plots it makes
    // live on until the window goes.
    static QLibrary module(moduleFile.isEmpty() ? plotModulePath() : moduleFile);
    auto make = reinterpret_cast<MakeNotebookPlot>(module.resolve("rz47_make_notebook_plot"));
    if (!make)
        return new MissingPlot(module.errorString(), parent);
    return make(parent);
}

}  // namespace rz47
