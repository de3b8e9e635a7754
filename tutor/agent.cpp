/*
 * Turns calls such as show(), speak() and moveTo() into requests on a queue, and puts the queue's
 * current look on screen through a character window and a balloon window. load() has to succeed
 * first: until then requests are dropped and look() gives null. After that each tick() brings the
 * queue up to the present, draws its look and, with ownTimer set, arms the timer for the next
 * change. Dragging and stopAll() skip the wait and draw at once.
 */
#include "tutor/agent.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <chrono>

#include "tutor/balloon_window.h"
#include "tutor/character_window.h"
#include "tutor/espeak_voice.h"

namespace rz47 {

namespace {

struct LanguageVoice {
    int id;
    const char* voice;
};
constexpr LanguageVoice kLanguages[] = {
    {1040, "it"}, {2064, "it"}, {1033, "en"}, {2057, "en-gb"}, {1036, "fr"}, {1031, "de"}, {1034, "es"}, {3082, "es"},
};

// The steady clock does not jump when the system time is changed, so waits worked out from it stay
// right. Only differences between two readings mean anything.
std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The frames of a character file are drawn up front, and a small file can
// declare a thousand pixels a side and hundreds of frames. Bix's own 36 frames
// of 160 x 200 take 4.4 MiB at one pixel per point and 70 MiB on a screen of
// four; a character over this budget is drawn at a lower pixel ratio, and one
// that does not fit even at one pixel per point is refused before any frame
// is drawn, as a missing file would be.
constexpr double kMaxCharacterBytes = 80.0 * 1024 * 1024;

// Four bytes a pixel. The ratio counts twice, so doubling it takes four times the memory. Working
// in double keeps large products from overflowing an int.
double drawnBytes(const tutor::CharacterFile& c, qreal ratio)
{
    return double(c.width) * ratio * double(c.height) * ratio * 4.0 * double(c.frames.size());
}

// The pixel ratio to draw at: the screen's, lowered to fit the budget; none
// when the character cannot fit at all.
std::optional<qreal> drawRatio(const tutor::CharacterFile& c)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    qreal ratio = screen ? std::clamp(screen->devicePixelRatio(), 1.0, 4.0) : 1.0;
    // 100 frames of 512 x 512 take 100 MiB at one pixel per point and are refused here. Past this
    // test a ratio of 1.0 is known to fit, which lets the loop below stop there.
    if (drawnBytes(c, 1.0) > kMaxCharacterBytes)
        return std::nullopt;
    // 36 frames of 300 x 400 on a screen of three: 2.25 still takes about 83.4 MiB, so the loop
    // goes on to 2.0, about 65.9 MiB.
    while (ratio > 1.0 && drawnBytes(c, ratio) > kMaxCharacterBytes)
        ratio = std::max(1.0, ratio - 0.25);
    return ratio;
}

// Draws every frame once, up front: the character then costs one copy of a
// small picture per frame change.
std::optional<std::vector<QImage>> drawFrames(const tutor::CharacterFile& c)
{
    const std::optional<qreal> drawn = drawRatio(c);
    if (!drawn)
        return std::nullopt;
    const qreal ratio = *drawn;
    std::vector<QImage> frames;
    frames.reserve(c.frames.size());
    for (const auto& f : c.frames) {
        QSvgRenderer renderer(QByteArray::fromStdString(f.svg));
        if (!renderer.isValid())
            return std::nullopt;
        // The size in real pixels: 160 x 200 at a ratio of 1.5 gives 240 x 300.
        QImage image(QSize(c.width, c.height) * ratio, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return std::nullopt;
        // Set before the painter is made, so that the painter works in points and the rectangle
        // given to render() needs no scaling.
        image.setDevicePixelRatio(ratio);
        // A new QImage holds undefined pixels, which would show wherever the drawing leaves the
        // picture clear.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, c.width, c.height));
        painter.end();
        frames.push_back(std::move(image));
    }
    return frames;
}

} // namespace

// An id that is not in the table gives an empty string, not null; setLanguageId() tests for it by
// the first character. 2057 gives "en-gb".
const char* voiceForLanguage(int languageId)
{
    for (const auto& l : kLanguages) {
        if (l.id == languageId)
            return l.voice;
    }
    return "";
}

Agent::Agent(AgentOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_balloonFont(rz47::balloonFont(QStringLiteral("Arial"), 12))
{
    if (!m_options.clock)
        m_options.clock = steadyMs;
    // Single shot, so each tick has to arm the next one through schedule().
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Agent::tick);
}

Agent::~Agent() = default;

std::int64_t Agent::now() const
{
    return m_options.clock();
}

// Everything that can fail comes before the first member is changed, so a refused file leaves the
// agent as it was and another can be tried. Once a character is loaded, further calls return
// false.
bool Agent::load(const QString& id, const QString& path)
{
    if (m_queue)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > static_cast<qint64>(tutor::kMaxCharacterFileBytes))
        return false;
    const QByteArray bytes = file.readAll();
    auto parsed = tutor::parseCharacterFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!parsed || !tutor::hasTutorAnimations(*parsed))
        return false;
    auto frames = drawFrames(*parsed);
    if (!frames)
        return false;

    m_character = std::make_unique<tutor::CharacterFile>(std::move(*parsed));
    // The pictures are drawn now; the text of the frames is no longer needed.
    for (auto& f : m_character->frames)
        std::string().swap(f.svg);
    m_id = id;
    m_window = std::make_unique<CharacterWindow>(*frames);
    // The queue has to learn the new place, or the next render() would move the window back to the
    // old one. The window is first shown by render(), by which time m_queue exists.
    connect(m_window.get(), &CharacterWindow::dragged, this, [this](QPoint topLeft) {
        m_queue->place(topLeft.x(), topLeft.y());
        render();
    });
    m_balloon = std::make_unique<BalloonWindow>();
    m_balloon->setBalloonFont(m_balloonFont);

    // A voice given in the options wins. Otherwise one is made only if systemVoice asks for it,
    // and if its synthesiser fails the queue is handed a null voice.
    m_voice = m_options.voice;
    if (!m_voice && m_options.systemVoice) {
        m_ownVoice = std::make_unique<EspeakVoice>(EspeakVoice::Output::device);
        if (!m_ownVoice->synthesiserFailed())
            m_voice = m_ownVoice.get();
        else
            m_ownVoice.reset();
    }
    // Made last, because the other methods take a set m_queue to mean that the windows and the
    // voice are ready too.
    m_queue = std::make_unique<tutor::RequestQueue>(*m_character, m_voice, now());
    // A language chosen before loading could only be remembered, as m_ownVoice did not exist yet;
    // it is applied here.
    if (m_languageId != 0)
        setLanguageId(m_languageId);
    return true;
}

