#include "ui/tutor/agent.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QThreadPool>
#include <QWindow>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "ui/machine/media_budget.h"
#include "ui/tutor/balloon_window.h"
#include "ui/tutor/character_window.h"
#include "ui/tutor/espeak_voice.h"

namespace rz47 {

namespace {

struct LanguageVoice {
    int id;
    const char* voice;
};
constexpr LanguageVoice kLanguages[] = {
    {1040, "it"}, {2064, "it"}, {1033, "en"}, {2057, "en-gb"}, {1036, "fr"}, {1031, "de"}, {1034, "es"}, {3082, "es"},
};

std::int64_t steadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A small file can declare a thousand pixels a side and hundreds of frames:
// a character whose frames would not fit kMaxCharacterBytes even at one
// pixel per point is refused when it is loaded, as a missing file would be.
constexpr double kMaxDrawnBytes = double(kMaxCharacterBytes);

double drawnBytes(QSize size, std::size_t frames, qreal ratio)
{
    return double(size.width()) * ratio * double(size.height()) * ratio * 4.0 * double(frames);
}

// The pixel ratio to draw at: the screen's, lowered to fit the budget.
qreal drawRatio(QSize size, std::size_t frames)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    qreal ratio = screen ? std::clamp(screen->devicePixelRatio(), 1.0, 4.0) : 1.0;
    while (ratio > 1.0 && drawnBytes(size, frames, ratio) > kMaxDrawnBytes)
        ratio = std::max(1.0, ratio - 0.25);
    return ratio;
}

// The drawings under way on worker threads, for whoever must wait for them.
// The program can end under a drawing: the X library calls exit() when the
// X server goes away, and the game's parts go at esci or a closed window.
// Either way the toolkit's own statics (its renderers, caches) must outlive
// every drawing, so the end first stops the drawings and waits for them.
class DrawingJobs {
public:
    // Never destroyed, since exit() may still ask it.
    static DrawingJobs& instance()
    {
        static auto* jobs = new DrawingJobs;
        return *jobs;
    }

    void started()
    {
        const std::lock_guard lock(m_mutex);
        ++m_running;
    }
    void finished()
    {
        const std::lock_guard lock(m_mutex);
        --m_running;
        m_idle.notify_all();
    }
    bool stopping() const { return m_stopping.load(); }

    // Until no drawing runs; bounded, so that an end never hangs on one.
    void waitIdle()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait_for(lock, std::chrono::seconds(5), [this] { return m_running == 0; });
    }

    // Makes exit() stop every drawing and wait for it before any static goes.
    // Handlers and statics go in the reverse order of their making, so the
    // drawing's statics are made first, by one tiny drawing on this thread.
    void stopAtExit(const std::string& svg, DrawSvg draw)
    {
        if (m_stopsAtExit)
            return;
        m_stopsAtExit = true;
        drawFrames({svg}, QSize(8, 8), 1.0, draw);
        QThreadPool::globalInstance();
        std::atexit([] {
            DrawingJobs& jobs = instance();
            jobs.m_stopping = true;
            jobs.waitIdle();
        });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_idle;
    int m_running = 0;
    std::atomic<bool> m_stopping{false};
    bool m_stopsAtExit = false;  // read and written on the window's thread only
};

}  // namespace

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
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &Agent::tick);
}

Agent::~Agent()
{
    // The toolkit goes after the agent: no drawing of its may run on by then.
    *m_drawGeneration = 0;
    DrawingJobs::instance().waitIdle();
}

std::int64_t Agent::now() const { return m_options.clock(); }

bool Agent::load(const QString& id, const QString& path)
{
    if (m_queue)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxCharacterFileBytes)
        return false;
    const QByteArray bytes = file.readAll();
    auto parsed =
        tutor::parseCharacterFile(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    if (!parsed || !tutor::hasTutorAnimations(*parsed) ||
        drawnBytes(QSize(parsed->width, parsed->height), parsed->frames.size(), 1.0) > kMaxDrawnBytes)
        return false;
    // The pictures are drawn when the character first shows; a frame that
    // is plainly no drawing is refused now.
    for (const auto& f : parsed->frames) {
        if (!f.svg.starts_with("<svg"))
            return false;
    }

    m_character = std::make_unique<tutor::CharacterFile>(std::move(*parsed));
    m_svgs.reserve(m_character->frames.size());
    for (auto& f : m_character->frames)
        m_svgs.push_back(std::exchange(f.svg, {}));
    m_id = id;
    m_window = std::make_unique<CharacterWindow>(characterSize());
    connect(m_window.get(), &CharacterWindow::dragged, this, [this](QPoint topLeft) {
        m_queue->place(topLeft.x(), topLeft.y());
        m_dropped = topLeft;
        place();
        render();
    });
    connect(m_window.get(), &CharacterWindow::clicked, this, &Agent::skipSpeech);
    m_balloon = std::make_unique<BalloonWindow>();
    m_balloon->setBalloonFont(m_balloonFont);
    connect(m_balloon.get(), &BalloonWindow::clicked, this, &Agent::skipSpeech);
    applyOwner();

    m_voice = m_options.voice;
    if (!m_voice && m_options.systemVoice) {
        m_ownVoice = std::make_unique<EspeakVoice>(EspeakVoice::Output::device);
        m_voice = m_ownVoice.get();
    }
    m_queue = std::make_unique<tutor::RequestQueue>(*m_character, m_voice, now());
    m_queue->holdShows(true);
    if (m_languageId != 0)
        setLanguageId(m_languageId);
    return true;
}

