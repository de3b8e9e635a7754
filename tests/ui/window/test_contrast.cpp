// The window's two palettes, read back from the widgets as drawn: every text
// against its ground in each state of the gear colour. The high-contrast
// palette holds every pair at 4.5:1 or more and moves nothing; the normal
// one keeps the control table's colours, and holds the boxes' text, whose
// colour the table leaves to the program, at 4.5:1 as well.
#include <string>
#include <vector>

#include <QAction>
#include <QLabel>
#include <QSet>
#include <QTest>

#include "model/palette.h"
#include "tests/ui/window_fixture.h"
#include "ui/machine/machine_widgets.h"

using namespace rz47;
using namespace rz47::test;

namespace {

Rgb rgb(QColor c) { return Rgb{std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue())}; }

struct Pair {
    QString what;
    QColor text;
    QColor ground;
};

// Every text of the window and what lies under it, as the widgets hold them.
std::vector<Pair> pairsShown(const WindowFixture& f)
{
    std::vector<Pair> pairs;
    const QColor window = f.window->machineArea()->palette().color(QPalette::Window);
    const auto fill = [&](const char* shape) { return f.control<ShapeItem>(shape)->fill(); };
    pairs.push_back({"out1", f.control<CaptionLabel>("out1")->colour(), fill("Shape1")});
    pairs.push_back({"out2", f.control<CaptionLabel>("out2")->colour(), fill("Shape4")});
    pairs.push_back({"in1", f.control<CaptionLabel>("in1")->colour(), fill("Shape6")});
    pairs.push_back({"Label8", f.control<CaptionLabel>("Label8")->colour(), window});
    pairs.push_back({"hint", f.control<QLabel>("hint")->palette().color(QPalette::WindowText), window});
    for (const char* box : {"Combo1", "Combo2"}) {
        const QPalette colours = f.control<TextCombo>(box)->lineEdit()->palette();
        pairs.push_back({box, colours.color(QPalette::Text), colours.color(QPalette::Base)});
    }
    for (const char* button : {"exp", "cmbm"}) {
        auto* b = f.control<FlatButton>(button);
        pairs.push_back({button, b->textColour(), b->palette().color(QPalette::Button)});
    }
    auto* frame = f.control<InfoFrame>("Frame1");
    pairs.push_back({"Frame1", frame->palette().color(QPalette::WindowText), frame->back()});
    for (const ControlRow& row : controlTable())
        if (row.parent == "Frame1" && row.kind == ControlKind::label) {
            const QString name = QString::fromLatin1(row.name.data(), qsizetype(row.name.size()));
            pairs.push_back({name, f.control<CaptionLabel>(qPrintable(name))->colour(), frame->back()});
        }
    const QPalette close = f.control<ClickTextBox>("Text1")->palette();
    pairs.push_back({"Text1", close.color(QPalette::Text), close.color(QPalette::Base)});
    return pairs;
}

// Where every control lies; the displays, whose boxes follow their
// captions, by their top-left corners.
QList<QRect> placesOf(const WindowFixture& f)
{
    QList<QRect> places;
    for (const ControlRow& row : controlTable()) {
        const QRect box = f.control(std::string(row.name).c_str())->geometry();
        const bool display = row.name == "out1" || row.name == "out2" || row.name == "in1";
        places << (display ? QRect(box.topLeft(), QSize()) : box);
    }
    return places;
}

}  // namespace

class ContrastTest : public QObject {
    Q_OBJECT

private slots:
    void everyTextAgainstItsGround();
    void normalKeepsTheTablesColours();
};

void ContrastTest::everyTextAgainstItsGround()
{
    WindowFixture f;
    QVERIFY(f.start());
    const QList<QRect> places = placesOf(f);
    QAction* entry = f.window->findChild<QAction*>(QStringLiteral("contrasto alto"));
    QVERIFY(entry && entry->isCheckable() && !entry->isChecked());
    QSet<QString> toldBelow;
    for (const bool high : {false, true}) {
        if (high != entry->isChecked())
            entry->trigger();
        QCOMPARE(f.window->highContrast(), high);
        std::vector<std::string> gears{""};
        gears.insert(gears.end(), kGearTexts.begin(), kGearTexts.end());
        for (const std::string& gear : gears) {
            if (!gear.empty())
                f.machine.combo1Change(Controls{"livello1", gear, 0});
            f.window->render();
            for (const Pair& pair : pairsShown(f)) {
                const double ratio = contrastRatio(rgb(pair.text), rgb(pair.ground));
                const QString where =
                    QStringLiteral("%1 with \"%2\": %3 on %4, %5:1")
                        .arg(pair.what, QString::fromStdString(gear), pair.text.name(), pair.ground.name())
                        .arg(ratio, 0, 'f', 2);
                const bool boxText = pair.what == QLatin1String("Combo1") || pair.what == QLatin1String("Combo2");
                if (high || boxText)
                    QVERIFY2(ratio >= kLeastTextContrast, qPrintable(where));
                const QString seen = pair.what + pair.text.name() + pair.ground.name();
                if (!high && ratio < kLeastTextContrast && !toldBelow.contains(seen))
                    qInfo("normal palette, below AA: %s", qPrintable(where));
                toldBelow.insert(seen);
            }
        }
        // The palette moves nothing.
        QCOMPARE(placesOf(f), places);
    }
    // And back: the colours of the gear in force, the last one picked,
    // return in the normal shades.
    entry->trigger();
    QCOMPARE(f.control<CaptionLabel>("out1")->colour(), toQColor(kGears.back().normal.text));
    QCOMPARE(f.control<ShapeItem>("Shape1")->fill(), toQColor(*findControl("Shape1")->back));
}

void ContrastTest::normalKeepsTheTablesColours()
{
    // The palette the window starts in is the control table's and the core's
    // normal one; the high one changes only what its table names.
    WindowFixture f;
    QVERIFY(f.start());
    for (const Palette::Fixed& changed : palette(Contrast::high).fixed) {
        const ControlRow* row = findControl(changed.control);
        QVERIFY2(row, changed.control.data());
        QWidget* widget = f.control(std::string(changed.control).c_str());
        if (auto* shape = qobject_cast<ShapeItem*>(widget))
            QCOMPARE(shape->fill(), toQColor(*row->back));
        else if (auto* label = qobject_cast<CaptionLabel*>(widget))
            QCOMPARE(label->colour(), toQColor(*row->fore));
        else if (auto* button = qobject_cast<FlatButton*>(widget))
            QCOMPARE(button->textColour(), QColor(Qt::black));
    }
    QCOMPARE(rgb(f.control<CaptionLabel>("out1")->colour()), palette(Contrast::normal).outputText);
    QCOMPARE(rgb(f.control<TextCombo>("Combo2")->lineEdit()->palette().color(QPalette::Base)),
             palette(Contrast::normal).boxBack);
}

QTEST_MAIN(ContrastTest)
#include "test_contrast.moc"
