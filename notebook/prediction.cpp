/*
 * Reads typed guesses and display texts as values and compares them. Both go through wholeNumber,
 * so a guess is judged by value and not by spelling: a typed "+7" or "007" matches a display of
 * "7". parsePrediction forgives blanks around the text, a plus sign and letter case, while
 * readOutput takes the display text exactly as it stands. judge brings the two together, and a
 * display without a result gives no verdict, not a wrong one.
 */
#include "notebook/prediction.h"

#include <algorithm>
#include <charconv>
#include <system_error>

#include "model/machine_state.h"

namespace rz47 {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    // The sizes are compared first because this form of std::equal reads as many characters of `b`
    // as `a` has, and would run past a shorter `b`.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowerAscii(x) == lowerAscii(y); });
}

// An optional sign followed by at least one digit and nothing else; a value
// too large for long long is not a number the pupil can mean.
std::optional<long long> wholeNumber(std::string_view text)
{
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    // all_of is true for an empty range, so a lone "-" needs the separate empty test. A second
    // sign, as in "--5", fails the digit test.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // from_chars takes no '+', so parse the digits and apply the sign here.
    unsigned long long magnitude = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (error != std::errc{} || end != digits.data() + digits.size())
        return std::nullopt;
    constexpr unsigned long long limit = 1'000'000'000'000'000'000ULL;  // 10^18 keeps the sign safe
    // The bound itself is refused: 999999999999999999 passes, 10^18 does not.
    if (magnitude >= limit)
        return std::nullopt;
    const auto value = static_cast<long long>(magnitude);
    return text.front() == '-' ? -value : value;
}

}  // namespace

OutputReading readOutput(std::string_view displayText)
{
    if (displayText == kImpossible)
        return {OutputReading::Kind::impossible, 0};
    // The machine writes numbers with a leading '-' only, never '+' or blanks.
    if (displayText.empty() || displayText.front() == '+')
        return {};
    if (const auto value = wholeNumber(displayText))
        return {OutputReading::Kind::number, *value};
    return {};
}

std::string predictionText(const Prediction& prediction)
{
    return prediction.impossible ? std::string(kImpossible) : std::to_string(prediction.value);
}

PredictionParse parsePrediction(std::string_view typed)
{
    const std::string_view text = trimmed(typed);
    if (text.empty())
        return {};
    if (equalsIgnoringCase(text, kImpossible))
        return {PredictionStatus::valid, {true, 0}};
    if (const auto value = wholeNumber(text))
        return {PredictionStatus::valid, {false, *value}};
    return {PredictionStatus::invalid, {}};
}

Verdict judge(const std::optional<Prediction>& prediction, std::string_view displayText)
{
    if (!prediction)
        return Verdict::none;
    const OutputReading shown = readOutput(displayText);
    switch (shown.kind) {
    case OutputReading::Kind::blank: return Verdict::none;
    case OutputReading::Kind::impossible: return prediction->impossible ? Verdict::right : Verdict::wrong;
    case OutputReading::Kind::number:
        // The flag must be tested as well as the value: an "impossibile" prediction carries value
        // 0 and would otherwise be right for a display of "0".
        return !prediction->impossible && prediction->value == shown.value ? Verdict::right : Verdict::wrong;
    }
    return Verdict::none;
}

const char* verdictMark(Verdict verdict)
{
    switch (verdict) {
    case Verdict::none: return "";
    // The leading space belongs to the mark, so it can follow the prediction's text directly.
    case Verdict::right: return " ✓";
    case Verdict::wrong: return " ✗";
    }
    return "";
}

}  // namespace rz47
