/*
 * Keeps a frame-shaped widget around one control by listening to that control's events. setTarget
 * moves the event filter from the old control to the new, and follow() then brings parent,
 * geometry, stacking and visibility up to date, as it does after each watched event. A change of
 * size also renews the mask that leaves the middle open.
 */
#include "ui/access/access_focus.h"

#include <QEvent>
#include <QPainter>
#include <QRegion>

namespace rz47 {

const QColor FocusRing::kOuter(255, 128, 0);
const QColor FocusRing::kInner(255, 230, 0);

FocusRing::FocusRing(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Keeps containers that adopt new children, such as splitters, from taking the ring in.
    setAttribute(Qt::WA_NoChildEventsForParent);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusRing::setTarget(QWidget* control)
{
    if (control == m_target)
        return;
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = control;
    if (m_target)
        m_target->installEventFilter(this);
    follow();
}

void FocusRing::follow()
{
    if (!m_target || !m_target->parentWidget() || !m_target->isVisible()) {
        hide();
        return;
    }
    // geometry() is relative to the control's parent and stackUnder works only between siblings,
    // so both need a common parent. setParent also hides the ring, hence the show() at the end.
    if (parentWidget() != m_target->parentWidget())
        setParent(m_target->parentWidget());
    setGeometry(m_target->geometry().adjusted(-kWidth, -kWidth, kWidth, kWidth));
    // Right under the control: over everything around it, never over the
    // control itself.
    stackUnder(m_target);
    show();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange: follow(); break;
        default: break;
        }
    }
    // The base class returns false, so the control still receives the event itself.
    return QWidget::eventFilter(watched, event);
}

void FocusRing::resizeEvent(QResizeEvent*)
{
    // Only the ring is the ring's: the control shows through the middle.
    const QRect box = rect();
    // A control of 40 by 20 has a ring of 44 by 24 with a hole of exactly 40 by 20.
    setMask(QRegion(box) - QRegion(box.adjusted(kWidth, kWidth, -kWidth, -kWidth)));
}

void FocusRing::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kOuter);
    // Leaves one pixel of kOuter outside and one of kInner within; the mask cuts away the rest of
    // the fill.
    painter.fillRect(rect().adjusted(1, 1, -1, -1), kInner);
}

}  // namespace rz47
