// What assistive technology reads of the machine: the controls' Italian names
// and descriptions, and the displays' captions as they change.
#include <QAccessible>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include "tests/ui/access/access_keys.h"
#include "tests/ui/window_fixture.h"
#include "ui/access/access_support.h"
#include "ui/machine/control_table.h"
#include "ui/tutor/balloon_window.h"
#include "ui/machine/machine_widgets.h"

using namespace rz47;
using namespace rz47::test;

namespace {

QAccessibleInterface* accessibleOf(const WindowFixture& f, const char* name)
{
    return QAccessible::queryAccessibleInterface(f.control(name));
}

}  // namespace

class AccessNamesTest : public QObject {
    Q_OBJECT

private slots:
    void controlNames_data();
    void controlNames();
    void everyControlIsDescribed();
    void displaysReadTheirCaptions();
    void captionChangesAreAnnounced();
    void tutorBalloonIsRead();
};

// clang-format off
void AccessNamesTest::controlNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");

    QTest::newRow("Combo2") << "livello" << QAccessible::ComboBox;
    QTest::newRow("Combo1") << "ingranaggi" << QAccessible::ComboBox;
    QTest::newRow("Slider1") << "valore di ingresso" << QAccessible::Slider;
    QTest::newRow("exp") << "esperimento" << QAccessible::Button;
    QTest::newRow("cmbm") << "cambia meccanismo di calcolo" << QAccessible::Button;
    QTest::newRow("in1") << "ingresso" << QAccessible::StaticText;
    QTest::newRow("out1") << "risultato 1" << QAccessible::StaticText;
    QTest::newRow("out2") << "risultato 2" << QAccessible::StaticText;
    QTest::newRow("Image1") << "spia 1 del risultato 1" << QAccessible::Graphic;
}
// clang-format on

void AccessNamesTest::controlNames()
{
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);

    WindowFixture f;
    QVERIFY(f.start());
    QWidget* control = f.control(QTest::currentDataTag());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    QVERIFY(accessible);
    QCOMPARE(control->accessibleName(), name);
    QCOMPARE(accessible->role(), role);
    QVERIFY(!accessible->text(QAccessible::Description).isEmpty());
    QCOMPARE(accessible->text(QAccessible::Description), control->accessibleDescription());
    // A combo box reads as its text, with its name beside it.
    if (role != QAccessible::ComboBox)
        QVERIFY2(accessible->text(QAccessible::Name).startsWith(name), qPrintable(accessible->text(QAccessible::Name)));
}

// Every control but the drawing's plain shapes and lines says what it is;
// the info panel's captions read as what they show.
void AccessNamesTest::everyControlIsDescribed()
{
    WindowFixture f;
    QVERIFY(f.start());
    f.window->findChild<QAction*>(QStringLiteral("Informazioni"))->trigger();
    for (const ControlRow& row : controlTable()) {
        const QString name = QString::fromUtf8(row.name.data(), qsizetype(row.name.size()));
        QWidget* control = f.control(qPrintable(name));
        QVERIFY2(control, qPrintable(name));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
        QVERIFY2(accessible, qPrintable(name));
        if (row.kind == ControlKind::shape || row.kind == ControlKind::line)
            continue;
        QVERIFY2(!accessible->text(QAccessible::Name).isEmpty(), qPrintable(name));
        if (row.kind == ControlKind::label && control->accessibleName().isEmpty())
            QCOMPARE(accessible->text(QAccessible::Name), static_cast<CaptionLabel*>(control)->text());
        else
            QVERIFY2(!control->accessibleDescription().isEmpty(), qPrintable(name));
    }
}

void AccessNamesTest::displaysReadTheirCaptions()
{
    WindowFixture f;
    QVERIFY(f.start());
    const struct {
        const char* display;
        const char* before;
        const char* after;  // once the gear is picked, the displays are empty
    } rows[] = {
        {"out1", "risultato 1: Output", "risultato 1"},
        {"out2", "risultato 2: Output", "risultato 2"},
        {"in1", "ingresso: Input", "ingresso"},
    };
    for (const auto& row : rows)
        QCOMPARE(accessibleOf(f, row.display)->text(QAccessible::Name), QString::fromLatin1(row.before));
    QVERIFY(typeKeys(f.window.get(), "Down Tab Down"));
    for (const auto& row : rows) {
        QCOMPARE(accessibleOf(f, row.display)->text(QAccessible::Name), QString::fromLatin1(row.after));
        QCOMPARE(accessibleOf(f, row.display)->text(QAccessible::Value), QString());
    }

    restore(f.machine, [&](MachineState&, DisplayTexts& d) {
        d.out1 = "impossibile";
        d.out2 = "-12";
    });
    f.window->render();
    QCOMPARE(accessibleOf(f, "out1")->text(QAccessible::Name), QStringLiteral("risultato 1: impossibile"));
    QCOMPARE(accessibleOf(f, "out2")->text(QAccessible::Value), QStringLiteral("-12"));
}

// The displays whose caption changed, and only they, tell assistive
// technology, once per change. (Offscreen there is no assistive technology
// to listen; the AT-SPI test hears the real thing.)
void AccessNamesTest::captionChangesAreAnnounced()
{
    WindowFixture f;
    QVERIFY(f.start());
    QVERIFY(typeKeys(f.window.get(), "Down Tab Down Tab PgUp Return"));
    QCOMPARE(f.control<CaptionLabel>("in1")->text(), QStringLiteral("5"));

    QSignalSpy spy(&f.window->access(), &AccessSupport::captionAnnounced);
    const auto announced = [&](const char* name) {
        return std::count_if(spy.begin(), spy.end(), [&](const QList<QVariant>& call) {
            return call.at(0).value<QWidget*>() == f.control(name);
        });
    };
    QVERIFY(typeKeys(f.window.get(), "Tab Return"));
    QVERIFY(!f.control<CaptionLabel>("out1")->text().isEmpty());
    QCOMPARE(announced("out1"), 1);
    QCOMPARE(announced("out2"), 1);
    QCOMPARE(announced("in1"), 0);

    // The same outputs again: nothing new to say.
    spy.clear();
    QVERIFY(typeKeys(f.window.get(), "Return"));
    QCOMPARE(announced("out1"), 0);
    // The slider moved: the outputs are emptied and the input shows the new
    // value, and that is news too.
    QVERIFY(typeKeys(f.window.get(), "S-Tab Right"));
    QCOMPARE(announced("out1"), 1);
    QCOMPARE(announced("in1"), 1);
}

// Bix's balloon fills in word by word; assistive technology gets each whole
// line as soon as it is set.
void AccessNamesTest::tutorBalloonIsRead()
{
    BalloonWindow balloon;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&balloon);
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Bix"));
    for (const QString& line : {QStringLiteral("Ciao, io sono Bix."), QStringLiteral("Adesso scegli un colore")}) {
        balloon.setWords(line);
        balloon.setShown(line.left(4));
        QCOMPARE(accessible->text(QAccessible::Description), line);
    }
}

QTEST_MAIN(AccessNamesTest)
#include "test_access_names.moc"
