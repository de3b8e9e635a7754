#include "ui/machine/machine_widgets.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>

#include "ui/machine/media_budget.h"

namespace rz47 {

ShapeItem::ShapeItem(QColor fill, bool filled, QColor border, int borderWidth, QWidget* parent)
    : QWidget(parent), m_fill(fill), m_filled(filled), m_border(border), m_borderWidth(borderWidth)
{
}

void ShapeItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect box = rect();
    if (m_filled)
        painter.fillRect(box, m_fill);
    // The border lies inside the box, so a thick border never spills over
    // the neighbours and the box stays exactly where it is placed.
    const int w = std::min({m_borderWidth, box.width() / 2, box.height() / 2});
    if (w <= 0)
        return;
    painter.fillRect(QRect(box.left(), box.top(), box.width(), w), m_border);
    painter.fillRect(QRect(box.left(), box.bottom() - w + 1, box.width(), w), m_border);
    painter.fillRect(QRect(box.left(), box.top() + w, w, box.height() - 2 * w), m_border);
    painter.fillRect(QRect(box.right() - w + 1, box.top() + w, w, box.height() - 2 * w), m_border);
}

CaptionLabel::CaptionLabel(const QString& text, QColor colour, QWidget* parent)
    : QWidget(parent), m_text(text), m_colour(colour)
{
}

namespace {

int inkWidth(const QFont& font, const QString& text)
{
    const QFontMetrics metrics(font);
    // The ink of a bold or italic last letter may reach past its advance.
    return std::max({metrics.horizontalAdvance(text), metrics.boundingRect(text).right() + 1, 0});
}

}  // namespace

QFont CaptionLabel::shownFont() const { return m_shown; }

void CaptionLabel::refit()
{
    if (!m_sized)
        return;
    m_shown = font();
    int width = inkWidth(m_shown, m_text);
    if (m_room > 0 && !m_text.isEmpty()) {
        // Text widths grow about in step with the size; a step or two down
        // from the proportional guess makes up for rounding and hinting.
        const qreal full = font().pointSizeF();
        qreal size = full * std::min(1.0, double(m_room) / std::max(1, width));
        for (int i = 0; size < full && i < 40; ++i) {
            m_shown.setPointSizeF(size);
            width = inkWidth(m_shown, m_text);
            if (width <= m_room)
                break;
            size *= 0.97;
        }
    }
    // As high as the caption in the full font, however small it is drawn: a
    // shrunk caption stays in the middle of the line the full one takes.
    m_size = {width, QFontMetrics(font()).height()};
    resize(m_size);
    update();
}

QSize CaptionLabel::sizeHint() const { return m_size; }

void CaptionLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    refit();
}

void CaptionLabel::setRoom(int width)
{
    if (width == m_room)
        return;
    m_room = std::max(0, width);
    refit();
}

void CaptionLabel::setFontAndRoom(const QFont& font, int width)
{
    width = std::max(0, width);
    const QFont before = this->font();
    m_holdFit = true;
    setFont(font);
    m_holdFit = false;
    if (m_sized && width == m_room && this->font() == before)
        return;
    m_room = width;
    m_sized = true;
    refit();
}

void CaptionLabel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange && !m_holdFit)
        refit();
}

void CaptionLabel::setColour(QColor colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void CaptionLabel::paintEvent(QPaintEvent*)
{
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(m_colour);
    painter.setFont(m_shown);
    const QFontMetrics shown(m_shown);
    painter.drawText(0, (height() - shown.height()) / 2 + shown.ascent(), m_text);
}

PictureBox::PictureBox(QWidget* parent) : QWidget(parent) {}

bool PictureBox::load(const QString& path)
{
    setPicture(readPicture(path));
    return !m_picture.isNull();
}

void PictureBox::setPicture(const QImage& picture)
{
    if (picture.cacheKey() == m_picture.cacheKey() || (picture.isNull() && m_picture.isNull()))
        return;
    m_picture = picture;
    update();
}

void PictureBox::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_picture);
}

