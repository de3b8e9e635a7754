// The browser edition's one WebAssembly module: the machine, its records,
// the notebook and Bix's request queue, as the page reaches them.
//
// rz47_drive answers the driver's lines exactly as rz47-drive does, with the
// driver's own clock and generator fed by each line. rz47_play answers the
// same lines for the game the page shows: the machine reads the real clock
// and the program's generator, speaks to Bix and is watched by the notebook,
// and each reply ends with the whole screen the page draws. Every text the
// page shows comes from here.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <emscripten.h>

#include "model/access_texts.h"
#include "model/control_table.h"
#include "model/hint_line.h"
#include "model/menu_table.h"
#include "model/palette.h"
#include "model/system_ports.h"
#include "notebook/notebook.h"
#include "records/save_and_open.h"
#include "tools/drive_events.h"
#include "tools/json_out.h"
#include "web/web_game.h"
#include "web/web_tutor.h"

namespace rz47::web {
namespace {

using drive::appendBool;
using drive::appendInteger;
using drive::appendString;

struct Game {
    SystemClock clock;
    DefaultRandom random;
    Notebook notebook;
    WebTutor tutor;
    drive::Driver driver{std::string{}, drive::DriverPorts{&clock, &random, &notebook, &tutor}};
    HintLine hintLine;

