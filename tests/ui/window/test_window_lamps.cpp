// The blinking lamps, and what the window does with missing or broken media.
#include <QComboBox>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <utility>

#include "tests/ui/window_fixture.h"
#include "tests/ui/machine/media_bombs.h"
#include "ui/machine/gear_movie.h"
#include "ui/machine/lamp_pictures.h"
#include "ui/machine/machine_widgets.h"

using namespace rz47;
using namespace rz47::test;

namespace {

// Compares the names by content with qstrcmp. A name that is not in lampFiles() gives an invalid
// QColor, the same value shownColour returns for an empty box, so the names used in these tests
// must match the table exactly.
QColor colourOf(const char* file)
{
    for (const LampFile& lamp : lampFiles())
        if (qstrcmp(lamp.name, file) == 0)
            return lamp.colour;
    return {};
}

// What each lamp shows, Image1 to Image8.
QList<QColor> pattern(bool odd)
{
    // Position i stands for lamp Image(i + 1): lucir.gif comes first here and fourth in the even
    // list, so Image1 shows it at odd ticks and Image4 at even ones.
    const char* oddFiles[] = {"lucir.gif", "luciv.gif", "lucib.gif", "luciv.gif",
                              "lv.gif",    "lg.gif",    "lg.gif",    "lv.gif"};
    const char* evenFiles[] = {"lucib.gif", "lucig.gif", "lucig.gif", "lucir.gif",
                               "lr.gif",    "lb.gif",    "lr.gif",    "lb.gif"};
    QList<QColor> colours;
    // Both arrays must have the same length. Otherwise the conditional would turn them into plain
    // pointers, which a range-based for cannot walk.
    for (const char* file : odd ? oddFiles : evenFiles)
        colours << colourOf(file);
    return colours;
}

// Lamps count from 1, as in the control names: 4 gives "Image4".
PictureBox* lamp(const WindowFixture& f, int number)
{
    return f.control<PictureBox>(qPrintable(QStringLiteral("Image%1").arg(number)));
}

// The colour painted in the middle of a lamp's box; none when the box
// shows no picture.
QColor shownColour(const WindowFixture& f, int number)
{
    PictureBox* box = lamp(f, number);
    // A box without a picture still grabs as some background colour, so emptiness is asked of the
    // picture itself and reported as an invalid colour.
    if (box->picture().isNull())
        return {};
    const QImage shot = box->grab().toImage();
    // The middle is taken from the grabbed image's own size, which is in device pixels, so it is
    // right on a scaled screen too.
    return shot.pixelColor(shot.width() / 2, shot.height() / 2);
}

}  // namespace

// Each test builds its own WindowFixture, so tick counts and media changes do not carry over. The
// tests call tick() by hand to know exactly whether the count is odd or even; timerDrivesTheTicks
// alone leaves it to the timer.
class WindowLampsTest : public QObject {
    Q_OBJECT

private slots:
    void patterns_data();
    void patterns();
    void changedPictureShowsAtTheNextTick_data();
    void changedPictureShowsAtTheNextTick();
    void countAtItsLimit();
    void timerDrivesTheTicks();
    void brokenMedia_data();
    void brokenMedia();
};

// clang-format off
void WindowLampsTest::patterns_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<QList<QColor>>("shown");

    QTest::newRow("before the first tick") << 0 << QList<QColor>(8, kStartColour);
    QTest::newRow("first tick: odd") << 1 << pattern(true);
    QTest::newRow("second tick: even") << 2 << pattern(false);
    QTest::newRow("third tick: odd again") << 3 << pattern(true);
    // Ten is even, so after ten ticks the lamps must look as they do after two.
    QTest::newRow("tenth tick") << 10 << pattern(false);
}
// clang-format on

void WindowLampsTest::patterns()
{
    QFETCH(int, ticks);
    QFETCH(QList<QColor>, shown);

    WindowFixture f;
    QVERIFY(f.start());
    for (int i = 0; i < ticks; ++i)
        f.window->tick();
    // The lamp's name goes into both pairs, so a failed comparison tells which lamp was wrong.
    for (int number = 1; number <= 8; ++number)
        QCOMPARE(std::pair(QStringLiteral("Image%1").arg(number), shownColour(f, number)),
                 std::pair(QStringLiteral("Image%1").arg(number), shown[number - 1]));
}