LineItem::LineItem(QColor colour, QWidget* parent) : QWidget(parent), m_colour(colour) {}

void LineItem::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_colour);
}

InfoFrame::InfoFrame(const QString& caption, QColor back, QWidget* parent)
    : QWidget(parent), m_caption(caption), m_back(back)
{
}

void InfoFrame::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_back);

    const QFontMetrics metrics(font());
    const int top = metrics.height() / 2;
    const QRect box = rect().adjusted(0, top, -1, -1);
    // An etched edge: a shadow line with a light line just inside it.
    painter.setPen(m_back.darker(160));
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.setPen(m_back.lighter(130));
    painter.drawRect(box.adjusted(1, 1, 0, 0));

    const int left = 8;
    const QRect captionBox(left, 0, metrics.horizontalAdvance(m_caption) + 4, metrics.height());
    painter.fillRect(captionBox, m_back);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(captionBox.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_caption);
}

FlatButton::FlatButton(const QString& text, QColor back, QWidget* parent) : QPushButton(text, parent), m_back(back)
{
    setAutoDefault(false);
}

void FlatButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool down = isDown();
    painter.fillRect(rect(), down ? m_back.darker(150) : m_back);
    const int edge = down || hasFocus() ? 2 : 1;
    const QColor edgeColour = hasFocus() ? QColor(255, 240, 160) : QColor(Qt::black);
    const QRect r = rect();
    painter.fillRect(QRect(r.left(), r.top(), r.width(), edge), edgeColour);
    painter.fillRect(QRect(r.left(), r.bottom() - edge + 1, r.width(), edge), edgeColour);
    painter.fillRect(QRect(r.left(), r.top(), edge, r.height()), edgeColour);
    painter.fillRect(QRect(r.right() - edge + 1, r.top(), edge, r.height()), edgeColour);
    painter.setPen(m_text);
    painter.drawText(r, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

ClickTextBox::ClickTextBox(const QString& text, QWidget* parent) : QLineEdit(text, parent)
{
    setReadOnly(true);
    setFrame(false);
    setAlignment(Qt::AlignCenter);
}

void ClickTracker::press(const QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_pressed = true;
}

bool ClickTracker::release(const QMouseEvent* event, const QRect& area)
{
    if (event->button() != Qt::LeftButton)
        return false;
    const bool click = m_pressed && area.contains(event->position().toPoint());
    m_pressed = false;
    return click;
}

void ClickTextBox::mousePressEvent(QMouseEvent* event)
{
    QLineEdit::mousePressEvent(event);
    m_click.press(event);
}

void ClickTextBox::mouseReleaseEvent(QMouseEvent* event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (m_click.release(event, rect()))
        emit clicked();
}

// The application's style with the slider's own sizes grown by a factor.
class InputSlider::ScaledStyle : public QProxyStyle {
public:
    double scale = 1;

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        const int own = QProxyStyle::pixelMetric(metric, option, widget);
        switch (metric) {
        case PM_SliderLength:
        case PM_SliderThickness:
        case PM_SliderControlThickness:
        case PM_SliderTickmarkOffset: return std::max(own, static_cast<int>(std::lround(own * scale)));
        default: return own;
        }
    }
};

InputSlider::InputSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) { setMouseTracking(true); }

void InputSlider::setScale(double scale)
{
    if (!m_style) {
        if (scale <= 1)
            return;  // the style's own sizes
        m_style = new ScaledStyle;
        m_style->setParent(this);
        setStyle(m_style);
    }
    if (m_style->scale == scale)
        return;
    m_style->scale = scale;
    updateGeometry();
    update();
}

void InputSlider::mousePressEvent(QMouseEvent* event)
{
    m_mouseHeld = true;
    QSlider::mousePressEvent(event);
    m_click.press(event);
}

void InputSlider::mouseReleaseEvent(QMouseEvent* event)
{
    m_mouseHeld = event->buttons() != Qt::NoButton;
    QSlider::mouseReleaseEvent(event);
    if (m_click.release(event, rect()))
        emit clicked();
}

