// The gear movie player as the machine drives it: a gear choice loads and
// halts a movie on frame 1, an experiment sets it running.

#include "ui/machine/gear_movie.h"

#include "tests/media/picture_measures.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using rz47::GearMovie;
using namespace rz47test;

namespace {

const QString kFolder = QStringLiteral(RZ47_MEDIA_DIR);

// The screen's colour where no movie is drawn.
bool isDarkScreen(QRgb p) { return qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40; }

// The machine's gear-choice sequence.
void chooseGear(GearMovie& movie, const std::string& name)
{
    // load() replaces whatever movie was there, and a name it refuses leaves the player empty. The
    // two calls below must then do no harm on an empty player, since the tests send refused names
    // through here too.
    movie.load(name);
    movie.gotoFrame(1);
    // load() leaves the movie playing, as loadingStartsTheMovie checks. Without this stop it would
    // leave frame 1 as soon as events are processed.
    movie.stop();
}

}  // namespace

// Drives a GearMovie through its public calls and watches frameShown to see which frames follow.
// Each test builds its own player, so no state passes between them. Frames count from 1, and 0
// stands for no movie. Playback advances only while the event loop runs, inside QSignalSpy::wait
// or QTest::qWait, so the checks made straight after a call see the frame that call left. The
// later tests feed the player refused names and damaged files, then measure pixels of the drawn
// widget.
class GearMovieTest : public QObject {
    Q_OBJECT
private slots:
    void loadingStartsTheMovie()
    {
        GearMovie movie(kFolder);
        QVERIFY(!movie.hasMovie());
        movie.load("blu.swf");
        QVERIFY(movie.hasMovie());
        QVERIFY(movie.frameCount() > 1);
        QCOMPARE(movie.currentFrame(), 1);
        QVERIFY(movie.isPlaying());
        // No events have been processed since load(), so the spy is in place before playback can
        // advance. The first frame reported must therefore be 2.
        QSignalSpy shown(&movie, &GearMovie::frameShown);
        QVERIFY(shown.wait(2000));
        QCOMPARE(shown.first().first().toInt(), 2);
    }

    void gearChoiceHaltsOnFrameOne()
    {
        GearMovie movie(kFolder);
        movie.load("rosso.swf");
        // qWait processes events, so the movie can move past frame 1 and the reload below has
        // something to undo.
        QTest::qWait(150);  // let it run a little
        chooseGear(movie, "rosso.swf");  // the same colour again, while it runs
        QCOMPARE(movie.currentFrame(), 1);
        QVERIFY(!movie.isPlaying());
        QSignalSpy shown(&movie, &GearMovie::frameShown);
        // wait() returns false when its time runs out, so a halted movie makes this line take the
        // full 300 ms.
        QVERIFY(!shown.wait(300));
        QCOMPARE(movie.currentFrame(), 1);
    }

    void playRunsOnAndLoops()
    {
        GearMovie movie(kFolder);
        chooseGear(movie, "verde.swf");
        const int last = movie.frameCount();
        movie.gotoFrame(last - 1);
        // The spy is created after gotoFrame, so it records only what playing shows. From last - 1
        // the expected frames are last, 1 and 2, which covers the step over the end.
        QSignalSpy shown(&movie, &GearMovie::frameShown);
        movie.play();
        QVERIFY(movie.isPlaying());
        while (shown.size() < 3)
            QVERIFY(shown.wait(2000));
        QCOMPARE(shown.at(0).first().toInt(), last);
        QCOMPARE(shown.at(1).first().toInt(), 1);
        QCOMPARE(shown.at(2).first().toInt(), 2);
    }

    void playWhileRunningChangesNothing()
    {
        GearMovie movie(kFolder);
        chooseGear(movie, "verde.swf");
        movie.play();
        movie.gotoFrame(5);
        // A second play() must neither rewind nor skip: the frame stays 5 and the next one shown
        // is 6. The movie needs at least six frames for this to hold.
        movie.play();
        QCOMPARE(movie.currentFrame(), 5);
        QVERIFY(movie.isPlaying());
        QSignalSpy shown(&movie, &GearMovie::frameShown);
        QVERIFY(shown.wait(2000));
        QCOMPARE(shown.first().first().toInt(), 6);
    }

