#include "tools/drive_events.h"

#include <limits>
#include <map>

namespace rz47::drive {

namespace {

std::string keyText(std::string_view key) { return std::string(key); }

long long integerValue(const Json& value, std::string_view key, long long min, long long max)
{
    const auto outOfRange = [&] {
        return LineError(keyText(key) + " must lie from " + std::to_string(min) + " to " + std::to_string(max));
    };
    long long n = 0;
    if (value.is_number_unsigned()) {
        const auto u = value.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(max))
            throw outOfRange();
        n = static_cast<long long>(u);
    } else if (value.is_number_integer()) {
        n = value.get<long long>();
    } else {
        throw LineError(keyText(key) + " must be a whole number");
    }
    if (n < min || n > max)
        throw outOfRange();
    return n;
}

const Json* field(const Json& line, std::string_view key)
{
    const auto it = line.find(keyText(key));
    return it == line.end() ? nullptr : &*it;
}

std::string digitText(long long digit) { return "10:00:0" + std::to_string(digit); }

std::string secondsText(long long seconds)
{
    return std::string("10:00:") + static_cast<char>('0' + seconds / 10) + static_cast<char>('0' + seconds % 10);
}

std::map<std::string, EventHandler>& registry()
{
    static std::map<std::string, EventHandler> events;
    return events;
}

} // namespace

void DriveFakes::reset()
{
    clockTexts.clear();
    clockKey = "clock readings";
    draws.clear();
    drawsKey = "draws";
    effects = Json::array();
    replyFields = Json::object();
}

std::string DriveFakes::localTimeText()
{
    if (clockTexts.empty())
        throw LineError("not enough " + clockKey + " for this line");
    std::string text = std::move(clockTexts.front());
    clockTexts.pop_front();
    return text;
}

double DriveFakes::next()
{
    if (draws.empty())
        throw LineError("not enough " + drawsKey + " for this line");
    const double u = draws.front();
    draws.pop_front();
    return u;
}

void DriveFakes::beep(int hz, int ms) { effects.push_back({{"beep", {hz, ms}}}); }
void DriveFakes::load(const std::string& fileName) { effects.push_back({{"movie", "load"}, {"file", fileName}}); }
void DriveFakes::gotoFrame(int frame) { effects.push_back({{"movie", "gotoFrame"}, {"frame", frame}}); }
void DriveFakes::stop() { effects.push_back({{"movie", "stop"}}); }
void DriveFakes::play() { effects.push_back({{"movie", "play"}}); }
void DriveFakes::speak(const std::string& text) { effects.push_back({{"speak", text}}); }
void DriveFakes::play(const std::string& animation) { effects.push_back({{"play", animation}}); }

std::string LineContext::text(std::string_view key) const
{
    const Json* value = field(line, key);
    if (!value)
        throw LineError("missing " + keyText(key));
    if (!value->is_string())
        throw LineError(keyText(key) + " must be a text");
    return value->get<std::string>();
}

int LineContext::integer(std::string_view key, int min, int max) const
{
    const Json* value = field(line, key);
    if (!value)
        throw LineError("missing " + keyText(key));
    return static_cast<int>(integerValue(*value, key, min, max));
}

void LineContext::feedTimeDigits(std::string_view key) const
{
    fakes.clockKey = keyText(key);
    const Json* value = field(line, key);
    if (!value)
        return;
    if (!value->is_array())
        throw LineError(keyText(key) + " must be a list of digits");
    for (const Json& digit : *value)
        fakes.clockTexts.push_back(digitText(integerValue(digit, key, 0, 9)));
}

void LineContext::feedTimeDigit(std::string_view key) const
{
    fakes.clockKey = keyText(key);
    if (const Json* value = field(line, key))
        fakes.clockTexts.push_back(digitText(integerValue(*value, key, 0, 9)));
}

void LineContext::feedTimeSeconds(std::string_view key) const
{
    fakes.clockKey = keyText(key);
    if (const Json* value = field(line, key))
        fakes.clockTexts.push_back(secondsText(integerValue(*value, key, 0, 59)));
}

void LineContext::feedDraws(std::string_view key) const
{
    fakes.drawsKey = keyText(key);
    const Json* value = field(line, key);
    if (!value)
        return;
    if (!value->is_array())
        throw LineError(keyText(key) + " must be a list of numbers");
    for (const Json& u : *value) {
        if (!u.is_number())
            throw LineError(keyText(key) + " must be a list of numbers");
        const double d = u.get<double>();
        if (!(d >= 0.0 && d < 1.0))
            throw LineError(keyText(key) + " must lie in [0, 1)");
        fakes.draws.push_back(d);
    }
}

bool registerEvent(std::string name, EventHandler handler)
{
    registry().emplace(std::move(name), std::move(handler));
    return true;
}

const EventHandler* findEvent(const std::string& name)
{
    const auto& events = registry();
    const auto it = events.find(name);
    return it == events.end() ? nullptr : &it->second;
}

Json snapshot(const Machine& machine)
{
    const MachineState& s = machine.state;
    Json table = Json::array();
    for (const auto& row : s.paramTable.cells)
        table.push_back(Json(row));
    return Json{
        {"paramTable", table},
        {"row1", s.row1},
        {"col1", s.col1},
        {"row2", s.row2},
        {"col2", s.col2},
        {"mechanism", s.mechanism},
        {"result1", s.result1},
        {"result2", s.result2},
        {"lastInput", s.lastInput},
        {"inputReady", s.inputReady},
        {"experimentCount", s.experimentCount},
        {"out1", machine.screen.out1},
        {"out2", machine.screen.out2},
        {"in1", machine.screen.in1},
        {"level", machine.screen.level},
        {"gear", machine.screen.gear},
        {"slider", machine.screen.slider},
    };
}

