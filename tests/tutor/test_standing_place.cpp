// Where Bix stands: the nearest free place for him and his balloon, on tables
// of screens with what the pupil works with taken.
#include <QTest>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "model/machine.h"
#include "tests/fakes/ports.h"
#include "tutor/introduction.h"
#include "tutor/speech_script.h"
#include "tutor/standing_place.h"

using namespace rz47::tutor;

namespace {

const Area kScreen{0, 0, 1024, 768};

}  // namespace

class TestStandingPlace : public QObject {
    Q_OBJECT
private slots:
    void nearestFreeSpot_data()
    {
        QTest::addColumn<int>("wantX");
        QTest::addColumn<int>("wantY");
        QTest::addColumn<QList<QRect>>("taken");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QPoint>("spot");
        // A box of 100 x 50 on a screen of 1024 x 768.
        QTest::newRow("free: where it was sent") << 300 << 300 << QList<QRect>{{0, 0, 200, 200}} << true
                                                 << QPoint(300, 300);
        QTest::newRow("over a control: off its nearer side")
            << 260 << 100 << QList<QRect>{{200, 0, 200, 400}} << true << QPoint(400, 100);
        QTest::newRow("touching is not covering")
            << 100 << 150 << QList<QRect>{{200, 0, 200, 150}} << true << QPoint(100, 150);
        QTest::newRow("off the screen: back inside") << 1000 << -20 << QList<QRect>{} << true << QPoint(924, 0);
        QTest::newRow("between two: the gap that holds it")
            << 420 << 300 << QList<QRect>{{0, 0, 400, 768}, {510, 0, 514, 768}} << true << QPoint(410, 300);
        QTest::newRow("a gap too narrow: round the end")
            << 420 << 300 << QList<QRect>{{0, 0, 400, 700}, {480, 0, 544, 700}} << true << QPoint(420, 700);
        QTest::newRow("in a corner of what is taken: the nearest corner")
            << 580 << 350 << QList<QRect>{{0, 0, 600, 400}, {0, 400, 1024, 368}} << true << QPoint(600, 350);
        QTest::newRow("nowhere") << 10 << 10 << QList<QRect>{{0, 0, 1024, 740}} << false << QPoint();
    }

    void nearestFreeSpot()
    {
        QFETCH(int, wantX);
        QFETCH(int, wantY);
        QFETCH(QList<QRect>, taken);
        QFETCH(bool, found);
        QFETCH(QPoint, spot);
        std::vector<Area> areas;
        for (const QRect& r : taken)
            areas.push_back({r.x(), r.y(), r.width(), r.height()});
        const auto got = rz47::tutor::nearestFreeSpot({wantX, wantY}, {100, 50}, kScreen, areas);
        QCOMPARE(got.has_value(), found);
        if (!got)
            return;
        QCOMPARE(QPoint(got->x, got->y), spot);
        const Area box{got->x, got->y, 100, 50};
        QVERIFY(box.inside(kScreen));
        for (const Area& a : areas)
            QVERIFY(!box.overlaps(a));
    }

