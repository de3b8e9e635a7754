#include "model/menu_table.h"

namespace rz47 {

namespace {

namespace n = menu_name;

// "torna al record" loads again the record whose machine a pick has left.
constexpr MenuEntry kFile[] = {
    {n::apri, "apri"}, {n::salva, "salva"}, {n::tornaAlRecord, "torna al record"}, {n::esci, "esci"}};
constexpr MenuEntry kBix[] = {{n::mostra, "Mostra"}, {n::nascondi, "Nascondi"}};
// The zoom, the one menu whose entries have keys, and the contrast. Platforms differ on
// whether their standard zoom keys hold the plain ones.
constexpr MenuEntry kView[] = {
    {n::ingrandisci, "ingrandisci", StandardKey::zoomIn, "Ctrl+="},
    {n::riduci, "riduci", StandardKey::zoomOut, "Ctrl+-"},
    {n::dimensioneNormale, "dimensione normale", StandardKey::none, "Ctrl+0"},
    // Ticked, the machine is drawn in its high-contrast palette.
    {n::contrastoAlto, "contrasto alto", StandardKey::none, {}, true},
};

constexpr MenuTitle kMenuBar[] = {
    {n::file, "file", MenuPart::window, kFile},          {n::bix, "Bix", MenuPart::window, kBix},
    {n::informazioni, "Informazioni", MenuPart::window}, {n::vista, "vista", MenuPart::access, kView},
    {n::quaderno, "quaderno", MenuPart::notebook},
};

}  // namespace

std::span<const MenuTitle> menuTable() { return kMenuBar; }

}  // namespace rz47
