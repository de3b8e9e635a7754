#include "ui/tutor/tutor.h"

#include <QDir>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "tutor/introduction.h"

namespace rz47 {

RestingPlace restingPlaceUnder(const QRect& canvas, const QRect& available, QSize figure)
{
    const double zoom = double(canvas.width()) / Tutor::kDrawing.width();
    const auto at = [zoom](int v) { return static_cast<int>(std::lround(v * zoom)); };
    RestingPlace p;
    const int top = canvas.top() + at(Tutor::kStripTop);
    p.room = QRect(QPoint(canvas.left() + at(Tutor::kStripLeft), top),
                   QPoint(canvas.left() + at(Tutor::kStripRight) - 1, std::max(top + 1, available.bottom())));
    // As drawn, or shrunk to the strip's height and to half its width (the
    // other half for his balloon), however large the character file draws
    // him; but never under 100 pixels tall, half our Bix, or his face would
    // not read: on so short a screen he sits as low as it lets him.
    const double widthFits = double(p.room.width()) / 2 / figure.width();
    const double fits = std::min({1.0, double(p.room.height()) / figure.height(), widthFits});
    p.scale = std::max(fits, std::min({1.0, double(Tutor::kSmallestFigure) / figure.height(), widthFits}));
    const int height = static_cast<int>(std::lround(figure.height() * p.scale));
    p.topLeft = QPoint(p.room.left(), std::min(p.room.top(), available.bottom() + 1 - height));
    return p;
}

Tutor::Tutor(QString programFolder, TutorOptions options, QObject* parent)
    : QObject(parent), m_folder(std::move(programFolder)), m_options(std::move(options))
{
}

Tutor::~Tutor() = default;

void Tutor::loadTutor()
{
    if (m_agent)
        return;
    auto agent = std::make_unique<Agent>(m_options.agent);
    const QString id = QString::fromLatin1(kCharacterId);
    if (!agent->load(id, QDir(m_folder).filePath(id + QStringLiteral(".acs"))))
        return;  // the game goes on without a tutor
    agent->setLanguageId(kLanguageId);
    agent->setBalloonFontName(QStringLiteral("Arial"));
    agent->setBalloonFontSize(12);
    m_agent = std::move(agent);
    if (m_canvas)
        m_agent->setOwner(m_canvas->window());
}

void Tutor::restBelow(QWidget* canvas)
{
    if (m_canvas)
        return;
    m_canvas = canvas;
    canvas->installEventFilter(this);
    canvas->window()->installEventFilter(this);
    if (m_agent)
        m_agent->setOwner(canvas->window());
}

std::optional<RestingPlace> Tutor::restingPlace() const
{
    if (!m_canvas || !m_agent)
        return std::nullopt;
    const QScreen* screen = m_canvas->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize figure(m_agent->character()->width, m_agent->character()->height);
    return restingPlaceUnder(QRect(m_canvas->mapToGlobal(QPoint(0, 0)), m_canvas->size()), available, figure);
}

bool Tutor::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowStateChange:
        if (m_rest)
            follow();
        break;
    default: break;
    }
    return QObject::eventFilter(watched, event);
}

void Tutor::follow()
{
    const auto place = restingPlace();
    if (!place || place == m_rest)
        return;
    // Bix follows the machine when he rests where he was sent; one the
    // pupil dragged elsewhere stays there.
    const tutor::Look* look = m_agent->look();
    const bool resting = look && QPoint(look->x, look->y) == m_rest->topLeft;
    m_agent->setCharacterScale(place->scale);
    m_agent->setRestingRoom(place->room);
    if (resting)
        m_agent->moveTo(place->topLeft.x(), place->topLeft.y());
    m_rest = place;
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
    // Sized for the place he will rest in before he first shows.
    const auto place = restingPlace();
    if (place) {
        m_agent->setCharacterScale(place->scale);
        m_agent->setRestingRoom(place->room);
        m_rest = place;
    }
    for (std::size_t i = 0; i < tutor::kIntroduction.size(); ++i) {
        const auto& step = tutor::kIntroduction[i];
        const QString text = QString::fromUtf8(step.text.data(), static_cast<qsizetype>(step.text.size()));
        switch (step.kind) {
        case tutor::RequestKind::moveTo:
            if (i == tutor::kRestingMove && place)
                m_agent->moveTo(place->topLeft.x(), place->topLeft.y());
            else
                m_agent->moveTo(step.x, step.y);
            break;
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
