/*
 * Answers input lines: each text becomes one JSON reply with the machine's snapshot, the effects
 * it asked for and any added fields, or an error object. Driver::reply first tries runFlat, which
 * serves flat events without building a JSON document, and otherwise parses the text and passes it
 * to runLine. Both paths work on the same machine and share one DriveFakes, emptied for each line,
 * which hands out the readings a line supplies and gathers the effects. Handlers come from a
 * registry and must feed readings before the machine asks for them. Bad input travels as a
 * LineError, caught in reply.
 */
#include "tools/drive_events.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <map>

#include "records/save_and_open.h"
#include "tools/json_out.h"

namespace rz47::drive {

using namespace std::literals;

namespace {

std::string keyText(std::string_view key) { return std::string(key); }

LineError notWhole(std::string_view key) { return LineError(keyText(key) + " must be a whole number"); }

LineError outOfRange(std::string_view key, long long min, long long max)
{
    return LineError(keyText(key) + " must lie from " + std::to_string(min) + " to " + std::to_string(max));
}

// Both ends are allowed: with 0 to 59, 59 passes and 60 throws.
long long inRange(long long n, std::string_view key, long long min, long long max)
{
    if (n < min || n > max)
        throw outOfRange(key, min, max);
    return n;
}

long long integerValue(const Json& value, std::string_view key, long long min, long long max)
{
    // The library stores a parsed number without a minus sign as unsigned. It is compared with max
    // before the cast, because 18446744073709551615 would otherwise turn into -1 and could pass a
    // range that allows negatives. The comparison relies on max not being negative.
    if (value.is_number_unsigned()) {
        const auto u = value.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(max))
            throw outOfRange(key, min, max);
        return inRange(static_cast<long long>(u), key, min, max);
    }
    // Negative whole numbers come through here. A number written 3.0 is stored as floating point,
    // so it falls through to the "whole number" error.
    if (value.is_number_integer())
        return inRange(value.get<long long>(), key, min, max);
    throw notWhole(key);
}

long long integerValue(const FlatValue& value, std::string_view key, long long min, long long max)
{
    if (value.kind != FlatValue::Kind::number)
        throw notWhole(key);
    return inRange(value.number, key, min, max);
}

// The pointer leads into `line` itself, so it is good only while that document lives unchanged.
const Json* field(const Json& line, std::string_view key)
{
    const auto it = line.find(key);
    return it == line.end() ? nullptr : &*it;
}

// Needs one digit: 7 gives "10:00:07", while 12 would give "10:00:012". Both feeds that use it
// check 0 to 9 first.
std::string digitText(long long digit) { return "10:00:0" + std::to_string(digit); }

// Writes two digits at all times: 42 gives "10:00:42" and 5 gives "10:00:05". Above 99 the first
// character would no longer be a digit; the caller allows 0 to 59.
std::string secondsText(long long seconds)
{
    return std::string("10:00:") + static_cast<char>('0' + seconds / 10) + static_cast<char>('0' + seconds % 10);
}

struct Event {
    EventHandler handler;
    bool flat = false;  // registered by registerFlatEvent
};

// The map is built on first use, so a source file may register events from its own static
// initialisers whatever order the files are initialised in. std::less<> lets a string_view be
// looked up without making a string of it.
std::map<std::string, Event, std::less<>>& registry()
{
    static std::map<std::string, Event, std::less<>> events;
    return events;
}

// The pointer stays good when more events are registered later, since a std::map does not move its
// elements.
const Event* lookUp(std::string_view name)
{
    const auto& events = registry();
    const auto it = events.find(name);
    return it == events.end() ? nullptr : &it->second;
}

// The handler of a flat event for a flat line naming it; none when the line
// is for the JSON library, which then words whatever is wrong with it.
const Event* flatEvent(const FlatLine& line)
{
    // A line with both "event" and "op", for example, is left to runLine, which counts two kinds
    // and refuses it.
    if (line.find("state") || line.find("op") || line.find("set"))
        return nullptr;
    const FlatValue* name = line.find("event");
    if (!name || name->kind != FlatValue::Kind::text)
        return nullptr;
    const Event* event = lookUp(name->text);
    // An event added with registerEvent must take the JSON path: its handler may read context.line
    // directly, or change the machine before it has read every field.
    return event && event->flat ? event : nullptr;
}

// An empty object: the `line` of a LineContext whose line was read flat.
const Json& noDocument()
{
    // LineContext holds its line by reference, so this object has to outlive every context; being
    // static, it does.
    static const Json empty = Json::object();
    return empty;
}

// Starts one more effect object: `{"key":`.
void openEffect(std::string& effects, std::string_view key)
{
    // The comma goes before every effect but the first, so reply can set the text between [ and ]
    // as it stands. The key is written without escaping, so it must be plain text; the caller adds
    // the closing brace.
    if (!effects.empty())
        effects += ',';
    effects += "{\""sv;
    effects += key;
    effects += "\":"sv;
}

// Leaves the object open for further members: gotoFrame(12) ends up as
// {"movie":"gotoFrame","frame":12}.
void addMovieEffect(std::string& effects, std::string_view what)
{
    openEffect(effects, "movie");
    appendString(effects, what);
}

}  // namespace

