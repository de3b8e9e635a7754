// Bix in the game: set-up, the introduction, the Bix menu, a missing or
// damaged character file, and the machine's own requests.
#include <QApplication>
#include <QDialog>
#include <QScreen>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTest>

#include "model/machine.h"
#include "model/tutor_lines.h"
#include "tutor/character_file.h"
#include "tutor/speech_script.h"
#include "ui/tutor/balloon_window.h"
#include "tutor/standing_place.h"
#include "ui/tutor/character_window.h"
#include "tutor/introduction.h"
#include "ui/tutor/tutor.h"

using namespace rz47;
using tutor::Request;
using tutor::RequestKind;

namespace {

// These helpers build the requests that tests compare with Agent::requests(). Only a move carries
// coordinates; the others leave them at 0, because the comparison covers whole requests.
Request moveTo(int x, int y) { return {RequestKind::moveTo, x, y, {}}; }
Request show() { return {RequestKind::show, 0, 0, {}}; }
Request hide() { return {RequestKind::hide, 0, 0, {}}; }
Request speak(std::string t) { return {RequestKind::speak, 0, 0, std::move(t)}; }
Request play(std::string t) { return {RequestKind::play, 0, 0, std::move(t)}; }
// The step is part of the request, so a line expected without it would not match one queued for a
// tutorial step.
Request speakFor(TutorStep step, std::string t) { return {RequestKind::speak, 0, 0, std::move(t), step}; }

// Press and release fall on the same point, so the pair is a click and not a drag.
void click(QWidget* w, QPoint at)
{
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at);
}

// A tutor on a clock the test turns, on a 1024 x 768 screen of 15 twips a pixel.
struct Fixture {
    // Declared before the tutor, so it is already set when options() runs in the tutor's
    // initialiser. The clock function reads it through this, so a fixture must stay where it was
    // built.
    std::int64_t clock = 5000;
    Tutor tutor;
    explicit Fixture(const QString& folder = QStringLiteral(RZ47_BIN_DIR)) : tutor(folder, options()) {}
    // Turns off all that would run by itself: the system voice, the agent's own timer and
    // background drawing. Time then passes only when a test moves the clock and calls tick().
    // Tests that need a second tutor take these options, change one value and keep the fixture
    // alive for its clock.
    TutorOptions options()
    {
        TutorOptions o;
        o.agent.clock = [this] { return clock; };
        o.agent.systemVoice = false;
        o.agent.ownTimer = false;
        o.agent.drawInBackground = false;
        o.screenPixels = QSize(1024, 768);
        o.twipsPerPixelX = o.twipsPerPixelY = 15;
        return o;
    }
    // Dereferences the tutor's pointer, which is null until loadTutor() has succeeded, so no test
    // may call this, advance() or untilIdle() before that.
    Agent& agent() { return *tutor.agent(); }
    // Moves time in steps of 20 ms with a tick after each, so the agent sees every stage and not
    // one big jump. A span that is no multiple of 20 is rounded up: 30 ms makes two steps, 40 ms.
    void advance(int ms)
    {
        for (int i = 0; i < ms; i += 20) {
            clock += 20;
            agent().tick();
        }
    }
    // Runs until nothing waits; false if that never happens.
    bool untilIdle(int limitMs = 120000)
    {
        // The limit counts the test's clock, not real time: 120000 ms are at most 6000 ticks. The
        // queue is checked before each step, so the clock stops as soon as it is empty.
        for (int t = 0; t < limitMs && !agent().requests().empty(); t += 20)
            advance(20);
        return agent().requests().empty();
    }
};

}  // namespace