QSize Agent::characterSize() const
{
    if (!m_character)
        return {};
    return QSize(static_cast<int>(std::lround(m_character->width * m_scale)),
                 static_cast<int>(std::lround(m_character->height * m_scale)));
}

void Agent::setOwner(QWidget* window)
{
    m_owner = window;
    applyOwner();
}

void Agent::applyOwner()
{
    if (!m_window)
        return;
    // Owned windows stack with their owner; without one, Bix stays above
    // everything so the game's window cannot bury him.
    for (QWidget* w : {static_cast<QWidget*>(m_window.get()), static_cast<QWidget*>(m_balloon.get())}) {
        const bool wasVisible = w->isVisible();
        if (w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != !m_owner)
            w->setWindowFlag(Qt::WindowStaysOnTopHint, !m_owner);
        if (m_owner && m_owner->window()->windowHandle()) {
            w->winId();
            w->windowHandle()->setTransientParent(m_owner->window()->windowHandle());
        }
        if (wasVisible)
            w->show();
    }
}

void Agent::setCharacterScale(double scale)
{
    // Small enough to fit any room he is given, never past twice his size
    // nor past the budget of his frames.
    scale = std::clamp(scale, 0.05, 2.0);
    if (m_character) {
        const double atOne = drawnBytes(QSize(m_character->width, m_character->height), m_character->frames.size(), 1.0);
        if (atOne > 0 && atOne * scale * scale > kMaxDrawnBytes)
            scale = std::sqrt(kMaxDrawnBytes / atOne);
    }
    if (scale == m_scale)
        return;
    m_scale = scale;
    if (!m_window)
        return;
    // Drawn again at the new size; the old pictures stay on screen meanwhile.
    const bool visible = m_framesReady && m_queue->look().visible;
    ++*m_drawGeneration;
    m_drawing = false;
    if (visible) {
        startDrawing();
    } else {
        releaseFrames();
        m_window->setFixedSize(characterSize());
        if (m_queue->showHeld())
            startDrawing();  // a show was waiting for the old pictures
    }
}

void Agent::setPlacer(Placer placer, BalloonPlacer balloonPlacer)
{
    m_placer = std::move(placer);
    m_balloonPlacer = std::move(balloonPlacer);
    replace();
}

void Agent::replace()
{
    m_placedFor.reset();
    if (!m_queue)
        return;
    place();
    render();
}

void Agent::place()
{
    const tutor::Look& look = m_queue->look();
    const QPoint sentTo(look.x, look.y);
    if (m_placedFor == sentTo)
        return;
    m_placedFor = sentTo;
    if (m_dropped && *m_dropped != sentTo)
        m_dropped.reset();  // sent elsewhere since the pupil dropped it
    m_placed = m_placer && !m_dropped ? m_placer(sentTo) : std::nullopt;
    setCharacterScale(m_placed ? m_placed->scale : 1.0);
}

void Agent::startDrawing()
{
    if (m_drawing || !m_character)
        return;
    m_drawing = true;
    const unsigned generation = ++*m_drawGeneration;
    const QSize size = characterSize();
    const qreal ratio = drawRatio(size, m_svgs.size());
    // The SVG module is loaded here, when Bix is first to show.
    const DrawSvg draw = svgDrawer(m_options.drawingModule);
    if (!m_options.drawInBackground || m_svgs.empty()) {
        framesDrawn(generation, drawFrames(m_svgs, size, ratio, draw));
        return;
    }
    DrawingJobs& jobs = DrawingJobs::instance();
    jobs.stopAtExit(m_svgs.front(), draw);
    jobs.started();
    // A copy of the drawings travels with the job; the agent waits for the
    // job when it goes, and a job of an older generation gives up.
    QThreadPool::globalInstance()->start([&jobs, generation, size, ratio, draw, svgs = m_svgs, live = m_drawGeneration,
                                          self = QPointer<Agent>(this)] {
        const auto stale = [&] { return jobs.stopping() || live->load() != generation; };
        DrawnFrames frames = drawFrames(svgs, size, ratio, draw, stale);
        if (!stale())
            QMetaObject::invokeMethod(
                qApp,
                [self, generation, frames = std::move(frames)]() mutable {
                    if (self)
                        self->framesDrawn(generation, std::move(frames));
                },
                Qt::QueuedConnection);
        jobs.finished();
    });
}