// Readings a handler did not use must not reach the next line, nor the effects of a line that
// failed, so reply calls this before anything else. The two keys go back to general names for
// events that feed nothing.
void DriveFakes::reset()
{
    clockTexts.clear();
    clockRead = 0;
    clockKey = "clock readings";
    draws.clear();
    drawsRead = 0;
    drawsKey = "draws";
    effects.clear();
    replyFields.clear();
}

// Hands out each fed text once, in order, by moving an index. The LineError for a missing reading
// is thrown through the machine code that asked, perhaps halfway through a change, which is why a
// copy of the machine is kept.
std::string DriveFakes::localTimeText()
{
    if (clockRead == clockTexts.size())
        throw LineError("not enough " + clockKey + " for this line");
    return clockTexts[clockRead++];
}

// Works as localTimeText does, with its own index and its own key for the error.
double DriveFakes::next()
{
    if (drawsRead == draws.size())
        throw LineError("not enough " + drawsKey + " for this line");
    return draws[drawsRead++];
}

// Numbers are written as a pair, so beep(440, 100) adds {"beep":[440,100]}.
void DriveFakes::beep(int hz, int ms)
{
    effects += effects.empty() ? "{\"beep\":["sv : ",{\"beep\":["sv;
    appendInteger(effects, hz);
    effects += ',';
    appendInteger(effects, ms);
    effects += "]}"sv;
}

void DriveFakes::load(const std::string& fileName)
{
    addMovieEffect(effects, "load");
    effects += ",\"file\":";
    appendString(effects, fileName);
    effects += '}';
}

void DriveFakes::gotoFrame(int frame)
{
    addMovieEffect(effects, "gotoFrame");
    effects += ",\"frame\":";
    appendInteger(effects, frame);
    effects += '}';
}

void DriveFakes::stop()
{
    addMovieEffect(effects, "stop");
    effects += '}';
}

void DriveFakes::play()
{
    addMovieEffect(effects, "play");
    effects += '}';
}

void DriveFakes::speak(const std::string& text)
{
    openEffect(effects, "speak");
    appendString(effects, text);
    effects += '}';
}

// Its key sets it apart from the other play(): this one writes {"play":"name"}, the one without
// arguments {"movie":"play"}.
void DriveFakes::play(const std::string& animation)
{
    openEffect(effects, "play");
    appendString(effects, animation);
    effects += '}';
}

// The leading comma fits because reply writes these fields after the closed effects list. A key
// given twice is written twice.
void LineContext::replyText(std::string_view key, std::string_view text) const
{
    fakes.replyFields += ',';
    appendString(fakes.replyFields, key);
    fakes.replyFields += ':';
    appendString(fakes.replyFields, text);
}

