#include "ui/machine/menu_table.h"

#include <algorithm>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "ui/machine/qt_text.h"

namespace rz47 {

namespace {

// "torna al record" loads again the record whose machine a pick has left.
constexpr MenuEntry kFile[] = {{"apri"}, {"salva"}, {"torna al record"}, {"esci"}};
constexpr MenuEntry kBix[] = {{"Mostra"}, {"Nascondi"}};
// The zoom, the one menu whose entries have keys, and the contrast. Platforms differ on
// whether their standard zoom keys hold the plain ones.
constexpr MenuEntry kView[] = {
    {"ingrandisci", QKeySequence::ZoomIn, Qt::CTRL | Qt::Key_Equal},
    {"riduci", QKeySequence::ZoomOut, Qt::CTRL | Qt::Key_Minus},
    {"dimensione normale", QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_0},
    // Ticked, the machine is drawn in its high-contrast palette.
    {"contrasto alto"},
};

constexpr MenuTitle kMenuBar[] = {
    {"file", MenuPart::window, kFile},  {"Bix", MenuPart::window, kBix},  {"Informazioni", MenuPart::window},
    {"vista", MenuPart::access, kView}, {"quaderno", MenuPart::notebook},
};

QList<QKeySequence> keysOf(const MenuEntry& entry)
{
    QList<QKeySequence> keys;
    if (entry.standardKey != QKeySequence::UnknownKey)
        keys << QKeySequence(entry.standardKey);
    const QKeySequence own(entry.key);
    if (entry.key != QKeyCombination() && !keys.contains(own))
        keys << own;
    keys.removeIf([](const QKeySequence& key) { return key.isEmpty(); });
    return keys;
}

}  // namespace

std::span<const MenuTitle> menuTable() { return kMenuBar; }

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
        QAction* before = later == m_titles.end() ? nullptr : *later;
        const QString caption = toQString(title.caption);

        if (title.entries.empty()) {
            auto* action = new QAction(caption, &m_bar);
            action->setObjectName(caption);
            m_bar.insertAction(before, action);
            m_titles[i] = action;
            m_actions.emplace(std::string(title.caption), action);
            continue;
        }

        auto* menu = new QMenu(caption, &m_bar);
        menu->setObjectName(caption);
        m_titles[i] = m_bar.insertMenu(before, menu);
        for (const MenuEntry& entry : title.entries) {
            QAction* action = menu->addAction(toQString(entry.caption));
            action->setObjectName(action->text());
            const QList<QKeySequence> keys = keysOf(entry);
            if (!keys.isEmpty()) {
                action->setShortcuts(keys);
                action->setShortcutContext(Qt::WindowShortcut);
                m_keysOwner.addAction(action);
            }
            m_actions.emplace(std::string(entry.caption), action);
        }
    }
}

QAction* Menus::action(std::string_view caption) const
{
    const auto found = m_actions.find(caption);
    return found == m_actions.end() ? nullptr : found->second;
}

}  // namespace rz47
