/*
 * Loads the character into an agent, keeps it off what the game and its dialogs cover, and passes
 * it the requests to show, speak, play and hide. loadTutor and keepClear may come in either order:
 * whichever comes second joins agent and window through keepAgentClear. From then on the agent
 * gets its places from placeFor and balloonFor, and eventFilter has it placed again when the
 * game's window changes or another window opens or closes. Without an agent the requests do
 * nothing.
 */
#include "ui/tutor/tutor.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

#include "tutor/introduction.h"
#include "tutor/standing_place.h"
#include "ui/tutor/balloon_window.h"

namespace rz47 {

namespace {

tutor::Area toArea(const QRect& r) { return {r.left(), r.top(), r.width(), r.height()}; }

}  // namespace

Tutor::Tutor(QString programFolder, TutorOptions options, QObject* parent)
    : QObject(parent), m_folder(std::move(programFolder)), m_options(std::move(options))
{
}

Tutor::~Tutor()
{
    // Bix's windows send Hide events as they go; none may reach this tutor's
    // filter while its members are being destroyed.
    if (qApp)
        qApp->removeEventFilter(this);
    if (m_window)
        m_window->removeEventFilter(this);
    // Destroyed here, while the members that its placer callbacks read through `this` still exist.
    m_agent.reset();
}

void Tutor::loadTutor()
{
    // A second call would also append the balloon sizes again. After a failed load m_agent is
    // still null, so a later call tries afresh.
    if (m_agent)
        return;
    AgentOptions options = m_options.agent;
    // The drawing module lies in the program's folder, with the character.
    if (options.drawingModule.isEmpty())
        options.drawingModule = QDir(m_folder).filePath(QStringLiteral("rz47-svg.so"));
    auto agent = std::make_unique<Agent>(std::move(options));
    const QString id = QString::fromLatin1(kCharacterId);
    if (!agent->load(id, QDir(m_folder).filePath(id + QStringLiteral(".acs"))))
        return;  // the game goes on without a tutor
    agent->setLanguageId(kLanguageId);
    agent->setBalloonFontName(QStringLiteral("Arial"));
    agent->setBalloonFontSize(12);
    // Kept only once loaded: placeFor takes a non-null m_agent to have a character it can measure.
    m_agent = std::move(agent);
    // Three shapes of balloon, narrow and tall to wide and low, each the box
    // that holds every line he may say with lines that wide.
    const std::vector<std::string> lines = tutor::balloonLines();
    for (const int width : kBalloonTextWidths) {
        QSize room;
        // expandedTo takes the larger width and the larger height separately: lines of 200x40 and
        // 150x90 give a room of 200x90.
        for (const std::string& line : lines)
            room = room.expandedTo(BalloonWindow::boxFor(m_agent->balloonFont(), QString::fromStdString(line), width));
        m_balloons.push_back(room);
    }
    if (m_window)
        keepAgentClear();
}

void Tutor::keepClear(QWidget* window, std::function<std::vector<QRect>()> covered)
{
    // Only the first window given is kept; later calls change nothing.
    if (m_window)
        return;
    m_window = window;
    m_covered = std::move(covered);
    window->installEventFilter(this);
    // A dialog of the program that opens or closes anywhere.
    qApp->installEventFilter(this);
    if (m_agent)
        keepAgentClear();
}

// Needs both the agent and the window, so each caller checks for the one it has not just set.
void Tutor::keepAgentClear()
{
    m_agent->setOwner(m_window);
    m_agent->setPlacer([this](QPoint sentTo) { return placeFor(sentTo); },
                       [this](const QRect& figure, QSize balloon) { return balloonFor(figure, balloon); });
}

Tutor::Kept Tutor::kept() const
{
    Kept kept;
    if (m_covered)
        for (const QRect& r : m_covered())
            kept.taken.push_back(toArea(r));
    // The game's own top-level window is left out, or its whole area would count as taken. Other
    // windows count only while visible, and only if modal, a dialog or a popup; frameGeometry
    // takes in their title bars.
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && !isBix(w) && w != m_window->window() &&
            (w->isModal() || w->windowType() == Qt::Dialog || w->windowType() == Qt::Popup))
            kept.taken.push_back(toArea(w->frameGeometry()));
    const QScreen* screen = m_window->screen();
    kept.bounds = toArea(screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768));
    return kept;
}

tutor::BalloonPlace Tutor::balloonFor(const QRect& figure, QSize balloon) const
{
    // kept() needs m_window, which is set before the placer that leads here is installed.
    const Kept k = kept();
    return tutor::balloonSpot(toArea(figure), {balloon.width(), balloon.height()}, k.bounds, k.taken);
}