// Most tests load a tutor from the built character file, look at the queue of requests before any
// tick, then turn the clock and look at the two windows. Checking the queue first shows what was
// asked for, and checking the windows afterwards shows what was carried out. Tests with a name
// ending in _data supply the rows for the test of the same name. A few tests use a real timer,
// real windows on the screen or a damaged file instead.
class TestTutor : public QObject {
    Q_OBJECT
private slots:
    void firstPosition_data()
    {
        QTest::addColumn<float>("width");
        QTest::addColumn<float>("height");
        QTest::addColumn<float>("tppX");
        QTest::addColumn<float>("tppY");
        QTest::addColumn<int>("x");
        QTest::addColumn<int>("y");
        QTest::addColumn<bool>("fits");
        // The expected places fit x = width / tppY - 200 and y = height / tppX / 2 - 10. Here
        // 15360 / 15 - 200 = 824 and 11520 / 15 / 2 - 10 = 374.
        QTest::newRow("1024 x 768, 15 twips") << 15360.f << 11520.f << 15.f << 15.f << 824 << 374 << true;
        QTest::newRow("1280 x 1024, 15 twips") << 19200.f << 15360.f << 15.f << 15.f << 1080 << 502 << true;
        // Unequal factors show which one divides which side: the width goes by tppY, 15360 / 10 -
        // 200 = 1336, and the height by tppX, which still gives 374.
        QTest::newRow("factors crossed") << 15360.f << 11520.f << 15.f << 10.f << 1336 << 374 << true;
        // 200.5 - 200 = 0.5 goes to 0, and 25 / 2 - 10 = 2.5 goes to 2. The next row has 1.5 on
        // both axes, which goes up to 2, so neither plain truncation nor rounding halves up passes
        // both rows.
        QTest::newRow("halves go to even") << 200.5f << 25.f << 1.f << 1.f << 0 << 2 << true;
        QTest::newRow("halves go to even, odd side") << 201.5f << 23.f << 1.f << 1.f << 2 << 2 << true;
        // 1000000 / 1 - 200 = 999800 is beyond 32767, the largest signed 16-bit value, so no
        // position comes back at all. The next row does the same with the height.
        QTest::newRow("too wide for 16 bits") << 1.0e6f << 11520.f << 15.f << 1.f << 0 << 0 << false;
        QTest::newRow("too tall for 16 bits") << 15360.f << 2.0e6f << 1.f << 15.f << 0 << 0 << false;
    }

    void firstPosition()
    {
        QFETCH(float, width);
        QFETCH(float, height);
        QFETCH(float, tppX);
        QFETCH(float, tppY);
        QFETCH(int, x);
        QFETCH(int, y);
        QFETCH(bool, fits);
        const auto p = tutor::introductionPosition(width, height, tppX, tppY);
        QCOMPARE(p.has_value(), fits);
        // Without a position there is nothing to dereference, so the zeros in the rows that do not
        // fit are only placeholders.
        if (fits) {
            QCOMPARE(int(p->x), x);
            QCOMPARE(int(p->y), y);
        }
    }

    void loadSetsUpTheCharacter()
    {
        Fixture f;
        // Building the tutor creates no agent; loadTutor() does.
        QVERIFY(!f.tutor.agent());
        f.tutor.loadTutor();
        QVERIFY(f.tutor.agent());
        QCOMPARE(f.agent().characterId(), QStringLiteral("genie"));
        QCOMPARE(f.agent().languageId(), 1040);
        QCOMPARE(f.agent().balloonFont().families().value(0), QStringLiteral("Arial"));
        QCOMPARE(f.agent().balloonFont().pointSize(), 12);
        // The font has to reach the balloon's window as well as the agent's own setting.
        QCOMPARE(f.agent().balloonWindow()->font().pointSize(), 12);
        QVERIFY(f.agent().characterWindow()->isHidden());  // hidden until the introduction shows it
    }

    void introductionGivesItsTenRequestsInOrder()
    {
        Fixture f;
        f.tutor.loadTutor();
        f.tutor.introduceTutor();
        // Compared before the first tick, while all ten requests are still waiting. Only the line
        // about choosing a level carries a step.
        const std::vector<Request> expected = {
            moveTo(824, 374),
            show(),
            speak(R"(Ciao\Pau=500\ io sono Bix.)"),
            speak("ti accompagno negli esperimenti..."),
            speakFor(
                TutorStep::chooseLevel,
                R"(\Pau=200\la prima cosa da fare è scegliere il tipo di livello....... livello1 .... livello2 ....eccetera)"),
            speak("\\Pau=300\\"),
            moveTo(50, 400),
            play("getattention"),
            play("getattention"),
            play("gestureleft"),
        };
        QCOMPARE(f.agent().requests(), expected);

        // Carried out: Bix appears at the first place with its first balloon...
        f.advance(700);
        QVERIFY(f.agent().characterWindow()->isVisible());
        QCOMPARE(f.agent().characterWindow()->pos(), QPoint(824, 374));
        QVERIFY(f.agent().balloonWindow()->isVisible());
        // words() holds the whole line with its pause tag taken out, while shown() is only checked
        // for its beginning, since the line may still be appearing.
        QCOMPARE(f.agent().balloonWindow()->words(), QStringLiteral("Ciao io sono Bix."));
        QVERIFY(f.agent().balloonWindow()->shown().startsWith(QStringLiteral("Ciao")));
        // ...and ends at the second, resting, with nothing left to do.
        QVERIFY(f.untilIdle());
        QCOMPARE(f.agent().characterWindow()->pos(), QPoint(50, 400));
        QVERIFY(f.agent().characterWindow()->isVisible());
        QVERIFY(f.agent().balloonWindow()->isHidden());
    }

