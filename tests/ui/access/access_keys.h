// Typing at the window as a pupil does: every key goes to whatever has the
// focus (an open list or menu first), never to a control picked by the test.
#pragma once

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace rz47::test {

struct NamedKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

inline constexpr NamedKey kNamedKeys[] = {
    {"Tab", Qt::Key_Tab, Qt::NoModifier},
    {"S-Tab", Qt::Key_Backtab, Qt::ShiftModifier},
    {"Down", Qt::Key_Down, Qt::NoModifier},
    {"Up", Qt::Key_Up, Qt::NoModifier},
    {"Left", Qt::Key_Left, Qt::NoModifier},
    {"Right", Qt::Key_Right, Qt::NoModifier},
    {"PgUp", Qt::Key_PageUp, Qt::NoModifier},
    {"PgDn", Qt::Key_PageDown, Qt::NoModifier},
    {"Home", Qt::Key_Home, Qt::NoModifier},
    {"Return", Qt::Key_Return, Qt::NoModifier},
    {"Enter", Qt::Key_Enter, Qt::KeypadModifier},
    {"Space", Qt::Key_Space, Qt::NoModifier},
    {"Escape", Qt::Key_Escape, Qt::NoModifier},
    {"F4", Qt::Key_F4, Qt::NoModifier},
    {"F10", Qt::Key_F10, Qt::NoModifier},
    {"C-plus", Qt::Key_Plus, Qt::ControlModifier},
    {"C-minus", Qt::Key_Minus, Qt::ControlModifier},
    {"C-0", Qt::Key_0, Qt::ControlModifier},
    {"C-kp-plus", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier},
    {"C-kp-minus", Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier},
};

inline QWidget* keyTarget(QWidget* window)
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup->focusWidget() ? popup->focusWidget() : popup;
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return window;
}

// Types a script such as "S-Tab Down Left*8 Return"; false on a word it does
// not know.
inline bool typeKeys(QWidget* window, const QString& script)
{
    for (const QString& word : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = word.split(QLatin1Char('*'));
        const int times = parts.size() > 1 ? parts[1].toInt() : 1;
        const NamedKey* found = nullptr;
        for (const NamedKey& key : kNamedKeys)
            if (parts[0] == QLatin1String(key.name))
                found = &key;
        if (!found || times < 1)
            return false;
        for (int i = 0; i < times; ++i)
            QTest::keyClick(keyTarget(window), found->key, found->modifiers);
    }
    return true;
}

// The lone Alt, pressed and let go, with the modifier state a keyboard sends.
inline void tapAlt(QWidget* window)
{
    QTest::keyPress(keyTarget(window), Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(keyTarget(window), Qt::Key_Alt, Qt::NoModifier);
}

inline QString focusName()
{
    QWidget* focus = QApplication::focusWidget();
    // A combo box's text field stands for its box.
    while (focus && focus->objectName().isEmpty() && focus->parentWidget())
        focus = focus->parentWidget();
    return focus ? focus->objectName() : QString();
}

}  // namespace rz47::test
