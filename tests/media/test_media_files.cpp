// The pictures and movies the generator draws, read back from the program
// folder the way the game reads them.

#include "picture_measures.h"

#include <QColor>
#include <QFile>
#include <QImageReader>
#include <QSvgRenderer>
#include <QTest>

#include <vector>

#include "model/gear_table.h"

using namespace rz47test;

namespace {

// Decodes the generated pictures from the media folder and measures their pixels, with no stored
// reference images. Data methods name the files and what to expect; the tests fetch a row, decode
// its frames and check size, transparency, hue or the difference between frames. Movie names and
// hues come from kGears, so a row added to that table is tested without a change here.
const QString kFolder = QStringLiteral(RZ47_MEDIA_DIR);

// Gives fewer bytes when the file is shorter and none when it can't be opened, so a missing file
// fails the signature comparison.
QByteArray head(const QString& name, int bytes)
{
    QFile file(kFolder + QLatin1Char('/') + name);
    return file.open(QIODevice::ReadOnly) ? file.read(bytes) : QByteArray();
}

// Reads by content only, as the game's movie player does.
std::vector<QImage> readFrames(const QString& name, int* loops = nullptr)
{
    // A file that can't be opened gives no frames and leaves *loops as the caller set it.
    QFile file(kFolder + QLatin1Char('/') + name);
    std::vector<QImage> frames;
    if (!file.open(QIODevice::ReadOnly))
        return frames;
    QImageReader reader(&file);
    // The reader then goes by the data and ignores the .gif or .png suffix.
    reader.setDecideFormatFromContent(true);
    if (loops)
        *loops = reader.loopCount();
    // read() gives a null image after the last frame and also on an error, so a file damaged
    // halfway yields just the frames before the damage.
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read())
        frames.push_back(frame);
    return frames;
}

// True for alpha 0 alone; a half-transparent pixel counts as painted.
bool transparentAt(const QImage& image, int x, int y) { return qAlpha(image.pixel(x, y)) == 0; }

}  // namespace