bool Tutor::isBix(const QWidget* window) const
{
    // Keeps Bix from counting his own figure and balloon as obstacles, and from being placed again
    // whenever they show or hide.
    return m_agent && (window == m_agent->characterWindow() || window == m_agent->balloonWindow());
}

std::optional<Agent::Placed> Tutor::placeFor(QPoint sentTo) const
{
    if (!m_window || !m_agent || !m_covered)
        return std::nullopt;
    const Kept k = kept();
    std::vector<tutor::Extent> balloons;
    for (const QSize& b : m_balloons)
        balloons.push_back({b.width(), b.height()});
    const tutor::Extent figure{m_agent->character()->width, m_agent->character()->height};
    const auto standing = tutor::standingPlace({sentTo.x(), sentTo.y()}, figure, balloons, k.bounds, k.taken);
    if (!standing)
        return std::nullopt;
    // The chosen balloon is an index into m_balloons, which loadTutor filled in the order of
    // kBalloonTextWidths, so it picks the matching text width; with none chosen, the first width
    // is used.
    return Agent::Placed{QPoint(standing->topLeft.x, standing->topLeft.y), standing->scale,
                         kBalloonTextWidths[standing->balloon.value_or(0)]};
}

void Tutor::coveredChanged()
{
    if (m_agent)
        m_agent->replace();
}

bool Tutor::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        // The application-wide filter sees the events of every widget, so moves and resizes count
        // only for the game's window.
        if (watched == m_window)
            coveredChanged();
        break;
    case QEvent::Show:
    case QEvent::Hide:
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow() && w != m_window && !isBix(w))
            coveredChanged();
        break;
    default: break;
    }
    // The base filter returns false, so the event still reaches its receiver.
    return QObject::eventFilter(watched, event);
}

void Tutor::introduceTutor()
{
    if (!m_agent)
        return;
    QSize pixels = m_options.screenPixels.value_or(QSize(1024, 768));
    float tppX = m_options.twipsPerPixelX, tppY = m_options.twipsPerPixelY;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!m_options.screenPixels && screen)
        pixels = screen->geometry().size();
    // Each axis keeps a positive value from the options and otherwise derives its own from 1440
    // twips to the inch: at 96 dots per inch that is 15 twips a pixel, making a 1024x768 screen
    // 15360 by 11520 twips.
    if (tppX <= 0 || tppY <= 0) {
        const float dpiX = screen ? float(screen->logicalDotsPerInchX()) : 96.0f;
        const float dpiY = screen ? float(screen->logicalDotsPerInchY()) : 96.0f;
        tppX = tppX > 0 ? tppX : 1440.0f / (dpiX > 0 ? dpiX : 96.0f);
        tppY = tppY > 0 ? tppY : 1440.0f / (dpiY > 0 ? dpiY : 96.0f);
    }
    // A screen too large for 16-bit coordinates: Bix then starts where it is
    // (the top-left corner) rather than at a wrapped-around place.
    if (const auto first =
            tutor::introductionPosition(float(pixels.width()) * tppX, float(pixels.height()) * tppY, tppX, tppY))
        m_agent->moveTo(first->x, first->y);
    for (const auto& step : tutor::kIntroduction) {
        const QString text = QString::fromUtf8(step.text.data(), static_cast<qsizetype>(step.text.size()));
        switch (step.kind) {
        case tutor::RequestKind::moveTo: m_agent->moveTo(step.x, step.y); break;
        case tutor::RequestKind::show: m_agent->show(); break;
        case tutor::RequestKind::speak: m_agent->speak(text, step.step); break;
        case tutor::RequestKind::play: m_agent->play(text, step.step); break;
        case tutor::RequestKind::hide: m_agent->hide(); break;
        }
    }
}

void Tutor::showTutor()
{
    if (m_agent)
        m_agent->show();
}

void Tutor::hideTutor()
{
    if (!m_agent)
        return;
    // Hiding is asked for after stopAll, so that the stop cannot take the hide request with it.
    m_agent->stopAll();
    m_agent->hide();
}

// A request of no step is a comment, which nothing makes stale.
void Tutor::speak(const std::string& text) { speakFor(TutorStep::none, text); }

void Tutor::play(const std::string& animation) { playFor(TutorStep::none, animation); }

void Tutor::speakFor(TutorStep step, const std::string& text)
{
    if (m_agent)
        m_agent->speak(QString::fromStdString(text), step);
}

void Tutor::playFor(TutorStep step, const std::string& animation)
{
    if (m_agent)
        m_agent->play(QString::fromStdString(animation), step);
}

void Tutor::dropStale(TutorStep step)
{
    if (m_agent)
        m_agent->dropStale(step);
}

}  // namespace rz47