    // The machine knows whether the pupil has a model in force, so Bix does
    // not invite the pupil to write one already written.
    Game() { notebook.setModelWatch([this](bool inForce) { driver.machine().pupilModelChanged(inForce); }); }
};

Game& game()
{
    static Game g;
    return g;
}

drive::Driver& plainDriver()
{
    static drive::Driver d;
    return d;
}

void appendColour(std::string& out, Rgb rgb)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\"#";
    for (const std::uint8_t byte : {rgb.r, rgb.g, rgb.b}) {
        out += kHex[byte >> 4];
        out += kHex[byte & 15];
    }
    out += '"';
}

// The screen with the hint line as it stands at `now` (a notice of the
// page's over the machine's hint, HintLine) in its "hint".
void appendScreen(const Screen& s, std::int64_t now, std::string& out)
{
    out += "{\"out1\":";
    appendString(out, s.out1);
    out += ",\"out2\":";
    appendString(out, s.out2);
    out += ",\"in1\":";
    appendString(out, s.in1);
    out += ",\"hint\":";
    appendString(out, std::string(game().hintLine.text(s.hint, now)));
    out += ",\"level\":";
    appendString(out, s.level);
    out += ",\"gear\":";
    appendString(out, s.gear);
    out += ",\"slider\":";
    appendInteger(out, s.slider);
    out += ",\"out1Colour\":";
    appendColour(out, s.out1Colour);
    out += ",\"out2Colour\":";
    appendColour(out, s.out2Colour);
    out += ",\"in1Colour\":";
    appendColour(out, s.in1Colour);
    out += ",\"combo1Back\":";
    appendColour(out, s.combo1Back);
    out += ",\"combo2Back\":";
    appendColour(out, s.combo2Back);
    out += ",\"combo1Text\":";
    appendColour(out, s.combo1Text);
    out += ",\"combo2Text\":";
    appendColour(out, s.combo2Text);
    out += ",\"machineName\":";
    appendString(out, s.machineName);
    out += ",\"leftRecord\":";
    appendString(out, s.leftRecord);
    out += ",\"lamps\":[";
    for (std::size_t i = 0; i < s.lamps.size(); ++i) {
        if (i > 0)
            out += ',';
        appendString(out, s.lamps[i]);
    }
    out += "]}";
}

const char* kindName(ControlKind kind)
{
    switch (kind) {
    case ControlKind::shape: return "shape";
    case ControlKind::label: return "label";
    case ControlKind::picture: return "picture";
    case ControlKind::line: return "line";
    case ControlKind::movie: return "movie";
    case ControlKind::combo: return "combo";
    case ControlKind::slider: return "slider";
    case ControlKind::button: return "button";
    case ControlKind::frame: return "frame";
    case ControlKind::textBox: return "textBox";
    }
    return "";
}

const char* standardKeyName(StandardKey key)
{
    switch (key) {
    case StandardKey::none: return "";
    case StandardKey::zoomIn: return "zoomIn";
    case StandardKey::zoomOut: return "zoomOut";
    }
    return "";
}

// The menu bar's titles left to right; a title with no entries acts itself.
void appendMenus(std::string& out)
{
    out += '[';
    bool firstTitle = true;
    for (const MenuTitle& title : menuTable()) {
        out += firstTitle ? "{" : ",{";
        firstTitle = false;
        out += "\"name\":";
        appendString(out, title.name);
        out += ",\"caption\":";
        appendString(out, title.caption);
        out += ",\"entries\":[";
        bool firstEntry = true;
        for (const MenuEntry& entry : title.entries) {
            out += firstEntry ? "{" : ",{";
            firstEntry = false;
            out += "\"name\":";
            appendString(out, entry.name);
            out += ",\"caption\":";
            appendString(out, entry.caption);
            out += ",\"standardKey\":\"";
            out += standardKeyName(entry.standardKey);
            out += "\",\"key\":";
            appendString(out, entry.key);
            out += ",\"checkable\":";
            appendBool(out, entry.checkable);
            out += '}';
        }
        out += "]}";
    }
    out += ']';
}

std::string controlTableJson()
{
    std::string out = "{\"twipsPerPixel\":";
    appendInteger(out, kTwipsPerPixel);
    const TwipRect canvas = canvasTwips();
    out += ",\"canvas\":[";
    appendInteger(out, canvas.width);
    out += ',';
    appendInteger(out, canvas.height);
    out += "],\"inputRange\":[";
    appendInteger(out, kInputRange.lowest);
    out += ',';
    appendInteger(out, kInputRange.highest);
    out += "],\"fontFamily\":";
    appendString(out, kControlFontFamily);
    out += ",\"raised\":[";
    bool first = true;
    for (const std::string_view name : raisedAtStartUp()) {
        if (!first)
            out += ',';
        first = false;
        appendString(out, name);
    }
    out += "],\"rows\":[";
    first = true;
    for (const ControlRow& row : controlTable()) {
        out += first ? "{" : ",{";
        first = false;
        out += "\"name\":";
        appendString(out, row.name);
        out += ",\"kind\":\"";
        out += kindName(row.kind);
        out += "\",\"drawn\":";
        appendBool(out, isDrawn(row.kind));
        out += ",\"parent\":";
        appendString(out, row.parent);
        out += ",\"rect\":[";
        for (const int v : {row.rect.left, row.rect.top, row.rect.width, row.rect.height}) {
            appendInteger(out, v);
            out += ',';
        }
        out.back() = ']';
        if (row.back) {
            out += ",\"back\":";
            appendColour(out, *row.back);
        }
        if (row.fore) {
            out += ",\"fore\":";
            appendColour(out, *row.fore);
        }
        out += ",\"pointSize\":";
        appendInteger(out, static_cast<long long>(row.pointSize * 100));
        out += ",\"bold\":";
        appendBool(out, row.bold);
        out += ",\"centred\":";
        appendBool(out, row.centred);
        out += ",\"border\":";
        appendInteger(out, row.border);
        out += ",\"filled\":";
        appendBool(out, row.fill == Fill::solid);
        out += ",\"text\":";
        appendString(out, row.text);
        out += ",\"entries\":[";
        for (std::size_t i = 0; i < row.entries.size(); ++i) {
            if (i > 0)
                out += ',';
            appendString(out, row.entries[i]);
        }
        out += "]}";
    }
    out += "],\"tabOrder\":[";
    first = true;
    for (const std::string_view name : kTabOrder) {
        if (!first)
            out += ',';
        first = false;
        appendString(out, name);
    }
    out += "],\"sliderSteps\":{\"single\":";
    appendInteger(out, kSliderSteps.single);
    out += ",\"page\":";
    appendInteger(out, kSliderSteps.page);
    out += ",\"tick\":";
    appendInteger(out, kSliderSteps.tick);
    out += "},\"menus\":";
    appendMenus(out);
    out += ",\"access\":[";
    first = true;
    for (const AccessText& text : accessTexts()) {
        out += first ? "{" : ",{";
        first = false;
        out += "\"control\":";
        appendString(out, text.control);
        out += ",\"name\":";
        appendString(out, text.name);
        out += ",\"description\":";
        appendString(out, text.description);
        out += '}';
    }
    out += "]}";
    return out;
}

const char* verdictName(Verdict v)
{
    switch (v) {
    case Verdict::none: return "";
    case Verdict::right: return "right";
    case Verdict::wrong: return "wrong";
    }
    return "";
}

void appendPrediction(std::string& out, const std::optional<Prediction>& p)
{
    if (p)
        appendString(out, predictionText(*p));
    else
        out += "null";
}

std::string notebookJson()
{
    const Notebook& nb = game().notebook;
    std::string out = "{\"sections\":[";
    bool firstSection = true;
    for (const NotebookSection& section : nb.sections()) {
        out += firstSection ? "{" : ",{";
        firstSection = false;
        out += "\"heading\":";
        appendString(out, sectionHeading(section));
        out += ",\"streak\":";
        appendString(out, streakText(section));
        out += ",\"facts\":";
        appendString(out, factsText(section));
        out += ",\"rows\":[";
        for (std::size_t i = 0; i < section.rows.size(); ++i) {
            const NotebookRow& row = section.rows[i];
            out += i == 0 ? "{" : ",{";
            out += "\"number\":";
            appendInteger(out, row.record.number);
            out += ",\"input\":";
            appendInteger(out, row.record.input);
            out += ",\"out1\":";
            appendString(out, row.record.out1);
            out += ",\"out2\":";
            appendString(out, row.record.out2);
            out += ",\"predictions\":[";
            appendPrediction(out, row.predictions[0]);
            out += ',';
            appendPrediction(out, row.predictions[1]);
            out += "],\"verdicts\":[\"";
            out += verdictName(row.verdicts[0]);
            out += "\",\"";
            out += verdictName(row.verdicts[1]);
            out += "\"]}";
        }
        out += "]}";
    }
    out += "],\"pending\":[";
    appendPrediction(out, nb.pendingPredictions()[0]);
    out += ',';
    appendPrediction(out, nb.pendingPredictions()[1]);
    out += "],\"model\":";
    if (const ModelVersion* v = nb.currentVersion()) {
        out += "[";
        appendString(out, v->formulas[0]);
        out += ',';
        appendString(out, v->formulas[1]);
        out += ']';
    } else {
        out += "null";
    }
    out += '}';
    return out;
}

}  // namespace