// A lamp file changed while the game runs shows at the next tick that
// takes it (Image4 takes lucir.gif at even ticks).
// clang-format off
void WindowLampsTest::changedPictureShowsAtTheNextTick_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QColor>("shown");  // invalid: the box shows no picture

    // Must be the same colour as the GIFs that the test itself writes for "write" and "rename".
    const QColor repainted(20, 200, 200);
    QTest::newRow("written over") << "write" << repainted;
    QTest::newRow("replaced by another file") << "rename" << repainted;
    QTest::newRow("removed") << "remove" << QColor();
    QTest::newRow("over the size budget") << "oversized" << QColor();
}
// clang-format on

void WindowLampsTest::changedPictureShowsAtTheNextTick()
{
    QFETCH(QString, change);
    QFETCH(QColor, shown);

    WindowFixture f;
    QVERIFY(f.start());
    // After the second tick Image4 shows lucir.gif. The third moves it on to luciv.gif, so the
    // file changes while Image4 is not showing it, and the fourth, even again, has to take the new
    // state.
    f.window->tick();
    f.window->tick();
    QCOMPARE(shownColour(f, 4), colourOf("lucir.gif"));
    f.window->tick();

    const QDir media(f.media.path());
    const QString path = media.filePath(QStringLiteral("lucir.gif"));
    // The spy is in place before the file is touched, so no notice can be missed.
    QSignalSpy noticed(&f.window->lampPictures(), &LampPictures::filesChanged);
    if (change == QLatin1String("write")) {
        writeFile(media, QStringLiteral("lucir.gif"), onePixelGif(QColor(20, 200, 200)));
    } else if (change == QLatin1String("rename")) {
        writeFile(media, QStringLiteral("new.tmp"), onePixelGif(QColor(20, 200, 200)));
        // The C function replaces an existing file in one step, where QFile::rename would refuse
        // because the target exists.
        QCOMPARE(::rename(qPrintable(media.filePath(QStringLiteral("new.tmp"))), qPrintable(path)), 0);
    } else if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(path));
    } else {
        writeFile(media, QStringLiteral("lucir.gif"), oversizedGif(5700, 1));
    }
    // Waiting runs the event loop, where the notice of the change arrives. A tick before it could
    // still use the old picture.
    QVERIFY(noticed.wait(5000));
    f.window->tick();  // even
    QCOMPARE(shownColour(f, 4), shown);
    QCOMPARE(lamp(f, 4)->picture().isNull(), !shown.isValid());
    // Image2 takes lucig.gif at even ticks: a change to one file must leave the other lamps as
    // they were.
    QCOMPARE(shownColour(f, 2), colourOf("lucig.gif"));
}

void WindowLampsTest::countAtItsLimit()
{
    WindowFixture f;
    QVERIFY(f.start());
    // 32766 is one below 32767, the largest signed 16-bit number, so the four ticks reach the
    // limit and go past it. The count must stay positive and Image1 must still change at every
    // tick.
    restore(f.machine, [&](MachineState& s, DisplayTexts&) { s.tickCount = 32766; });
    // Starts invalid, so the first round fails if the lamp shows no picture at all.
    QColor previous;
    for (int i = 0; i < 4; ++i) {
        f.window->tick();
        QVERIFY(f.machine.state().tickCount > 0);
        const QColor now = shownColour(f, 1);
        QCOMPARE_NE(std::pair(i, now), std::pair(i, previous));
        previous = now;
    }
}

void WindowLampsTest::timerDrivesTheTicks()
{
    WindowFixture f;
    QCOMPARE(f.window->lampTimer().interval(), 1000);
    // Starting with 5 sets a new interval in milliseconds, so two ticks come almost at once
    // instead of after two seconds.
    f.window->lampTimer().start(5);
    QTRY_VERIFY(f.machine.state().tickCount >= 2);
}

