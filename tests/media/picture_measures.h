// Small measures of pictures that the media tests compare: how colourful a
// picture is and which way its colour leans.
#pragma once

#include <QColor>
#include <QImage>

#include <cmath>
#include <numbers>

namespace rz47test {

struct HueMeasure {
    double hue = -1;  // mean hue in degrees of the colourful pixels; -1 if none
    double colourful = 0;  // share of opaque pixels that are colourful
};

// Pixels that are both bright enough and saturated enough to have a
// recognisable colour; the mean hue is taken on the colour circle.
inline HueMeasure measureHue(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    double sx = 0, sy = 0;
    long colourful = 0, opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = QColor::fromRgba(image.pixel(x, y));
            if (c.alpha() < 128)
                continue;
            ++opaque;
            if (c.hsvSaturation() < 90 || c.value() < 70)
                continue;
            ++colourful;
            const double a = c.hsvHueF() * 2 * std::numbers::pi;
            sx += std::cos(a);
            sy += std::sin(a);
        }
    HueMeasure m;
    if (opaque > 0)
        m.colourful = double(colourful) / opaque;
    if (colourful > 0) {
        m.hue = std::atan2(sy, sx) * 180 / std::numbers::pi;
        if (m.hue < 0)
            m.hue += 360;
    }
    return m;
}

// Distance between two hues on the colour circle, 0..180.
inline double hueDistance(double a, double b)
{
    const double d = std::fmod(std::fabs(a - b), 360.0);
    return d > 180 ? 360 - d : d;
}

// Mean absolute difference of two same-sized pictures, per channel, 0..255.
inline double meanDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    if (x.size() != y.size() || x.isNull())
        return -1;
    double sum = 0;
    for (int j = 0; j < x.height(); ++j)
        for (int i = 0; i < x.width(); ++i) {
            const QRgb p = x.pixel(i, j), q = y.pixel(i, j);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) +
                   std::abs(qAlpha(p) - qAlpha(q));
        }
    return sum / (4.0 * x.width() * x.height());
}

}  // namespace rz47test