// Keeps the addresses of `flat` and `before`, so both must outlive the context. A handler that
// reads `line` directly finds no fields here; the readers look in m_flat instead.
LineContext::LineContext(const FlatLine& flat, Machine& machine, DriveFakes& fakes, Machine& before)
    : line(noDocument()), machine(machine), fakes(fakes), m_flat(&flat), m_before(&before)
{
}

// Copies at most once per line: a second feed must not overwrite the first copy. On a JSON line
// m_before is null and nothing happens, since reply has already made the copy. The flag is set
// after the copy, so a copy that throws does not count as kept.
void LineContext::keepMachine() const
{
    if (m_before && !m_kept) {
        *m_before = machine;
        m_kept = true;
    }
}

std::string LineContext::text(std::string_view key) const
{
    if (m_flat) {
        const FlatValue* value = m_flat->find(key);
        if (!value)
            throw LineError("missing " + keyText(key));
        if (value->kind != FlatValue::Kind::text)
            throw LineError(keyText(key) + " must be a text");
        return std::string(value->text);
    }
    const Json* value = field(line, key);
    if (!value)
        throw LineError("missing " + keyText(key));
    if (!value->is_string())
        throw LineError(keyText(key) + " must be a text");
    return value->get<std::string>();
}

std::string LineContext::textOr(std::string_view key, std::string_view fallback) const
{
    // The fallback stands in for a missing field only. A field that is there but is not a text
    // goes through text() and becomes an error.
    if (m_flat ? m_flat->find(key) != nullptr : line.contains(key))
        return text(key);
    return std::string(fallback);
}

int LineContext::integer(std::string_view key, int min, int max) const
{
    if (m_flat) {
        const FlatValue* value = m_flat->find(key);
        if (!value)
            throw LineError("missing " + keyText(key));
        // The cast loses nothing, since the value has been checked against two int limits.
        return static_cast<int>(integerValue(*value, key, min, max));
    }
    const Json* value = field(line, key);
    if (!value)
        throw LineError("missing " + keyText(key));
    return static_cast<int>(integerValue(*value, key, min, max));
}

// A list of readings may fall short of what the handler asks for, so every
// line that feeds one keeps the machine; a single reading does only when the
// line leaves it out.

void LineContext::feedTimeDigits(std::string_view key) const
{
    // Set before any check, so that a later shortage names this field: "not enough KEY for this
    // line".
    fakes.clockKey = keyText(key);
    keepMachine();
    if (m_flat) {
        // A flat line that has this key at all is refused. Without it the handler goes on, and
        // fails only if the machine asks for a reading.
        if (m_flat->find(key))
            throw LineError(keyText(key) + " must be a list of digits");
        return;
    }
    const Json* value = field(line, key);
    if (!value)
        return;
    if (!value->is_array())
        throw LineError(keyText(key) + " must be a list of digits");
    // [3,7] feeds "10:00:03" and then "10:00:07". If a later digit is bad, those already added
    // stay until the next line's reset.
    for (const Json& digit : *value)
        fakes.clockTexts.push_back(digitText(integerValue(digit, key, 0, 9)));
}

// Supplies one reading at most. A digit out of range throws before the machine is kept, which
// needs no undoing because a flat handler feeds before it changes the machine.
void LineContext::feedTimeDigit(std::string_view key) const
{
    fakes.clockKey = keyText(key);
    if (m_flat) {
        if (const FlatValue* value = m_flat->find(key))
            fakes.clockTexts.push_back(digitText(integerValue(*value, key, 0, 9)));
        else
            keepMachine();
        return;
    }
    if (const Json* value = field(line, key))
        fakes.clockTexts.push_back(digitText(integerValue(*value, key, 0, 9)));
}

// Differs from feedTimeDigit in its range, 0 to 59, and in setting both digits of the seconds.
void LineContext::feedTimeSeconds(std::string_view key) const
{
    fakes.clockKey = keyText(key);
    if (m_flat) {
        if (const FlatValue* value = m_flat->find(key))
            fakes.clockTexts.push_back(secondsText(integerValue(*value, key, 0, 59)));
        else
            keepMachine();
        return;
    }
    if (const Json* value = field(line, key))
        fakes.clockTexts.push_back(secondsText(integerValue(*value, key, 0, 59)));
}

