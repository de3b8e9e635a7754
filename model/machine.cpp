// The machine's construction, the loads of a configuration and of a whole
// state, the tutor and the observer as the handlers reach them, the clock's
// readings and the random draw.
#include "model/machine.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "model/mechanism_tables.h"
#include "model/tutor_lines.h"

namespace rz47 {

namespace {

// The value of the number that a display text begins with, 0 when it begins
// with none ("impossibile", an empty display). Blanks before it and a sign
// are allowed; only the whole part counts, as the displays show whole
// numbers only.
double leadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    double value = 0.0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = value * 10.0 + (text[i] - '0');
    return negative ? -value : value;
}

bool isDigit(char ch) { return ch >= '0' && ch <= '9'; }

}  // namespace

// The lines of a record's machine that is on, or left.
std::string recordOnHint(const std::string& name) { return "Ora la macchina è quella del " + name + "."; }

std::string recordLeftHint(const std::string& name)
{
    return "La macchina non è più quella del " + name +
           ": ora calcola in un modo nuovo. Per tornarci: menù file › torna al record.";
}

std::string recordLeftPhrase(const std::string& name) { return "non più il " + name; }

Machine::Machine(Ports ports) : m_ports(ports) {}

i16 Machine::timeDigit()
{
    if (!m_ports.clock)
        return 0;
    const std::string text = m_ports.clock->localTimeText();
    if (text.empty() || !isDigit(text.back()))
        return 0;
    return static_cast<i16>(text.back() - '0');
}

i16 Machine::timeSeconds()
{
    if (!m_ports.clock)
        return 0;
    const std::string text = m_ports.clock->localTimeText();
    if (text.size() < 2)
        return 0;
    const char tens = text[text.size() - 2];
    const char units = text.back();
    if (!isDigit(tens) || !isDigit(units))
        return 0;
    return static_cast<i16>((tens - '0') * 10 + (units - '0'));
}

double Machine::draw()
{
    if (!m_ports.random)
        return 0.0;
    const double u = m_ports.random->next();
    // A generator that strays outside [0, 1) would break the 1-to-9 range
    // of the table and the 1-or-2 range of the subscripts.
    if (!(u >= 0.0))
        return 0.0;
    return std::min(u, std::nextafter(1.0, 0.0));
}

void Machine::loadConfiguration(const Controls& controls, const Configuration& configuration, const std::string& name,
                                OutputsOnLoad outputs)
{
    if (outputs == OutputsOnLoad::cleared)
        clearOutputs();
    // Like any edit of the box, setting the text it already holds is no
    // change and raises nothing.
    if (controls.gear != m_state.controls.gear) {
        combo1Change(controls);
    }
    m_state.row2 = configuration.row2;
    m_state.col2 = configuration.col2;
    m_state.row1 = configuration.row1;
    m_state.col1 = configuration.col1;
    m_state.mechanism = configuration.mechanism;
    m_state.paramTable.at(m_state.row1, m_state.col1) = configuration.p1;
    m_state.paramTable.at(m_state.row2, m_state.col2) = configuration.p2;
    recordLoaded(controls, name);
}

void Machine::restoreState(const MachineState& state, const DisplayTexts& displays)
{
    m_state = state;
    m_screen.out1 = displays.out1;
    m_screen.out2 = displays.out2;
    m_screen.in1 = displays.in1;
    m_state.out1Value = leadingNumber(displays.out1);
    setControls(state.controls);
}

void Machine::recordLoaded(const Controls& controls, const std::string& name)
{
    setControls(controls);
    m_state.cellsLevel = levelFromText(m_state.controls.level);
    m_screen.machineName = name;
    m_screen.leftRecord.clear();
    m_screen.hint = name.empty() ? std::string() : recordOnHint(name);
    configurationChanged(ConfigurationChange::recordLoaded, false);
    if (levelFromText(m_state.controls.level))
        dropStale(TutorStep::chooseLevel);
    if (gearFromText(m_state.controls.gear))
        dropStale(TutorStep::chooseGear);
    if (m_state.mechanism >= 1 && m_state.mechanism <= kMechanisms)
        dropStale(TutorStep::drawMechanism);
}

void Machine::configurationChanged(ConfigurationChange change, bool drawsAnew)
{
    // The comments on runs of the machine before speak of another machine.
    dropComments();
    std::string phrase = m_screen.machineName;
    if (drawsAnew && !m_screen.machineName.empty()) {
        m_screen.leftRecord = std::exchange(m_screen.machineName, {});
        m_screen.hint = recordLeftHint(m_screen.leftRecord);
        phrase = recordLeftPhrase(m_screen.leftRecord);
    }
    if (m_ports.observer) {
        m_ports.observer->machineNamed(phrase);
        m_ports.observer->configurationChanged(change);
    }
}

void Machine::sendToTutor(std::span<const TutorRequest> requests)
{
    for (const TutorRequest& request : requests) {
        if (!m_ports.tutor)
            return;
        // A step the pupil has already taken is not asked for.
        if (request.step == TutorStep::buildModel && m_pupilModel)
            continue;
        const std::string text(request.text);
        if (request.kind == TutorRequest::Kind::speak)
            m_ports.tutor->speakFor(request.step, text);
        else
            m_ports.tutor->playFor(request.step, text);
    }
}

void Machine::pupilModelChanged(bool inForce)
{
    m_pupilModel = inForce;
    if (inForce)
        dropStale(TutorStep::buildModel);
}

void Machine::dropStale(TutorStep step)
{
    if (m_ports.tutor)
        m_ports.tutor->dropStale(step);
}

void Machine::dropComments()
{
    dropStale(TutorStep::commentOnRun);
    dropStale(TutorStep::buildModel);
}

void Machine::clearOutputs()
{
    m_screen.out1.clear();
    m_screen.out2.clear();
    m_state.out1Value = 0.0;
}

void Machine::setControls(const Controls& controls)
{
    m_state.controls = controls;
    m_screen.level = controls.level;
    m_screen.gear = controls.gear;
    m_screen.slider = controls.slider;
    m_screen.levelUnlisted = controls.level != kInitialLevelText && !levelFromText(controls.level);
    m_screen.gearUnlisted = controls.gear != kInitialGearText && !gearFromText(controls.gear);
}

}  // namespace rz47
