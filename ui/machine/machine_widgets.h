// The small widgets the machine drawing is made of: painted shapes, labels
// that size themselves to their caption, stretched pictures, a line, the info
// panel's frame, and the three input controls with the events the machine
// listens to.
#pragma once

#include <QComboBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QWidget>

namespace rz47 {

// A rectangle: optionally filled, with a solid border drawn inside its box.
class ShapeItem : public QWidget {
    Q_OBJECT
public:
    ShapeItem(QColor fill, bool filled, QColor border, int borderWidth, QWidget* parent);

    int borderWidth() const { return m_borderWidth; }
    QColor fill() const { return m_fill; }
    void setFill(QColor fill)
    {
        m_fill = fill;
        update();
    }
    // A zoomed drawing draws its borders thicker.
    void setBorderWidth(int width)
    {
        m_borderWidth = width;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_fill;
    bool m_filled;
    QColor m_border;
    int m_borderWidth;
};

// A transparent caption whose box follows its text: the top-left corner stays
// put and the width and height grow or shrink with the caption. Given a room,
// a caption too wide for it is drawn in a font just small enough to fit.
class CaptionLabel : public QWidget {
    Q_OBJECT
public:
    // Measured, and sized, once it has its font and room (setFontAndRoom).
    CaptionLabel(const QString& text, QColor colour, QWidget* parent);

    void setText(const QString& text);
    QString text() const { return m_text; }
    void setColour(QColor colour);
    QColor colour() const { return m_colour; }
    // The widest the caption may be, in pixels from its left edge; 0 for no limit.
    void setRoom(int width);
    int room() const { return m_room; }
    // A new font and room together, as a new scale brings them: the caption
    // is fitted once, to both, not first to the new font in the old room.
    void setFontAndRoom(const QFont& font, int width);
    // The font the caption is drawn in: the label's own, or smaller to fit the room.
    QFont shownFont() const;
    // The box the caption needs in the font it is drawn in.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refit();

    QString m_text;
    QColor m_colour;
    int m_room = 0;
    QFont m_shown;
    QSize m_size;  // sizeHint(), measured as the caption is fitted
    bool m_holdFit = false;  // a font change fits nothing while set
    bool m_sized = false;  // given its font and room once
};

// A picture stretched to fill its box. A file that is missing or holds no
// picture leaves the box empty (transparent), so what lies under it shows.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent);

    // Reads the file anew (within kMaxPictureBytes); returns whether it held
    // a picture.
    bool load(const QString& path);
    void setPicture(const QImage& picture);
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

// A horizontal line one pixel high, filling its box.
class LineItem : public QWidget {
    Q_OBJECT
public:
    LineItem(QColor colour, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};

// A frame with an etched border and a caption, painted in its back colour.
class InfoFrame : public QWidget {
    Q_OBJECT
public:
    InfoFrame(const QString& caption, QColor back, QWidget* parent);

    QString caption() const { return m_caption; }
    QColor back() const { return m_back; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    QColor m_back;
};

// A click as the pupil means it: the left button pressed over a widget and
// released over it again.
class ClickTracker {
public:
    void press(const QMouseEvent* event);
    // True when this release completes a click inside `area`.
    bool release(const QMouseEvent* event, const QRect& area);

private:
    bool m_pressed = false;
};

// A borderless, read-only text box that reports a click: a press and a
// release of the left button over it.
class ClickTextBox : public QLineEdit {
    Q_OBJECT
public:
    explicit ClickTextBox(const QString& text, QWidget* parent);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    ClickTracker m_click;
};

// A button drawn flat in its own colour, as the machine's buttons are (the
// style's gradient would turn the dark red into a pale one): pressed it is
// darker with a heavier edge, and with the focus its edge is light yellow.
class FlatButton : public QPushButton {
    Q_OBJECT
public:
    FlatButton(const QString& text, QColor back, QWidget* parent);

    QColor textColour() const { return m_text; }
    void setTextColour(QColor colour)
    {
        m_text = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_back;
    QColor m_text{Qt::black};
};

// The input slider. Besides QSlider::valueChanged (the value moved, by mouse
// or keyboard) it reports a click (a press and a release of the left button
// over it) and every movement of the mouse over it, button held or not.
class InputSlider : public QSlider {
    Q_OBJECT
public:
    explicit InputSlider(QWidget* parent);

    // A mouse button went down on the slider and is not yet released: the
    // value it moves is on its way to a click.
    bool mouseHeld() const { return m_mouseHeld; }
    // The scale the drawing is laid out at: larger, the handle, the groove
    // and the ticks grow with it, never smaller than the style's own.
    void setScale(double scale);

signals:
    void clicked();
    void mouseMoved();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    class ScaledStyle;
    ClickTracker m_click;
    bool m_mouseHeld = false;
    ScaledStyle* m_style = nullptr;
};

// An editable drop-down box whose text is free, with a fixed list to pick
// from. It tells apart the two things a pupil does with it:
//   picked()  an entry was chosen from the list, with the mouse or the keys,
//             or typed in full and confirmed with Return;
//   edited()  the pupil changed the text by typing (or cutting, pasting).
// A text the program sets with showText() raises neither.
//
// A click anywhere on the box opens its list: the pupil means to choose,
// and a text cursor would only invite typing. Typing goes on by keyboard
// once the box has the focus. Alt with a key is always a command for the
// menus, never a letter for the box.
class TextCombo : public QComboBox {
    Q_OBJECT
public:
    TextCombo(const QStringList& entries, const QString& text, QWidget* parent);

    // Sets the text without raising any event; the current list entry
    // follows it (none when no entry has exactly this text).
    void showText(const QString& text);
    void setBackColour(QColor colour);
    void setTextColour(QColor colour);
    // A text that is no entry of the list is shown as not chosen: slanted.
    void setUnlisted(bool unlisted);
    bool unlisted() const { return m_unlisted; }
    // The scale the drawing is laid out at: the arrow grows with it as the
    // text does, its button never narrower than the style's own.
    void setScale(double scale);

signals:
    void picked();
    void edited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    class ScaledStyle;

    void syncEntryToText();
    void applySlant();
    void openListFrom(const QMouseEvent* event);
    // The text cursor blinks in the box only while the pupil may type
    // there: from a key or a Tab into it, not after the mouse opened the list.
    void showCaret(bool shown);

    bool m_typed = false;  // the text was typed since it was last picked or shown
    QPoint m_clickAt;  // where the click that opened the list was, on the screen
    QElapsedTimer m_clickOpened;
    bool m_unlisted = false;
    ScaledStyle* m_style = nullptr;
};

}  // namespace rz47
