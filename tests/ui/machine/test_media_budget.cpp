// Media in the program folder that would decode to far more memory than the
// game has any use for are treated as missing, and loading them never takes
// the memory their headers claim. Each load runs in a child process of its
// own, so that its peak resident size is its own.
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <iostream>
#include <vector>

#include "model/lamps.h"
#include "tests/ui/machine/media_bombs.h"
#include "ui/tutor/agent.h"
#include "ui/machine/gear_movie.h"
#include "ui/machine/lamp_pictures.h"
#include "ui/machine/media_budget.h"

using namespace rz47;
using namespace rz47::test;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

constexpr qint64 kPeakLimitKib = 100 * 1024;
// Under the address sanitizer a bare program is already large; there only the
// growth during the load is checked.
constexpr qint64 kGrowthLimitKib = 64 * 1024;

constexpr qint64 decodedBytesOf(int side) { return qint64(side) * side * 4; }

qint64 statusKib(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The child: loads one kind of medium from `folder` the way the game does
// and prints how many pictures it got and its memory before and at peak.
int loadInChild(const QString& kind, const QString& folder)
{
    const qint64 before = statusKib("VmRSS:");
    int loaded = 0;
    if (kind == QLatin1String("movie")) {
        GearMovie movie(folder);
        movie.load("rosso.swf");
        loaded = movie.frameCount();
    } else if (kind == QLatin1String("lamps")) {
        LampPictures lamps(folder);
        for (int tick = 0; tick < 4; ++tick)
            for (std::string_view name : tick % 2 ? kLampsOdd : kLampsEven)
                loaded += lamps.picture(QString::fromLatin1(name.data(), qsizetype(name.size()))).isNull() ? 0 : 1;
    } else if (kind == QLatin1String("character")) {
        Agent agent(AgentOptions{{}, nullptr, false, false, true, QStringLiteral(RZ47_MEDIA_DIR "/rz47-svg.so")});
        loaded = agent.load(QStringLiteral("genie"), QDir(folder).filePath(QStringLiteral("genie.acs"))) ? 1 : 0;
    } else if (kind == QLatin1String("all")) {
        // Everything the game holds at once: a movie, the lamps of both
        // patterns, the other pictures, the icon and Bix drawn and shown.
        GearMovie movie(folder);
        movie.load("rosso.swf");
        loaded += movie.frameCount() > 0 ? 1 : 0;
        LampPictures lamps(folder);
        std::vector<QImage> held;
        for (const auto& pattern : {kLampsOdd, kLampsEven})
            for (std::string_view name : pattern)
                held.push_back(lamps.picture(QString::fromLatin1(name.data(), qsizetype(name.size()))));
        for (const char* name : {"stelle.gif", "image9.gif", "rz47.png"})
            held.push_back(readPicture(QDir(folder).filePath(QString::fromLatin1(name))));
        const QPixmap icon = QPixmap::fromImage(held.back());
        for (const QImage& picture : held)
            loaded += picture.isNull() ? 0 : 1;
        Agent agent(AgentOptions{{}, nullptr, false, false, false, QStringLiteral(RZ47_MEDIA_DIR "/rz47-svg.so")});
        if (agent.load(QStringLiteral("genie"), QDir(folder).filePath(QStringLiteral("genie.acs")))) {
            agent.show();
            agent.tick();
            loaded += agent.framesReady() && agent.characterWindow()->hasFrames() ? 1 : 0;
        }
        std::cout << loaded << ' ' << before << ' ' << statusKib("VmHWM:") << std::endl;
        return 0;
    }
    std::cout << loaded << ' ' << before << ' ' << statusKib("VmHWM:") << std::endl;
    return 0;
}

struct ChildResult {
    int loaded = -1;
    qint64 beforeKib = -1;
    qint64 peakKib = -1;
};

ChildResult runChild(const QString& kind, const QString& folder)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--load"), kind, folder});
    ChildResult result;
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return result;
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() == 3)
        result = {fields[0].toInt(), fields[1].toLongLong(), fields[2].toLongLong()};
    return result;
}