    void aScreenBeyondSixteenBitsSkipsOnlyTheFirstMove()
    {
        Fixture f;
        TutorOptions o = f.options();
        // 40000 pixels of 15 twips give x = 40000 - 200 = 39800, beyond 32767. The first move is
        // therefore left out and nine of the ten requests remain, with the move to (50, 400) now
        // at index 5.
        o.screenPixels = QSize(40000, 768);
        // Its clock function reads the fixture's clock, so the fixture is declared first and
        // outlives this tutor.
        Tutor huge(QStringLiteral(RZ47_BIN_DIR), o);
        huge.loadTutor();
        huge.introduceTutor();
        const auto requests = huge.agent()->requests();
        QCOMPARE(requests.size(), std::size_t(9));
        QCOMPARE(requests.front(), show());
        QCOMPARE(requests[5], moveTo(50, 400));
    }

    void hideDuringTheIntroductionDropsTheRest()
    {
        Fixture f;
        f.tutor.loadTutor();
        f.tutor.introduceTutor();
        f.advance(1500);  // in the first speech
        QVERIFY(f.agent().balloonWindow()->isVisible());

        f.tutor.hideTutor();
        // Read before any tick: the speech in progress and all that waited behind it have gone,
        // and the hide is the only request left.
        QCOMPARE(f.agent().requests(), std::vector<Request>{hide()});  // StopAll, then Hide
        QVERIFY(f.agent().balloonWindow()->isHidden());
        QVERIFY(f.untilIdle());
        QVERIFY(f.agent().characterWindow()->isHidden());
        QCOMPARE(f.agent().characterWindow()->pos(), QPoint(824, 374));  // the second move never came

        // Shown again: only the Show, no second introduction.
        f.tutor.showTutor();
        QCOMPARE(f.agent().requests(), std::vector<Request>{show()});
        bool spoke = false;
        // Looks at the balloon after every 20 ms step, so even a line that came and went within
        // the five seconds would be noticed.
        for (int t = 0; t < 5000; t += 20) {
            f.advance(20);
            spoke = spoke || f.agent().balloonWindow()->isVisible();
        }
        QVERIFY(!spoke);
        QVERIFY(f.agent().characterWindow()->isVisible());
    }

    void menuCommandsAreHarmlessInAnyState()
    {
        Fixture f;
        f.tutor.loadTutor();
        f.tutor.hideTutor();  // already hidden
        // The request is queued although the window is already hidden; carrying it out must still
        // end, or untilIdle() would return false.
        QCOMPARE(f.agent().requests(), std::vector<Request>{hide()});
        QVERIFY(f.untilIdle());
        f.tutor.showTutor();
        f.tutor.showTutor();  // already shown by the time it runs
        // Two shows in a row are kept as two requests and not merged.
        QCOMPARE(f.agent().requests(), (std::vector<Request>{show(), show()}));
        QVERIFY(f.untilIdle());
        QVERIFY(f.agent().characterWindow()->isVisible());
    }

    void theMachinesRequestsReachTheCharacter()
    {
        Fixture f;
        f.tutor.loadTutor();
        f.tutor.introduceTutor();
        QVERIFY(f.untilIdle());

        // The tutor is the only port connected; the machine has to work with the other five null.
        Machine machine(Ports{nullptr, nullptr, nullptr, nullptr, nullptr, &f.tutor});
        Controls controls;
        controls.level = "livello1";
        machine.combo2Click(controls);
        // Long enough for the line to have opened its balloon. Its leading dots are kept in the
        // words, unlike pause tags.
        f.advance(1200);
        QCOMPARE(f.agent().balloonWindow()->words(),
                 QStringLiteral("..Ok baby..Adesso scegli un colore dal menù ingranaggi"));
        controls.gear = "rosso";
        machine.combo1Click(controls);
        // Whatever choosing a gear makes Bix say must also run to its end and leave the queue
        // empty.
        QVERIFY(f.untilIdle());
    }

