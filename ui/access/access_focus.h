// The focus, always visible: a ring in the game's orange and yellow drawn
// just outside the control that has the keyboard focus, over whatever lies
// around it, so it shows on the black panel, the red window and the cream
// info panel alike and leaves the control's own look untouched.
#pragma once

#include <QPointer>
#include <QWidget>

namespace rz47 {

class FocusRing : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 2;  // pixels, all outside the control
    static const QColor kOuter;
    static const QColor kInner;

    explicit FocusRing(QWidget* parent);

    // Rings `control` (null: none) and follows it as it moves, resizes,
    // shows, hides or changes parent.
    void setTarget(QWidget* control);
    QWidget* target() const { return m_target; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QPointer<QWidget> m_target;
};

}  // namespace rz47
