// The word balloon beside Bix: a rounded, cream-coloured bubble with a tail
// towards the character, sized once for the whole text and filled in as the
// words are said.
#pragma once

#include <QFont>
#include <QPainterPath>
#include <QString>
#include <QWidget>

namespace rz47 {

class BalloonWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTextWidth = 230;

    explicit BalloonWindow(QWidget* parent = nullptr);

    void setBalloonFont(const QFont& font);
    // The whole text, for the balloon's size, and the part of it said so far.
    void setWords(const QString& words);
    void setShown(const QString& shown);
    // Above the character's rectangle when there is room on its screen,
    // otherwise below it; kept inside the screen.
    void placeBeside(const QRect& character, const QRect& screen);
    // To the right of the character, inside `room`, its lines as wide as
    // the room allows, so the balloon stays low.
    void placeRightOf(const QRect& character, const QRect& room);

    // The size of the balloon placeRightOf() opens for `words` in `font`
    // with lines at most `textWidth` wide.
    static QSize sizeBeside(const QFont& font, const QString& words, int textWidth);

    const QString& words() const { return m_words; }
    const QString& shown() const { return m_shown; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    enum class Tail { down, up, left };
    void reshape();

    QString m_words;
    QString m_shown;
    QRect m_textRect;
    Tail m_tail = Tail::down;  // down: the balloon is above the character
    int m_tailAt = 40;  // along the edge the tail leaves from
    int m_textWidth = kTextWidth;
    QPainterPath m_shape;
};

QFont balloonFont(const QString& family, int points);

}  // namespace rz47