const char* hand(std::string text)
{
    static std::string out;
    out = std::move(text);
    return out.c_str();
}

Machine& gameMachine() { return game().driver.machine(); }
Notebook& gameNotebook() { return game().notebook; }

}  // namespace rz47::web

using namespace rz47;
using namespace rz47::web;

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* rz47_drive(const char* line)
{
    std::string out;
    plainDriver().reply(line, out);
    return hand(std::move(out));
}

EMSCRIPTEN_KEEPALIVE const char* rz47_play(const char* line, double now, int byPupil)
{
    Game& g = game();
    g.tutor.setNow(static_cast<std::int64_t>(now));
    // An event of the pupil's on the machine, not a tick of the clock.
    if (byPupil)
        g.hintLine.pupilActed();
    std::string out;
    g.driver.reply(line, out);
    // Every reply, an error's too, brings the screen to draw.
    out.pop_back();
    out += ",\"screen\":";
    appendScreen(g.driver.machine().screen(), static_cast<std::int64_t>(now), out);
    out += '}';
    return hand(std::move(out));
}

// A notice of the page's (a save, the notebook handed in or put aside) on
// the hint line; the reply is the line's text now.
EMSCRIPTEN_KEEPALIVE const char* rz47_notice(const char* text, double now)
{
    Game& g = game();
    g.hintLine.showNotice(text, static_cast<std::int64_t>(now));
    return hand(std::string(g.hintLine.text(g.driver.machine().screen().hint, static_cast<std::int64_t>(now))));
}