    // Bix is 160 x 200 as drawn; his balloon takes 300 x 120 beside him, or
    // 500 x 70 with longer lines (balloon 0 and 1, -1 where neither has room).
    void standingPlace_data()
    {
        QTest::addColumn<QSize>("figure");
        QTest::addColumn<QPoint>("want");
        QTest::addColumn<QList<QRect>>("taken");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QPoint>("bix");
        QTest::addColumn<int>("balloon");
        QTest::addColumn<int>("side");
        const int right = int(BalloonSide::rightOfHead), left = int(BalloonSide::leftOfHead),
                  over = int(BalloonSide::over);
        // The machine left, the notebook right, a strip of 110 under the machine.
        const QRect machine(0, 40, 600, 618), notebook(600, 40, 424, 728);
        const QSize bix(160, 200), huge(1024, 1024);
        QTest::newRow("room beside the machine: as drawn, where sent")
            << bix << QPoint(524, 200) << QList<QRect>{{0, 40, 500, 728}} << 1.0 << QPoint(524, 200) << 0 << right;
        QTest::newRow("sent onto the machine: beside it, as drawn")
            << bix << QPoint(50, 400) << QList<QRect>{{0, 40, 500, 728}} << 1.0 << QPoint(500, 400) << 0 << right;
        QTest::newRow("against the screen's right edge: his balloon at his left")
            << bix << QPoint(864, 300) << QList<QRect>{} << 1.0 << QPoint(864, 300) << 0 << left;
        QTest::newRow("a tall narrow room at the right: his balloon over him")
            << bix << QPoint(50, 400) << QList<QRect>{{0, 0, 700, 768}} << 1.0 << QPoint(770, 400) << 0 << over;
        QTest::newRow("only a low strip: half his size, the wide balloon")
            << bix << QPoint(50, 400) << QList<QRect>{machine, notebook} << 0.5 << QPoint(12, 658) << 1 << right;
        QTest::newRow("a strip too narrow for any balloon beside him: he alone, half his size")
            << bix << QPoint(50, 400) << QList<QRect>{machine, {250, 40, 774, 728}} << 0.5 << QPoint(50, 658) << -1
            << right;
        QTest::newRow("a strip too short for half of him")
            << bix << QPoint(50, 400) << QList<QRect>{{0, 40, 600, 680}, notebook} << 0.0 << QPoint() << 0 << 0;
        // A character file drawn far larger than our genie stands no larger
        // than he does: 160 x 160, then smaller still where the room is low.
        QTest::newRow("drawn at 1024 x 1024: shrunk to his size")
            << huge << QPoint(524, 200) << QList<QRect>{{0, 40, 500, 728}} << 0.15625 << QPoint(524, 200) << 0 << right;
        QTest::newRow("drawn at 1024 x 1024, a low strip: smaller, clear of all")
            << huge << QPoint(50, 400) << QList<QRect>{machine, notebook} << 0.15625 * 0.5 << QPoint(12, 658) << 1
            << right;
    }

    void standingPlace()
    {
        QFETCH(QSize, figure);
        QFETCH(QPoint, want);
        QFETCH(QList<QRect>, taken);
        QFETCH(double, scale);
        QFETCH(QPoint, bix);
        QFETCH(int, balloon);
        QFETCH(int, side);
        std::vector<Area> areas;
        for (const QRect& r : taken)
            areas.push_back({r.x(), r.y(), r.width(), r.height()});
        const Extent balloons[] = {{300, 120}, {500, 70}};
        const auto got = rz47::tutor::standingPlace({want.x(), want.y()}, {figure.width(), figure.height()}, balloons,
                                                    kScreen, areas);
        QCOMPARE(got.has_value(), scale > 0);
        if (!got)
            return;
        QCOMPARE(got->scale, scale);
        QCOMPARE(QPoint(got->topLeft.x, got->topLeft.y), bix);
        QCOMPARE(got->size,
                 (Extent{int(std::lround(figure.width() * scale)), int(std::lround(figure.height() * scale))}));
        QCOMPARE(got->balloon ? int(*got->balloon) : -1, balloon);
        QCOMPARE(int(got->balloonPlace.side), side);
        QVERIFY(got->box().inside(kScreen));
        for (const Area& a : areas)
            QVERIFY(!got->box().overlaps(a));
        const Extent size = balloons[got->balloon.value_or(0)];
        QCOMPARE(rz47::tutor::balloonSpot(got->box(), size, kScreen, areas), got->balloonPlace);
        if (!got->balloon)
            return;
        // His balloon inside the screen, clear of all and of him, where
        // balloonSpot opens it when he speaks: the same rule.
        const Area opened{got->balloonPlace.at.x, got->balloonPlace.at.y, size.width, size.height};
        QVERIFY(opened.inside({4, 4, 1016, 760}));
        QVERIFY(!opened.overlaps(got->box()));
        for (const Area& a : areas)
            QVERIFY(!opened.overlaps(a));
        // A shorter line opens on the same side or an earlier one, as clear.
        const Extent shorter{size.width / 2, size.height / 2};
        const BalloonPlace small = rz47::tutor::balloonSpot(got->box(), shorter, kScreen, areas);
        QVERIFY(int(small.side) <= side);
        const Area smallBox{small.at.x, small.at.y, shorter.width, shorter.height};
        for (const Area& a : areas)
            QVERIFY(!smallBox.overlaps(a));
    }