    void stopHaltsOnTheFrameShown()
    {
        GearMovie movie(kFolder);
        chooseGear(movie, "grigio.swf");
        QSignalSpy shown(&movie, &GearMovie::frameShown);
        movie.play();
        // Waiting for two shown frames makes sure the movie has left frame 1, so a stop() that
        // rewound would fail the check on halted below.
        while (shown.size() < 2)
            QVERIFY(shown.wait(2000));
        movie.stop();
        const int halted = movie.currentFrame();
        QVERIFY(halted > 1);
        QVERIFY(!shown.wait(300));
        QCOMPARE(movie.currentFrame(), halted);
    }

    void framesOutsideTheMovieAreClamped()
    {
        GearMovie movie(kFolder);
        chooseGear(movie, "blu.swf");
        movie.gotoFrame(0);
        QCOMPARE(movie.currentFrame(), 1);
        // Far beyond the end, so this must land on the last frame, while 0 and -7 must both land
        // on 1.
        movie.gotoFrame(100000);
        QCOMPARE(movie.currentFrame(), movie.frameCount());
        movie.gotoFrame(-7);
        QCOMPARE(movie.currentFrame(), 1);
    }

    void emptyPlayerIsHarmless()
    {
        GearMovie movie(kFolder);
        movie.play();
        movie.gotoFrame(1);
        movie.stop();
        movie.play();
        QVERIFY(!movie.hasMovie());
        QVERIFY(!movie.isPlaying());
        // Without a movie the current frame is 0, a value that clamping never gives once a movie
        // is loaded.
        QCOMPARE(movie.currentFrame(), 0);
        QCOMPARE(movie.frameCount(), 0);
    }