// An unlisted id is remembered but leaves the voice speaking as before. A voice that came with the
// options is not told of the change.
void Agent::setLanguageId(int languageId)
{
    m_languageId = languageId;
    const char* voice = voiceForLanguage(languageId);
    if (m_ownVoice && *voice)
        m_ownVoice->setLanguage(voice);
}

void Agent::setBalloonFontName(const QString& family)
{
    m_balloonFont = rz47::balloonFont(family, m_balloonFont.pointSize());
    if (m_balloon)
        m_balloon->setBalloonFont(m_balloonFont);
}

// Keeps the family and changes the size, the reverse of setBalloonFontName(). Either may be called
// before load(), which gives m_balloonFont to the new balloon.
void Agent::setBalloonFontSize(int points)
{
    m_balloonFont = rz47::balloonFont(m_balloonFont.families().value(0, QStringLiteral("Arial")), points);
    if (m_balloon)
        m_balloon->setBalloonFont(m_balloonFont);
}

void Agent::push(tutor::Request request)
{
    if (!m_queue)
        return;
    m_queue->push(std::move(request), now());
    // Carried out from the event loop, never inside the caller's handler.
    if (m_options.ownTimer)
        m_timer.start(0);
}

void Agent::moveTo(int x, int y)
{
    push({tutor::RequestKind::moveTo, x, y, {}});
}

void Agent::show()
{
    push({tutor::RequestKind::show, 0, 0, {}});
}

void Agent::speak(const QString& text)
{
    push({tutor::RequestKind::speak, 0, 0, text.toStdString()});
}

void Agent::play(const QString& animation)
{
    push({tutor::RequestKind::play, 0, 0, animation.toStdString()});
}

void Agent::hide()
{
    push({tutor::RequestKind::hide, 0, 0, {}});
}

void Agent::stopAll()
{
    if (!m_queue)
        return;
    m_queue->stopAll(now());
    render();
    schedule();
}

// The order matters: render() reads the look that update() has just brought up to date, and
// schedule() asks for the change after it.
void Agent::tick()
{
    if (!m_queue)
        return;
    m_queue->update(now());
    render();
    schedule();
}

void Agent::schedule()
{
    if (!m_options.ownTimer || !m_queue)
        return;
    const std::int64_t next = m_queue->nextUpdate();
    // The largest value means that nothing is due. The timer rests until the next push() starts it
    // again.
    if (next == std::numeric_limits<std::int64_t>::max()) {
        m_timer.stop();
        return;
    }
    // An overdue change waits 1 ms, never a negative time. A change 150000 ms away is reached in
    // waits of 60000, 60000 and 30000, the early ticks merely scheduling again.
    m_timer.start(static_cast<int>(std::clamp<std::int64_t>(next - now(), 1, 60000)));
}

// Needs a loaded character, as it uses the queue and both windows unchecked. Callers test m_queue
// first.
void Agent::render()
{
    const tutor::Look& look = m_queue->look();
    if (!look.visible) {
        m_balloon->hide();
        m_window->hide();
        return;
    }
    m_window->setFrame(look.frame);
    if (m_window->pos() != QPoint(look.x, look.y))
        m_window->move(look.x, look.y);
    if (windowEffectsAvailable() && !qFuzzyCompare(m_window->windowOpacity(), look.opacity))
        m_window->setWindowOpacity(look.opacity);
    // Shown only after the frame, place and opacity are set, so the character does not flash up
    // with its old ones.
    if (m_window->isHidden())
        m_window->show();

    if (!look.balloon) {
        m_balloon->hide();
        return;
    }
    m_balloon->setWords(QString::fromStdString(look.balloonWords));
    m_balloon->setShown(QString::fromStdString(look.balloonText));
    // The character's centre picks the screen, so one that straddles two screens gets its balloon
    // on the screen holding its middle. A centre off every screen falls back to the primary one.
    const QScreen* screen = QGuiApplication::screenAt(QPoint(look.x, look.y) + m_window->rect().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
    m_balloon->placeBeside(QRect(QPoint(look.x, look.y), m_window->size()), area);
    if (m_balloon->isHidden()) {
        m_balloon->show();
        if (windowEffectsAvailable())
            m_balloon->raise();
    }
}

// Points at the queue's own look, not a copy, so it must not outlive the agent.
const tutor::Look* Agent::look() const
{
    return m_queue ? &m_queue->look() : nullptr;
}

std::vector<tutor::Request> Agent::requests() const
{
    return m_queue ? m_queue->requests() : std::vector<tutor::Request>{};
}

} // namespace rz47
