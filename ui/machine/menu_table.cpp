/*
 * Fills a menu bar from a table of titles, one part per call of add, in whatever order the parts
 * come. A title's slot in m_titles holds its action once it is on the bar; the slots show where a
 * later title goes in and keep one from being added twice. Actions are stored in a map by object
 * name, which action() searches.
 */
#include "ui/machine/menu_table.h"

#include <algorithm>

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

#include "ui/machine/qt_text.h"

namespace rz47 {

namespace {

QList<QKeySequence> keysOf(const MenuEntry& entry)
{
    QList<QKeySequence> keys;
    if (entry.standardKey == StandardKey::zoomIn)
        keys << QKeySequence(QKeySequence::ZoomIn);
    else if (entry.standardKey == StandardKey::zoomOut)
        keys << QKeySequence(QKeySequence::ZoomOut);
    // The entry's own key joins the platform's one unless they are equal, so the action does not
    // list one sequence twice.
    const QKeySequence own = QKeySequence::fromString(toQString(entry.key), QKeySequence::PortableText);
    if (!own.isEmpty() && !keys.contains(own))
        keys << own;
    // A platform may have no key for a standard action, which leaves an empty sequence here.
    keys.removeIf([](const QKeySequence& key) { return key.isEmpty(); });
    return keys;
}

}  // namespace

Menus::Menus(QMenuBar& bar, QWidget& keysOwner, std::span<const MenuTitle> table)
    : m_bar(bar), m_keysOwner(keysOwner), m_table(table), m_titles(table.size(), nullptr)
{
}

void Menus::add(MenuPart part)
{
    for (std::size_t i = 0; i < m_table.size(); ++i) {
        const MenuTitle& title = m_table[i];
        if (title.part != part || m_titles[i])
            continue;
        // Before the next title of the table already on the bar.
        const auto later = std::find_if(m_titles.begin() + static_cast<std::ptrdiff_t>(i) + 1, m_titles.end(),
                                        [](QAction* t) { return t != nullptr; });
        // With titles 0 and 3 on the bar, title 1 finds slot 3 and goes in before it; with nothing
        // later, null appends.
        QAction* before = later == m_titles.end() ? nullptr : *later;
        const QString caption = toQString(title.caption);

        // A title without entries is itself the thing to click.
        if (title.entries.empty()) {
            auto* action = new QAction(caption, &m_bar);
            action->setObjectName(toQString(title.name));
            m_bar.insertAction(before, action);
            m_titles[i] = action;
            m_actions.emplace(std::string(title.name), action);
            continue;
        }

        auto* menu = new QMenu(caption, &m_bar);
        menu->setObjectName(toQString(title.name));
        m_titles[i] = m_bar.insertMenu(before, menu);
        for (const MenuEntry& entry : title.entries) {
            QAction* action = menu->addAction(toQString(entry.caption));
            action->setObjectName(toQString(entry.name));
            action->setCheckable(entry.checkable);
            const QList<QKeySequence> keys = keysOf(entry);
            if (!keys.isEmpty()) {
                action->setShortcuts(keys);
                action->setShortcutContext(Qt::WindowShortcut);
                m_keysOwner.addAction(action);
            }
            m_actions.emplace(std::string(entry.name), action);
        }
    }
}

QAction* Menus::action(std::string_view name) const
{
    const auto found = m_actions.find(name);
    return found == m_actions.end() ? nullptr : found->second;
}

}  // namespace rz47