void Agent::framesDrawn(unsigned generation, DrawnFrames frames)
{
    if (generation != *m_drawGeneration)
        return;  // let go or resized meanwhile
    m_drawing = false;
    if (frames.pictures.empty())
        return;  // not drawable: Bix never shows, the game goes on
    m_window->setFrames(std::move(frames));
#if defined(__GLIBC__)
    // The worker's allocator keeps the pages its whole pictures were drawn
    // into before they were packed; hand them back.
    malloc_trim(0);
#endif
    m_framesReady = true;
    m_queue->holdShows(false);
    tick();
}

void Agent::releaseFrames()
{
    ++*m_drawGeneration;
    m_drawing = false;
    m_framesReady = false;
    m_queue->holdShows(true);
    if (!m_window->hasFrames())
        return;
    m_window->releaseFrames();
#if defined(__GLIBC__)
    // The pictures are just under the size the allocator hands back to the
    // system by itself; without this a hidden Bix would cost as much as a shown one.
    malloc_trim(0);
#endif
}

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

void Agent::moveTo(int x, int y) { push({tutor::RequestKind::moveTo, x, y, {}}); }

void Agent::show() { push({tutor::RequestKind::show, 0, 0, {}}); }

void Agent::speak(const QString& text, TutorStep step)
{
    push({tutor::RequestKind::speak, 0, 0, text.toStdString(), step});
}

void Agent::play(const QString& animation, TutorStep step)
{
    push({tutor::RequestKind::play, 0, 0, animation.toStdString(), step});
}

void Agent::dropStale(TutorStep step)
{
    if (!m_queue)
        return;
    m_queue->dropStale(step, now());
    tick();
}

void Agent::skipSpeech()
{
    if (!m_queue)
        return;
    m_queue->skipSpeech(now());
    tick();
}

void Agent::hide() { push({tutor::RequestKind::hide, 0, 0, {}}); }

void Agent::stopAll()
{
    if (!m_queue)
        return;
    m_queue->stopAll(now());
    render();
    schedule();
}

void Agent::tick()
{
    if (!m_queue)
        return;
    m_queue->update(now());
    place();
    if (m_queue->showHeld()) {
        startDrawing();
        if (m_framesReady)
            m_queue->update(now());  // drawn at once: the show goes ahead
    } else if (m_framesReady && !m_queue->look().visible) {
        releaseFrames();  // hidden: nothing to draw until the next show
    }
    render();
    schedule();
}

void Agent::schedule()
{
    if (!m_options.ownTimer || !m_queue)
        return;
    const std::int64_t next = m_queue->nextUpdate();
    if (next == std::numeric_limits<std::int64_t>::max()) {
        m_timer.stop();
        return;
    }
    m_timer.start(static_cast<int>(std::clamp<std::int64_t>(next - now(), 1, 60000)));
}

void Agent::render()
{
    const tutor::Look& look = m_queue->look();
    if (!look.visible || !m_framesReady) {
        m_balloon->hide();
        m_window->hide();
        return;
    }
    m_window->setFrame(look.frame);
    const QPoint at = m_placed ? m_placed->topLeft : QPoint(look.x, look.y);
    if (m_window->pos() != at)
        m_window->move(at);
    if (windowEffectsAvailable() && !qFuzzyCompare(m_window->windowOpacity(), look.opacity))
        m_window->setWindowOpacity(look.opacity);
    if (m_window->isHidden()) {
        applyOwner();
        m_window->show();
    }

    if (!look.balloon) {
        m_balloon->hide();
        return;
    }
    m_balloon->setWords(QString::fromStdString(look.balloonWords));
    m_balloon->setShown(QString::fromStdString(look.balloonText));
    const QRect figure(at, m_window->size());
    m_balloon->setTextWidth(m_placed && m_placed->textWidth > 0 ? m_placed->textWidth : BalloonWindow::kTextWidth);
    if (m_balloonPlacer) {
        m_balloon->placeBeside(figure, m_balloonPlacer(figure, m_balloon->size()));
    } else {
        const QScreen* screen = QGuiApplication::screenAt(figure.center());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        const QRect bounds = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
        m_balloon->placeBeside(figure,
                               tutor::balloonSpot({figure.x(), figure.y(), figure.width(), figure.height()},
                                                  {m_balloon->width(), m_balloon->height()},
                                                  {bounds.x(), bounds.y(), bounds.width(), bounds.height()}, {}));
    }
    if (m_balloon->isHidden()) {
        m_balloon->show();
        if (windowEffectsAvailable()) {
            m_balloon->raise();
            // A dialog the pupil is answering stays on top of whatever Bix says.
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->raise();
        }
    }
}

const tutor::Look* Agent::look() const { return m_queue ? &m_queue->look() : nullptr; }

std::vector<tutor::Request> Agent::requests() const
{
    return m_queue ? m_queue->requests() : std::vector<tutor::Request>{};
}

}  // namespace rz47
