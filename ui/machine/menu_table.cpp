#include "ui/machine/menu_table.h"

#include <algorithm>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "ui/machine/qt_text.h"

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
    {n::ingrandisci, "ingrandisci", QKeySequence::ZoomIn, Qt::CTRL | Qt::Key_Equal},
    {n::riduci, "riduci", QKeySequence::ZoomOut, Qt::CTRL | Qt::Key_Minus},
    {n::dimensioneNormale, "dimensione normale", QKeySequence::UnknownKey, Qt::CTRL | Qt::Key_0},
    // Ticked, the machine is drawn in its high-contrast palette.
    {n::contrastoAlto, "contrasto alto"},
};

constexpr MenuTitle kMenuBar[] = {
    {n::file, "file", MenuPart::window, kFile},          {n::bix, "Bix", MenuPart::window, kBix},
    {n::informazioni, "Informazioni", MenuPart::window}, {n::vista, "vista", MenuPart::access, kView},
    {n::quaderno, "quaderno", MenuPart::notebook},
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