void InputSlider::mouseMoveEvent(QMouseEvent* event)
{
    // The slider moves its handle first, so the movement reports the value
    // the pupil now sees.
    QSlider::mouseMoveEvent(event);
    emit mouseMoved();
}

// The application's style with the box's arrow grown by a factor: a wider
// button, the text's field narrower by as much, and the arrow drawn to the
// button's size (the style's own keeps one size at every scale).
class TextCombo::ScaledStyle : public QProxyStyle {
public:
    double scale = 1;

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override
    {
        QRect box = QProxyStyle::subControlRect(control, option, part, widget);
        if (control != CC_ComboBox || (part != SC_ComboBoxArrow && part != SC_ComboBoxEditField))
            return box;
        const int own = QProxyStyle::subControlRect(control, option, SC_ComboBoxArrow, widget).width();
        const int more = std::max(0, static_cast<int>(std::lround(own * scale)) - own);
        if (part == SC_ComboBoxArrow)
            box.setLeft(box.left() - more);
        else
            box.setRight(box.right() - more);
        return box;
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (control != CC_ComboBox || !combo) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        // The frame and the button as the style draws them, the arrow ours.
        QStyleOptionComboBox rest = *combo;
        rest.subControls &= ~SC_ComboBoxArrow;
        QProxyStyle::drawComplexControl(control, &rest, painter, widget);
        if (!(combo->subControls & SC_ComboBoxArrow))
            return;
        const QRectF button = subControlRect(control, option, SC_ComboBoxArrow, widget);
        const double across = button.width() * 0.5;
        const QPointF middle = button.center();
        const QPointF arrow[] = {{middle.x() - across / 2, middle.y() - across / 4},
                                 {middle.x() + across / 2, middle.y() - across / 4},
                                 {middle.x(), middle.y() + across / 4}};
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        const QPalette::ColorGroup group = combo->state & State_Enabled ? QPalette::Active : QPalette::Disabled;
        painter->setBrush(combo->palette.color(group, QPalette::ButtonText));
        painter->drawPolygon(arrow, 3);
        painter->restore();
    }
};

TextCombo::TextCombo(const QStringList& entries, const QString& text, QWidget* parent) : QComboBox(parent)
{
    setEditable(true);
    // The list is fixed: Return must not add the typed text to it, and no
    // completer may finish or re-case what the pupil types.
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    addItems(entries);
    showText(text);
    lineEdit()->installEventFilter(this);
    view()->viewport()->installEventFilter(this);
    view()->parentWidget()->installEventFilter(this);

    connect(this, qOverload<int>(&QComboBox::activated), this, [this] {
        m_typed = false;
        emit picked();
    });
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        m_typed = true;
        syncEntryToText();
        emit edited();
    });
}

void TextCombo::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        openListFrom(event);
    else
        QComboBox::mousePressEvent(event);
}

void TextCombo::openListFrom(const QMouseEvent* event)
{
    // Picked with the mouse, the box is a list, not a field to type in.
    showCaret(false);
    setFocus(Qt::MouseFocusReason);
    m_clickAt = event->globalPosition().toPoint();
    m_clickOpened.start();
    showPopup();
}

bool TextCombo::eventFilter(QObject* watched, QEvent* event)
{
    // The list opens on the press of a click. The release of that same
    // click comes to the list (which has the mouse), over an entry or beside
    // it: it neither picks the entry nor closes the list.
    const bool list = watched == view()->viewport() || watched == view()->parentWidget();
    if (list && event->type() == QEvent::MouseButtonRelease && m_clickOpened.isValid()) {
        const auto* release = static_cast<QMouseEvent*>(event);
        const bool sameClick = m_clickOpened.elapsed() < QApplication::doubleClickInterval() &&
                               (release->globalPosition().toPoint() - m_clickAt).manhattanLength() <=
                                   QApplication::startDragDistance();
        m_clickOpened.invalidate();
        if (sameClick)
            return true;
    }
    if (watched != lineEdit())
        return QComboBox::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            openListFrom(static_cast<QMouseEvent*>(event));
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: return static_cast<QMouseEvent*>(event)->buttons() & Qt::LeftButton;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
            showCaret(true);
        // A menu's access key that matched no entry would type its letter.
        if ((key->modifiers() & Qt::AltModifier) && !key->text().isEmpty())
            return true;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_typed) {
            const int entry = findText(currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (entry < 0) {
                showPopup();
                return true;
            }
            m_typed = false;
            emit picked();
            return true;
        }
        return false;
    }
    default: return false;
    }
}