class MediaFilesTest : public QObject {
    Q_OBJECT
private slots:
    void gifByContent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("transparent");
        // Lamps at three times their box, for a drawing fitted to a large screen.
        const QSize lamp(99, 99), movie(217, 161);
        for (const char* name :
             {"lucir.gif", "luciv.gif", "lucib.gif", "lucig.gif", "lr.gif", "lv.gif", "lb.gif", "lg.gif"})
            QTest::newRow(name) << QString::fromLatin1(name) << lamp << true;
        QTest::newRow("stelle.gif") << QStringLiteral("stelle.gif") << QSize(31, 35) << true;
        QTest::newRow("image9.gif") << QStringLiteral("image9.gif") << QSize(50, 37) << false;
        for (const rz47::GearRow& gear : rz47::kGears)
            QTest::newRow(gear.movie.data())
                << QString::fromLatin1(gear.movie.data(), qsizetype(gear.movie.size())) << movie << false;
    }
    void gifByContent()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(bool, transparent);
        // GIF89a is the version with transparency and frame control, which a file marked GIF87a
        // lacks.
        QCOMPARE(head(name, 6), QByteArray("GIF89a"));
        const std::vector<QImage> frames = readFrames(name);
        QVERIFY(!frames.empty());
        const QImage& first = frames.front();
        QCOMPARE(first.size(), size);
        // Corners are background: see-through for lamps and stars, painted
        // for the info picture and the movies' dark screen.
        const int w = size.width() - 1, h = size.height() - 1;
        for (QPoint corner : {QPoint(0, 0), QPoint(w, 0), QPoint(0, h), QPoint(w, h)})
            QCOMPARE(transparentAt(first, corner.x(), corner.y()), transparent);
        // The stars are exempt because the centre of their 31 by 35 picture is (15, 17), a gap
        // between stars that starsAreBlue requires to be see-through.
        QVERIFY(!transparentAt(first, size.width() / 2, size.height() / 2) || name == QLatin1String("stelle.gif"));
    }

    void lampsAreLitInTheirColour_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("hue");  // -1: grey
        const struct {
            const char* round;
            const char* faceted;
            double hue;
        } lamps[] = {{"lucir.gif", "lr.gif", 0},
                     {"luciv.gif", "lv.gif", 125},
                     {"lucib.gif", "lb.gif", 222},
                     {"lucig.gif", "lg.gif", -1}};
        for (const auto& l : lamps) {
            QTest::newRow(l.round) << QString::fromLatin1(l.round) << l.hue;
            QTest::newRow(l.faceted) << QString::fromLatin1(l.faceted) << l.hue;
        }
    }
    void lampsAreLitInTheirColour()
    {
        QFETCH(QString, name);
        QFETCH(double, hue);
        const std::vector<QImage> frames = readFrames(name);
        // A lamp is a still picture, so a second frame is an error.
        QCOMPARE(frames.size(), std::size_t(1));
        const QImage& lamp = frames.front();
        const HueMeasure m = measureHue(lamp);
        // A grey lamp has no hue worth comparing, so only its share of colourful pixels is
        // limited, to under 5 in 100.
        if (hue < 0) {
            QVERIFY2(m.colourful < 0.05, qPrintable(QString::number(m.colourful)));
        } else {
            QVERIFY2(m.colourful > 0.4, qPrintable(QString::number(m.colourful)));
            // The distance goes round the colour circle: a red lamp measured at 355 is 5 degrees
            // from the expected 0, where a plain subtraction would give 355.
            QVERIFY2(hueDistance(m.hue, hue) < 25, qPrintable(QString::number(m.hue)));
        }
        // Lit: the glass in the middle is bright.
        QVERIFY(QColor(lamp.pixel(lamp.width() / 2, lamp.height() / 2)).value() > 200);
    }

    void theTwoLampSetsLookDifferent()
    {
        for (const auto& [round, faceted] : {std::pair{"lucir.gif", "lr.gif"},
                                             {"luciv.gif", "lv.gif"},
                                             {"lucib.gif", "lb.gif"},
                                             {"lucig.gif", "lg.gif"}}) {
            // The mean runs over all four channels, so a different outline counts through alpha as
            // well as colour. Pictures of different sizes give -1 and fail the check below.
            const double d = meanDifference(readFrames(QString::fromLatin1(round)).front(),
                                            readFrames(QString::fromLatin1(faceted)).front());
            QVERIFY2(d > 12, qPrintable(QStringLiteral("%1 vs %2: %3").arg(round, faceted).arg(d)));
        }
    }

    void starsAreBlue()
    {
        const QImage stars = readFrames(QStringLiteral("stelle.gif")).front();
        const HueMeasure m = measureHue(stars);
        // The share is taken of opaque pixels only, so the see-through gaps don't lower it.
        QVERIFY(m.colourful > 0.3);
        QVERIFY2(hueDistance(m.hue, 220) < 20, qPrintable(QString::number(m.hue)));
        // See-through between the stars too, not only at the corners.
        QVERIFY(transparentAt(stars, 15, 17));
    }

    void infoPictureSkyRunsBlueToWhite()
    {
        const QImage picture = readFrames(QStringLiteral("image9.gif")).front();
        // Both samples lie one pixel inside the left edge; at a height of 37 the lower one is at y
        // = 35.
        const QColor top = picture.pixel(1, 1), bottom = picture.pixel(1, picture.height() - 2);
        QVERIFY(top.blue() > top.red() + 80);
        QVERIFY(bottom.red() > 225 && bottom.green() > 225 && bottom.blue() > 225);
    }

    void moviesTurnAndLoop_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<double>("hue");  // -1: grey
        // Each movie in the hue of its big gear as the gear table gives it;
        // a gear of little saturation is grey.
        for (const rz47::GearRow& row : rz47::kGears) {
            // Entry 0 is the big gear's colour, the one the movie's mean hue is compared with.
            const rz47::Rgb big = row.movieGears[0];
            const QColor colour(big.r, big.g, big.b);
            // Saturation is tested first because a pure grey has hsvHueF() of -1, which would
            // become -360 instead of the -1 that marks grey. A hue of 0.5 becomes 180 degrees.
            const double hue = colour.hsvSaturationF() < 0.2 ? -1.0 : colour.hsvHueF() * 360;
            QTest::newRow(row.movie.data())
                << QString::fromLatin1(row.movie.data(), qsizetype(row.movie.size())) << hue;
        }
    }
    void moviesTurnAndLoop()
    {
        QFETCH(QString, name);
        QFETCH(double, hue);
        int loops = 0;
        const std::vector<QImage> frames = readFrames(name, &loops);
        QVERIFY(frames.size() >= 12);
        // Qt reports -1 for a GIF that repeats without end and 0 for one that plays once.
        QCOMPARE(loops, -1);  // forever
        // Every frame moves the gears on, and the last leads smoothly back to
        // the first: no step is much larger than the others.
        double smallest = 1e9, largest = 0;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            // The remainder closes the loop: with 12 frames, i = 11 compares the last frame with
            // frame 0.
            const double d = meanDifference(frames[i], frames[(i + 1) % frames.size()]);
            smallest = std::min(smallest, d);
            largest = std::max(largest, d);
        }
        // Two equal neighbours would give 0, a movie that stands still for a step; frames of
        // different sizes give -1 and fail here too.
        QVERIFY2(smallest > 0.5, qPrintable(QString::number(smallest)));
        // With a smallest step of 3, a largest of 5.9 passes and 6 fails, so a jump at the loop's
        // end shows up.
        QVERIFY2(largest < 2 * smallest, qPrintable(QStringLiteral("%1..%2").arg(smallest).arg(largest)));
        // Turning, not trembling: the gears move further from their rest
        // position than one step takes them.
        double furthest = 0;
        for (const QImage& frame : frames)
            furthest = std::max(furthest, meanDifference(frames.front(), frame));
        // If the first step measures 4, some frame must differ from the first by more than 6. A
        // movie swinging between two positions never gets beyond one step.
        QVERIFY2(furthest > 1.5 * meanDifference(frames[0], frames[1]), qPrintable(QString::number(furthest)));

        const HueMeasure m = measureHue(frames.front());
        if (hue < 0) {
            QVERIFY2(m.colourful < 0.02, qPrintable(QString::number(m.colourful)));
        } else {
            // The share needed is lower than for the lamps because the screen around the gears is
            // opaque and counts in the total.
            QVERIFY2(m.colourful > 0.15, qPrintable(QString::number(m.colourful)));
            QVERIFY2(hueDistance(m.hue, hue) < 25, qPrintable(QString::number(m.hue)));
        }
    }

    void iconInBothForms()
    {
        const std::vector<QImage> png = readFrames(QStringLiteral("rz47.png"));
        QVERIFY(!png.empty());
        QCOMPARE(png.front().size(), QSize(256, 256));
        QVERIFY(transparentAt(png.front(), 0, 0));
        QVERIFY(!transparentAt(png.front(), 128, 128));
        // The SVG is parsed, not drawn: isValid() tells whether it loaded, and the default size
        // must match the PNG's.
        QSvgRenderer svg(kFolder + QStringLiteral("/rz47.svg"));
        QVERIFY(svg.isValid());
        QCOMPARE(svg.defaultSize(), QSize(256, 256));
    }
};

// Creates an application object before the tests run, unlike the appless main used where no
// pictures are involved.
QTEST_MAIN(MediaFilesTest)
#include "test_media_files.moc"
