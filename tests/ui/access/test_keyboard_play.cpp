// The game played with the keyboard alone: the Tab order, the keys that
// click, the menu bar reached without a mouse, and a whole game at the four
// levels on keys only.
#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenuBar>
#include <QSlider>
#include <QTest>

#include "model/tutor_lines.h"
#include "tests/ui/access/access_keys.h"
#include "tests/ui/window_fixture.h"
#include "ui/machine/machine_widgets.h"

using namespace rz47;
using namespace rz47::test;

namespace {

QString caption(const WindowFixture& f, const char* name) { return f.control<CaptionLabel>(name)->text(); }

}  // namespace

class KeyboardPlayTest : public QObject {
    Q_OBJECT

private slots:
    void tabOrder_data();
    void tabOrder();
    void clickKeys_data();
    void clickKeys();
    void heldKeyClicksOnce();
    void menuBarKeys_data();
    void menuBarKeys();
    void wholeGameOnKeys();
};

// clang-format off
void KeyboardPlayTest::tabOrder_data()
{
    QTest::addColumn<bool>("infoShown");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("visited");

    QTest::newRow("Tab") << false << "Tab" << QStringList{"Combo2", "Combo1", "Slider1", "exp", "cmbm", "Combo2"};
    QTest::newRow("Shift+Tab") << false << "S-Tab"
                               << QStringList{"Combo2", "cmbm", "exp", "Slider1", "Combo1", "Combo2"};
    // The info panel's close box joins the round while the panel is shown.
    QTest::newRow("Tab, info shown") << true << "Tab"
                                     << QStringList{"Combo2", "Combo1", "Slider1", "exp", "cmbm", "Text1", "Combo2"};
}
// clang-format on

void KeyboardPlayTest::tabOrder()
{
    QFETCH(bool, infoShown);
    QFETCH(QString, key);
    QFETCH(QStringList, visited);

    WindowFixture f;
    QVERIFY(f.start());
    if (infoShown)
        f.window->findChild<QAction*>(QStringLiteral("Informazioni"))->trigger();
    f.control("Combo2")->setFocus(Qt::OtherFocusReason);
    QStringList seen = {focusName()};
    for (int i = 1; i < visited.size(); ++i) {
        QVERIFY(typeKeys(f.window.get(), key));
        seen << focusName();
    }
    QCOMPARE(seen, visited);
}

// Each key on the control that has the focus, after the slider was set to 7
// and, where `armed`, clicked once (so exp can run).
// clang-format off
void KeyboardPlayTest::clickKeys_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("armed");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("beeps");
    QTest::addColumn<QString>("in1");
    QTest::addColumn<bool>("spoke");

    const QStringList none;
    const QStringList experiment = {"beep 400 100"};
    QTest::newRow("Space on the slider is its click") << "Slider1" << false << "Space" << none << "7" << true;
    QTest::newRow("Return on the slider is its click") << "Slider1" << false << "Return" << none << "7" << true;
    QTest::newRow("keypad Enter on the slider") << "Slider1" << false << "Enter" << none << "7" << true;
    QTest::newRow("an arrow on the slider sets the input") << "Slider1" << false << "Right" << none << "8"
                                                           << true;
    QTest::newRow("Return on exp") << "exp" << true << "Return" << experiment << "7" << false;
    QTest::newRow("Space on exp") << "exp" << true << "Space" << experiment << "7" << false;
    QTest::newRow("keypad Enter on exp") << "exp" << true << "Enter" << experiment << "7" << false;
    QTest::newRow("Return on exp, not armed") << "exp" << false << "Return" << none << "Input" << false;
    QTest::newRow("Return on cmbm") << "cmbm" << false << "Return" << QStringList{"beep 300 100"} << "Input"
                                    << false;
}
// clang-format on

void KeyboardPlayTest::clickKeys()
{
    QFETCH(QString, control);
    QFETCH(bool, armed);
    QFETCH(QString, keys);
    QFETCH(QStringList, beeps);
    QFETCH(QString, in1);
    QFETCH(bool, spoke);

    WindowFixture f;
    QVERIFY(f.start());
    auto* slider = f.control<InputSlider>("Slider1");
    // Set as the program sets it, which is no move of the pupil's.
    rz47::Controls controls = f.machine.state().controls;
    controls.slider = 7;
    f.machine.setControls(controls);
    f.window->render();
    QCOMPARE(slider->value(), 7);
    if (armed)
        emit slider->clicked();
    f.tutor.calls.clear();
    f.control(qPrintable(control))->setFocus(Qt::TabFocusReason);
    QVERIFY(typeKeys(f.window.get(), keys));

    QCOMPARE(f.beeper.calls, beeps);
    QCOMPARE(caption(f, "in1"), in1);
    QCOMPARE(f.tutor.calls.contains(speech(kFirstInputLine)), spoke);
}

