// What the plot of a section holds, as numbers.
#include <QTest>

#include "notebook/notebook_plot.h"
#include "notebook_steps.h"

using namespace rz47;
using namespace rz47::test;

namespace {

// Plays runs into a Notebook and checks the marks and axes that plotSection derives from its
// current section. The axis rounding has its own table of cases, fed straight to niceAxis. Marks
// are turned into QPointF lists so that one comparison covers their coordinates, their count and
// their order.
QList<QPointF> points(const std::vector<PlotPoint>& in)
{
    QList<QPointF> out;
    for (const PlotPoint& p : in)
        out << QPointF(p.x, p.y);
    return out;
}

}  // namespace

class TestNotebookPlot : public QObject {
    Q_OBJECT
private slots:
    void roundsAxes_data();
    void roundsAxes();
    void plotsOutputsAgainstInput();
    void plotsSecondAgainstFirstOnlyAtCascadeLevel();
};

// clang-format off
void TestNotebookPlot::roundsAxes_data() {
    QTest::addColumn<double>("low");
    QTest::addColumn<double>("high");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<double>("axisLow");
    QTest::addColumn<double>("axisHigh");
    QTest::addColumn<double>("step");
    QTest::newRow("input range") << 0.0 << 50.0 << 10 << 0.0 << 50.0 << 5.0;
    QTest::newRow("negative values") << -3.0 << 20.0 << 6 << -5.0 << 20.0 << 5.0;
    // Equal ends still give an axis one step long, 7 to 8, so its length is not zero.
    QTest::newRow("one value") << 7.0 << 7.0 << 6 << 7.0 << 8.0 << 1.0;
    // The range spans 65535; with a step of 20000 the ends move outwards to two steps on each side
    // of zero.
    QTest::newRow("whole 16-bit range") << -32768.0 << 32767.0 << 6 << -40000.0 << 40000.0 << 20000.0;
    // A span of 2 over 6 ticks would suggest a step of a third, but the step stays at 1.
    QTest::newRow("small range keeps whole steps") << 1.0 << 3.0 << 6 << 1.0 << 3.0 << 1.0;
    // The ends may come in either order: 9 and 1 give a rising axis, widened to multiples of 2.
    QTest::newRow("reversed ends") << 9.0 << 1.0 << 6 << 0.0 << 10.0 << 2.0;
}
// clang-format on

void TestNotebookPlot::roundsAxes()
{
    QFETCH(double, low);
    QFETCH(double, high);
    QFETCH(int, ticks);
    QFETCH(double, axisLow);
    QFETCH(double, axisHigh);
    QFETCH(double, step);
    const PlotAxis axis = niceAxis(low, high, ticks);
    QCOMPARE(axis.low, axisLow);
    QCOMPARE(axis.high, axisHigh);
    QCOMPARE(axis.step, step);
}

void TestNotebookPlot::plotsOutputsAgainstInput()
{
    Notebook notebook;
    // Runs repeated with the same results add no marks.
    play(notebook,
         {run(5, "10", "20"), run(10, "impossibile", "impossibile"), run(20, "-3", "impossibile"),
          run(30, "", "Output"), run(5, "10", "20"), run(10, "impossibile", "impossibile"), run(5, "10", "21")});
    const SectionPlot plot = plotSection(notebook.currentSection());

    // Input 30 is absent from both lists, since an empty display and the text "Output" are not
    // numbers. The last run repeats 10 on output 1, so it adds only the mark (5, 21) for output 2.
    QCOMPARE(points(plot.outputs[0]), (QList<QPointF>{{5, 10}, {20, -3}}));
    QCOMPARE(points(plot.outputs[1]), (QList<QPointF>{{5, 20}, {5, 21}}));
    // QVERIFY leaves the test on failure, so the optional is read below only when it holds a
    // level.
    QVERIFY(plot.impossibleLevel);
    const double band = *plot.impossibleLevel;
    QCOMPARE(points(plot.impossible[0]), (QList<QPointF>{{10, band}}));
    QCOMPARE(points(plot.impossible[1]), (QList<QPointF>{{10, band}, {20, band}}));
    // The marks lie inside the axis, below every number shown.
    QVERIFY(plot.valueAxis.low < band && band < -3);
    QVERIFY(plot.valueAxis.high >= 20);
    // The input axis keeps the full range 0 to 50 although the runs only reach from 5 to 30.
    QCOMPARE(plot.inputAxis.low, 0.0);
    QCOMPARE(plot.inputAxis.high, 50.0);
    QVERIFY(!plot.cascade);

    Notebook plain;
    play(plain, {run(5, "10", "20")});
    QVERIFY(!plotSection(plain.currentSection()).impossibleLevel);
}

void TestNotebookPlot::plotsSecondAgainstFirstOnlyAtCascadeLevel()
{
    Notebook notebook;
    play(notebook, {run(5, "10", "20", "", "", "livello3"), run(6, "impossibile", "4", "", "", "livello3"),
                    run(7, "12", "-30", "", "", "livello3"), run(5, "10", "20", "", "", "livello3")});
    const SectionPlot plot = plotSection(notebook.currentSection());
    QVERIFY(plot.cascade);
    // The horizontal value is output 1, not the input. The run at input 6 has no number there, so
    // its 4 has no partner and makes no mark.
    QCOMPARE(points(plot.secondAgainstFirst), (QList<QPointF>{{10, 20}, {12, -30}}));
    QVERIFY(plot.firstAxis.low <= 10 && plot.firstAxis.high >= 12);
    QVERIFY(plot.secondAxis.low <= -30 && plot.secondAxis.high >= 20);
}

QTEST_APPLESS_MAIN(TestNotebookPlot)
#include "test_notebook_plot.moc"
