/*
 * Drives one Agent on behalf of the window and the machine. loadTutor creates the agent and its
 * port together, and the other calls depend on that: until it has succeeded, introducing, showing
 * and hiding do nothing and port() gives null. introduceTutor works out a starting place from the
 * screen's size, then hands the introduction's steps to the agent in their listed order.
 */
#include "tutor/tutor.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>

#include "tutor/introduction.h"

namespace rz47 {

class Tutor::Port : public TutorPort {
public:
    explicit Port(Agent& agent) : m_agent(agent) {}
    void speak(const std::string& text) override { m_agent.speak(QString::fromStdString(text)); }
    void play(const std::string& animation) override { m_agent.play(QString::fromStdString(animation)); }

private:
    // Not owned. Tutor declares m_agent before m_port, so the port is destroyed first and this
    // reference does not outlive its agent.
    Agent& m_agent;
};

Tutor::Tutor(QString programFolder, TutorOptions options, QObject* parent)
    : QObject(parent), m_folder(std::move(programFolder)), m_options(std::move(options))
{
}

// Defined here because the header only declares Port, and deleting it through unique_ptr needs the
// complete type.
Tutor::~Tutor() = default;

void Tutor::loadTutor()
{
    // A repeated call keeps the agent already loaded; after a failure the pointer is still null,
    // so loading can be tried again.
    if (m_agent)
        return;
    // Held locally until the character has loaded, so a failure discards it and leaves both
    // members null.
    auto agent = std::make_unique<Agent>(m_options.agent);
    const QString id = QString::fromLatin1(kCharacterId);
    if (!agent->load(id, QDir(m_folder).filePath(id + QStringLiteral(".acs"))))
        return;  // the game goes on without a tutor
    agent->setLanguageId(kLanguageId);
    agent->setBalloonFontName(QStringLiteral("Arial"));
    agent->setBalloonFontSize(12);
    m_agent = std::move(agent);
    m_port = std::make_unique<Port>(*m_agent);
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
    // Each axis is filled in by itself, so a value given for one is kept. At 96 dots an inch the
    // result is 1440 / 96 = 15 twips a pixel.
    if (tppX <= 0 || tppY <= 0) {
        const float dpiX = screen ? float(screen->logicalDotsPerInchX()) : 96.0f;
        const float dpiY = screen ? float(screen->logicalDotsPerInchY()) : 96.0f;
        tppX = tppX > 0 ? tppX : 1440.0f / (dpiX > 0 ? dpiX : 96.0f);
        tppY = tppY > 0 ? tppY : 1440.0f / (dpiY > 0 ? dpiY : 96.0f);
    }
    // A screen too large for 16-bit coordinates: Bix then starts where it is
    // (the top-left corner) rather than at a wrapped-around place.
    if (const auto first = tutor::introductionPosition(float(pixels.width()) * tppX, float(pixels.height()) * tppY,
                                                       tppX, tppY))
        m_agent->moveTo(first->x, first->y);
    for (const auto& step : tutor::kIntroduction) {
        // One field serves two kinds of step: the words for `speak`, the animation's name for
        // `play`.
        const QString text = QString::fromUtf8(step.text.data(), static_cast<qsizetype>(step.text.size()));
        switch (step.kind) {
        case tutor::RequestKind::moveTo: m_agent->moveTo(step.x, step.y); break;
        case tutor::RequestKind::show: m_agent->show(); break;
        case tutor::RequestKind::speak: m_agent->speak(text); break;
        case tutor::RequestKind::play: m_agent->play(text); break;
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

TutorPort* Tutor::port()
{
    // Tutor keeps ownership; callers must check for null and not delete it.
    return m_port.get();
}

} // namespace rz47