QByteArray mediaFile(const char* name)
{
    QFile file(QDir(QStringLiteral(RZ47_MEDIA_DIR)).filePath(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

class MediaBudgetTest : public QObject {
    Q_OBJECT

private slots:
    void loads_data();
    void loads();
    void everyBudgetFilledAtOnce();
    void picturesAreToldByTheirBytes_data();
    void picturesAreToldByTheirBytes();
};

// clang-format off
void MediaBudgetTest::loads_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("bytes");  // every file of that kind holds these
    QTest::addColumn<bool>("usable");

    const QByteArray movieBomb = oversizedGif(5700, 40);
    const QByteArray lampBomb = oversizedGif(5700, 1);
    const QByteArray characterBomb = oversizedCharacter(1024, 512);
    QVERIFY(movieBomb.size() < 1100);
    QVERIFY(lampBomb.size() < 64);
    QVERIFY(characterBomb.size() < 80 * 1024);

    QTest::newRow("our gear movie") << "movie" << mediaFile("rosso.swf") << true;
    QTest::newRow("movie: 40 frames of 5700 x 5700") << "movie" << movieBomb << false;
    QTest::newRow("movie: one frame of 5700 x 5700") << "movie" << lampBomb << false;
    QTest::newRow("movie: 900 frames of 1024 x 1024") << "movie" << oversizedGif(1024, 900) << false;
    QTest::newRow("our lamp picture") << "lamps" << mediaFile("lucir.gif") << true;
    QTest::newRow("lamps: 5700 x 5700") << "lamps" << lampBomb << false;
    QTest::newRow("lamps: 1100 x 1100") << "lamps" << oversizedGif(1100, 1) << false;
    QTest::newRow("our character") << "character" << mediaFile("genie.acs") << true;
    QTest::newRow("character: 512 frames of 1024 x 1024") << "character" << characterBomb << false;
}
// clang-format on

void MediaBudgetTest::loads()
{
    QFETCH(QString, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, usable);
    QVERIFY(!bytes.isEmpty());

    QTemporaryDir folder;
    QStringList names = {QStringLiteral("rosso.swf"), QStringLiteral("genie.acs")};
    for (std::string_view name : kLampsOdd)
        names << QString::fromLatin1(name.data(), qsizetype(name.size()));
    for (std::string_view name : kLampsEven)
        names << QString::fromLatin1(name.data(), qsizetype(name.size()));
    for (const QString& name : names) {
        QFile file(QDir(folder.path()).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }

    const ChildResult result = runChild(kind, folder.path());
    QVERIFY2(result.loaded >= 0, "the child did not report");
    QCOMPARE(result.loaded > 0, usable);
    const qint64 growth = result.peakKib - result.beforeKib;
    QVERIFY2(growth <= kGrowthLimitKib, qPrintable(QStringLiteral("grew by %1 KiB").arg(growth)));
    if (!kSanitized)
        QVERIFY2(result.peakKib <= kPeakLimitKib, qPrintable(QStringLiteral("peak %1 KiB").arg(result.peakKib)));
}

// Each medium at its budget, all at once: decoded, they stay within the
// memory the game allows its media together.
void MediaBudgetTest::everyBudgetFilledAtOnce()
{
    constexpr int kSide = 512;  // 1 MiB a frame
    static_assert(decodedBytesOf(kSide) == kMaxPictureBytes);
    const int movieFrames = int(kMaxMovieBytes / kMaxPictureBytes);
    const int characterFrames = int(kMaxCharacterBytes / kMaxPictureBytes);
    QByteArray movie = oversizedGif(kSide, movieFrames);
    movie.append(QByteArray(int(kMaxMovieFileBytes) - movie.size(), '\0'));  // read whole, after the picture's end
    const QByteArray picture = oversizedGif(kSide, 1);
    const QByteArray character =
        paintedCharacter(kSide, characterFrames, int(kMaxCharacterFileBytes / characterFrames) - 300);
    QVERIFY(character.size() <= kMaxCharacterFileBytes);
    QVERIFY(character.size() > kMaxCharacterFileBytes * 9 / 10);

    QTemporaryDir folder;
    const auto put = [&](const QString& name, const QByteArray& bytes) {
        QFile file(QDir(folder.path()).filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    QVERIFY(put("rosso.swf", movie));
    QVERIFY(put("genie.acs", character));
    for (const auto& pattern : {kLampsOdd, kLampsEven})
        for (std::string_view name : pattern)
            QVERIFY(put(QString::fromLatin1(name.data(), qsizetype(name.size())), picture));
    for (const char* name : {"stelle.gif", "image9.gif", "rz47.png"})
        QVERIFY(put(QString::fromLatin1(name), picture));

    const ChildResult result = runChild(QStringLiteral("all"), folder.path());
    // The movie, 8 lamps (each once however often named), 3 pictures, Bix.
    QCOMPARE(result.loaded, 1 + 16 + 3 + 1);
    const qint64 growthBytes = (result.peakKib - result.beforeKib) * 1024;
    qInfo("all media at their budgets: %.1f MB more at peak (allowed %.1f MB)", growthBytes / 1e6,
          kAllMediaBytes / 1e6);
    // The address sanitizer keeps freed blocks in quarantine (256 MB by
    // default) instead of handing them back, so there only the loads count.
    if (!kSanitized)
        QVERIFY2(growthBytes <= kAllMediaBytes, qPrintable(QStringLiteral("grew by %1 bytes").arg(growthBytes)));
}

QByteArray encoded(const char* format)
{
    QImage picture(7, 5, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// clang-format off
void MediaBudgetTest::picturesAreToldByTheirBytes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("shown");
    QTest::newRow("png under a gif name") << "lucir.gif" << encoded("png") << true;
    QTest::newRow("jpeg under a png name") << "rz47.png" << encoded("jpeg") << true;
    QTest::newRow("bmp under a gif name") << "stelle.gif" << encoded("bmp") << true;
    QTest::newRow("gif under a png name") << "rz47.png" << mediaFile("lucir.gif") << true;
    QTest::newRow("a kind told by its reader (xpm)") << "lucir.gif" << encoded("xpm") << true;
    QTest::newRow("a gif header and nothing after") << "lucir.gif" << QByteArray("GIF89a\x07\0\x05\0") << false;
    QTest::newRow("a png signature over text") << "rz47.png" << QByteArray("\x89PNG\r\n\x1a\nnot a picture") << false;
    QTest::newRow("text") << "lucir.gif" << QByteArray("Livello 1, rosso\r\n") << false;
    QTest::newRow("empty") << "lucir.gif" << QByteArray() << false;
}
// clang-format on

// A picture shows whatever its name says, and a file that only pretends to
// be one does not.
void MediaBudgetTest::picturesAreToldByTheirBytes()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, shown);
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();
    const QImage picture = readPicture(path);
    QCOMPARE(!picture.isNull(), shown);
    if (shown)
        QCOMPARE(picture.size(), QImage::fromData(bytes).size());
}

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--load") == 0) {
        QApplication app(argc, argv);
        return loadInChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    MediaBudgetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_media_budget.moc"