// vista › contrasto alto: the machine in its high-contrast palette, or back
// in its normal one. The reply: the screen, and the palette's colours of the
// window, the hint line and every control some palette changes (those the
// palette leaves alone take the control table's).
EMSCRIPTEN_KEEPALIVE const char* rz47_set_contrast(int high, double at)
{
    Machine& machine = game().driver.machine();
    machine.setContrast(high ? Contrast::high : Contrast::normal);
    const Palette& now = palette(machine.screen().contrast);
    std::string out = "{\"screen\":";
    appendScreen(machine.screen(), static_cast<std::int64_t>(at), out);
    out += ",\"windowBack\":";
    appendColour(out, now.windowBack);
    out += ",\"hintText\":";
    appendColour(out, now.hintText);
    out += ",\"fixed\":[";
    bool first = true;
    for (const Palette::Fixed& changed : palette(Contrast::high).fixed) {
        const ControlRow* row = findControl(changed.control);
        if (!row)
            continue;
        std::optional<Rgb> back = row->back, fore = row->fore;
        for (const Palette::Fixed& own : now.fixed)
            if (own.control == changed.control) {
                back = own.back ? own.back : back;
                fore = own.fore ? own.fore : fore;
            }
        out += first ? "{" : ",{";
        first = false;
        out += "\"control\":";
        appendString(out, changed.control);
        if (back) {
            out += ",\"back\":";
            appendColour(out, *back);
        }
        if (fore) {
            out += ",\"fore\":";
            appendColour(out, *fore);
        }
        out += '}';
    }
    out += "]}";
    return hand(std::move(out));
}

EMSCRIPTEN_KEEPALIVE const char* rz47_control_table() { return hand(controlTableJson()); }

EMSCRIPTEN_KEEPALIVE const char* rz47_save_path(const char* chosen) { return hand(savePathFor(chosen)); }

EMSCRIPTEN_KEEPALIVE int rz47_tutor_load(const char* bytes, int length)
{
    return game().tutor.load(std::string_view(bytes, static_cast<std::size_t>(length))) ? 1 : 0;
}

// The character's frames as SVG texts, by index, and its size.
EMSCRIPTEN_KEEPALIVE int rz47_tutor_frames()
{
    const auto* c = game().tutor.character();
    return c ? static_cast<int>(c->frames.size()) : 0;
}

EMSCRIPTEN_KEEPALIVE const char* rz47_tutor_frame(int index)
{
    const auto* c = game().tutor.character();
    if (!c || index < 0 || static_cast<std::size_t>(index) >= c->frames.size())
        return "";
    return c->frames[static_cast<std::size_t>(index)].svg.c_str();
}

EMSCRIPTEN_KEEPALIVE int rz47_tutor_width() { return game().tutor.character() ? game().tutor.character()->width : 0; }
EMSCRIPTEN_KEEPALIVE int rz47_tutor_height()
{
    return game().tutor.character() ? game().tutor.character()->height : 0;
}

// The window's size, which the introduction measures.
EMSCRIPTEN_KEEPALIVE void rz47_tutor_screen(int screenWidth, int screenHeight)
{
    game().tutor.setScreen(screenWidth, screenHeight);
}

// Every line Bix may say, as a JSON list, for the page to measure his balloon on.
EMSCRIPTEN_KEEPALIVE const char* rz47_tutor_balloon_lines()
{
    std::string out = "[";
    for (const std::string& line : tutor::balloonLines()) {
        if (out.size() > 1)
            out += ',';
        appendString(out, line);
    }
    return hand(out + ']');
}

// The box that holds his balloon for any of them, as the page measured it.
EMSCRIPTEN_KEEPALIVE void rz47_tutor_balloon_room(int width, int height)
{
    game().tutor.setBalloonRoom({width, height});
}

