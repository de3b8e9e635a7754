// Which pupil's action raises which of the machine's events, and a whole game
// at the four levels played through the widgets.
#include <functional>

#include <QAbstractItemView>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyleHints>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTimer>

#include "model/tutor_lines.h"
#include "tests/ui/window_fixture.h"
#include "ui/machine/machine_widgets.h"

using namespace rz47;
using namespace rz47::test;

using Action = std::function<void(WindowFixture&)>;
Q_DECLARE_METATYPE(Action)

namespace {

QStringList gearPickedByTutor()
{
    QStringList calls;
    for (const TutorRequest& request : kGearPickedRequests)
        calls << (request.kind == TutorRequest::Kind::speak
                      ? speech(request.text)
                      : QStringLiteral("play ") +
                            QString::fromUtf8(request.text.data(), qsizetype(request.text.size())));
    return calls;
}

QStringList gearLoad(const char* file)
{
    return {QStringLiteral("load %1").arg(QLatin1String(file)), QStringLiteral("goto 1"), QStringLiteral("stop")};
}

// Opens the list and clicks the entry, as a pupil does with the mouse.
bool pickWithMouse(QComboBox* box, int entry)
{
    box->showPopup();
    QAbstractItemView* list = box->view();
    if (!QTest::qWaitForWindowExposed(list->window()))
        return false;
    const QPoint at = list->visualRect(list->model()->index(entry, 0)).center();
    // The list ignores a release that comes too soon after it opened, which
    // would be the release of the click that opened it.
    QTest::qWait(QApplication::doubleClickInterval() + 20);
    QTest::mouseMove(list->viewport(), at);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    return !list->isVisible();
}

// Whether the text cursor blinks in `box`'s field: the field drawn alike or
// not over one and a half blinks.
bool caretBlinks(QComboBox* box)
{
    const QImage first = box->lineEdit()->grab().toImage();
    const int period = QGuiApplication::styleHints()->cursorFlashTime();
    for (int waited = 0; waited < period * 3 / 2; waited += period / 10) {
        QTest::qWait(period / 10);
        if (box->lineEdit()->grab().toImage() != first)
            return true;
    }
    return false;
}

QPoint handleCentre(QSlider* slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.subControls = QStyle::SC_All;
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.singleStep = slider->singleStep();
    option.pageStep = slider->pageStep();
    option.tickPosition = slider->tickPosition();
    option.tickInterval = slider->tickInterval();
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

// The slider's click without moving it: a press and release on its handle.
void clickHandle(QSlider* slider) { QTest::mouseClick(slider, Qt::LeftButton, {}, handleCentre(slider)); }

// The mouse moving over a widget, no button held.
void mouseOver(QWidget* widget, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void keys(QWidget* widget, Qt::Key key, int times)
{
    for (int i = 0; i < times; ++i)
        QTest::keyClick(widget, key);
}

}  // namespace

class WindowEventsTest : public QObject {
    Q_OBJECT

private slots:
    void pupilActions_data();
    void pupilActions();
    void programTextsRaiseNothing();
    void boxesOpenWhereClicked();
    void caretOnlyWhenTyping();
    void noticeOverTheHint();
    void wholeGame();
    void esciEndsAtOnce();
};

// clang-format off
void WindowEventsTest::pupilActions_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QStringList>("tutor");
    QTest::addColumn<QStringList>("movie");
    QTest::addColumn<QStringList>("beeps");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("out1");
    QTest::addColumn<QString>("in1");

    const QString output = QStringLiteral("Output");
    const QString input = QStringLiteral("Input");
    const QString initialLevel = QStringLiteral("   Livello");
    const QStringList none;

    QTest::newRow("Combo2 picked with the keys")
        << Action([](WindowFixture& f) { QTest::keyClick(f.control("Combo2"), Qt::Key_Down); })
        << QStringList{speech(kLevelPickedLine)} << none << none << "livello1" << "" << input;
    QTest::newRow("Combo2 picked with the mouse")
        << Action([](WindowFixture& f) { QVERIFY(pickWithMouse(f.control<QComboBox>("Combo2"), 3)); })
        << QStringList{speech(kLevelPickedLine)} << none << none << "livello4" << "" << input;
    QTest::newRow("Combo2 typed: no event, only its text")
        << Action([](WindowFixture& f) {
               QLineEdit* text = f.control<QComboBox>("Combo2")->lineEdit();
               text->selectAll();
               QTest::keyClicks(text, "livello2");
           })
        << none << none << none << "livello2" << output << input;
    QTest::newRow("Combo1 typed: a Change at each key")
        << Action([](WindowFixture& f) {
               QLineEdit* text = f.control<QComboBox>("Combo1")->lineEdit();
               text->selectAll();
               QTest::keyClicks(text, "blu");
           })
        << none << gearLoad("b.swf") + gearLoad("bl.swf") + gearLoad("blu.swf") << none << initialLevel << ""
        << "";
    QTest::newRow("Combo1 picked with the mouse")
        << Action([](WindowFixture& f) { QVERIFY(pickWithMouse(f.control<QComboBox>("Combo1"), 1)); })
        << gearPickedByTutor() << gearLoad("verde.swf") << none << initialLevel << "" << "";
    QTest::newRow("Combo1 picked with the keys")
        << Action([](WindowFixture& f) { QTest::keyClick(f.control("Combo1"), Qt::Key_Down); })
        << gearPickedByTutor() << gearLoad("rosso.swf") << none << initialLevel << "" << "";
    // A move by the keys sets the input like a click: the display shows the
    // value the next experiment will use, and the first time Bix speaks.
    QTest::newRow("Slider1 moved with the keys")
        << Action([](WindowFixture& f) { QTest::keyClick(f.control("Slider1"), Qt::Key_Right); })
        << QStringList{speech(kFirstInputLine)} << none << none << initialLevel << "" << "1";
    QTest::newRow("Slider1 moved with the wheel")
        << Action([](WindowFixture& f) {
               QWidget* slider = f.control("Slider1");
               const QPoint at = slider->rect().center();
               QWheelEvent wheel(at, slider->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                                 Qt::NoModifier, Qt::NoScrollPhase, false);
               QCoreApplication::sendEvent(slider, &wheel);
           })
        << QStringList{speech(kFirstInputLine)} << none << none << initialLevel << ""
        << QString::number(QApplication::wheelScrollLines());
    QTest::newRow("Slider1 clicked")
        << Action([](WindowFixture& f) { clickHandle(f.control<QSlider>("Slider1")); })
        << QStringList{speech(kFirstInputLine)} << none << none << initialLevel << output << "0";
    QTest::newRow("mouse over Slider1")
        << Action([](WindowFixture& f) {
               auto* slider = f.control<QSlider>("Slider1");
               mouseOver(slider, handleCentre(slider) + QPoint(30, 0));
           })
        << none << none << none << initialLevel << output << "0";
    QTest::newRow("exp before the input is set")
        << Action([](WindowFixture& f) { QTest::mouseClick(f.control("exp"), Qt::LeftButton); })
        << none << none << none << initialLevel << output << input;
    QTest::newRow("cmbm clicked")
        << Action([](WindowFixture& f) { QTest::mouseClick(f.control("cmbm"), Qt::LeftButton); })
        << none << none << QStringList{"beep 300 100"} << initialLevel << output << input;
    QTest::newRow("cmbm pressed with the space bar")
        << Action([](WindowFixture& f) { QTest::keyClick(f.control("cmbm"), Qt::Key_Space); })
        << none << none << QStringList{"beep 300 100"} << initialLevel << output << input;
}
// clang-format on

void WindowEventsTest::pupilActions()
{
    QFETCH(Action, action);
    QFETCH(QStringList, tutor);
    QFETCH(QStringList, movie);
    QFETCH(QStringList, beeps);
    QFETCH(QString, level);
    QFETCH(QString, out1);
    QFETCH(QString, in1);

    WindowFixture f;
    QVERIFY(f.start());
    f.tutor.calls.clear();
    action(f);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(f.tutor.calls, tutor);
    QCOMPARE(f.movie.calls, movie);
    QCOMPARE(f.beeper.calls, beeps);
    QCOMPARE(QString::fromStdString(f.machine.screen().level), level);
    QCOMPARE(f.control<CaptionLabel>("out1")->text(), out1);
    QCOMPARE(f.control<CaptionLabel>("in1")->text(), in1);
}

// Texts and values the machine itself sets (a record loaded, say) reach the
// controls without raising their events a second time.
void WindowEventsTest::programTextsRaiseNothing()
{
    WindowFixture f;
    QVERIFY(f.start());
    f.tutor.calls.clear();

    f.machine.combo1Change(Controls{"livello2", "verde", 20});
    restore(f.machine, [&](MachineState&, DisplayTexts& d) { d.out1 = "5"; });
    f.window->render();

    QCOMPARE(f.movie.calls, gearLoad("verde.swf"));
    QVERIFY(f.tutor.calls.isEmpty());
    QCOMPARE(f.control<QComboBox>("Combo1")->currentText(), QStringLiteral("verde"));
    QCOMPARE(f.control<QComboBox>("Combo2")->currentText(), QStringLiteral("livello2"));
    QCOMPARE(f.control<QSlider>("Slider1")->value(), 20);
    QCOMPARE(f.control<CaptionLabel>("out1")->text(), QStringLiteral("5"));
    QCOMPARE(f.control<CaptionLabel>("out1")->colour(), QColor(0, 255, 0));

    // The list follows a text the program set: the next key moves on from it.
    QTest::keyClick(f.control("Combo1"), Qt::Key_Down);
    QCOMPARE(f.control<QComboBox>("Combo1")->currentText(), QStringLiteral("blu"));
    // Leaving a box after typing a list entry's text is no pick.
    f.tutor.calls.clear();
    QLineEdit* text = f.control<QComboBox>("Combo2")->lineEdit();
    text->selectAll();
    QTest::keyClicks(text, "livello3");
    f.control("Slider1")->setFocus();
    QVERIFY(f.tutor.calls.isEmpty());
    QCOMPARE(f.control<QComboBox>("Combo2")->count(), 4);
}

// A click on the text of either box opens its list and puts no cursor in
// it; Alt with a letter types nothing; a typed text that is no entry is
// shown as not chosen, and Return on it opens the list, while Return on a
// typed entry is the pick of that entry.
void WindowEventsTest::boxesOpenWhereClicked()
{
    WindowFixture f;
    QVERIFY(f.start());
    for (const char* name : {"Combo2", "Combo1"}) {
        auto* box = f.control<TextCombo>(name);
        const QString before = box->currentText();
        // The press opens the list; the release of the same click comes to
        // the list, which the window system has given the mouse: over an
        // entry it picks nothing, beside the entries it closes nothing.
        f.tutor.calls.clear();
        const QPoint at = box->lineEdit()->rect().center();
        const QPointF screen = box->lineEdit()->mapToGlobal(QPointF(at));
        QAbstractItemView* list = box->view();
        const QPointF entry = list->visualRect(list->model()->index(1, 0)).center();
        for (QWidget* under : {list->viewport(), list->parentWidget()}) {
            QTest::mousePress(box->lineEdit(), Qt::LeftButton, {}, at);
            QVERIFY2(list->isVisible(), name);
            const QPointF there = under == list->viewport() ? entry : QPointF(1, 1);
            QMouseEvent over(QEvent::MouseMove, there, screen, Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(under, &over);
            QMouseEvent release(QEvent::MouseButtonRelease, there, screen, Qt::LeftButton, Qt::NoButton, {});
            QApplication::sendEvent(under, &release);
            QVERIFY2(list->isVisible(), name);
            box->hidePopup();
            QTRY_VERIFY(!list->isVisible());
        }
        QVERIFY(f.tutor.calls.isEmpty());
        QCOMPARE(box->currentText(), before);

        box->setFocus();
        box->lineEdit()->selectAll();
        QTest::keyClick(box->lineEdit(), Qt::Key_Q, Qt::AltModifier);
        QCOMPARE(box->currentText(), before);
        QVERIFY(!box->unlisted());
    }

    auto* gear = f.control<TextCombo>("Combo1");
    gear->setFocus();
    gear->lineEdit()->selectAll();
    QTest::keyClicks(gear->lineEdit(), "rossx");
    QVERIFY(gear->unlisted());
    QVERIFY(gear->lineEdit()->font().italic());
    QCOMPARE(QString::fromStdString(f.machine.screen().hint), q(std::string(kUnlistedGearHint)));
    f.tutor.calls.clear();
    QTest::keyClick(gear->lineEdit(), Qt::Key_Return);
    QVERIFY(gear->view()->isVisible());
    QVERIFY(f.tutor.calls.isEmpty());
    gear->hidePopup();
    QTRY_VERIFY(!gear->view()->isVisible());

    QTest::keyClick(gear->lineEdit(), Qt::Key_Backspace);
    QTest::keyClick(gear->lineEdit(), Qt::Key_O);
    QVERIFY(!gear->unlisted());
    QCOMPARE(QString::fromStdString(f.machine.screen().hint), QString());
    QTest::keyClick(gear->lineEdit(), Qt::Key_Return);
    QCOMPARE(f.tutor.calls, gearPickedByTutor());
}

// A notice answers an action the machine does not see: it stays on the
// line over the machine's hint through every redraw that is no event of the
// pupil's, and the pupil's next event brings the hint back.
void WindowEventsTest::noticeOverTheHint()
{
    WindowFixture f;
    QVERIFY(f.start());
    auto* line = f.control<QLabel>("hint");
    f.control<QPushButton>("exp")->click();
    QCOMPARE(line->text(), q(std::string(kNoInputHint)));
    const QString notice = QStringLiteral("Quaderno consegnato: rossi-anna.rz47q");
    f.window->showNotice(notice);
    QCOMPARE(line->text(), notice);
    f.window->tick();
    f.window->render();
    QCOMPARE(line->text(), notice);
    f.control<QPushButton>("exp")->click();
    QCOMPARE(line->text(), q(std::string(kNoInputHint)));
}

// A box is a list to the mouse: picked from its list with clicks, it shows
// no text cursor; a key makes it a field to type in again.
void WindowEventsTest::caretOnlyWhenTyping()
{
    WindowFixture f;
    QVERIFY(f.start());
    for (const char* name : {"Combo2", "Combo1"}) {
        auto* box = f.control<TextCombo>(name);
        QTest::mouseClick(box->lineEdit(), Qt::LeftButton, {}, box->lineEdit()->rect().center());
        QAbstractItemView* list = box->view();
        QVERIFY(QTest::qWaitForWindowExposed(list->window()));
        const QPoint entry = list->visualRect(list->model()->index(1, 0)).center();
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        QTest::mouseMove(list->viewport(), entry);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(box->currentIndex(), 1);
        QVERIFY2(box->hasFocus(), name);
        QVERIFY2(!caretBlinks(box), name);

        const QString picked = box->currentText();
        QTest::keyClick(box, Qt::Key_End);
        QVERIFY2(caretBlinks(box), name);
        QTest::keyClick(box, Qt::Key_X);
        QCOMPARE(box->currentText(), picked + "x");
    }
}

void WindowEventsTest::wholeGame()
{
    WindowFixture f;
    // The hidden table the machine draws at start-up, clock digit 3 (so
    // mechanism 3 and channel 1's cell (3, 3) holding 5), and then the cells
    // of channel 2 at levels 2, 3 and 4: (1, 1) = 4, (2, 2) = 9, (2, 1) = 8.
    const int table[4][4] = {{4, 5, 6, 7}, {8, 9, 1, 2}, {3, 4, 5, 6}, {7, 8, 9, 1}};
    for (const auto& row : table)
        for (int value : row)
            f.random.draws.push_back(drawFor(value));
    f.random.draws.insert(f.random.draws.end(), {0.1, 0.1, 0.9, 0.9, 0.6, 0.3});
    QVERIFY(f.start());
    QCOMPARE(f.machine.state().mechanism, i16{3});

    auto* level = f.control<QComboBox>("Combo2");
    auto* gear = f.control<QComboBox>("Combo1");
    auto* slider = f.control<QSlider>("Slider1");
    QWidget* exp = f.control("exp");

    const struct Step {
        const char* what;
        Action action;
        const char* out1;
        const char* out2;
        const char* in1;
    } steps[] = {
        {"exp before any input", [&](WindowFixture&) { QTest::mouseClick(exp, Qt::LeftButton); }, "Output", "Output",
         "Input"},
        {"level 1", [&](WindowFixture&) { QTest::keyClick(level, Qt::Key_Down); }, "", "", "Input"},
        {"rosso", [&](WindowFixture&) { QVERIFY(pickWithMouse(gear, 0)); }, "", "", ""},
        {"input 10", [&](WindowFixture&) { keys(slider, Qt::Key_PageUp, 2); }, "", "", "10"},
        {"input shown", [&](WindowFixture&) { clickHandle(slider); }, "", "", "10"},
        {"level 1 experiment", [&](WindowFixture&) { QTest::mouseClick(exp, Qt::LeftButton); }, "5", "15", "10"},
        {"input 2", [&](WindowFixture&) { keys(slider, Qt::Key_Left, 8); }, "", "", "2"},
        {"mouse over the slider", [&](WindowFixture&) { mouseOver(slider, handleCentre(slider)); }, "", "", "2"},
        {"impossible subtraction", [&](WindowFixture&) { QTest::mouseClick(exp, Qt::LeftButton); }, "impossibile", "7",
         "2"},
        {"level 2", [&](WindowFixture&) { QTest::keyClick(level, Qt::Key_Down); }, "", "", "2"},
        {"rosso at level 2", [&](WindowFixture&) { QVERIFY(pickWithMouse(gear, 0)); }, "", "", ""},
        {"input shown again", [&](WindowFixture&) { clickHandle(slider); }, "", "", "2"},
        {"level 2 experiment", [&](WindowFixture&) { QTest::mouseClick(exp, Qt::LeftButton); }, "7", "6", "2"},
        {"level 3", [&](WindowFixture&) { QTest::keyClick(level, Qt::Key_Down); }, "", "", "2"},
        {"rosso at level 3", [&](WindowFixture&) { QVERIFY(pickWithMouse(gear, 0)); }, "", "", ""},
        {"input 12",
         [&](WindowFixture&) {
             keys(slider, Qt::Key_PageUp, 2);
             clickHandle(slider);
         },
         "", "", "12"},
        {"cascade", [&](WindowFixture&) { QTest::mouseClick(exp, Qt::LeftButton); }, "7", "2", "12"},
        {"level 4", [&](WindowFixture&) { QTest::keyClick(level, Qt::Key_Down); }, "", "", "12"},
        {"blu at level 4",
         [&](WindowFixture&) {
             QVERIFY(pickWithMouse(gear, 2));
             clickHandle(slider);
         },
         "", "", "12"},
        {"odd second: crossed", [&](WindowFixture&) { QTest::mouseClick(exp, Qt::LeftButton); }, "20", "17", "12"},
        {"even second: direct",
         [&](WindowFixture& g) {
             g.clock.whenEmpty = "10:20:34";
             QTest::mouseClick(exp, Qt::LeftButton);
         },
         "17", "20", "12"},
        {"new mechanism 4", [&](WindowFixture&) { QTest::mouseClick(f.control("cmbm"), Qt::LeftButton); }, "17", "20",
         "12"},
        {"mechanism 4 subtracts", [&](WindowFixture&) { QTest::mouseClick(exp, Qt::LeftButton); }, "7", "4", "12"},
    };

    for (const Step& step : steps) {
        step.action(f);
        if (QTest::currentTestFailed())
            QFAIL(step.what);
        const auto sayWhere = qScopeGuard([&] {
            if (QTest::currentTestFailed())
                qWarning("after the step \"%s\"", step.what);
        });
        QCOMPARE(f.control<CaptionLabel>("out1")->text(), QLatin1String(step.out1));
        QCOMPARE(f.control<CaptionLabel>("out2")->text(), QLatin1String(step.out2));
        QCOMPARE(f.control<CaptionLabel>("in1")->text(), QLatin1String(step.in1));
    }

    // Seven experiments passed the guard, each with its beep; the comments of
    // the sixth and seventh are the tutor's animation.
    QCOMPARE(f.beeper.calls.count(QStringLiteral("beep 400 100")), 7);
    QCOMPARE(f.beeper.calls.count(QStringLiteral("beep 300 100")), 1);
    QCOMPARE(f.tutor.calls.count(speech(kFirstInputLine)), 1);
    QCOMPARE(f.tutor.calls.count(QStringLiteral("play processing")), 2);
    QCOMPARE(f.movie.calls.count(QStringLiteral("play")), 7);
    // The blue gear's colours on the displays and boxes.
    QCOMPARE(f.control<CaptionLabel>("out2")->colour(), QColor(0, 0, 255));
    QCOMPARE(gear->palette().color(QPalette::Base), QColor(0, 0, 255));
    QCOMPARE(level->palette().color(QPalette::Base), QColor(0, 0, 255));
}

void WindowEventsTest::esciEndsAtOnce()
{
    WindowFixture f;
    QVERIFY(f.start());
    clickHandle(f.control<QSlider>("Slider1"));
    f.beeper.calls.clear();

    QEventLoop loop;
    QTimer::singleShot(0, f.window.get(), [&] { f.window->findChild<QAction*>(QStringLiteral("esci"))->trigger(); });
    QCOMPARE(loop.exec(), 0);
    QVERIFY(f.window->ended());

    // Nothing reaches the machine any more.
    const i16 ticks = f.machine.state().tickCount;
    QTest::mouseClick(f.control("exp"), Qt::LeftButton);
    f.window->tick();
    QVERIFY(f.beeper.calls.isEmpty());
    QCOMPARE(f.machine.state().tickCount, ticks);
    QVERIFY(!f.window->lampTimer().isActive());
}

QTEST_MAIN(WindowEventsTest)
#include "test_window_events.moc"
