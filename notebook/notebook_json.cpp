/*
 * Turns a notebook into the JSON text of its file and reads such text back. Both kinds of input
 * for writing end in one routine, which uses the library for the head of the file and of each
 * section and appends experiments and versions to the text directly. Reading parses the whole
 * text, settles format and version, then walks down through sections, rows and records, carrying
 * the path of the current value; the first fault is thrown and becomes a status with a message.
 * Writer and reader name their keys separately, so a key changed in one has to be changed in the
 * other.
 */
#include "notebook/notebook_json.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>
#include <span>

#include <nlohmann/json.hpp>

namespace rz47 {

namespace {

using Json = nlohmann::ordered_json;

// Names in the file, indexed by the enums.
constexpr std::array<std::string_view, 6> kCauseNames = {
    "inizio", "meccanismo", "ingranaggi", "record", "livello", "colore",
};
// The file holds these names and not the enum's numbers. An enum and its table can therefore be
// reordered together without changing what a stored file means, while a name that is altered makes
// indexOfName refuse the files that carry the old one.
constexpr std::array<std::string_view, 5> kCheckNames = {
    "nessuno", "non giudicato", "confermato", "ripetuto", "smentito",
};
constexpr std::string_view kNewMachine = "macchina nuova";
constexpr std::string_view kFromRecord = "record";

// Days since 1970-01-01 of a civil date and back (proleptic Gregorian).
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so January and February belong to the year before. The leap
    // day then comes last in its year and shifts no other month.
    y -= m <= 2;
    // An era is 400 years, rounded down below zero too: for y = -1 this gives (-1 - 399) / 400 =
    // -1, where plain division would give 0 and leave yoe, which is unsigned, without a valid
    // value.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // Months run from March = 0 to February = 11; for m > 2 the -3 is converted to unsigned and
    // the sum wraps back to the small number meant. January gives (153 * 10 + 2) / 5 = 306, the
    // days from 1 March to 1 January.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 of them lie between 0000-03-01 and 1970-01-01. Traced for
    // 1970-01-01: y = 1969, era 4, yoe 369, doy 306, doe 135080, and 4 * 146097 + 135080 - 719468
    // = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil, by the same eras and years begun in March. Day 0 becomes z =
// 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, and so 1 January 1970.
void civilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last term matters only on the final day
    // of an era: for doe = 146096 the sum is 146096 - 100 + 4 - 1 = 145999, which gives year 399;
    // without it the result would be 400, a year too many.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February were counted with the year before, so they get their year back here.
    // This needs m already worked out.
    y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2);
}

Json recordJson(const Record& r)
{
    // Each inner pair starts with a string, so the library builds an object and not a list of
    // lists. The ordered kind of Json keeps the keys in the order given here.
    return Json{{"livello", r.level}, {"ingranaggi", r.gear}, {"row2", r.row2}, {"col2", r.col2}, {"row1", r.row1},
                {"col1", r.col1},     {"meccanismo", r.mechanism}, {"p1", r.p1},   {"p2", r.p2}};
}

