// What the pupil expects an output display to show, and how a display text
// is read back as a value so the two can be compared.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace rz47 {

// A display text read as a value. The machine shows a decimal number or
// "impossibile"; anything else (an emptied display, the initial "Output")
// holds no result and cannot confirm or refute a prediction.
struct OutputReading {
    enum class Kind { blank, number, impossible };
    Kind kind = Kind::blank;
    long long value = 0;
};
OutputReading readOutput(std::string_view displayText);

struct Prediction {
    bool impossible = false;
    long long value = 0;  // when not impossible
    friend bool operator==(const Prediction&, const Prediction&) = default;
};

// The prediction as the notebook writes it: "impossibile" or the decimal text.
std::string predictionText(const Prediction& prediction);

enum class PredictionStatus { empty, valid, invalid };
struct PredictionParse {
    PredictionStatus status = PredictionStatus::empty;
    Prediction prediction;  // when valid
};

// Reads what the pupil typed: blanks around it are ignored; a whole number
// (an optional sign, then digits) or "impossibile" in any letter case is
// valid; nothing at all is empty; everything else is invalid.
PredictionParse parsePrediction(std::string_view typed);

enum class Verdict { none, right, wrong };

// A missing prediction, or a display that holds no result, gives no verdict.
Verdict judge(const std::optional<Prediction>& prediction, std::string_view displayText);

// What the notebook writes after a judged prediction: " ✓", " ✗", or nothing.
const char* verdictMark(Verdict verdict);

}  // namespace rz47
