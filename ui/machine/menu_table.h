// The menu bar of the machine's window in Qt: the table of model/menu_table.h
// put on a QMenuBar, with the platform's keys.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/menu_table.h"

class QAction;
class QMenuBar;
class QWidget;

namespace rz47 {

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