void applySnapshot(const Json& state, Machine& machine)
{
    if (!state.is_object())
        throw LineError("state must be an object");
    constexpr long long lo = std::numeric_limits<i16>::min();
    constexpr long long hi = std::numeric_limits<i16>::max();
    MachineState& s = machine.state;
    const std::map<std::string, i16*> numbers = {
        {"row1", &s.row1}, {"col1", &s.col1}, {"row2", &s.row2}, {"col2", &s.col2},
        {"mechanism", &s.mechanism}, {"result1", &s.result1}, {"result2", &s.result2},
    };
    const std::map<std::string, std::string*> texts = {
        {"out1", &machine.screen.out1}, {"out2", &machine.screen.out2}, {"in1", &machine.screen.in1},
        {"level", &machine.screen.level}, {"gear", &machine.screen.gear},
    };

    for (const auto& [key, value] : state.items()) {
        if (const auto n = numbers.find(key); n != numbers.end()) {
            *n->second = static_cast<i16>(integerValue(value, key, lo, hi));
        } else if (const auto t = texts.find(key); t != texts.end()) {
            if (!value.is_string())
                throw LineError(key + " must be a text");
            *t->second = value.get<std::string>();
        } else if (key == "paramTable") {
            if (!value.is_array() || value.size() != 4)
                throw LineError("paramTable must be 4 rows of 4 numbers");
            for (std::size_t r = 0; r < 4; ++r) {
                if (!value[r].is_array() || value[r].size() != 4)
                    throw LineError("paramTable must be 4 rows of 4 numbers");
                for (std::size_t c = 0; c < 4; ++c)
                    s.paramTable.cells[r][c] = static_cast<i16>(integerValue(value[r][c], key, lo, hi));
            }
        } else if (key == "lastInput") {
            s.lastInput = static_cast<i16>(integerValue(value, key, 0, 50));
        } else if (key == "experimentCount") {
            s.experimentCount = static_cast<i16>(integerValue(value, key, 0, hi));
        } else if (key == "slider") {
            machine.screen.slider = static_cast<int>(integerValue(value, key, 0, 50));
        } else if (key == "inputReady") {
            if (!value.is_boolean())
                throw LineError("inputReady must be true or false");
            s.inputReady = value.get<bool>();
        } else if (key != "effects") {  // a reply fed back as a state
            throw LineError("unknown state field " + key);
        }
    }
}

namespace {

void setTexts(const Json& set, Machine& machine)
{
    if (!set.is_object())
        throw LineError("set must be an object");
    for (const auto& [key, value] : set.items()) {
        if (key == "level" || key == "gear") {
            if (!value.is_string())
                throw LineError(key + " must be a text");
            (key == "level" ? machine.screen.level : machine.screen.gear) = value.get<std::string>();
        } else if (key == "slider") {
            machine.screen.slider = static_cast<int>(integerValue(value, key, 0, 50));
        } else {
            throw LineError("set knows level, gear and slider, not " + key);
        }
    }
}

void runLine(const Json& line, Machine& work, DriveFakes& fakes)
{
    if (!line.is_object())
        throw LineError("a line must be a JSON object");
    int kinds = 0;
    for (const char* kind : {"state", "event", "op", "set"})
        kinds += line.contains(kind) ? 1 : 0;
    if (kinds != 1)
        throw LineError("a line holds exactly one of state, event, op, set");

    if (const Json* state = field(line, "state")) {
        applySnapshot(*state, work);
    } else if (const Json* set = field(line, "set")) {
        setTexts(*set, work);
    } else if (const Json* op = field(line, "op")) {
        if (!op->is_string())
            throw LineError("op must be a text");
        const auto parsed = opFromName(op->get<std::string>());
        if (!parsed)
            throw LineError("unknown operation " + op->get<std::string>());
        work.run(*parsed);
    } else {
        const Json& event = line.at("event");
        if (!event.is_string())
            throw LineError("event must be a text");
        const EventHandler* handler = findEvent(event.get<std::string>());
        if (!handler)
            throw LineError("unknown event " + event.get<std::string>());
        LineContext context(line, work, fakes);
        (*handler)(context);
    }
}

} // namespace

std::string processLine(const std::string& text, Machine& machine, DriveFakes& fakes)
{
    Json reply;
    try {
        Json line;
        try {
            line = Json::parse(text);
        } catch (const Json::parse_error&) {
            throw LineError("not a JSON line");
        }
        fakes.reset();
        // The line works on a copy, so a line that fails halfway (too few
        // clock readings, say) leaves the machine as it was.
        Machine work = machine;
        runLine(line, work, fakes);
        machine = work;
        reply = snapshot(machine);
        reply["effects"] = fakes.effects;
        for (const auto& [key, value] : fakes.replyFields.items())
            reply[key] = value;
    } catch (const LineError& e) {
        reply = Json{{"error", e.what()}};
    } catch (const Json::exception& e) {
        reply = Json{{"error", e.what()}};
    }
    return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace rz47::drive