// An empty or missing list is accepted; the error comes when next() is called with nothing left.
// The machine is kept even for a full list, since its length says nothing about how many draws
// will be asked for.
void LineContext::feedDraws(std::string_view key) const
{
    fakes.drawsKey = keyText(key);
    keepMachine();
    if (m_flat) {
        if (m_flat->find(key))
            throw LineError(keyText(key) + " must be a list of numbers");
        return;
    }
    const Json* value = field(line, key);
    if (!value)
        return;
    if (!value->is_array())
        throw LineError(keyText(key) + " must be a list of numbers");
    for (const Json& u : *value) {
        if (!u.is_number())
            throw LineError(keyText(key) + " must be a list of numbers");
        const double d = u.get<double>();
        // 0 is allowed and 1 is not. Written as a negation, the test would refuse NaN too, for
        // which both comparisons are false.
        if (!(d >= 0.0 && d < 1.0))
            throw LineError(keyText(key) + " must lie in [0, 1)");
        fakes.draws.push_back(d);
    }
}

// Returns true even when the name is taken and the new handler is dropped, so registrations joined
// with && all run.
bool registerEvent(std::string name, EventHandler handler)
{
    registry().emplace(std::move(name), Event{std::move(handler), false});
    return true;
}

bool registerFlatEvent(std::string name, EventHandler handler)
{
    registry().emplace(std::move(name), Event{std::move(handler), true});
    return true;
}

// Finds flat events as well, so a flat event whose line could not be read flat still runs through
// runLine.
const EventHandler* findEvent(std::string_view name)
{
    const Event* event = lookUp(name);
    return event ? &event->handler : nullptr;
}

namespace {

// The snapshot's pieces, written into `buffer` (on the caller's stack, apart
// from this object so that the compiler keeps the cursor in a register) and
// appended to `out` in one go by finish(); a text that is long or has bytes
// to escape goes through appendString instead.
class SnapshotText {
public:
    // put() and text() do not check for room, so all that is written between two finish() calls
    // must fit here. With 11 characters for each of the 26 numbers and 66 for each of the five
    // texts, writeSnapshot needs at most 822 bytes. Count again when adding members.
    static constexpr std::size_t kBufferSize = 1024;
    SnapshotText(std::string& out, char* buffer) : m_out(out), m_buffer(buffer), m_p(buffer) {}

    void put(std::string_view text)
    {
        std::memcpy(m_p, text.data(), text.size());
        m_p += text.size();
    }
    void put(char c) { *m_p++ = c; }
    // Most of them are below 100.
    void number(int n)
    {
        // 42 is written as '4' and '2' directly; negative numbers and those from 100 up go to
        // to_chars.
        if (n >= 0 && n < 10) {
            *m_p++ = static_cast<char>('0' + n);
        } else if (n >= 10 && n < 100) {
            *m_p++ = static_cast<char>('0' + n / 10);
            *m_p++ = static_cast<char>('0' + n % 10);
        } else {
            m_p = std::to_chars(m_p, m_buffer + kBufferSize, n).ptr;
        }
    }
    void text(std::string_view t)
    {
        bool plain = t.size() <= kInlineText;
        for (std::size_t i = 0; plain && i < t.size(); ++i)
            plain = detail::isPlain(static_cast<unsigned char>(t[i]));
        if (plain) {
            put('"');
            put(t);
            put('"');
        } else {
            // What is in the buffer must reach `out` first, or the members would come out of
            // order. Later pieces start again at the front of the buffer.
            finish();
            appendString(m_out, t);
        }
    }
    // Has to be called last by the user of the class: there is no destructor to write what is
    // left.
    void finish()
    {
        m_out.append(m_buffer, static_cast<std::size_t>(m_p - m_buffer));
        m_p = m_buffer;
    }

private:
    static constexpr std::size_t kInlineText = 64;
    std::string& m_out;
    char* m_buffer;
    char* m_p;
};

}  // namespace

