/*
 * Builds the table of spoken Italian texts, keyed by control name. Two descriptions are composed
 * from the input range and the gear table, so they follow those tables when they change; the
 * others are literals. The composed strings are made once during static initialisation, the rows
 * then view them, and accessTexts() hands out the finished table.
 */
#include "model/access_texts.h"

#include <array>
#include <string>

#include "model/control_table.h"
#include "model/gear_table.h"
#include "model/machine_state.h"

namespace rz47 {

namespace {

namespace N = control_name;

// "un numero da 0 a 50: …", from the input range.
std::string sliderDescription()
{
    return "un numero da " + std::to_string(kInputRange.lowest) + " a " + std::to_string(kInputRange.highest) +
           ": le frecce lo cambiano, invio o spazio lo inseriscono nella macchina";
}

// "il colore degli ingranaggi: rosso, verde, blu o grigio", from the gear table.
std::string gearDescription()
{
    std::string out = "il colore degli ingranaggi: ";
    for (std::size_t i = 0; i < kGearCount; ++i) {
        // The last gear is joined with " o ", those between with a comma, the first with nothing:
        // with four gears, i = 1 and 2 add ", " and i = 3 adds " o ".
        if (i > 0)
            out += i + 1 == kGearCount ? " o " : ", ";
        out += kGears[i].spoken;
    }
    return out;
}

// Both strings must stay named objects defined above kTexts: its rows keep only string_views of
// them, and a temporary would leave those views dangling.
const std::string kSliderDescription = sliderDescription();
const std::string kGearDescription = gearDescription();

// The lamp names follow position, not index: lamps[3] stands at 2520 twips and lamps[2] at 3360,
// so lamps[3] is "spia 3" and lamps[2] "spia 4".
const std::array kTexts = {
    AccessText{"canvas", "macchina Zavorizo Revazeruze RZ47",
               "scegli livello e ingranaggi, inserisci un valore di ingresso e premi esperimento"},
    AccessText{N::Combo2, "livello", "il livello del gioco, da livello1 a livello4"},
    AccessText{N::Slider1, "valore di ingresso", kSliderDescription},
    AccessText{N::Combo1, "ingranaggi", kGearDescription},
    AccessText{N::exp, "esperimento", "la macchina calcola i due risultati dal valore di ingresso"},
    AccessText{N::cmbm, "cambia meccanismo di calcolo", "la macchina sceglie un nuovo meccanismo nascosto"},
    AccessText{N::in1, "ingresso", "il valore di ingresso inserito nella macchina"},
    AccessText{N::out1, "risultato 1", "il primo risultato dell'esperimento"},
    AccessText{N::out2, "risultato 2", "il secondo risultato dell'esperimento"},
    AccessText{N::shock2, "ingranaggi in movimento", "gli ingranaggi della macchina, che girano a ogni esperimento"},
    // The lamps, numbered as they stand from left to right under each output.
    AccessText{N::lamps[0], "spia 1 del risultato 1", "una spia luminosa"},
    AccessText{N::lamps[1], "spia 2 del risultato 1", "una spia luminosa"},
    AccessText{N::lamps[3], "spia 3 del risultato 1", "una spia luminosa"},
    AccessText{N::lamps[2], "spia 4 del risultato 1", "una spia luminosa"},
    AccessText{N::lamps[4], "spia 1 del risultato 2", "una spia luminosa"},
    AccessText{N::lamps[5], "spia 2 del risultato 2", "una spia luminosa"},
    AccessText{N::lamps[6], "spia 3 del risultato 2", "una spia luminosa"},
    AccessText{N::lamps[7], "spia 4 del risultato 2", "una spia luminosa"},
    AccessText{N::Frame1, "informazioni", "notizie sul gioco e su chi lo ha fatto"},
    AccessText{"Image9", "disegno della macchina", "una piccola macchina azzurra"},
    AccessText{N::Text1, "chiudi le informazioni", "invio o spazio chiudono il riquadro delle informazioni"},
};

}  // namespace

// The span refers to static storage and needs no freeing. Its "canvas" row has no counterpart in
// the control table, so findControl() gives null for that name.
std::span<const AccessText> accessTexts() { return kTexts; }

}  // namespace rz47
