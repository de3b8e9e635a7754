// The lamp pictures are decoded once and again only after their file changed.
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include "tests/ui/window_fakes.h"
#include "ui/machine/lamp_pictures.h"
#include "ui/machine/media_budget.h"

using namespace rz47;
using namespace rz47::test;

namespace {

const QColor kFirst(200, 10, 10);
const QColor kSecond(10, 200, 10);

// A null picture becomes an invalid QColor. Two invalid colours compare equal, so the tests can
// expect QColor() where there is no picture.
QColor colourOf(const QImage& picture) { return picture.isNull() ? QColor() : picture.pixelColor(0, 0); }

}  // namespace

// Hands LampPictures a decoder that counts its calls, so the tests can tell a kept picture from
// one read again. The table-driven test asks repeatedly, changes the folder, waits for
// filesChanged and asks again, comparing both colour and count. The other test covers a folder
// that cannot be watched, where nothing may be kept.
class LampPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void decodedOncePerChange_data();
    void decodedOncePerChange();
    void unwatchableFolderReadsEveryTime();
};

// clang-format off
void LampPicturesTest::decodedOncePerChange_data()
{
    QTest::addColumn<bool>("presentAtStart");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("decodedAgain");
    QTest::addColumn<QColor>("after");  // invalid: no picture

    QTest::newRow("nothing changes") << true << "" << false << kFirst;
    // A write elsewhere in the same folder must not cost lucir.gif a new decode.
    QTest::newRow("another file written") << true << "other" << false << kFirst;
    QTest::newRow("written over") << true << "write" << true << kSecond;
    QTest::newRow("replaced by a rename") << true << "rename" << true << kSecond;
    QTest::newRow("removed") << true << "remove" << true << QColor();
    QTest::newRow("missing, then created") << false << "write" << true << kSecond;
}
// clang-format on

void LampPicturesTest::decodedOncePerChange()
{
    QFETCH(bool, presentAtStart);
    QFETCH(QString, change);
    QFETCH(bool, decodedAgain);
    QFETCH(QColor, after);

    QTemporaryDir folder;
    const QDir dir(folder.path());
    const QString name = QStringLiteral("lucir.gif");
    if (presentAtStart)
        writeFile(dir, name, onePixelGif(kFirst));

    int decodes = 0;
    // The decoder holds a reference to decodes, which is declared first and so outlives lamps.
    LampPictures lamps(folder.path(), [&decodes](const QString& path) {
        ++decodes;
        return readPicture(path);
    });
    QVERIFY(lamps.watching());
    for (int tick = 0; tick < 5; ++tick)
        QCOMPARE(colourOf(lamps.picture(name)), presentAtStart ? kFirst : QColor());
    // One decode for five requests, also when the file is missing: the null result is kept too.
    QCOMPARE(decodes, 1);

    // Created before the change, so that no notice can be missed.
    QSignalSpy noticed(&lamps, &LampPictures::filesChanged);
    if (change == QLatin1String("write")) {
        writeFile(dir, name, onePixelGif(kSecond));
    } else if (change == QLatin1String("rename")) {
        writeFile(dir, QStringLiteral("next.tmp"), onePixelGif(kSecond));
        // The C rename replaces an existing target in one step, whereas QFile::rename refuses to
        // overwrite. The name then belongs to a different file, which the watch has to follow.
        QCOMPARE(::rename(qPrintable(dir.filePath(QStringLiteral("next.tmp"))), qPrintable(dir.filePath(name))), 0);
    } else if (change == QLatin1String("remove")) {
        QVERIFY(QFile::remove(dir.filePath(name)));
    } else if (change == QLatin1String("other")) {
        writeFile(dir, QStringLiteral("lv.gif"), onePixelGif(kSecond));
    }
    // A change is told through the event loop; with none, give the system
    // the same chance to tell one.
    if (decodedAgain)
        QVERIFY(noticed.wait(5000));
    else
        QTest::qWait(300);

    for (int tick = 0; tick < 5; ++tick)
        QCOMPARE(colourOf(lamps.picture(name)), after);
    QCOMPARE(decodes, decodedAgain ? 2 : 1);

    // The file is still watched after its change: a second one is seen too.
    if (decodedAgain) {
        // For the removed row this creates the file anew; for the others it overwrites it. The
        // count reaches 3: the first read, the one after the change, and this one.
        writeFile(dir, name, onePixelGif(kFirst));
        QVERIFY(noticed.wait(5000));
        QCOMPARE(colourOf(lamps.picture(name)), kFirst);
        QCOMPARE(decodes, 3);
    }
}

void LampPicturesTest::unwatchableFolderReadsEveryTime()
{
    int decodes = 0;
    LampPictures lamps(QStringLiteral("/nonexistent/rz47-media"), [&decodes](const QString& path) {
        ++decodes;
        return readPicture(path);
    });
    QVERIFY(!lamps.watching());
    for (int tick = 0; tick < 3; ++tick)
        QVERIFY(lamps.picture(QStringLiteral("lucir.gif")).isNull());
    // With no notice of changes to rely on, each of the three requests must go to the decoder,
    // even though every answer is null.
    QCOMPARE(decodes, 3);
}

QTEST_MAIN(LampPicturesTest)
#include "test_lamp_pictures.moc"
