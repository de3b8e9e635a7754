// Keyboard play: the keys that stand for a click on a control with no key of
// its own for it, and the menu bar reached from the keyboard.
#pragma once

#include <initializer_list>
#include <vector>

#include <QObject>

class QMainWindow;
class QMenuBar;
class QWidget;

namespace rz47 {

// Watches one control and reports clicked() when one of `keys` is pressed on
// it with no modifier (the keypad's Enter counts as Enter). The key is then
// the control's, nothing else sees it. A key held down clicks once: an
// experiment per press, never a burst of them.
class KeyClick : public QObject {
    Q_OBJECT
public:
    KeyClick(QWidget* control, std::initializer_list<int> keys);

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<int> m_keys;
};

// The menu titles have no access keys, so the menu bar is reached as a whole:
// Alt, pressed and released alone, or F10 highlights its first title; then
// the arrows move, Enter or Down opens, Escape goes back to the control that
// had the focus. Works on the window's own menu bar.
void enableMenuBarKeys(QMainWindow& window);

// Puts `window`'s menu bar in that keyboard mode, as a lone Alt does.
void focusMenuBar(QMainWindow& window);

}  // namespace rz47