    void aDraggedBixStaysWhereThePupilPutIt()
    {
        Fixture f;
        f.tutor.loadTutor();
        f.agent().moveTo(600, 300);
        f.tutor.showTutor();
        QVERIFY(f.untilIdle());
        CharacterWindow* w = f.agent().characterWindow();
        // A point inside the window that stays under the pointer during the drag. With the window
        // at (600, 300) the press is at (680, 360) on the screen.
        const QPointF grab(80, 60);
        QMouseEvent press(QEvent::MouseButtonPress, grab, w->mapToGlobal(grab), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        // The pointer goes to (430, 400), so the window's corner must land at (430 - 80, 400 - 60)
        // = (350, 340).
        const QPointF to = w->mapToGlobal(grab) + QPointF(-250, 40);
        // A move event names no button of its own; the held left button is given in the set of
        // pressed buttons, and that is what makes it a drag.
        QMouseEvent move(QEvent::MouseMove, w->mapFromGlobal(to), to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        // The ticks that follow must not pull the window back to the place the agent had before
        // the drag.
        f.advance(500);
        QCOMPARE(w->pos(), QPoint(350, 340));
        QCOMPARE(f.agent().look()->x, 350);

        // The next move starts from there.
        f.agent().moveTo(350, 100);
        f.advance(100);
        QCOMPARE(w->pos().x(), 350);
        // Strictly between start and target: he is still on his way after 100 ms and has not
        // jumped there.
        QVERIFY(w->pos().y() < 340 && w->pos().y() > 100);
    }

    // Where the core opens it, the balloon window stands, its tail towards
    // Bix: on the screen, off him, beside him.
    void theBalloonStaysOnScreenBesideBix_data()
    {
        QTest::addColumn<QRect>("character");
        QTest::addColumn<int>("side");
        const QSize size(160, 200);
        const int right = int(tutor::BalloonSide::rightOfHead), left = int(tutor::BalloonSide::leftOfHead);
        QTest::newRow("middle: at his right") << QRect(QPoint(400, 400), size) << right;
        QTest::newRow("top edge") << QRect(QPoint(400, 10), size) << right;
        // He ends at 1180 + 160 = 1340, past the screen's 1280, so there is no room at his right.
        QTest::newRow("right edge: at his left") << QRect(QPoint(1180, 500), size) << left;
        // He is partly off the screen, but his right side ends at -40 + 160 = 120, which leaves
        // plenty of room there.
        QTest::newRow("left edge") << QRect(QPoint(-40, 500), size) << right;
    }

    void theBalloonStaysOnScreenBesideBix()
    {
        QFETCH(QRect, character);
        QFETCH(int, side);
        const QRect screen(0, 0, 1280, 1024);
        BalloonWindow balloon;
        // The words come first because they decide the balloon's size, which balloonSpot() needs
        // below.
        balloon.setWords(QStringLiteral("la prima cosa da fare è scegliere il tipo di livello....... livello1"));
        const auto place = tutor::balloonSpot({character.x(), character.y(), character.width(), character.height()},
                                              {balloon.width(), balloon.height()},
                                              {screen.x(), screen.y(), screen.width(), screen.height()}, {});
        QCOMPARE(int(place.side), side);
        balloon.placeBeside(character, place);
        const QRect placed = balloon.frameGeometry();
        QCOMPARE(placed.topLeft(), QPoint(place.at.x, place.at.y));
        QVERIFY(screen.contains(placed));
        QVERIFY(!placed.intersects(character));
        QVERIFY(placed.width() <= BalloonWindow::kTextWidth + 40);
        // Taller than two lines of text, which a long line kept on one row would not be.
        QVERIFY(placed.height() > QFontMetrics(balloon.font()).height() * 2);  // the words wrap
        QCOMPARE(placed.top(), character.top());  // level with his head
        // QRect::right() is the last column inside, left + width - 1, hence the + 1. For a
        // character at 400 with a width of 160 it is 559, so the balloon starts at 560 plus the
        // gap.
        if (side == int(tutor::BalloonSide::rightOfHead))
            QCOMPARE(placed.left(), character.right() + 1 + tutor::kBalloonGap);
        else
            QCOMPARE(placed.right() + 1 + tutor::kBalloonGap, character.left());
    }

    void aClickEndsTheLineAtOnce_data()
    {
        QTest::addColumn<bool>("onBalloon");
        QTest::newRow("on Bix") << false;
        QTest::newRow("on his balloon") << true;
    }

    void aClickEndsTheLineAtOnce()
    {
        QFETCH(bool, onBalloon);
        Fixture f;
        f.tutor.loadTutor();
        f.agent().moveTo(400, 300);
        f.tutor.showTutor();
        QVERIFY(f.untilIdle());
        // Two lines are queued, so the click can be seen to end the first one only and to leave
        // the second.
        f.agent().speak(QStringLiteral("una frase piuttosto lunga da leggere fino in fondo"));
        f.agent().speak(QStringLiteral("dopo"));
        f.advance(200);
        QVERIFY(f.agent().balloonWindow()->isVisible());

        // The two arms have different pointer types, so both are cast to their common base for the
        // conditional expression.
        QWidget* target = onBalloon ? static_cast<QWidget*>(f.agent().balloonWindow())
                                    : static_cast<QWidget*>(f.agent().characterWindow());
        // No time passes between the click and the checks: the second line must already be in the
        // balloon without another tick.
        click(target, target->rect().center());
        QCOMPARE(f.agent().requests(), std::vector<Request>{speak("dopo")});
        QCOMPARE(f.agent().balloonWindow()->words(), QStringLiteral("dopo"));
    }

    void aPackedPictureComesBackPixelForPixel_data()
    {
        // Pictures of 7 x 5: each line's pixels as a string, '.' transparent,
        // 'a' nearly so (alpha 1), '#' opaque, 'o' half covered.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("empty") << QStringList{".......", ".......", ".......", ".......", "......."} << 1.0;
        QTest::newRow("full") << QStringList{"#######", "#o#o#o#", "#######", "ooooooo", "#######"} << 1.0;
        QTest::newRow("holes inside a line")
            << QStringList{"#..o..#", ".#...#.", "..#.#..", ".......", "o.....o"} << 1.0;
        QTest::newRow("faint edges") << QStringList{"a......", "......a", "...a...", "a.....a", "......."} << 1.0;
        QTest::newRow("drawn at twice the pixels")
            << QStringList{"..##...", ".####..", "..##..o", ".......", "#......"} << 2.0;
    }

    void aPackedPictureComesBackPixelForPixel()
    {
        QFETCH(QStringList, lines);
        QFETCH(qreal, ratio);
        QImage image(7, 5, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 7; ++x) {
                const QChar c = lines[y][x];
                // The format stores colours multiplied by their alpha, so the half covered and
                // faint pixels are converted first: (10, 220, 40) at alpha 128 becomes about (5,
                // 110, 20). Opaque pixels are the same either way.
                image.setPixel(x, y,
                               c == u'#'   ? qRgba(200, 30, 90, 255)
                               : c == u'o' ? qPremultiply(qRgba(10, 220, 40, 128))
                               : c == u'a' ? qPremultiply(qRgba(255, 255, 255, 1))
                                           : 0u);
            }
        }
        const PackedPicture packed(image);
        QCOMPARE(packed.size(), image.size());
        // Beside pictures sharing some of its lines, in one pool: each comes
        // back as it was.
        QImage mirrored = image.mirrored(true, false);
        // Starts one line down and reaches one line past the bottom, which QImage::copy fills with
        // transparent pixels. Four lines are thus shared with the original, each one place higher.
        QImage shifted = image.copy(0, 1, 7, 5);
        shifted.setDevicePixelRatio(ratio);
        const auto pool = std::make_shared<PackedPicture::Pool>();
        // The same picture is put in twice, before and after one that shares lines with it, so
        // reuse of stored lines is tried for whole pictures too.
        const PackedPicture pooled[] = {PackedPicture(mirrored, pool), PackedPicture(image, pool),
                                        PackedPicture(shifted, pool), PackedPicture(image, pool)};
        // Called once, after the last picture has gone into the pool and before the first is
        // unpacked.
        pool->finish();
        const QImage originals[] = {mirrored, image, shifted, image};
        for (int i = 0; i < 4; ++i) {
            QImage back;
            pooled[i].unpackInto(back);
            QCOMPARE(back, originals[i]);
        }
        // Into a fresh image, and over another picture of the same size, whose
        // pixels must not show through.
        QImage fresh;
        packed.unpackInto(fresh);
        QImage reused(7, 5, QImage::Format_ARGB32_Premultiplied);
        // An opaque colour found in none of the pictures, so any pixel that unpacking failed to
        // overwrite, even a transparent one, makes the comparison fail.
        reused.fill(qRgba(1, 2, 3, 255));
        packed.unpackInto(reused);
        for (const QImage& back : {fresh, reused}) {
            QCOMPARE(back.format(), QImage::Format_ARGB32_Premultiplied);
            // Checked by itself because comparing two QImages is about their pixels, not their
            // device pixel ratio.
            QCOMPARE(back.devicePixelRatio(), ratio);
            QCOMPARE(back, image);
        }
    }

    void bixsPackedFramesAreHisDrawings()
    {
        QFile file(QStringLiteral(RZ47_BIN_DIR "/genie.acs"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // The view points into the byte array without copying it, so the array has to stay alive
        // during the parse.
        const auto character = tutor::parseCharacterFile(std::string_view(bytes.constData(), bytes.size()));
        QVERIFY(character);
        std::vector<std::string> svgs;
        for (const auto& frame : character->frames)
            svgs.push_back(frame.svg);
        const QSize size(character->width, character->height);
        // Draws every frame through the module; the loop below renders some of the same SVGs
        // directly with Qt and expects identical pixels.
        const DrawnFrames drawn = drawFrames(svgs, size, 1.0, svgDrawer(QStringLiteral(RZ47_BIN_DIR "/rz47-svg.so")));
        QCOMPARE(drawn.pictures.size(), svgs.size());
        QImage back;
        // Every fifth frame (0, 5, 10 and so on) is compared, which keeps the test short. Pictures
        // and SVGs share their index, as the equal counts above allow.
        for (std::size_t i = 0; i < svgs.size(); i += 5) {
            QImage direct(size, QImage::Format_ARGB32_Premultiplied);
            // A new QImage has undefined contents, so it must be cleared before anything is
            // painted on it.
            direct.fill(Qt::transparent);
            QPainter painter(&direct);
            painter.setRenderHint(QPainter::Antialiasing);
            QSvgRenderer(QByteArray::fromStdString(svgs[i])).render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
            // Painting has to be finished before the picture is compared.
            painter.end();
            drawn.pictures[i].unpackInto(back);
            QCOMPARE(back, direct);
        }
    }

    void framesAreDrawnAwayFromTheWindowAndLetGoWhileHidden()
    {
        // Unlike the fixture's options, these keep the real clock, the agent's own timer and
        // background drawing, so the QTRY checks below wait in real time with the event loop
        // running.
        AgentOptions o;
        o.systemVoice = false;
        o.drawingModule = QStringLiteral(RZ47_BIN_DIR "/rz47-svg.so");
        Agent agent(o);
        QVERIFY(agent.load(QStringLiteral("genie"), QStringLiteral(RZ47_BIN_DIR "/genie.acs")));
        QVERIFY(!agent.framesReady());  // loading draws nothing
        agent.moveTo(300, 200);
        agent.show();
        agent.tick();
        QVERIFY(!agent.framesReady());  // still drawing elsewhere: the caller goes on
        QVERIFY(agent.characterWindow()->isHidden());
        agent.setCharacterScale(0.6);  // resized meanwhile: drawn again at the new size
        QTRY_VERIFY(agent.characterWindow()->isVisible());
        QVERIFY(agent.characterWindow()->hasFrames());
        // 0.6 of the character's full 160 x 200 pixels.
        QCOMPARE(agent.characterWindow()->size(), QSize(96, 120));

        agent.hide();
        QTRY_VERIFY(agent.characterWindow()->isHidden());
        // Hiding gives up the drawn frames, so the next show() has to draw them again before the
        // window can appear.
        QVERIFY(!agent.characterWindow()->hasFrames());
        agent.show();
        QTRY_VERIFY(agent.characterWindow()->isVisible());
        QVERIFY(agent.characterWindow()->hasFrames());
    }

    // What the window covers (the machine and the notebook) leaves a strip at
    // the bottom of the screen: Bix and his balloon stand there through the
    // whole introduction, sent first to the right and then to (50, 400), both
    // on the machine; then off a panel and a dialog that come where he stands.
    void bixKeepsClearOfWhatIsCovered()
    {
        QWidget window;
        window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QRect screen = window.screen()->availableGeometry();
        // Covers the screen from its top down to the last 150 pixels, over the full width.
        std::vector<QRect> covered = {QRect(screen.topLeft(), QSize(screen.width(), screen.height() - 150))};
        Fixture f;
        // The function captures the list by reference, so rectangles added later are seen the next
        // time it is asked. Window and list are declared before the fixture and so outlive its
        // tutor.
        f.tutor.keepClear(&window, [&covered] { return covered; });
        f.tutor.loadTutor();
        f.tutor.introduceTutor();

        // True when each visible window of Bix lies wholly on the screen and touches neither a
        // covered rectangle nor the extra one, which is ignored when left out. Hidden windows are
        // not looked at, so with both hidden it is true as well; that is why the test also checks
        // that they were seen.
        const auto clear = [&](const QRect& also = {}) {
            QList<QRect> shown;
            if (f.agent().characterWindow()->isVisible())
                shown << QRect(f.agent().characterWindow()->pos(), f.agent().characterWindow()->size());
            if (f.agent().balloonWindow()->isVisible())
                shown << f.agent().balloonWindow()->frameGeometry();
            for (const QRect& r : shown) {
                if (!screen.contains(r) || (also.isValid() && r.intersects(also)))
                    return false;
                for (const QRect& c : covered)
                    if (r.intersects(c))
                        return false;
            }
            return true;
        };
        bool balloonSeen = false;
        for (int t = 0; t < 120000 && !f.agent().requests().empty(); t += 100) {
            f.advance(100);
            // Checked at every step, since a single moment on the covered part, for instance
            // halfway through a move, is already a failure.
            QVERIFY2(clear(), qPrintable(QStringLiteral("at %1 ms").arg(t)));
            balloonSeen = balloonSeen || f.agent().balloonWindow()->isVisible();
        }
        QVERIFY(f.agent().requests().empty());
        QVERIFY(balloonSeen);
        QVERIFY(f.agent().characterWindow()->isVisible());
        // He shrank to the strip; sent elsewhere he keeps to it.
        QVERIFY(f.agent().characterSize().height() <= 150);
        f.tutor.speak("Ricorda......puoi cambiare meccanismo di calcolo.... scegliendo un colore diverso...");
        f.advance(300);
        QVERIFY(f.agent().balloonWindow()->isVisible());
        QVERIFY(clear());

        // A panel where he stands: he moves off it.
        const QRect where(f.agent().characterWindow()->pos(), f.agent().characterSize());
        // Reaches from the left edge of the screen to just past his right side, from his top
        // downwards, so the free ground left in the strip is to the right.
        covered.push_back(QRect(screen.left(), where.top(), where.right() + 10 - screen.left(), 150));
        // Tells the tutor that the covered rectangles have changed; a tick then moves him.
        f.tutor.coveredChanged();
        f.advance(100);
        QVERIFY(clear());

        // A dialog opens over him: he moves off it, and back once it closes.
        const QRect before(f.agent().characterWindow()->pos(), f.agent().characterSize());
        QDialog dialog(&window);
        // Ten pixels larger than Bix on each side, so he cannot stay where he is. The dialog is
        // not in the list and coveredChanged() is not called: the tutor has to notice it by
        // itself.
        dialog.setGeometry(before.adjusted(-10, -10, 10, 10));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        f.advance(100);
        QVERIFY(clear(dialog.frameGeometry()));
        dialog.hide();
        f.advance(100);
        // Both place and size must be as before the dialog opened, not merely somewhere clear.
        QCOMPARE(QRect(f.agent().characterWindow()->pos(), f.agent().characterSize()), before);
    }

    void aMissingCharacterLeavesTheGameWithoutATutor()
    {
        QTemporaryDir empty;
        QVERIFY(empty.isValid());
        Fixture f(empty.path());
        f.tutor.loadTutor();
        QVERIFY(!f.tutor.agent());
        // Without an agent these calls must do nothing and return normally. The fixture's own
        // agent() is not used here, because it would dereference null.
        f.tutor.introduceTutor();
        f.tutor.showTutor();
        f.tutor.hideTutor();

        // The whole game runs with no one to talk to.
        Machine machine(Ports{nullptr, nullptr, nullptr, nullptr, nullptr, &f.tutor});
        // Started before the controls are used, then level, gear, slider and seven experiments, as
        // in a played game.
        machine.startMachine();
        Controls controls;
        controls.level = "livello2";
        machine.combo2Click(controls);
        controls.gear = "verde";
        machine.combo1Click(controls);
        controls.slider = 7;
        machine.slider1Click(controls);
        for (int i = 0; i < 7; ++i)
            machine.expClick(controls);
        QCOMPARE(int(machine.state().experimentCount), 7);
        QCOMPARE(machine.screen().in1, std::string("7"));
    }

    void withoutItsDrawingModuleBixStaysUnseen()
    {
        Fixture f;
        TutorOptions o = f.options();
        o.agent.drawingModule = QStringLiteral(RZ47_BIN_DIR "/no-such-module.so");
        Tutor tutor(QStringLiteral(RZ47_BIN_DIR), o);
        tutor.loadTutor();
        // The module is not needed for loading: the agent exists, takes requests and is ticked,
        // but its frames never become ready, so the window stays hidden.
        QVERIFY(tutor.agent());
        tutor.introduceTutor();
        for (int t = 0; t < 3000; t += 20) {
            // The clock is turned by hand because advance() would tick the fixture's own tutor,
            // which was never loaded and has no agent.
            f.clock += 20;
            tutor.agent()->tick();
        }
        QVERIFY(!tutor.agent()->framesReady());
        QVERIFY(tutor.agent()->characterWindow()->isHidden());
    }

    void aDamagedCharacterFileIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QFile real(QStringLiteral(RZ47_BIN_DIR "/genie.acs"));
        QVERIFY(real.open(QIODevice::ReadOnly));
        const QByteArray good = real.readAll();
        QTest::newRow("empty") << QByteArray();
        // The first two thirds of a good file, so the beginning is right and only the end is
        // missing.
        QTest::newRow("cut short") << good.left(good.size() * 2 / 3);
        QByteArray flipped = good;
        // Flips the lowest bit of the middle byte; the length stays the same, so the size alone
        // cannot give it away.
        flipped[good.size() / 2] = char(flipped[good.size() / 2] ^ 0x01);
        QTest::newRow("one bit changed") << flipped;
        // The length is given because the bytes contain zeros, at the first of which a plain C
        // string would end.
        QTest::newRow("some other file") << QByteArray("GIF89a\x01\x00\x01\x00", 10);

        // Well formed, but its one frame is not a drawing and it lacks the
        // animations a tutor needs.
        tutor::CharacterFile c;
        c.id = "genie";
        c.width = c.height = 32;
        c.frames = {{"a", "<not svg"}};
        // The hide animation stands last so that pop_back() below removes exactly that one.
        for (const char* name : {"rest", "speak", "show", "hide"})
            c.animations.push_back({name, false, {{0, 100}}});
        // Written by the real writer, so the file itself is in order and the refusal must come
        // from looking at its contents.
        QTest::newRow("frame that is no drawing") << QByteArray::fromStdString(tutor::writeCharacterFile(c));
        // The frame is now a proper, if blank, drawing, so only the lacking animation is left as a
        // reason to refuse.
        c.frames = {{"a", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"32\" height=\"32\"/>"}};
        c.animations.pop_back();
        QTest::newRow("no hide animation") << QByteArray::fromStdString(tutor::writeCharacterFile(c));
    }

    void aDamagedCharacterFileIsRefused()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        // The tutor looks in the folder for this file name, so the bytes are stored under it.
        QFile file(dir.filePath(QStringLiteral("genie.acs")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // Closed before loading, so that all the bytes are written out when the tutor reads them.
        file.close();
        Fixture f(dir.path());
        f.tutor.loadTutor();
        QVERIFY(!f.tutor.agent());
        // The menu and introduction calls must neither fail nor create an agent after a refused
        // file.
        f.tutor.introduceTutor();
        f.tutor.hideTutor();
        QVERIFY(!f.tutor.agent());
    }
};

QTEST_MAIN(TestTutor)
#include "test_tutor.moc"