// What Bix and his balloon keep clear of, as the page measured it: groups of
// four integers (left, top, width, height), the page's bounds first.
EMSCRIPTEN_KEEPALIVE void rz47_tutor_keep_clear(const char* areas)
{
    std::vector<int> numbers;
    for (const char *p = areas, *end = areas + std::strlen(areas); p < end;) {
        int n = 0;
        const auto [next, error] = std::from_chars(p, end, n);
        if (error == std::errc{})
            numbers.push_back(n);
        p = next == p ? p + 1 : next;
    }
    if (numbers.size() < 4)
        return;
    std::vector<tutor::Area> taken;
    for (std::size_t i = 4; i + 4 <= numbers.size(); i += 4)
        taken.push_back({numbers[i], numbers[i + 1], numbers[i + 2], numbers[i + 3]});
    game().tutor.keepClear({numbers[0], numbers[1], numbers[2], numbers[3]}, std::move(taken));
}

// Where Bix's balloon of width x height opens, as he stands now: {x, y,
// side}, the side one of "rightOfHead", "leftOfHead", "rightOfFeet",
// "leftOfFeet", "over", "under".
EMSCRIPTEN_KEEPALIVE const char* rz47_tutor_balloon(int width, int height)
{
    using tutor::BalloonSide;
    const tutor::BalloonPlace at = game().tutor.balloonSpot({width, height});
    std::string out = "{\"x\":";
    appendInteger(out, at.at.x);
    out += ",\"y\":";
    appendInteger(out, at.at.y);
    out += ",\"side\":";
    switch (at.side) {
    case BalloonSide::rightOfHead: appendString(out, "rightOfHead"); break;
    case BalloonSide::leftOfHead: appendString(out, "leftOfHead"); break;
    case BalloonSide::rightOfFeet: appendString(out, "rightOfFeet"); break;
    case BalloonSide::leftOfFeet: appendString(out, "leftOfFeet"); break;
    case BalloonSide::over: appendString(out, "over"); break;
    case BalloonSide::under: appendString(out, "under"); break;
    }
    out += '}';
    return hand(std::move(out));
}

// The Bix menu and the start-up's introduction: "introduce", "show",
// "hide", or "skip" for a click on the balloon.
EMSCRIPTEN_KEEPALIVE void rz47_tutor_command(const char* command, double now)
{
    WebTutor& t = game().tutor;
    t.setNow(static_cast<std::int64_t>(now));
    const std::string_view c = command;
    if (c == "introduce")
        t.introduceTutor();
    else if (c == "show")
        t.showTutor();
    else if (c == "hide")
        t.hideTutor();
    else if (c == "skip")
        t.skipSpeech();
}

EMSCRIPTEN_KEEPALIVE const char* rz47_tutor_update(double now)
{
    WebTutor& t = game().tutor;
    t.setNow(static_cast<std::int64_t>(now));
    return hand(t.update());
}

EMSCRIPTEN_KEEPALIVE const char* rz47_notebook() { return hand(notebookJson()); }

// The pupil's prediction for output 0 or 1: "empty", "valid" or "invalid".
EMSCRIPTEN_KEEPALIVE const char* rz47_notebook_predict(int output, const char* typed)
{
    if (output < 0 || output > 1)
        return "invalid";
    switch (game().notebook.setPrediction(static_cast<std::size_t>(output), typed)) {
    case PredictionStatus::empty: return "empty";
    case PredictionStatus::valid: return "valid";
    case PredictionStatus::invalid: return "invalid";
    }
    return "invalid";
}

// The pupil's model; the reply tells whether it was taken and, for each
// formula that cannot be read, why.
EMSCRIPTEN_KEEPALIVE const char* rz47_notebook_model(const char* formula1, const char* formula2)
{
    const ModelEdit edit = game().notebook.setModel(formula1, formula2);
    std::string out = "{\"accepted\":";
    appendBool(out, edit.accepted);
    out += ",\"errors\":[";
    for (std::size_t i = 0; i < kOutputs; ++i) {
        if (i > 0)
            out += ',';
        if (edit.parses[i].error)
            appendString(out, formulaErrorText(*edit.parses[i].error));
        else
            out += "null";
    }
    out += "]}";
    return hand(std::move(out));
}

}  // extern "C"
