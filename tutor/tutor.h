// Bix as the game sees it: set up at start-up, introduced, shown and hidden
// from the Bix menu, and spoken to by the machine through port().
#pragma once

#include <QObject>
#include <QSize>
#include <QString>
#include <memory>
#include <optional>

#include "tutor/agent.h"
#include "ui/tutor_hooks.h"

namespace rz47 {

struct TutorOptions {
    AgentOptions agent;
    // The screen the introduction measures, in pixels, and its twips per
    // pixel; by default the primary screen's (1440 twips an inch).
    std::optional<QSize> screenPixels;
    float twipsPerPixelX = 0;
    float twipsPerPixelY = 0;
};

class Tutor : public QObject, public TutorHooks {
    Q_OBJECT
public:
    // `programFolder` is where "genie.acs" lies.
    explicit Tutor(QString programFolder, TutorOptions options = {}, QObject* parent = nullptr);
    ~Tutor() override;

    void loadTutor() override;
    void introduceTutor() override;
    void showTutor() override;
    void hideTutor() override;
    TutorPort* port() override;

    // The component, once loaded; null before or when loading failed.
    Agent* agent() const { return m_agent.get(); }

    static constexpr const char* kCharacterId = "genie";
    static constexpr int kLanguageId = 1040;

private:
    class Port;

    QString m_folder;
    TutorOptions m_options;
    std::unique_ptr<Agent> m_agent;
    std::unique_ptr<Port> m_port;
};

} // namespace rz47
