#include "ui/access/access_keys.h"

#include <algorithm>

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>
#include <QWidget>

namespace rz47 {

namespace {

// The application's style, except that the menu bar answers to a lone Alt
// as pupils know it from other programs; the look stays the same.
class MenuBarKeyStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override
    {
        if (hint == QStyle::SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }

    // In its keyboard mode the menu bar marks its current title only as
    // selected, which several styles draw no different from the rest: draw
    // it as a title whose menu is open, so the pupil sees where the arrows
    // start from.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_MenuBarItem && widget && widget->hasFocus() && (option->state & State_Selected)) {
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                QStyleOptionMenuItem marked = *item;
                marked.state |= State_Sunken;
                QProxyStyle::drawControl(element, &marked, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

}  // namespace

KeyClick::KeyClick(QWidget* control, std::initializer_list<int> keys) : QObject(control), m_keys(keys)
{
    control->installEventFilter(this);
}

bool KeyClick::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::NoModifier || std::find(m_keys.begin(), m_keys.end(), key->key()) == m_keys.end())
        return QObject::eventFilter(watched, event);
    if (!key->isAutoRepeat())
        emit clicked();
    return true;
}

void enableMenuBarKeys(QMainWindow& window)
{
    // The style belongs to the window, which outlives its menu bar.
    auto* style = new MenuBarKeyStyle;
    style->setParent(&window);
    window.menuBar()->setStyle(style);

    auto* f10 = new QAction(&window);
    f10->setObjectName(QStringLiteral("menuBarKey"));
    f10->setShortcut(QKeySequence(Qt::Key_F10));
    f10->setShortcutContext(Qt::WindowShortcut);
    window.addAction(f10);
    QObject::connect(f10, &QAction::triggered, &window, [&window] { focusMenuBar(window); });
}

void focusMenuBar(QMainWindow& window)
{
    QMenuBar* bar = window.menuBar();
    if (!bar->isVisible() || bar->hasFocus())
        return;
    // The menu bar watches its window for a lone Alt: the key's shortcut
    // check while Alt is held, then its release. The same two events put it
    // in its keyboard mode, remembering the control to give the focus back to.
    // (A modifier key's own event reports its modifier flipped: built with
    // none, it reads as Alt held.)
    QWidget* focus = window.focusWidget() ? window.focusWidget() : &window;
    QKeyEvent held(QEvent::ShortcutOverride, Qt::Key_Alt, Qt::NoModifier);
    QCoreApplication::sendEvent(focus, &held);
    QKeyEvent released(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    QCoreApplication::sendEvent(focus, &released);
}

}  // namespace rz47