// Appends without a leading comma or braces, so the caller can put its own members after it.
void writeSnapshot(const Machine& machine, std::string& out)
{
    const MachineState& s = machine.state();
    const Screen& screen = machine.screen();
    char buffer[SnapshotText::kBufferSize];
    SnapshotText w(out, buffer);
    w.put("\"paramTable\":[");
    for (std::size_t r = 0; r < 4; ++r) {
        w.put(r == 0 ? "["sv : ",["sv);
        for (std::size_t c = 0; c < 4; ++c) {
            if (c > 0)
                w.put(',');
            w.number(s.paramTable.cells[r][c]);
        }
        w.put(']');
    }
    w.put(']');
    w.put(",\"row1\":");
    w.number(s.row1);
    w.put(",\"col1\":");
    w.number(s.col1);
    w.put(",\"row2\":");
    w.number(s.row2);
    w.put(",\"col2\":");
    w.number(s.col2);
    w.put(",\"mechanism\":");
    w.number(s.mechanism);
    w.put(",\"result1\":");
    w.number(s.result1);
    w.put(",\"result2\":");
    w.number(s.result2);
    w.put(",\"lastInput\":");
    w.number(s.lastInput);
    w.put(s.inputReady ? ",\"inputReady\":true"sv : ",\"inputReady\":false"sv);
    w.put(",\"experimentCount\":");
    w.number(s.experimentCount);
    w.put(",\"out1\":");
    w.text(screen.out1);
    w.put(",\"out2\":");
    w.text(screen.out2);
    w.put(",\"in1\":");
    w.text(screen.in1);
    w.put(",\"level\":");
    w.text(screen.level);
    w.put(",\"gear\":");
    w.text(screen.gear);
    w.put(",\"slider\":");
    w.number(screen.slider);
    w.finish();
}

// Members the line leaves out keep the machine's present values. All work is done on copies, so an
// error in any field leaves the machine untouched.
void applySnapshot(const Json& state, Machine& machine)
{
    if (!state.is_object())
        throw LineError("state must be an object");
    // Checked against the limits of i16 so the casts below cannot wrap: 40000 is refused instead
    // of becoming -25536.
    constexpr long long lo = std::numeric_limits<i16>::min();
    constexpr long long hi = std::numeric_limits<i16>::max();
    // The state and the displays go to the machine as one, once the whole
    // line is read; the controls with them.
    MachineState s = machine.state();
    // A reference into `s`, so a new level, gear or slider travels with the state given to
    // restoreState.
    Controls& controls = s.controls;
    DisplayTexts displays = machine.displays();
    // These pointers lead into the local copies, not into the machine.
    const std::map<std::string, i16*> numbers = {
        {"row1", &s.row1},           {"col1", &s.col1},       {"row2", &s.row2},       {"col2", &s.col2},
        {"mechanism", &s.mechanism}, {"result1", &s.result1}, {"result2", &s.result2},
    };
    const std::map<std::string, std::string*> texts = {
        {"out1", &displays.out1},   {"out2", &displays.out2}, {"in1", &displays.in1},
        {"level", &controls.level}, {"gear", &controls.gear},
    };

    for (const auto& [key, value] : state.items()) {
        if (const auto n = numbers.find(key); n != numbers.end()) {
            *n->second = static_cast<i16>(integerValue(value, key, lo, hi));
        } else if (const auto t = texts.find(key); t != texts.end()) {
            if (!value.is_string())
                throw LineError(key + " must be a text");
            *t->second = value.get<std::string>();
        } else if (key == "paramTable") {
            // The sizes are checked before indexing, because the library's [] on a const array
            // does not check its bounds.
            if (!value.is_array() || value.size() != 4)
                throw LineError("paramTable must be 4 rows of 4 numbers");
            for (std::size_t r = 0; r < 4; ++r) {
                if (!value[r].is_array() || value[r].size() != 4)
                    throw LineError("paramTable must be 4 rows of 4 numbers");
                for (std::size_t c = 0; c < 4; ++c)
                    s.paramTable.cells[r][c] = static_cast<i16>(integerValue(value[r][c], key, lo, hi));
            }
        } else if (key == "lastInput") {
            s.lastInput = static_cast<i16>(integerValue(value, key, kInputRange.lowest, kInputRange.highest));
        } else if (key == "experimentCount") {
            s.experimentCount = static_cast<i16>(integerValue(value, key, 0, hi));
        } else if (key == "slider") {
            controls.slider = static_cast<int>(integerValue(value, key, kInputRange.lowest, kInputRange.highest));
        } else if (key == "inputReady") {
            if (!value.is_boolean())
                throw LineError("inputReady must be true or false");
            s.inputReady = value.get<bool>();
        } else if (key != "effects") {  // a reply fed back as a state
            // Fields that handlers add to a reply, such as "message", are not state fields, so a
            // reply that carries one is refused here.
            throw LineError("unknown state field " + key);
        }
    }
    // A state that names the channels' cells describes a machine set up at
    // its own level, as a gear pick or a record would have left it.
    const bool cellsGiven = std::any_of(state.items().begin(), state.items().end(), [](const auto& item) {
        return item.key() == "row1" || item.key() == "col1" || item.key() == "row2" || item.key() == "col2";
    });
    // Done after the loop because "level" may follow the cells in the line. Without a "level"
    // member, the machine's present level is used.
    if (cellsGiven)
        s.cellsLevel = levelFromText(controls.level);
    machine.restoreState(s, displays);
}

