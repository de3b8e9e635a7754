#include "ui/access/access_support.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QWindow>

#include "ui/access/access_focus.h"
#include "ui/access/access_keys.h"
#include "ui/access/access_names.h"
#include "ui/access/access_zoom.h"
#include "ui/machine/control_table.h"
#include "ui/machine/machine_widgets.h"
#include "ui/machine/menu_table.h"

namespace rz47 {

namespace {

constexpr std::string_view kDisplays[] = {control_name::out1, control_name::out2, control_name::in1};

}  // namespace

AccessSupport::AccessSupport(MachineView view, Menus& menus) : QObject(&view.window), m_view(std::move(view))
{
    const auto& named = m_view.control;
    QWidget* canvas = &m_view.canvas;
    installDisplayAccessibility();
    nameControls([named, canvas](std::string_view name) { return name == "canvas" ? canvas : named(name); });

    QWidget* previous = nullptr;
    for (std::string_view name : kTabOrder) {
        QWidget* control = named(name);
        if (previous && control)
            QWidget::setTabOrder(previous, control);
        if (control)
            previous = control;
    }

    // The keys that stand for a click where the control has none of its own:
    // a button already presses on Space, the slider and the panel's close box
    // on nothing.
    if (auto* slider = qobject_cast<InputSlider*>(named(control_name::Slider1)))
        connect(new KeyClick(slider, {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}), &KeyClick::clicked, slider,
                &InputSlider::clicked);
    for (std::string_view name : {control_name::exp, control_name::cmbm})
        if (auto* button = qobject_cast<QPushButton*>(named(name)))
            connect(new KeyClick(button, {Qt::Key_Return, Qt::Key_Enter}), &KeyClick::clicked, button,
                    &QPushButton::click);
    if (auto* close = qobject_cast<ClickTextBox*>(named(control_name::Text1)))
        connect(new KeyClick(close, {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}), &KeyClick::clicked, close,
                &ClickTextBox::clicked);

    enableMenuBarKeys(m_view.window);

    m_ring = new FocusRing(canvas);
    m_scroller = new CanvasScroller(&m_view.machineArea, canvas);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });

    buildViewMenu(menus);

    for (std::string_view name : kDisplays)
        if (auto* display = qobject_cast<CaptionLabel*>(named(name)))
            m_captions.insert(display, display->text());
    // The controls are placed, in their fonts, when the window is first
    // exposed, at the scale it has then, or as a window shown maximized gets
    // its size from the window manager, if that comes first: a placement at
    // the size before would measure every caption in fonts that are never
    // shown.
    m_scroller->setContent(drawingRect(scale()));
    m_view.window.installEventFilter(this);
    // A panel's own controls are placed while it is shown, and as it is
    // shown: the info panel, hidden at the start, would have its captions
    // and its close box measured in fonts the first frame does not show.
    for (const ControlRow& row : controlTable())
        if (QWidget* panel = row.parent.empty() ? nullptr : named(row.parent); panel && !m_placedInside.contains(panel)) {
            m_placedInside.insert(panel, 0);
            panel->installEventFilter(this);
        }
}

bool AccessSupport::eventFilter(QObject* watched, QEvent* event)
{
    QWindow* handle = m_view.window.windowHandle();
    if (watched == &m_view.window && event->type() == QEvent::Show && !m_shown) {
        m_shown = true;
        m_shownAt = m_view.window.size();
        if (handle) {
            handle->installEventFilter(this);
            // Queued: the window is mapped first.
            QTimer::singleShot(0, this, &AccessSupport::openFaces);
        } else {
            startPlacing();
        }
    } else if (watched == &m_view.window && event->type() == QEvent::Resize && m_shown &&
               m_view.window.isMaximized() && m_view.window.size() != m_shownAt) {
        // The window manager's size for a window shown maximized, which the
        // desk has just been fitted to: it comes a millisecond or two before
        // the window is exposed, while the program would wait for nothing
        // else.
        startPlacing();
    } else if (handle && watched == handle && event->type() == QEvent::Expose && handle->isExposed()) {
        // Before the window's own handling of the event paints it.
        startPlacing();
    } else if (auto* panel = qobject_cast<QWidget*>(watched); panel && event->type() == QEvent::Show) {
        if (m_placedInside.contains(panel))
            placeInside(panel);
    }
    return QObject::eventFilter(watched, event);
}

void AccessSupport::openFaces()
{
    // While the window manager maps the window, the program has nothing else
    // to do: the faces the captions are drawn in, regular and bold, are
    // opened then, each with its hinting of the script and the families that
    // stand in for its missing letters, through a font of each at the
    // drawing's own size. The placement then only adds the sizes it shows.
    if (m_placing)
        return;
    for (const ControlRow& row : controlTable()) {
        const bool caption =
            row.kind == ControlKind::label || row.kind == ControlKind::button || row.kind == ControlKind::combo;
        if (!caption || !row.parent.empty() ||
            std::any_of(m_faces.begin(), m_faces.end(), [&row](const QFont& face) { return face.bold() == row.bold; }))
            continue;
        m_faces.push_back(controlFont(row));
        QFontMetrics(m_faces.back()).horizontalAdvance(QLatin1Char('x'));
    }
}