void TextCombo::showCaret(bool shown)
{
    // A read-only field draws no cursor; the text and the list stay as they are.
    if (lineEdit()->isReadOnly() == !shown)
        return;
    lineEdit()->setReadOnly(!shown);
}

void TextCombo::keyPressEvent(QKeyEvent* event)
{
    // A key, not the mouse: the pupil may type from here on. Tab leaves.
    if (event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab)
        showCaret(true);
    QComboBox::keyPressEvent(event);
}

void TextCombo::focusInEvent(QFocusEvent* event)
{
    // Reached by a key (Tab, an access key): a field to type in. Back from
    // its own list or from another window, it stays as it was.
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason &&
        event->reason() != Qt::ActiveWindowFocusReason)
        showCaret(true);
    QComboBox::focusInEvent(event);
}

void TextCombo::setScale(double scale)
{
    // At every scale, so that the arrow keeps one proportion to the text.
    if (!m_style) {
        m_style = new ScaledStyle;
        m_style->setParent(this);
        setStyle(m_style);
    }
    if (m_style->scale == scale)
        return;
    m_style->scale = scale;
    updateGeometry();
    // The text's field is laid out again beside the wider arrow.
    QResizeEvent again(size(), size());
    QCoreApplication::sendEvent(this, &again);
    update();
}

void TextCombo::showText(const QString& text)
{
    if (text == currentText() && findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) == currentIndex())
        return;
    const QSignalBlocker blockBox(this);
    const QSignalBlocker blockEdit(lineEdit());
    setCurrentIndex(findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
    lineEdit()->setCursorPosition(0);
    m_typed = false;
}

void TextCombo::setUnlisted(bool unlisted)
{
    if (unlisted == m_unlisted)
        return;
    m_unlisted = unlisted;
    applySlant();
}

void TextCombo::applySlant()
{
    // The box's own font, as the zoom sets it, slanted or not.
    QFont text = font();
    text.setItalic(m_unlisted);
    lineEdit()->setFont(text);
}

void TextCombo::changeEvent(QEvent* event)
{
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        applySlant();
}

void TextCombo::setTextColour(QColor colour)
{
    QPalette colours = palette();
    if (colours.color(QPalette::Text) == colour)
        return;
    for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        colours.setColor(role, colour);
    setPalette(colours);
    lineEdit()->setPalette(colours);
    view()->setPalette(colours);
}

// QComboBox itself picks the matching entry, and reports it as activated,
// when editing ends on a text that equals a list entry other than the current
// one. Keeping the current entry equal to the text at every keystroke means
// only a real pick from the list is ever reported as one; it also makes the
// arrow keys move on from the entry the text shows.
void TextCombo::syncEntryToText()
{
    const QString text = lineEdit()->text();
    const int entry = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (entry == currentIndex())
        return;
    const QSignalBlocker blockBox(this);
    const QSignalBlocker blockEdit(lineEdit());
    const int cursor = lineEdit()->cursorPosition();
    setCurrentIndex(entry);
    if (lineEdit()->text() != text)
        lineEdit()->setText(text);
    lineEdit()->setCursorPosition(cursor);
}

void TextCombo::setBackColour(QColor colour)
{
    QPalette colours = palette();
    if (colours.color(QPalette::Base) == colour)
        return;
    colours.setColor(QPalette::Base, colour);
    colours.setColor(QPalette::Button, colour);
    colours.setColor(QPalette::Window, colour);
    setPalette(colours);
    lineEdit()->setPalette(colours);
    view()->setPalette(colours);
}

}  // namespace rz47