// Each case breaks one media file; the rest of the machine must go on.
// clang-format off
void WindowLampsTest::brokenMedia_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");  // empty: the file is missing
    QTest::addColumn<QStringList>("emptyBoxes");  // the controls left without a picture

    const QByteArray garbage("GIF89a this is no picture at all");
    // The empty boxes are those of the first tick, an odd one: luciv.gif belongs to Image2 and
    // Image4 then, while lucir.gif in the next row belongs to Image1 only.
    QTest::newRow("lamp picture missing") << "luciv.gif" << QByteArray() << QStringList{"Image2", "Image4"};
    QTest::newRow("lamp picture corrupt") << "lucir.gif" << garbage << QStringList{"Image1"};
    // This array is empty but not null, so a file of zero bytes is written. A null QByteArray()
    // leaves the file missing.
    QTest::newRow("lamp picture empty file") << "lv.gif" << QByteArray("", 0) << QStringList{"Image5", "Image8"};
    QTest::newRow("lamp picture of 5700 x 5700") << "lg.gif" << oversizedGif(5700, 1) << QStringList{"Image6", "Image7"};
    QTest::newRow("panel picture of 5700 x 5700") << "image9.gif" << oversizedGif(5700, 1) << QStringList{"Image9"};
    // No box stays empty here, because the first tick puts a lamp picture in place of the start
    // picture in every lamp.
    QTest::newRow("start picture missing") << "stelle.gif" << QByteArray() << QStringList{};
    QTest::newRow("panel picture corrupt") << "image9.gif" << garbage << QStringList{"Image9"};
    QTest::newRow("movie missing") << "rosso.swf" << QByteArray() << QStringList{};
    QTest::newRow("movie corrupt") << "rosso.swf" << garbage << QStringList{};
    QTest::newRow("movie of 40 frames of 5700 x 5700") << "rosso.swf" << oversizedGif(5700, 40) << QStringList{};
}
// clang-format on

void WindowLampsTest::brokenMedia()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, emptyBoxes);

    WindowFixture f(true, false);
    const QDir media(f.media.path());
    fillMediaFolder(media);
    writeFile(media, QStringLiteral("rosso.swf"), onePixelGif(Qt::red));
    // The good file goes first in every case; it comes back with other bytes only when the row has
    // some.
    QFile::remove(media.filePath(file));
    if (!bytes.isNull())
        writeFile(media, file, bytes);

    // The window is built again on the broken folder.
    f.window.reset();
    Ports wired = f.machine.ports();
    // The movie port stays empty while the window is rebuilt. It is wired again only after
    // f.movie.next points to the new window's movie, as the old one went with the old window.
    wired.movie = nullptr;
    f.machine.setPorts(wired);
    f.window = std::make_unique<MainWindow>(f.machine, f.media.path(), &f.tutor);
    // A tick from the timer would turn odd into even and spoil the list of empty boxes.
    f.window->lampTimer().stop();
    f.movie.next = f.window->movie();
    wired.movie = &f.movie;
    f.machine.setPorts(wired);
    QVERIFY(f.start());

    QTest::keyClick(f.control("Combo2"), Qt::Key_Down);
    QTest::keyClick(f.control("Combo1"), Qt::Key_Down);
    QCOMPARE(f.control<QComboBox>("Combo1")->currentText(), QStringLiteral("rosso"));
    auto* movie = f.control<GearMovie>("shock2");
    // Only the rows that break rosso.swf may leave the movie out; a broken lamp or panel picture
    // must not stop it from loading.
    QCOMPARE(movie->hasMovie(), !file.endsWith(QLatin1String(".swf")));

    f.window->tick();
    for (int number = 1; number <= 8; ++number) {
        const QString name = QStringLiteral("Image%1").arg(number);
        QCOMPARE(std::pair(name, lamp(f, number)->picture().isNull()), std::pair(name, emptyBoxes.contains(name)));
    }
    QCOMPARE(f.control<PictureBox>("Image9")->picture().isNull(), emptyBoxes.contains(QStringLiteral("Image9")));
    // The even pattern is taken and painted as well, with nothing compared: it only has to get
    // through with the broken file.
    f.window->tick();
    f.window->grab();

    // The game goes on: an experiment runs and shows its outputs.
    auto* slider = f.control("Slider1");
    QTest::keyClick(slider, Qt::Key_PageUp);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(2, slider->height() / 2));
    QTest::mouseClick(f.control("exp"), Qt::LeftButton);
    QVERIFY(!f.control<CaptionLabel>("out1")->text().isEmpty());
    QVERIFY(!f.control<CaptionLabel>("out2")->text().isEmpty());
}

QTEST_MAIN(WindowLampsTest)
#include "test_window_lamps.moc"
