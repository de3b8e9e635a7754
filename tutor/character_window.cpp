#include "tutor/character_window.h"

#include <QBitmap>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

namespace rz47 {

namespace {

QRegion outline(const QImage& image)
{
    // The shape is in the window's own pixels, whatever the screen's scale
    // the frame was drawn at.
    const QSize logical = (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
    const QImage sized = image.size() == logical ? image : image.scaled(logical, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Only solid pixels: the drawing is opaque with dark outlines, so the
    // soft edge left outside the shape is a fraction of a pixel.
    return QRegion(QBitmap::fromImage(sized.createAlphaMask(Qt::MonoOnly | Qt::ThresholdDither)));
}

} // namespace

bool windowEffectsAvailable()
{
    static const bool available = [] {
        const QString platform = QGuiApplication::platformName();
        return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
    }();
    return available;
}

CharacterWindow::CharacterWindow(const std::vector<QImage>& frames, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                          Qt::NoDropShadowWindowHint)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_NoSystemBackground);
    // Bix never keeps the program running once the game's window is closed.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Bix"));
    m_frames.reserve(frames.size());
    m_shapes.reserve(frames.size());
    for (const QImage& image : frames) {
        m_frames.push_back(QPixmap::fromImage(image));
        m_shapes.push_back(outline(image));
    }
    if (!frames.empty())
        setFixedSize(frames.front().size() / frames.front().devicePixelRatio());
    setFrame(0);
}

void CharacterWindow::setFrame(int index)
{
    if (index < 0 || index >= static_cast<int>(m_frames.size()) || index == m_frame)
        return;
    const bool sameShape = m_frame >= 0 && m_shapes[static_cast<std::size_t>(m_frame)] == m_shapes[static_cast<std::size_t>(index)];
    m_frame = index;
    if (!sameShape && windowEffectsAvailable())
        setMask(m_shapes[static_cast<std::size_t>(index)]);
    update();
}

void CharacterWindow::mousePressEvent(QMouseEvent* event)
{
    m_dragging = event->button() == Qt::LeftButton;
    m_grab = event->position().toPoint();
}

void CharacterWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint topLeft = event->globalPosition().toPoint() - m_grab;
    move(topLeft);
    emit dragged(topLeft);
}

void CharacterWindow::paintEvent(QPaintEvent*)
{
    if (m_frame < 0)
        return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(0, 0, m_frames[static_cast<std::size_t>(m_frame)]);
}

} // namespace rz47