    void unusableNamesGiveAnEmptyScreen_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << QString();
        QTest::newRow("missing") << QStringLiteral("rossa.swf");
        QTest::newRow("partial text") << QStringLiteral("ros.swf");
        QTest::newRow("parent folder") << QStringLiteral("../rosso.swf");
        QTest::newRow("sub folder") << QStringLiteral("bin/rosso.swf");
        QTest::newRow("backslash") << QStringLiteral("bin\\rosso.swf");
        QTest::newRow("dot dot") << QStringLiteral("..");
        QTest::newRow("absolute") << QStringLiteral("ABSOLUTE");
    }
    void unusableNamesGiveAnEmptyScreen()
    {
        QFETCH(QString, name);
        // The folder holds a good movie, and one more a level up, so only
        // the name's refusal keeps each case empty.
        QTemporaryDir top;
        QVERIFY(top.isValid());
        QVERIFY(QDir(top.path()).mkdir(QStringLiteral("bin")));
        const QString folder = top.path() + QStringLiteral("/bin");
        QVERIFY(QFile::copy(kFolder + QStringLiteral("/rosso.swf"), folder + QStringLiteral("/rosso.swf")));
        QVERIFY(QFile::copy(kFolder + QStringLiteral("/rosso.swf"), top.path() + QStringLiteral("/rosso.swf")));
        if (name == QLatin1String("ABSOLUTE"))
            name = folder + QStringLiteral("/rosso.swf");

        GearMovie movie(folder);
        // Loading the good movie first proves that the folder works, and leaves a running movie
        // which the refused name must then clear.
        chooseGear(movie, "rosso.swf");
        QVERIFY(movie.hasMovie());
        movie.play();
        chooseGear(movie, name.toStdString());
        QVERIFY(!movie.hasMovie());
        QVERIFY(!movie.isPlaying());
        // play() must not bring back the movie that was dropped.
        movie.play();
        QVERIFY(!movie.isPlaying());
    }

    void corruptFilesGiveAnEmptyScreen_data()
    {
        QTest::addColumn<QByteArray>("content");
        QFile good(kFolder + QStringLiteral("/rosso.swf"));
        QVERIFY(good.open(QIODevice::ReadOnly));
        const QByteArray movie = good.readAll();
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("garbage") << QByteArray("this is not a movie at all\x01\x02\x03", 29);
        // Cuts the file after 13 bytes, so no frame data follows.
        QTest::newRow("header only") << movie.left(13);
        // Keeps the real first 6 bytes, then puts 0xff in each of the next 7 and ends with 64 zero
        // bytes.
        QTest::newRow("bad colour table") << movie.left(6) + QByteArray(7, '\xff') + QByteArray(64, '\0');
    }
    void corruptFilesGiveAnEmptyScreen()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(QStringLiteral("rosso.swf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing writes out buffered bytes, so the player finds the whole content on disk.
        file.close();
        GearMovie movie(dir.path());
        movie.resize(217, 161);
        chooseGear(movie, "rosso.swf");
        QVERIFY(!movie.hasMovie());
        movie.play();
        // grab() renders the widget without it being shown. At 217 x 161 the pixel (108, 80) is
        // the centre, where a movie would be drawn.
        const QImage shot = movie.grab().toImage();
        QVERIFY(isDarkScreen(shot.pixel(108, 80)));
    }

    void truncatedMovieKeepsWhatCouldBeRead()
    {
        QFile good(kFolder + QStringLiteral("/blu.swf"));
        QVERIFY(good.open(QIODevice::ReadOnly));
        const QByteArray movie = good.readAll();
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("blu.swf")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(movie.left(movie.size() / 2));
        file.close();
        GearMovie whole(kFolder), half(dir.path());
        whole.load("blu.swf");
        half.load("blu.swf");
        QVERIFY(half.frameCount() < whole.frameCount());
        half.play();
        QTest::qWait(100);
    }

    // The movie is shown whole, proportions kept, centred on the dark screen.
    void drawsTheChosenColourCentred_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("hue");
        QTest::newRow("rosso") << QStringLiteral("rosso.swf") << 0.0;
        QTest::newRow("verde") << QStringLiteral("verde.swf") << 128.0;
        QTest::newRow("blu") << QStringLiteral("blu.swf") << 220.0;
    }
    void drawsTheChosenColourCentred()
    {
        QFETCH(QString, name);
        QFETCH(double, hue);
        GearMovie movie(kFolder);
        movie.resize(434, 161);  // twice as wide as the movie's proportions
        // Another movie comes first, so the colour measured below also shows that the second
        // choice replaced it.
        chooseGear(movie, "grigio.swf");
        chooseGear(movie, name.toStdString());
        const QImage shot = movie.grab().toImage();
        // Width of the dark strip on either side: (434 - 217) / 2 = 108 in whole pixels. The
        // strips are probed at x = 54 and x = 380, on the top, middle and bottom rows. Widget and
        // image coordinates agree at a device pixel ratio of 1.
        const int band = (434 - 217) / 2;
        for (int y : {0, 80, 160}) {
            QVERIFY(isDarkScreen(shot.pixel(band / 2, y)));
            QVERIFY(isDarkScreen(shot.pixel(434 - band / 2, y)));
        }
        const HueMeasure m = measureHue(shot.copy(band, 0, 217, 161));
        QVERIFY2(m.colourful > 0.1, qPrintable(QString::number(m.colourful)));
        QVERIFY2(hueDistance(m.hue, hue) < 25, qPrintable(QString::number(m.hue)));
        // Stops 4 pixels short of the movie, so that blending at its edge cannot add colour to the
        // strip.
        QCOMPARE(measureHue(shot.copy(0, 0, band - 4, 161)).colourful, 0.0);

        // An empty name clears the player, and no colour may remain anywhere in the widget.
        movie.load("");
        QCOMPARE(measureHue(movie.grab().toImage()).colourful, 0.0);
    }
};

QTEST_MAIN(GearMovieTest)
#include "test_gear_movie.moc"
