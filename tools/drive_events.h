// rz47-drive's events: a table from event name to handler.
//
// A source file in tools/ named drive*.cpp can add its own events without
// touching the others, by registering them at start-up:
//
//     namespace {
//     void salva(rz47::drive::LineContext& line) { ... }
//     const bool registered = rz47::drive::registerEvent("salva", salva);
//     }
//
// The handler reads the line's fields through LineContext (which turns a
// missing field, a wrong type or a value out of range into the line's error
// reply), works on line.machine, and may add texts to the line's reply.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/machine.h"
#include "notebook/notebook.h"
#include "notebook/notebook_keeper.h"
#include "records/save_and_open.h"
#include "tools/flat_line.h"

namespace rz47::drive {

using Json = nlohmann::ordered_json;

// Bad input on one line; its message becomes the line's {"error": ...}.
class LineError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The ports of the driven machine. The clock and the generator hand out the
// readings the current line supplied, in order; running out of them is an
// error of that line. Every other request is written to the line's effects.
class DriveFakes : public Clock, public RandomSource, public Beeper, public MoviePlayer, public TutorPort {
public:
    std::vector<std::string> clockTexts;
    std::size_t clockRead = 0;
    std::string clockKey = "clock readings";  // named in the error when they run out
    std::vector<double> draws;
    std::size_t drawsRead = 0;
    std::string drawsKey = "draws";
    // The effects as JSON objects, comma separated, in the order sent.
    std::string effects;
    // Members a handler adds to its line's reply after the effects, each
    // written with its leading comma.
    std::string replyFields;

    // Empties everything, keeping the buffers.
    void reset();

    std::string localTimeText() override;
    double next() override;
    void beep(int hz, int ms) override;
    void load(const std::string& fileName) override;
    void gotoFrame(int frame) override;
    void stop() override;
    void play() override;
    void speak(const std::string& text) override;
    void play(const std::string& animation) override;
};

class LineContext {
public:
    LineContext(const Json& line, Machine& machine, DriveFakes& fakes) : line(line), machine(machine), fakes(fakes) {}
    // A line read flat (see registerFlatEvent); `before` is where the machine
    // is kept if the line may fail once it has started changing it.
    LineContext(const FlatLine& flat, Machine& machine, DriveFakes& fakes, Machine& before);

    const Json& line;  // the whole line; an empty object when it was read flat
    Machine& machine;  // changes are kept only if the line succeeds
    DriveFakes& fakes;
    // The notebook of the driven game, as the game keeps it; null unless
    // the driver records it.
    Notebook* notebook = nullptr;
    NotebookKeeper* keeper = nullptr;
    // The record the driver's last apri loaded, for "torna al record"; null
    // on a line read flat.
    std::optional<LoadedRecord>* loaded = nullptr;

    // Required fields.
    std::string text(std::string_view key) const;
    // An optional text; `fallback` when the line has none.
    std::string textOr(std::string_view key, std::string_view fallback) const;
    int integer(std::string_view key, int min, int max) const;
    // The clock readings the handler will ask for: a list of digits 0 to 9
    // (each read gives a time text ending in it), one digit, or one second
    // 0 to 59 (a time text ending in its two digits). All optional: the line
    // fails only if the code asks for more readings than it gave.
    void feedTimeDigits(std::string_view key) const;
    void feedTimeDigit(std::string_view key) const;
    void feedTimeSeconds(std::string_view key) const;
    // Draws of the random generator, each in [0, 1).
    void feedDraws(std::string_view key) const;
    // Adds `"key":"text"` to the reply, after the effects.
    void replyText(std::string_view key, std::string_view text) const;

    // Whether the machine as it was before the line has been kept.
    bool keptMachine() const { return m_kept; }

private:
    const FlatLine* m_flat = nullptr;
    Machine* m_before = nullptr;
    mutable bool m_kept = false;

    // Called by a feed that may leave the handler short of readings halfway
    // through: the machine is kept before the handler changes it.
    void keepMachine() const;
};

using EventHandler = std::function<void(LineContext&)>;

// Adds an event; returns true so it can initialise a static. A name given
// twice keeps its first handler.
bool registerEvent(std::string name, EventHandler handler);
// Adds an event whose handler reads its line only through LineContext's
// readers and feeds, and all of them before it changes the machine, and
// whose machine handler takes no clock reading or draw but those the feeds
// supply. Its flat lines (see flat_line.h) are then answered without a JSON
// document, and run on the machine in place unless a feed finds the line
// may run short of readings.
bool registerFlatEvent(std::string name, EventHandler handler);
const EventHandler* findEvent(std::string_view name);

// The machine's snapshot as the driver shows it (its members, without the
// braces) and as a "state" line sets it.
void writeSnapshot(const Machine& machine, std::string& out);
void applySnapshot(const Json& state, Machine& machine);

// The longest input line the driver reads, in bytes before its newline: far more
// than any state, event or script line needs. A longer one is answered with
// replyTooLong and never held in memory whole.
inline constexpr std::size_t kMaxDriveLineBytes = std::size_t(1) << 20;

// Appends the error reply to a line over kMaxDriveLineBytes to `out`.
void replyTooLong(std::string& out);

// The ports a driver can be handed in place of its own fakes. A page that
// plays the game hands it the real clock and generator, the tutor and the
// notebook; the clock and generator then ignore the readings a line brings.
struct DriverPorts {
    Clock* clock = nullptr;
    RandomSource* random = nullptr;
    MachineObserver* observer = nullptr;
    TutorPort* tutor = nullptr;
};

// The driven machine, kept from one line to the next, and its notebook.
class Driver {
public:
    // With a `notebookPath`, the driver records the notebook of the game it
    // drives and keeps it there after every line that changed it, as the
    // game keeps it (taken up again from there when it is found). Without
    // one the machine runs with no notebook, at full speed and in constant
    // memory, unless `ports` bring an observer of their own.
    explicit Driver(const std::string& notebookPath = {}, DriverPorts ports = {});
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Appends the reply to one input line (without its line end) to `out`,
    // without a line end of its own.
    void reply(std::string_view line, std::string& out);

    const Machine& machine() const { return m_machine; }
    // For what no line sets: the palette a front end draws the machine in.
    Machine& machine() { return m_machine; }

private:
    DriveFakes m_fakes;
    bool m_recording;
    Notebook m_notebook;
    NotebookKeeper m_keeper;
    Machine m_machine;
    Machine m_before;  // the machine as it was before the current line, when kept
    std::optional<LoadedRecord> m_loaded;  // the record the last apri loaded
    FlatLine m_flat;

    // Runs a flat line of a flat event; false when the line is not one.
    bool runFlat(std::string_view text);
};

}  // namespace rz47::drive
