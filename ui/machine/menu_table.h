// The menu bar of the machine's window as data: its titles in order, the
// entries under each with their shortcut keys, and the part of the program
// that acts on them.
//
// The bar is built from these rows and nothing else. Each row holds the
// object name of its entry (and of its menu), by which the parts acting on
// it, the tests and the benchmarks look it up, and apart from it the caption
// the pupil reads, which can change without unwiring anything.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QKeySequence>

class QAction;
class QMenuBar;
class QWidget;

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

struct MenuEntry {
    std::string_view name;  // object name, one of menu_name
    std::string_view caption;
    // The platform's standard key for the entry, then one of its own; a
    // platform's standard key may already be that one.
    QKeySequence::StandardKey standardKey = QKeySequence::UnknownKey;
    QKeyCombination key{};  // Qt::Key_unknown: none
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

// Puts the table's titles on a menu bar a part at a time, each in its place
// in the table whatever order the parts come in, and hands each part the
// actions it connects.
class Menus {
public:
    // Entries with keys are also added to `keysOwner`, the window, so their
    // keys work while no menu is open. Both must outlive this object.
    Menus(QMenuBar& bar, QWidget& keysOwner, std::span<const MenuTitle> table = menuTable());

    // Puts `part`'s titles and their entries on the bar; once only.
    void add(MenuPart part);
    // An entry, or a title with no menu, by its object name (menu_name);
    // null until its part is added.
    QAction* action(std::string_view name) const;

private:
    QMenuBar& m_bar;
    QWidget& m_keysOwner;
    std::span<const MenuTitle> m_table;
    std::vector<QAction*> m_titles;  // each title's action on the bar, null while absent
    std::map<std::string, QAction*, std::less<>> m_actions;
};

}  // namespace rz47
