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

#include "model/machine_state.h"
#include "notebook/notebook.h"
#include "notebook/notebook_keeper.h"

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
    LineContext(const Json& line, Machine& machine, DriveFakes& fakes, Notebook& notebook, NotebookKeeper& keeper)
        : line(line), machine(machine), fakes(fakes), notebook(notebook), keeper(keeper)
    {
    }

    const Json& line;
    Machine& machine;  // changes are kept only if the line succeeds
    DriveFakes& fakes;
    // The notebook of the driven game, as the game keeps it.
    Notebook& notebook;
    NotebookKeeper& keeper;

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
};

using EventHandler = std::function<void(LineContext&)>;

// Adds an event; returns true so it can initialise a static. A name given
// twice keeps its first handler.
bool registerEvent(std::string name, EventHandler handler);
const EventHandler* findEvent(std::string_view name);

// The machine's snapshot as the driver shows it (its members, without the
// braces) and as a "state" line sets it.
void writeSnapshot(const Machine& machine, std::string& out);
void applySnapshot(const Json& state, Machine& machine);

// The driven machine, kept from one line to the next, and its notebook.
class Driver {
public:
    // The notebook is kept in `notebookPath` after every line that changed
    // it, as the game keeps it (and taken up from there when it is found);
    // an empty path keeps it in memory only.
    explicit Driver(const std::string& notebookPath = {});
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Appends the reply to one input line (without its line end) to `out`,
    // without a line end of its own.
    void reply(std::string_view line, std::string& out);

private:
    DriveFakes m_fakes;
    Notebook m_notebook;
    NotebookKeeper m_keeper;
    Machine m_machine;
    Machine m_before;  // the machine as it was before the current line
};

}  // namespace rz47::drive