namespace {

// The controls are changed in a copy and handed over once all members have passed, so a bad one
// leaves all three as they were.
void setTexts(const Json& set, Machine& machine)
{
    if (!set.is_object())
        throw LineError("set must be an object");
    Controls controls = machine.state().controls;
    for (const auto& [key, value] : set.items()) {
        if (key == "level" || key == "gear") {
            if (!value.is_string())
                throw LineError(key + " must be a text");
            (key == "level" ? controls.level : controls.gear) = value.get<std::string>();
        } else if (key == "slider") {
            controls.slider = static_cast<int>(integerValue(value, key, kInputRange.lowest, kInputRange.highest));
        } else {
            throw LineError("set knows level, gear and slider, not " + key);
        }
    }
    machine.setControls(controls);
}

// Cuts `out` back to `start`, which drops a half-written reply but keeps whatever the caller had
// there before.
void writeError(std::string_view message, std::string& out, std::size_t start)
{
    out.resize(start);
    out += "{\"error\":";
    appendString(out, message);
    out += '}';
}

void runLine(const Json& line, Machine& work, DriveFakes& fakes, bool recording, Notebook& notebook,
             NotebookKeeper& keeper, std::optional<LoadedRecord>& loaded)
{
    if (!line.is_object())
        throw LineError("a line must be a JSON object");
    // {} counts 0 and a line with "op" and "set" counts 2; both are refused. Other members are not
    // counted, since they may be fields of the event.
    int kinds = 0;
    for (const std::string_view kind : {"state"sv, "event"sv, "op"sv, "set"sv})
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
        // The field must be there: exactly one kind was counted and the other three were not
        // found.
        const Json& event = *field(line, "event");
        if (!event.is_string())
            throw LineError("event must be a text");
        const EventHandler* handler = findEvent(event.get_ref<const std::string&>());
        if (!handler)
            throw LineError("unknown event " + event.get<std::string>());
        // This constructor gives the context nowhere to keep the machine, so its feeds make no
        // copy; the caller has made one and restores it.
        LineContext context(line, work, fakes);
        context.loaded = &loaded;
        if (recording) {
            context.notebook = &notebook;
            context.keeper = &keeper;
        }
        (*handler)(context);
    }
}

}  // namespace

// Passing the present end of `out` as the start means nothing already there is cut.
void replyTooLong(std::string& out)
{
    writeError("line longer than " + std::to_string(kMaxDriveLineBytes) + " bytes: skipped", out, out.size());
}

