// The word balloon beside Bix: a rounded, cream-coloured bubble with a tail
// towards the character, sized once for the whole text and filled in as the
// words are said.
#pragma once

#include <QFont>
#include <QPainterPath>
#include <QString>
#include <QWidget>

#include "tutor/standing_place.h"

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
    // Its lines at most `textWidth` wide (kTextWidth until told).
    void setTextWidth(int textWidth);
    // At `place` (tutor/standing_place.h) beside the character standing in
    // `character`, its tail towards him.
    void placeBeside(const QRect& character, const tutor::BalloonPlace& place);

    // The box the balloon takes for `words` in `font` with lines at most
    // `textWidth` wide, whichever side of him it opens on.
    static QSize boxFor(const QFont& font, const QString& words, int textWidth);

    const QString& words() const { return m_words; }
    const QString& shown() const { return m_shown; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    enum class Tail { down, up, left, right };
    void reshape();

    QString m_words;
    QString m_shown;
    QRect m_textRect;
    Tail m_tail = Tail::left;  // left: the balloon is at the character's right
    int m_tailAt = 40;  // along the edge the tail leaves from
    int m_textWidth = kTextWidth;
    QPainterPath m_shape;
};

QFont balloonFont(const QString& family, int points);

}  // namespace rz47
