#include "ui/machine/gear_movie.h"

#include <QBuffer>
#include <QContextMenuEvent>
#include <QFile>
#include <QImageReader>
#include <QPainter>

#include "ui/machine/media_budget.h"

#include <algorithm>
#include <utility>

namespace rz47 {

namespace {

// The screen behind the gears; also what an empty player shows.
const QColor kScreenColour(12, 14, 20);

// Guards against a hostile or broken file: a gear movie is a few dozen small
// frames, so anything far beyond that is refused rather than decoded.
constexpr int kMaxFrames = 2000;

// Frame delays of 0 or a few ms are common in animated pictures and mean
// "as fast as you like"; browsers slow them to 100 ms, and so do we.
constexpr int kMinDelayMs = 20;
constexpr int kDefaultDelayMs = 100;

bool isBareName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && !name.contains(QLatin1String("..")) && !name.contains(QChar(0));
}

}  // namespace

GearMovie::GearMovie(QString folder, QWidget* parent) : QWidget(parent), m_folder(std::move(folder))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &GearMovie::advance);
}

void GearMovie::load(const std::string& fileName)
{
    clear();
    const QString name = QString::fromStdString(fileName);
    if (isBareName(name)) {
        QFile file(m_folder + QLatin1Char('/') + name);
        if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxMovieFileBytes) {
            QByteArray bytes = file.readAll();
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::ReadOnly);
            // The reader goes by the bytes only, so the ".swf" ending does
            // not get in the way.
            QImageReader reader(&buffer);
            decideFormatFromBytes(reader);
            readFrames(reader);
        }
    }
    update();
    if (hasMovie()) {
        emit frameShown(currentFrame());
        play();
    }
}

void GearMovie::readFrames(QImageReader& reader)
{
    // The whole movie is weighed before its first frame is decoded, from the
    // size and the number of frames the file declares; then every frame again
    // as it comes, for formats that cannot count theirs up front.
    const int declaredFrames = reader.imageCount();
    const qint64 declared = decodedBytes(declaredSize(reader), std::max(declaredFrames, 1));
    if (declared < 0 || declared > kMaxMovieBytes || declaredFrames > kMaxFrames)
        return;
    qint64 spent = 0;
    while (static_cast<int>(m_frames.size()) < kMaxFrames && reader.canRead()) {
        // A movie cut short by the budget is no movie at all.
        if (!nextFitsBudget(reader, spent, kMaxMovieBytes)) {
            clear();
            return;
        }
        QImage frame = reader.read();
        if (frame.isNull())
            break;
        const int delay = reader.nextImageDelay();
        frame.convertTo(QImage::Format_ARGB32_Premultiplied);
        spent += frame.sizeInBytes();
        if (spent > kMaxMovieBytes) {
            clear();
            return;
        }
        m_frames.push_back(std::move(frame));
        m_delays.push_back(delay <= 0 ? kDefaultDelayMs : std::max(delay, kMinDelayMs));
    }
}

void GearMovie::gotoFrame(int frame)
{
    if (!hasMovie())
        return;
    m_index = std::clamp(frame, 1, frameCount()) - 1;
    if (m_playing)
        scheduleNext();
    update();
    emit frameShown(currentFrame());
}

void GearMovie::stop()
{
    m_playing = false;
    m_timer.stop();
}

void GearMovie::play()
{
    if (!hasMovie() || m_playing)
        return;
    m_playing = true;
    scheduleNext();
}

bool GearMovie::hasMovie() const { return !m_frames.empty(); }

int GearMovie::frameCount() const { return static_cast<int>(m_frames.size()); }

int GearMovie::currentFrame() const { return hasMovie() ? m_index + 1 : 0; }

bool GearMovie::isPlaying() const { return m_playing; }

QSize GearMovie::sizeHint() const { return {217, 161}; }

void GearMovie::clear()
{
    stop();
    m_frames.clear();
    m_delays.clear();
    m_index = 0;
}

void GearMovie::advance()
{
    if (!m_playing || !hasMovie())
        return;
    m_index = (m_index + 1) % frameCount();
    update();
    emit frameShown(currentFrame());
    scheduleNext();
}

void GearMovie::scheduleNext()
{
    if (frameCount() < 2) {
        // A single picture has nothing to turn; it just stays on screen.
        m_timer.stop();
        return;
    }
    m_timer.start(m_delays[static_cast<std::size_t>(m_index)]);
}

void GearMovie::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kScreenColour);
    if (!hasMovie())
        return;
    const QImage& frame = m_frames[static_cast<std::size_t>(m_index)];
    // The whole movie inside the area, proportions kept, centred.
    QSize target = frame.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect area(QPoint((width() - target.width()) / 2, (height() - target.height()) / 2), target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(area, frame);
}

void GearMovie::contextMenuEvent(QContextMenuEvent* event)
{
    // The movie has no commands of its own to offer the pupil.
    event->accept();
}

}  // namespace rz47
