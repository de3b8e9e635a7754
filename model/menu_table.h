// The menu bar of the machine's window as data: its titles in order, the
// entries under each with their keys, and the part of the program that acts
// on them. Both front ends build their bar from these rows and nothing else.
//
// Each row holds the object name of its entry (and of its menu), by which
// the parts acting on it, the tests and the benchmarks look it up, and apart
// from it the caption the pupil reads, which can change without unwiring
// anything.
#pragma once

#include <span>
#include <string_view>

namespace rz47 {

// Who acts on a title's entries. Each part puts its own titles on the bar
// when it is built; the titles of a part the program goes without (the
// notebook, in a bare window) are not on it.
enum class MenuPart { window, access, notebook };

// The object names of the entries and titles the program acts on.
namespace menu_name {
inline constexpr std::string_view file = "file";
inline constexpr std::string_view apri = "apri";
inline constexpr std::string_view salva = "salva";
inline constexpr std::string_view tornaAlRecord = "torna al record";
inline constexpr std::string_view esci = "esci";
inline constexpr std::string_view bix = "Bix";
inline constexpr std::string_view mostra = "Mostra";
inline constexpr std::string_view nascondi = "Nascondi";
inline constexpr std::string_view informazioni = "Informazioni";
inline constexpr std::string_view vista = "vista";
inline constexpr std::string_view ingrandisci = "ingrandisci";
inline constexpr std::string_view riduci = "riduci";
inline constexpr std::string_view dimensioneNormale = "dimensione normale";
inline constexpr std::string_view contrastoAlto = "contrasto alto";
inline constexpr std::string_view quaderno = "quaderno";
}  // namespace menu_name

// A key each platform has its own combination for.
enum class StandardKey { none, zoomIn, zoomOut };

struct MenuEntry {
    std::string_view name;  // object name, one of menu_name
    std::string_view caption;
    // The platform's standard key for the entry, then one of its own in
    // portable text ("Ctrl+="); a platform's standard key may already be
    // that one.
    StandardKey standardKey = StandardKey::none;
    std::string_view key{};  // empty: none
    bool checkable = false;  // ticked on and off
};

struct MenuTitle {
    std::string_view name;  // object name of the menu, or of the title acting itself
    std::string_view caption;
    MenuPart part;
    // None: a title with no menu under it, which acts when clicked itself.
    std::span<const MenuEntry> entries{};
};

// Every title of the bar, left to right.
std::span<const MenuTitle> menuTable();

}  // namespace rz47