// Members are initialised in the order the class declares them, so m_recording, m_notebook and
// m_fakes exist before m_machine takes their values and addresses. Those addresses also mean a
// Driver cannot simply be copied. An observer that is handed in takes the place of the notebook.
Driver::Driver(const std::string& notebookPath, DriverPorts ports)
    : m_recording(!notebookPath.empty()),
      m_keeper(m_notebook, notebookPath),
      m_machine(Ports{ports.clock ? ports.clock : &m_fakes, ports.random ? ports.random : &m_fakes, &m_fakes, &m_fakes,
                      ports.observer ? ports.observer : m_recording ? &m_notebook : nullptr,
                      ports.tutor ? ports.tutor : &m_fakes}),
      m_before(m_machine)
{
    // Both callbacks hold `this` and are in place before continueStored() runs.
    m_notebook.setMachineProbe([this] { return recordFromMachine(m_machine); });
    m_notebook.setModelWatch([this](bool inForce) { m_machine.pupilModelChanged(inForce); });
    // A script goes on with the notebook it left, as a pupil who answers
    // "continua" at the start.
    m_keeper.continueStored();
}

// False means no handler has run, so reply can start again on the same text as JSON. A handler
// that fails throws instead, and the line is not tried twice.
bool Driver::runFlat(std::string_view text)
{
    if (!readFlatLine(text, m_flat))
        return false;
    const Event* event = flatEvent(m_flat);
    if (!event)
        return false;
    LineContext context(m_flat, m_machine, m_fakes, m_before);
    if (m_recording) {
        context.notebook = &m_notebook;
        context.keeper = &m_keeper;
    }
    try {
        event->handler(context);
    } catch (...) {
        // Unless a feed kept it, the handler failed before it changed the
        // machine.
        if (context.keptMachine())
            m_machine = m_before;
        // Without a kept copy, m_before still holds the machine from some earlier line, and
        // restoring it would undo the lines since. That is why keptMachine() is asked first.
        throw;
    }
    return true;
}

void Driver::reply(std::string_view text, std::string& out)
{
    // `out` may already hold earlier replies; an error cuts back to this point and no further.
    const std::size_t start = out.size();
    try {
        m_fakes.reset();
        if (!runFlat(text)) {
            Json line;
            try {
                line = Json::parse(text.begin(), text.end());
            } catch (const Json::parse_error&) {
                // Replaces the library's long message with a short one. Its other exceptions, such
                // as type errors, reach the last catch with their own words.
                throw LineError("not a JSON line");
            }
            // A line that fails halfway (too few clock readings, say) leaves
            // the machine as it was.
            m_before = m_machine;
            try {
                runLine(line, m_machine, m_fakes, m_recording, m_notebook, m_keeper, m_loaded);
            } catch (...) {
                // Restores after any kind of exception, not just a LineError, before passing it
                // on.
                m_machine = m_before;
                throw;
            }
        }
        // The notebook is on the disk before the reply says the line is done.
        if (m_recording && m_keeper.changed())
            if (const std::string why = m_keeper.saveIfChanged(); !why.empty()) {
                // A failed save does not fail the line: the machine keeps its changes and the
                // reply carries the reason as an extra field. A line that threw never gets this
                // far, so it saves nothing.
                m_fakes.replyFields += ",\"notebookNotSaved\":";
                appendString(m_fakes.replyFields, "Il quaderno non è stato salvato: " + why + ".");
            }
        // Written once the line is done, so the snapshot shows the machine after it. The effects
        // come next, then the extra fields, which bring their own commas.
        out += '{';
        writeSnapshot(m_machine, out);
        out += ",\"effects\":[";
        out += m_fakes.effects;
        out += ']';
        out += m_fakes.replyFields;
        out += '}';
    } catch (const LineError& e) {
        writeError(e.what(), out, start);
    } catch (const Json::exception& e) {
        writeError(e.what(), out, start);
    }
}

}  // namespace rz47::drive