void AccessSupport::startPlacing()
{
    m_view.window.removeEventFilter(this);
    if (QWindow* handle = m_view.window.windowHandle())
        handle->removeEventFilter(this);
    m_placing = true;
    layOut();
    // The fonts placed hold the faces from here on.
    m_faces.clear();
}

FocusRing* AccessSupport::focusRing() const { return m_ring; }

CanvasScroller* AccessSupport::scroller() const { return m_scroller; }

void AccessSupport::buildViewMenu(Menus& menus)
{
    menus.add(MenuPart::access);
    m_zoomIn = menus.action(menu_name::ingrandisci);
    m_zoomOut = menus.action(menu_name::riduci);
    m_zoomNormal = menus.action(menu_name::dimensioneNormale);
    connect(m_zoomIn, &QAction::triggered, this, [this] { setZoom(zoomedIn(m_zoom)); });
    connect(m_zoomOut, &QAction::triggered, this, [this] { setZoom(zoomedOut(m_zoom)); });
    connect(m_zoomNormal, &QAction::triggered, this, [this] { setZoom(kZoomNormal); });
    m_zoomOut->setEnabled(false);
    m_zoomNormal->setEnabled(false);

    m_contrast = menus.action(menu_name::contrastoAlto);
    connect(m_contrast, &QAction::toggled, this, &AccessSupport::highContrastChosen);
}

bool AccessSupport::highContrast() const { return m_contrast->isChecked(); }

void AccessSupport::showHighContrast(bool high)
{
    const QSignalBlocker quiet(m_contrast);
    m_contrast->setChecked(high);
}

void AccessSupport::setZoom(int percent)
{
    // Only the steps of the menu: 100, 125, ... 300.
    percent = std::clamp(percent, kZoomNormal, kZoomLargest);
    percent -= (percent - kZoomNormal) % kZoomStep;
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    m_zoomIn->setEnabled(percent < kZoomLargest);
    m_zoomOut->setEnabled(percent > kZoomNormal);
    m_zoomNormal->setEnabled(percent != kZoomNormal);
    layOut();
    emit zoomChanged(percent);
}

void AccessSupport::setFittedScale(double scale)
{
    if (scale == m_fit)
        return;
    m_fit = scale;
    layOut();
}

void AccessSupport::layOut()
{
    const double now = scale();
    if (now == m_laidOut || !m_placing)
        return;
    m_laidOut = now;
    QWidget& canvas = m_view.canvas;
    canvas.setFixedSize(zoomedCanvasSize(now));
    m_view.drawnLayer.setGeometry(canvas.rect());
    for (const ControlRow& row : controlTable()) {
        QWidget* widget = row.parent.empty() ? m_view.control(row.name) : nullptr;
        // A closed panel takes only its place. Its font waits until it
        // opens: its own controls would take it until they are placed, and
        // the close box would lay its text out in a font no frame shows.
        if (widget && m_placedInside.contains(widget) && widget->isHidden())
            widget->setGeometry(zoomedRect(row.rect, now));
        else if (widget)
            placeControl(*widget, row, now);
    }
    for (QWidget* panel : m_placedInside.keys())
        placeInside(panel);
    if (m_scroller && m_ring) {
        m_scroller->setContent(drawingRect(now));
        m_scroller->ensureVisible(m_ring->target());
    }
}

void AccessSupport::placeInside(QWidget* panel)
{
    if (!m_placing || panel->isHidden() || m_placedInside.value(panel) == m_laidOut)
        return;
    m_placedInside[panel] = m_laidOut;
    // Its own controls first, each in its own font, and then the panel in
    // its font, which they no longer take.
    const ControlRow* own = nullptr;
    for (const ControlRow& row : controlTable()) {
        if (row.parent.empty() && m_view.control(row.name) == panel)
            own = &row;
        else if (QWidget* widget = row.parent.empty() ? nullptr : m_view.control(row.name);
                 widget && m_view.control(row.parent) == panel)
            placeControl(*widget, row, m_laidOut);
    }
    if (own)
        placeControl(*panel, *own, m_laidOut);
}

void AccessSupport::captionsShown()
{
    for (auto it = m_captions.begin(); it != m_captions.end(); ++it) {
        const QString now = static_cast<CaptionLabel*>(it.key())->text();
        if (now == it.value())
            continue;
        it.value() = now;
        announceCaption(it.key());
        emit captionAnnounced(it.key());
    }
}

QWidget* AccessSupport::controlOf(QWidget* widget) const
{
    // The focus may sit inside a control, as in a combo box's text field.
    for (QWidget* w = widget; w && w != &m_view.canvas; w = w->parentWidget())
        if (!w->objectName().isEmpty() && findControl(w->objectName().toStdString()) && m_view.canvas.isAncestorOf(w))
            return w;
    return nullptr;
}

void AccessSupport::focusMoved(QWidget* now)
{
    if (!now || now->window() != &m_view.window || !m_ring || !m_scroller)
        return;
    QWidget* control = controlOf(now);
    m_ring->setTarget(control);
    m_scroller->ensureVisible(control);
}

}  // namespace rz47