void KeyboardPlayTest::heldKeyClicksOnce()
{
    WindowFixture f;
    QVERIFY(f.start());
    QTest::keyClick(f.control("Slider1"), Qt::Key_Space);
    QWidget* exp = f.control("exp");
    exp->setFocus(Qt::TabFocusReason);
    QKeyEvent first(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(exp, &first);
    for (int i = 0; i < 5; ++i) {
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(exp, &repeat);
    }
    QCOMPARE(f.beeper.calls, QStringList{"beep 400 100"});
}

// The menu bar from the keyboard: a lone Alt or F10 highlights "file", the
// arrows and Return do the rest, and the focus comes back to the slider.
// clang-format off
void KeyboardPlayTest::menuBarKeys_data()
{
    QTest::addColumn<bool>("alt");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QStringList>("tutor");
    QTest::addColumn<bool>("infoShown");

    const QStringList none;
    for (bool alt : {false, true}) {
        const char* how = alt ? "Alt, " : "F10, ";
        QTest::newRow(qPrintable(how + QStringLiteral("Informazioni")))
            << alt << "Right Right Return" << none << true;
        QTest::newRow(qPrintable(how + QStringLiteral("Bix, Mostra")))
            << alt << "Right Down Return" << QStringList{"showTutor"} << false;
        QTest::newRow(qPrintable(how + QStringLiteral("Bix, Nascondi")))
            << alt << "Right Return Down Return" << QStringList{"hideTutor"} << false;
        QTest::newRow(qPrintable(how + QStringLiteral("Escape"))) << alt << "Escape" << none << false;
    }
}
// clang-format on

void KeyboardPlayTest::menuBarKeys()
{
    QFETCH(bool, alt);
    QFETCH(QString, keys);
    QFETCH(QStringList, tutor);
    QFETCH(bool, infoShown);

    WindowFixture f;
    QVERIFY(f.start());
    f.tutor.calls.clear();
    QMenuBar* bar = f.window->menuBar();
    const QImage unmarked = bar->grab().toImage();
    if (alt)
        tapAlt(f.window.get());
    else
        QVERIFY(typeKeys(f.window.get(), "F10"));
    QVERIFY(bar->hasFocus());
    QVERIFY(bar->activeAction());
    QCOMPARE(bar->activeAction()->text(), QStringLiteral("file"));
    // The title is marked where the pupil can see it.
    const QImage marked = bar->grab().toImage();
    const QRect title = bar->actionGeometry(bar->activeAction());
    int changed = 0;
    for (int y = title.top(); y <= title.bottom(); ++y)
        for (int x = title.left(); x <= title.right(); ++x)
            changed += marked.pixel(x, y) != unmarked.pixel(x, y);
    QVERIFY2(changed > title.width() * title.height() / 3, qPrintable(QString::number(changed)));

    QVERIFY(typeKeys(f.window.get(), keys));
    QCOMPARE(f.tutor.calls, tutor);
    QCOMPARE(f.control("Frame1")->isVisible(), infoShown);
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(focusName(), QStringLiteral("Combo2"));
}

// The same game as the mouse one of the window tests, on keys only: each
// step's keys start from where the last step left the focus.
void KeyboardPlayTest::wholeGameOnKeys()
{
    WindowFixture f;
    const int table[4][4] = {{4, 5, 6, 7}, {8, 9, 1, 2}, {3, 4, 5, 6}, {7, 8, 9, 1}};
    for (const auto& row : table)
        for (int value : row)
            f.random.draws.push_back(drawFor(value));
    f.random.draws.insert(f.random.draws.end(), {0.1, 0.1, 0.9, 0.9, 0.6, 0.3});
    QVERIFY(f.start());
    QCOMPARE(focusName(), QStringLiteral("Combo2"));

    const struct Step {
        const char* what;
        const char* keys;
        const char* out1;
        const char* out2;
        const char* in1;
        const char* clock = nullptr;  // the time the clock says from this step on
    } steps[] = {
        {"level 1", "Down", "", "", "Input"},
        {"rosso", "Tab Down", "", "", ""},
        {"input 10", "Tab PgUp*2", "", "", "10"},
        {"input shown", "Return", "", "", "10"},
        {"level 1 experiment", "Tab Return", "5", "15", "10"},
        {"input 2", "S-Tab Left*8", "", "", "2"},
        {"input 2 shown", "Space", "", "", "2"},
        {"impossible subtraction", "Tab Space", "impossibile", "7", "2"},
        {"level 2", "S-Tab*3 Down", "", "", "2"},
        {"rosso again from its list", "Tab F4 Return", "", "", ""},
        {"input shown again", "Tab Return", "", "", "2"},
        {"level 2 experiment", "Tab Return", "7", "6", "2"},
        {"level 3", "S-Tab*3 Down", "", "", "2"},
        {"rosso at level 3", "Tab F4 Return", "", "", ""},
        {"input 12", "Tab PgUp*2 Return", "", "", "12"},
        {"cascade", "Tab Return", "7", "2", "12"},
        {"level 4", "S-Tab*3 Down", "", "", "12"},
        {"blu from the list", "Tab F4 Down Down Return Tab Return", "", "", "12"},
        {"odd second: crossed", "Tab Return", "20", "17", "12"},
        {"even second: direct", "Return", "17", "20", "12", "10:20:34"},
        {"new mechanism 4", "Tab Return", "17", "20", "12"},
        {"mechanism 4 subtracts", "S-Tab Enter", "7", "4", "12"},
    };
    for (const Step& step : steps) {
        const QString where = QString::fromLatin1(step.what);
        if (step.clock)
            f.clock.whenEmpty = step.clock;
        QVERIFY2(typeKeys(f.window.get(), QString::fromLatin1(step.keys)), qPrintable(where));
        QVERIFY2(!QApplication::activePopupWidget(), qPrintable(where + ": a list is still open"));
        const QString shown = caption(f, "out1") + " | " + caption(f, "out2") + " | " + caption(f, "in1");
        QCOMPARE(shown, QString::fromLatin1(step.out1) + " | " + step.out2 + " | " + step.in1);
    }
    QCOMPARE(QString::fromStdString(f.machine.screen().level), QStringLiteral("livello4"));
    QCOMPARE(QString::fromStdString(f.machine.screen().gear), QStringLiteral("blu"));
    QCOMPARE(f.beeper.calls.count(QStringLiteral("beep 400 100")), 7);
    QCOMPARE(f.tutor.calls.count(speech(kFirstInputLine)), 1);
}

QTEST_MAIN(KeyboardPlayTest)
#include "test_keyboard_play.moc"
