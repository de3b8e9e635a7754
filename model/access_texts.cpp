#include "model/access_texts.h"

#include <array>
#include <string>

#include "model/gear_table.h"
#include "model/machine_state.h"

namespace rz47 {

namespace {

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
        if (i > 0)
            out += i + 1 == kGearCount ? " o " : ", ";
        out += kGears[i].spoken;
    }
    return out;
}

const std::string kSliderDescription = sliderDescription();
const std::string kGearDescription = gearDescription();

const std::array kTexts = {
    AccessText{"canvas", "macchina Zavorizo Revazeruze RZ47",
               "scegli livello e ingranaggi, inserisci un valore di ingresso e premi esperimento"},
    AccessText{"Combo2", "livello", "il livello del gioco, da livello1 a livello4"},
    AccessText{"Slider1", "valore di ingresso", kSliderDescription},
    AccessText{"Combo1", "ingranaggi", kGearDescription},
    AccessText{"exp", "esperimento", "la macchina calcola i due risultati dal valore di ingresso"},
    AccessText{"cmbm", "cambia meccanismo di calcolo", "la macchina sceglie un nuovo meccanismo nascosto"},
    AccessText{"in1", "ingresso", "il valore di ingresso inserito nella macchina"},
    AccessText{"out1", "risultato 1", "il primo risultato dell'esperimento"},
    AccessText{"out2", "risultato 2", "il secondo risultato dell'esperimento"},
    AccessText{"shock2", "ingranaggi in movimento", "gli ingranaggi della macchina, che girano a ogni esperimento"},
    // The lamps, numbered as they stand from left to right under each output.
    AccessText{"Image1", "spia 1 del risultato 1", "una spia luminosa"},
    AccessText{"Image2", "spia 2 del risultato 1", "una spia luminosa"},
    AccessText{"Image4", "spia 3 del risultato 1", "una spia luminosa"},
    AccessText{"Image3", "spia 4 del risultato 1", "una spia luminosa"},
    AccessText{"Image5", "spia 1 del risultato 2", "una spia luminosa"},
    AccessText{"Image6", "spia 2 del risultato 2", "una spia luminosa"},
    AccessText{"Image7", "spia 3 del risultato 2", "una spia luminosa"},
    AccessText{"Image8", "spia 4 del risultato 2", "una spia luminosa"},
    AccessText{"Frame1", "informazioni", "notizie sul gioco e su chi lo ha fatto"},
    AccessText{"Image9", "disegno della macchina", "una piccola macchina azzurra"},
    AccessText{"Text1", "chiudi le informazioni", "invio o spazio chiudono il riquadro delle informazioni"},
};

}  // namespace

std::span<const AccessText> accessTexts() { return kTexts; }

}  // namespace rz47