// An indent of -1 keeps the text on one line. The replace handler puts U+FFFD in place of bytes
// that are not UTF-8, where the default one would throw in the middle of a save.
std::string dumped(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The experiments and versions are written by hand, field by field, as the
// library would dump them: at thousands of experiments, building an object
// of the library for each one costs the browser's save most of its time.
// A text of plain printable ASCII goes straight between its quotes; any
// other goes through the library, for its escapes and its mending of bytes
// that are no UTF-8.
void appendText(std::string& out, std::string_view text)
{
    // Bytes of 0x80 and above fail this test whether char is signed or not: signed they are
    // negative and below 0x20, unsigned they are above 0x7e.
    const bool plain = std::all_of(text.begin(), text.end(),
                                   [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
    if (!plain) {
        out += dumped(Json(std::string(text)));
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

void appendWhole(std::string& out, long long value)
{
    // The longest long long, -9223372036854775808, takes 20 characters, so to_chars cannot run out
    // of room and its error code needs no look. It writes no terminating zero, hence the append up
    // to end.
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    out.append(text, end);
}

// ,"key": (or {"key": for the first of an object)
void appendKey(std::string& out, std::string_view key, bool first = false)
{
    // The key goes out without escapes, so it must be plain ASCII with no quote or backslash, as
    // the literals passed here are. The first key also opens the object; the caller closes it.
    out += first ? "{\"" : ",\"";
    out += key;
    out += "\":";
}

void appendPrediction(std::string& out, std::string_view key, const std::optional<Prediction>& p)
{
    // No prediction means no key at all, not a null. readPrediction turns the absent key back into
    // an empty optional.
    if (!p)
        return;
    appendKey(out, key);
    if (p->impossible)
        appendText(out, kImpossible);
    else
        appendWhole(out, p->value);
}

void appendRow(std::string& out, const NotebookRow& row)
{
    const ExperimentRecord& r = row.record;
    // The first key has to be one that is written for every row, because it opens the brace. The
    // optional keys can then come or go without leaving a stray comma.
    appendKey(out, "n", true);
    appendWhole(out, r.number);
    appendKey(out, "ora");
    appendText(out, isoTime(row.at));
    appendKey(out, "livello");
    appendText(out, r.level);
    appendKey(out, "ingranaggi");
    appendText(out, r.gear);
    appendKey(out, "ingresso");
    appendWhole(out, r.input);
    appendKey(out, "uscita1");
    appendText(out, r.out1);
    appendKey(out, "uscita2");
    appendText(out, r.out2);
    // The verdicts on these predictions are not written; readRow gets them again from judge.
    appendPrediction(out, "previsione1", row.predictions[0]);
    appendPrediction(out, "previsione2", row.predictions[1]);
    if (row.version > 0) {
        appendKey(out, "versione");
        appendWhole(out, row.version);
    }
    appendPrediction(out, "modello1", row.modelPredictions[0]);
    appendPrediction(out, "modello2", row.modelPredictions[1]);
    out += '}';
}

void appendVersion(std::string& out, const ModelVersion& v)
{
    // The canonical form of the formulas is left out of the text, since readVersion derives it
    // from the formulas themselves.
    appendKey(out, "numero", true);
    appendWhole(out, v.number);
    appendKey(out, "ora");
    appendText(out, isoTime(v.at));
    appendKey(out, "uscita1");
    appendText(out, v.formulas[0]);
    appendKey(out, "uscita2");
    appendText(out, v.formulas[1]);
    appendKey(out, "previsti");
    appendWhole(out, v.predicted);
    appendKey(out, "avverate");
    appendWhole(out, v.cameTrue);
    if (v.firstFailedInput) {
        appendKey(out, "primoIngressoSbagliato");
        appendWhole(out, *v.firstFailedInput);
    }
    out += '}';
}

// A fault in a file read back: where it is and what is wrong, in Italian.
struct ReadFault {
    // The path and the complaint together, such as "sezioni[0].esperimenti[3].ingresso: numero
    // fuori dai limiti". The type derives from no exception class, so readNotebookJson needs a
    // catch of its own for it.
    std::string why;
};

[[noreturn]] void fault(const std::string& where, const std::string& what) { throw ReadFault{where + ": " + what}; }

// The reference points into the parsed document and is good only as long as that lives. A key
// holding null counts as present here, and it is the type check that follows, such as textOf, that
// refuses it.
const Json& member(const Json& object, const char* key, const std::string& where)
{
    const auto it = object.find(key);
    if (it == object.end())
        fault(where, std::string("manca «") + key + "»");
    return *it;
}

// Absent and null are treated alike, so callers test only for nullptr before they read the value.
const Json* optionalMember(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::string textOf(const Json& value, const std::string& where)
{
    if (!value.is_string())
        fault(where, "dovrebbe essere un testo");
    return value.get<std::string>();
}

long long numberOf(const Json& value, const std::string& where, long long min, long long max)
{
    // Both signed and unsigned integers pass. A number written as 3.0 is a float to the library
    // and is refused, and so is one too long for 64 bits, which the parser also stores as a float.
    if (!value.is_number_integer())
        fault(where, "dovrebbe essere un numero intero");
    // The parser keeps numbers without a minus sign as unsigned, and one above the top of long
    // long would turn negative in the conversion. It is replaced by max + 1, which the check below
    // refuses. The limits passed in this code are at most 10^12, so max + 1 cannot overflow.
    const long long n = value.is_number_unsigned() && value.get<unsigned long long>() >
                                                          static_cast<unsigned long long>(std::numeric_limits<long long>::max())
                            ? max + 1
                            : value.get<long long>();
    if (n < min || n > max)
        fault(where, "numero fuori dai limiti");
    return n;
}

const Json& arrayOf(const Json& value, const std::string& where)
{
    if (!value.is_array())
        fault(where, "dovrebbe essere un elenco");
    return value;
}

const Json& objectOf(const Json& value, const std::string& where)
{
    if (!value.is_object())
        fault(where, "dovrebbe essere un oggetto");
    return value;
}

std::int64_t timeOf(const Json& value, const std::string& where)
{
    const auto t = parseIsoTime(textOf(value, where));
    if (!t)
        fault(where, "non è un'ora nella forma 2026-12-30T14:15:07.250Z");
    return *t;
}

constexpr long long kI16Min = std::numeric_limits<std::int16_t>::min();
constexpr long long kI16Max = std::numeric_limits<std::int16_t>::max();

std::int16_t i16Of(const Json& object, const char* key, const std::string& where)
{
    // The limits are those of the type, -32768 to 32767, so the cast loses nothing.
    return static_cast<std::int16_t>(numberOf(member(object, key, where), where + "." + key, kI16Min, kI16Max));
}

Record readRecord(const Json& value, const std::string& where)
{
    // Checked before any member is looked up, so that a list or a number in this place is reported
    // as a wrong kind and not as a missing key. The other readers of objects follow the same
    // order.
    objectOf(value, where);
    Record r;
    r.level = textOf(member(value, "livello", where), where + ".livello");
    r.gear = textOf(member(value, "ingranaggi", where), where + ".ingranaggi");
    r.row2 = i16Of(value, "row2", where);
    r.col2 = i16Of(value, "col2", where);
    r.row1 = i16Of(value, "row1", where);
    r.col1 = i16Of(value, "col1", where);
    r.mechanism = i16Of(value, "meccanismo", where);
    r.p1 = i16Of(value, "p1", where);
    r.p2 = i16Of(value, "p2", where);
    return r;
}

std::optional<Prediction> readPrediction(const Json& object, const char* key, const std::string& where)
{
    const Json* value = optionalMember(object, key);
    if (!value)
        return std::nullopt;
    // A prediction is either a whole number or the one word kImpossible; any other text is a
    // fault. For the impossible case the value is set to 0, and appendPrediction does not look at
    // it.
    if (value->is_string()) {
        if (value->get<std::string>() != kImpossible)
            fault(where + "." + key, "dovrebbe essere un numero o «impossibile»");
        return Prediction{true, 0};
    }
    constexpr long long big = 1'000'000'000'000LL;
    return Prediction{false, numberOf(*value, where + "." + key, -big, big)};
}

template <std::size_t N>
std::size_t indexOfName(const std::array<std::string_view, N>& names, const std::string& name, const std::string& where)
{
    // The position found is what readSection casts to the enum, so the table must stand in the
    // enum's order. Nothing is returned after the loop because fault does not come back.
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == name)
            return i;
    fault(where, "valore sconosciuto «" + name + "»");
}

NotebookRow readRow(const Json& value, const std::string& where)
{
    objectOf(value, where);
    NotebookRow row;
    ExperimentRecord& r = row.record;
    r.number = static_cast<int>(numberOf(member(value, "n", where), where + ".n", 0, kI16Max));
    row.at = timeOf(member(value, "ora", where), where + ".ora");
    r.level = textOf(member(value, "livello", where), where + ".livello");
    r.gear = textOf(member(value, "ingranaggi", where), where + ".ingranaggi");
    // The same limits hold for the section's list of inputs and for a version's first failed
    // input, so a file cannot bring in an input outside kInputRange.
    r.input = static_cast<int>(numberOf(member(value, "ingresso", where), where + ".ingresso", kInputRange.lowest,
                                                kInputRange.highest));
    r.out1 = textOf(member(value, "uscita1", where), where + ".uscita1");
    r.out2 = textOf(member(value, "uscita2", where), where + ".uscita2");
    row.predictions = {readPrediction(value, "previsione1", where), readPrediction(value, "previsione2", where)};
    // Has to come after both the predictions and the outputs are in place, because judge compares
    // the two. The predictions of the model, read further down, get no verdict here.
    row.verdicts = {judge(row.predictions[0], r.out1), judge(row.predictions[1], r.out2)};
    if (const Json* version = optionalMember(value, "versione"))
        row.version = static_cast<int>(numberOf(*version, where + ".versione", 0, 1 << 30));
    row.modelPredictions = {readPrediction(value, "modello1", where), readPrediction(value, "modello2", where)};
    return row;
}

ModelVersion readVersion(const Json& value, const std::string& where)
{
    objectOf(value, where);
    ModelVersion v;
    v.number = static_cast<int>(numberOf(member(value, "numero", where), where + ".numero", 1, 1 << 30));
    v.at = timeOf(member(value, "ora", where), where + ".ora");
    const std::array<const char*, kOutputs> keys = {"uscita1", "uscita2"};
    for (std::size_t i = 0; i < kOutputs; ++i) {
        v.formulas[i] = textOf(member(value, keys[i], where), where + "." + keys[i]);
        // The formula is parsed only to get its canonical form. A text that does not parse is no
        // fault of the file: the formula is kept as written, with an empty canonical form.
        const auto parsed = parseFormula(v.formulas[i], i == 0 ? FormulaOutput::first : FormulaOutput::second);
        v.canonical[i] = parsed.formula ? parsed.formula->canonical() : std::string();
    }
    v.predicted = static_cast<int>(numberOf(member(value, "previsti", where), where + ".previsti", 0, 1 << 30));
    v.cameTrue = static_cast<int>(numberOf(member(value, "avverate", where), where + ".avverate", 0, 1 << 30));
    if (const Json* first = optionalMember(value, "primoIngressoSbagliato"))
        v.firstFailedInput = static_cast<int>(numberOf(*first, where + ".primoIngressoSbagliato", kInputRange.lowest,
                                                              kInputRange.highest));
    return v;
}

NotebookSection readSection(const Json& value, const std::string& where)
{
    objectOf(value, where);
    NotebookSection s;
    s.number = static_cast<int>(numberOf(member(value, "numero", where), where + ".numero", 1, 1 << 30));
    // indexOfName returns only positions inside the table, so the cast always gives a cause that
    // has a name.
    s.cause = static_cast<SectionCause>(
        indexOfName(kCauseNames, textOf(member(value, "causa", where), where + ".causa"), where + ".causa"));
    // Two keys that are easy to confuse: "nomeMacchina" is a text and goes to machine, "macchina"
    // is a record and goes to configuration.
    if (const Json* name = optionalMember(value, "nomeMacchina"))
        s.machine = textOf(*name, where + ".nomeMacchina");
    if (const Json* machine = optionalMember(value, "macchina"))
        s.configuration = readRecord(*machine, where + ".macchina");
    const Json& rows = arrayOf(member(value, "esperimenti", where), where + ".esperimenti");
    s.rows.reserve(rows.size());
    // The index goes into the path from 0, so a fault in the fourth experiment of the first
    // section is reported under "sezioni[0].esperimenti[3]".
    for (std::size_t i = 0; i < rows.size(); ++i)
        s.rows.push_back(readRow(rows[i], where + ".esperimenti[" + std::to_string(i) + "]"));
    const Json& versions = arrayOf(member(value, "versioni", where), where + ".versioni");
    for (std::size_t i = 0; i < versions.size(); ++i)
        s.versions.push_back(readVersion(versions[i], where + ".versioni[" + std::to_string(i) + "]"));
    s.streak = static_cast<int>(numberOf(member(value, "serie", where), where + ".serie", 0, 1 << 30));
    const Json& inputs = arrayOf(member(value, "serieIngressi", where), where + ".serieIngressi");
    for (const Json& input : inputs)
        s.streakInputs.push_back(static_cast<int>(numberOf(input, where + ".serieIngressi", kInputRange.lowest, kInputRange.highest)));
    s.lastCheck = static_cast<CheckOutcome>(indexOfName(
        kCheckNames, textOf(member(value, "ultimoEsito", where), where + ".ultimoEsito"), where + ".ultimoEsito"));
    return s;
}

NotebookFile readFile(const Json& top)
{
    NotebookFile file;
    const std::string where = "quaderno";
    if (const Json* pupil = optionalMember(top, "alunno"))
        file.pupil = textOf(*pupil, "alunno");
    file.started = timeOf(member(top, "iniziato", where), "iniziato");
    if (const Json* handedIn = optionalMember(top, "consegnato"))
        file.handedIn = timeOf(*handedIn, "consegnato");
    if (const Json* machine = optionalMember(top, "macchina")) {
        objectOf(*machine, "macchina");
        const std::string origin = textOf(member(*machine, "origine", "macchina"), "macchina.origine");
        // The configuration is required whichever the origin, so it is read before the two are
        // told apart. For a new machine origin stays empty, and that emptiness is how headJson
        // recognises one. The "riga" text it writes is passed over here; the record comes from the
        // "record" object.
        file.machine.configuration = readRecord(member(*machine, "configurazione", "macchina"),
                                                "macchina.configurazione");
        if (origin == kFromRecord) {
            RecordOrigin o;
            o.file = textOf(member(*machine, "file", "macchina"), "macchina.file");
            o.number = static_cast<int>(numberOf(member(*machine, "numero", "macchina"), "macchina.numero", 1, 1 << 30));
            o.record = readRecord(member(*machine, "record", "macchina"), "macchina.record");
            file.machine.origin = o;
        } else if (origin != kNewMachine) {
            fault("macchina.origine", "valore sconosciuto «" + origin + "»");
        }
    }
    if (const Json* model = optionalMember(top, "modello")) {
        objectOf(*model, "modello");
        file.model = std::array<std::string, kOutputs>{textOf(member(*model, "uscita1", "modello"), "modello.uscita1"),
                                                       textOf(member(*model, "uscita2", "modello"), "modello.uscita2")};
    }
    const Json& sections = arrayOf(member(top, "sezioni", where), "sezioni");
    // An empty list is refused, so a file that was read has at least one section.
    if (sections.empty())
        fault("sezioni", "il quaderno ha almeno una sezione");
    for (std::size_t i = 0; i < sections.size(); ++i)
        file.sections.push_back(readSection(sections[i], "sezioni[" + std::to_string(i) + "]"));
    return file;
}

}  // namespace

// The view points at a literal and stays good for the whole run. The cause must be one of the
// enum's values, as it is used directly as an index.
std::string_view causeName(SectionCause cause) { return kCauseNames[static_cast<std::size_t>(cause)]; }

std::string isoTime(std::int64_t ms)
{
    std::int64_t days = ms / 86'400'000;
    std::int64_t rest = ms % 86'400'000;
    // Division rounds toward zero, so a time before 1970 leaves a negative rest. For ms = -1 the
    // rest becomes 86399999 and the day -1, which gives 1969-12-31T23:59:59.999Z.
    if (rest < 0) {
        rest += 86'400'000;
        --days;
    }
    std::int64_t y = 0;
    unsigned m = 0, d = 0;
    civilFromDays(days, y, m, d);
    // The template further down has room for exactly four digits of year, so other years take this
    // longer way. The widest year that 64 bits of milliseconds can reach has nine digits and a
    // sign, about 30 characters in all, well inside the buffer.
    if (y < 0 || y > 9999) {
        char text[40];
        std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ", static_cast<long long>(y), m,
                      d, static_cast<long long>(rest / 3'600'000), static_cast<long long>(rest / 60'000 % 60),
                      static_cast<long long>(rest / 1000 % 60), static_cast<long long>(rest % 1000));
        return text;
    }
    // The same digits by hand: a notebook writes one time per experiment.
    std::string text = "0000-00-00T00:00:00.000Z";
    // Writes digits from right to left, the last one just before position end, and leaves the
    // separators alone. put(23, 250, 3) sets positions 22, 21 and 20 to 0, 5 and 2.
    const auto put = [&text](std::size_t end, long long value, int digits) {
        for (int i = 1; i <= digits; ++i, value /= 10)
            text[end - static_cast<std::size_t>(i)] = static_cast<char>('0' + value % 10);
    };
    put(4, y, 4);
    put(7, m, 2);
    put(10, d, 2);
    put(13, rest / 3'600'000, 2);
    put(16, rest / 60'000 % 60, 2);
    put(19, rest / 1000 % 60, 2);
    put(23, rest % 1000, 3);
    return text;
}

// The length is tested first, so the fixed positions can then be looked at without running past
// the end. "1970-01-02T00:00:01.250Z" gives day 1 and so 86400000 + 1000 + 250 = 86401250.
std::optional<std::int64_t> parseIsoTime(std::string_view t)
{
    // YYYY-MM-DDTHH:MM:SS, then optionally .mmm, then Z.
    if (t.size() < 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' || t.back() != 'Z')
        return std::nullopt;
    // Each position must hold a digit, so signs and blanks, which general number parsers may let
    // through, are refused.
    const auto digits = [&t](std::size_t from, std::size_t count, long long& out) {
        out = 0;
        for (std::size_t i = from; i < from + count; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return false;
            out = out * 10 + (t[i] - '0');
        }
        return true;
    };
    long long y, mo, d, h, mi, s, ms = 0;
    if (!digits(0, 4, y) || !digits(5, 2, mo) || !digits(8, 2, d) || !digits(11, 2, h) || !digits(14, 2, mi) ||
        !digits(17, 2, s))
        return std::nullopt;
    // Only two lengths are possible: 24 with a point and three digits of milliseconds, 20 without.
    // Other counts of decimals are refused and not rounded.
    if (t.size() == 24) {
        if (t[19] != '.' || !digits(20, 3, ms))
            return std::nullopt;
    } else if (t.size() != 20) {
        return std::nullopt;
    }
    // Second 60 is let through, as ISO 8601 has it for a leap second; in the sum below it equals
    // the first second of the next minute.
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60)
        return std::nullopt;
    const std::int64_t days = daysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
    return days * 86'400'000 + ((h * 60 + mi) * 60 + s) * 1000 + ms;
}

NotebookFile notebookFileHead(const Notebook& notebook, std::string pupil, std::int64_t started,
                              NotebookMachine machine, std::optional<std::int64_t> handedIn)
{
    NotebookFile file;
    file.pupil = std::move(pupil);
    file.started = started;
    file.handedIn = handedIn;
    file.machine = std::move(machine);
    // The model in force comes from the notebook and not from its sections, so a file made without
    // sections still has it.
    file.model = notebook.modelTexts();
    return file;
}

NotebookFile notebookFile(const Notebook& notebook, std::string pupil, std::int64_t started, NotebookMachine machine,
                          std::optional<std::int64_t> handedIn)
{
    NotebookFile file = notebookFileHead(notebook, std::move(pupil), started, std::move(machine), handedIn);
    // The sections go into the file's own vector. This is the costly step that sharedFile in the
    // keeper avoids by filling only the head.
    file.sections = notebook.sections();
    return file;
}

namespace {

// The notebook's own fields before its sections: format, pupil, times, the
// machine it was made on, and the model.
Json headJson(const NotebookFile& file)
{
    Json top;
    top["formato"] = std::string(kNotebookFormat);
    top["versione"] = kNotebookVersion;
    if (!file.pupil.empty())
        top["alunno"] = file.pupil;
    top["iniziato"] = isoTime(file.started);
    if (file.handedIn)
        top["consegnato"] = isoTime(*file.handedIn);
    // The origin is written only inside this block, so an origin without a configuration would
    // leave no trace in the file. readFile in turn requires the configuration wherever it finds
    // "macchina".
    if (file.machine.configuration) {
        Json machine;
        if (file.machine.origin) {
            machine["origine"] = std::string(kFromRecord);
            machine["file"] = file.machine.origin->file;
            machine["numero"] = file.machine.origin->number;
            machine["riga"] = recordText(file.machine.origin->record);
            machine["record"] = recordJson(file.machine.origin->record);
        } else {
            machine["origine"] = std::string(kNewMachine);
        }
        machine["configurazione"] = recordJson(*file.machine.configuration);
        top["macchina"] = std::move(machine);
    }
    if (file.model)
        top["modello"] = Json{{"uscita1", (*file.model)[0]}, {"uscita2", (*file.model)[1]}};
    return top;
}

// A section's fields before its experiments and versions.
Json sectionHeadJson(const NotebookSection& section)
{
    // The rows and the versions are left for fileText, which puts them after these fields.
    // Optional fields are left out when empty, not written as null.
    Json head;
    head["numero"] = section.number;
    head["causa"] = std::string(causeName(section.cause));
    if (!section.machine.empty())
        head["nomeMacchina"] = section.machine;
    if (section.configuration)
        head["macchina"] = recordJson(*section.configuration);
    head["serie"] = section.streak;
    head["serieIngressi"] = section.streakInputs;
    head["ultimoEsito"] = std::string(kCheckNames[static_cast<std::size_t>(section.lastCheck)]);
    return head;
}

}  // namespace

namespace {

// A section as the file's text reads it: its fields, and its rows in one or
// more runs.
struct SectionText {
    // Pointer and spans only borrow. The sections and row blocks behind them must live until
    // fileText returns, which both notebookJson functions ensure by building this list just before
    // the call.
    const NotebookSection* head;
    std::vector<std::span<const NotebookRow>> rows;
};

std::string fileText(const NotebookFile& file, const std::vector<SectionText>& sections)
{
    // One experiment or version a line, so the file reads as a table and
    // stays small.
    const auto dump = [](const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); };
    std::string out = "{\n";
    // Kept in a variable because items() only refers to the object; called on a temporary, the
    // loop would walk over something already destroyed.
    const Json head = headJson(file);
    // Each field can end in a comma because "sezioni" always follows. The section heads below rely
    // on "esperimenti" in the same way.
    for (const auto& [key, value] : head.items())
        out += " " + dump(Json(key)) + ": " + dump(value) + ",\n";
    out += " \"sezioni\": [";
    for (std::size_t si = 0; si < sections.size(); ++si) {
        const NotebookSection& s = *sections[si].head;
        out += si == 0 ? "\n  {" : ",\n  {";
        const Json sectionHead = sectionHeadJson(s);
        for (const auto& [key, value] : sectionHead.items())
            out += dump(Json(key)) + ": " + dump(value) + ", ";
        out += "\n   \"esperimenti\": [";
        // Counts across all the runs of the section, so the comma is also right where one block
        // ends and the next begins, and blocks of any size give the same text.
        bool firstRow = true;
        for (const std::span<const NotebookRow> run : sections[si].rows)
            for (const NotebookRow& row : run) {
                out += firstRow ? "\n    " : ",\n    ";
                firstRow = false;
                appendRow(out, row);
            }
        out += "],\n   \"versioni\": [";
        for (std::size_t vi = 0; vi < s.versions.size(); ++vi) {
            out += vi == 0 ? "\n    " : ",\n    ";
            appendVersion(out, s.versions[vi]);
        }
        out += "]}";
    }
    out += "\n ]\n}\n";
    return out;
}

}  // namespace

std::string notebookJson(const NotebookFile& file)
{
    std::vector<SectionText> sections;
    sections.reserve(file.sections.size());
    // A section held whole is a single run over all its rows.
    for (const NotebookSection& s : file.sections)
        sections.push_back(SectionText{&s, {std::span<const NotebookRow>(s.rows)}});
    return fileText(file, sections);
}

std::string notebookJson(const SharedNotebookFile& file)
{
    std::vector<SectionText> sections;
    sections.reserve(file.sections.size());
    for (const SharedSection& s : file.sections) {
        // The reference is used only in this turn of the loop, before another element is added.
        // Each shared block becomes a run, in the order of the blocks, which is the order of the
        // experiments.
        SectionText& text = sections.emplace_back(SectionText{s.head.get(), {}});
        text.rows.reserve(s.rows.size());
        for (const auto& block : s.rows)
            text.rows.emplace_back(*block);
    }
    return fileText(file.file, sections);
}

NotebookRead readNotebookJson(std::string_view text)
{
    // The status starts as damaged, so the returns that set only why report damage. It becomes ok
    // only on the last step, after the whole file has been read.
    NotebookRead read;
    Json top;
    try {
        top = Json::parse(text.begin(), text.end());
    } catch (const Json::exception&) {
        read.why = "il file non è un testo JSON intero: è danneggiato o tagliato";
        return read;
    }
    // Asking contains first also keeps operator[] from adding the key to an object that lacks it.
    if (!top.is_object() || !top.contains("formato") || top["formato"] != std::string(kNotebookFormat)) {
        read.status = NotebookRead::Status::otherFormat;
        read.why = "il file non è un quaderno di RZ47";
        return read;
    }
    const Json* version = optionalMember(top, "versione");
    if (!version || !version->is_number_integer()) {
        read.why = "manca la versione del formato";
        return read;
    }
    // Settled before the other fields are read, so a notebook of another version is named as such
    // and not reported as damaged because its fields differ. Lower and higher numbers are treated
    // alike.
    if (*version != kNotebookVersion) {
        read.status = NotebookRead::Status::otherVersion;
        read.why = "il quaderno è della versione " + version->dump() + " del formato; questo programma legge la " +
                   std::to_string(kNotebookVersion);
        return read;
    }
    try {
        // The result is assigned only when readFile returns, so after a fault read.file is still
        // empty and not half filled.
        read.file = readFile(top);
    } catch (const ReadFault& f) {
        read.why = "il quaderno è danneggiato (" + f.why + ")";
        return read;
    } catch (const Json::exception&) {
        read.why = "il quaderno è danneggiato";
        return read;
    }
    read.status = NotebookRead::Status::ok;
    return read;
}

}  // namespace rz47