    // Bix stands in 160 x 200; his balloon, sized for its whole text, is
    // 300 x 120, 8 from him and at least 4 in from the screen's edges.
    void balloonSpot_data()
    {
        QTest::addColumn<QPoint>("bix");
        QTest::addColumn<QList<QRect>>("taken");
        QTest::addColumn<QPoint>("spot");
        QTest::addColumn<int>("side");
        const int right = int(BalloonSide::rightOfHead), left = int(BalloonSide::leftOfHead),
                  rightFeet = int(BalloonSide::rightOfFeet), over = int(BalloonSide::over),
                  under = int(BalloonSide::under);
        QTest::newRow("free: at his right, level with his head")
            << QPoint(100, 100) << QList<QRect>{} << QPoint(268, 100) << right;
        QTest::newRow("touching is not covering")
            << QPoint(100, 100) << QList<QRect>{{568, 100, 100, 100}} << QPoint(268, 100) << right;
        QTest::newRow("his right up to the margin") << QPoint(552, 100) << QList<QRect>{} << QPoint(720, 100) << right;
        QTest::newRow("a pixel past the margin: at his left")
            << QPoint(553, 100) << QList<QRect>{} << QPoint(245, 100) << left;
        QTest::newRow("a control at his right by his head, no room at his left: by his feet")
            << QPoint(100, 100) << QList<QRect>{{300, 50, 100, 100}} << QPoint(268, 180) << rightFeet;
        QTest::newRow("both sides taken: over him, centred")
            << QPoint(400, 500) << QList<QRect>{{0, 500, 400, 200}, {560, 500, 464, 200}} << QPoint(330, 372) << over;
        QTest::newRow("both sides taken, no room over him: under him")
            << QPoint(400, 40) << QList<QRect>{{0, 0, 400, 240}, {560, 0, 464, 240}} << QPoint(330, 248) << under;
        QTest::newRow("nowhere free, right of the middle: at his left")
            << QPoint(900, 300) << QList<QRect>{QRect(0, 0, 1024, 768)} << QPoint(592, 300) << left;
        QTest::newRow("nowhere free, at the foot of the screen: pushed inside")
            << QPoint(950, 700) << QList<QRect>{QRect(0, 0, 1024, 768)} << QPoint(642, 644) << left;
        QTest::newRow("nowhere free, left of the middle: at his right")
            << QPoint(200, 300) << QList<QRect>{QRect(0, 0, 1024, 768)} << QPoint(368, 300) << right;
    }

    void balloonSpot()
    {
        QFETCH(QPoint, bix);
        QFETCH(QList<QRect>, taken);
        QFETCH(QPoint, spot);
        QFETCH(int, side);
        std::vector<Area> areas;
        for (const QRect& r : taken)
            areas.push_back({r.x(), r.y(), r.width(), r.height()});
        const Area figure{bix.x(), bix.y(), 160, 200};
        const BalloonPlace got = rz47::tutor::balloonSpot(figure, {300, 120}, kScreen, areas);
        QCOMPARE(QPoint(got.at.x, got.at.y), spot);
        QCOMPARE(int(got.side), side);
        const Area box{got.at.x, got.at.y, 300, 120};
        QVERIFY(box.inside({4, 4, 1016, 760}));
        QVERIFY(!box.overlaps(figure));
    }

    // The room kept for his balloon holds every line he says: each that a
    // game makes him say (his introduction, the picks, the input, the
    // experiments, an experiment with the level or the colour missing) is
    // among balloonLines().
    void everyLineHeSaysHasRoom()
    {
        const std::vector<std::string> lines = rz47::tutor::balloonLines();
        const auto listed = [&lines](const std::string& text) {
            const std::string shown = parseSpeech(text).shown;
            return shown.empty() || std::find(lines.begin(), lines.end(), shown) != lines.end();
        };
        for (const auto& step : kIntroduction)
            if (step.kind == RequestKind::speak)
                QVERIFY2(listed(std::string(step.text)), step.text.data());

        rz47::test::FakeClock clock;
        rz47::test::FakeRandom random;
        rz47::test::EventLog log;
        rz47::Machine machine(rz47::Ports{&clock, &random, &log, &log, &log, &log});
        machine.startMachine();
        rz47::Controls controls;
        controls.level = controls.gear = "";
        controls.slider = 10;
        machine.slider1Click(controls);
        machine.expClick(controls);  // no level
        controls.level = "livello1";
        machine.combo2Click(controls);
        machine.expClick(controls);  // no colour
        controls.gear = "rosso";
        machine.combo1Click(controls);
        for (int n = 1; n <= 7; ++n) {
            controls.slider = n;
            machine.slider1Click(controls);
            machine.expClick(controls);
        }
        int spoken = 0;
        for (const QString& event : log.events)
            if (event.startsWith(QStringLiteral("speak "))) {
                ++spoken;
                QVERIFY2(listed(event.mid(6).toStdString()), qPrintable(event));
            }
        QVERIFY(spoken >= 10);
    }
};

QTEST_APPLESS_MAIN(TestStandingPlace)
#include "test_standing_place.moc"
