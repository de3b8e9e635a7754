// Draws the machine's own media and writes them into the folder named on the
// command line: the eight lamp pictures, the lamps' starting stars, the
// info panel's drawing, a gear movie for each row of the gear table
// (model/gear_table.h) and the program's icon.
//
// Everything is drawn from code with QPainter, at several times its final
// size and then scaled down, which gives smooth edges even in pictures of a
// few dozen pixels. No text is drawn, so no display or font is needed.

#include "gif_writer.h"
#include "model/gear_table.h"

#include <QColor>
#include <QConicalGradient>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgRenderer>
#include <QTextStream>
#include <QtMath>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

using rz47media::GifFrame;
using rz47media::GifOptions;
using rz47media::writeGif;

namespace {

constexpr double kPi = std::numbers::pi;

QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage shrink(const QImage& big, int w, int h)
{
    return big.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QColor shade(const QColor& c, double factor)
{
    if (factor >= 1.0) {
        const double t = factor - 1.0;  // towards white
        return QColor::fromRgbF(float(c.redF() + (1 - c.redF()) * t), float(c.greenF() + (1 - c.greenF()) * t),
                                float(c.blueF() + (1 - c.blueF()) * t), c.alphaF());
    }
    return QColor::fromRgbF(float(c.redF() * factor), float(c.greenF() * factor), float(c.blueF() * factor),
                            c.alphaF());
}

// ---------------------------------------------------------------- lamps

struct LampColour {
    const char* roundName;  // the left box's lamp
    const char* facetedName;  // the right box's lamp
    QColor glow;  // the colour when lit
    QColor core;  // the hot centre
};

const LampColour kLampColours[] = {
    {"lucir.gif", "lr.gif", QColor(235, 30, 25), QColor(255, 220, 190)},
    {"luciv.gif", "lv.gif", QColor(40, 220, 60), QColor(225, 255, 200)},
    {"lucib.gif", "lb.gif", QColor(40, 110, 255), QColor(205, 235, 255)},
    {"lucig.gif", "lg.gif", QColor(196, 202, 214), QColor(255, 255, 255)},
};

constexpr int kLampSize = 33;  // the lamp boxes are 495 twips square
// The files hold three times that: the window lays the drawing out at the
// scale that fills the screen and zooms it further, and a lamp stays sharp
// up to three times its box; smaller, it is shrunk smoothly.
constexpr int kLampStored = 3 * kLampSize;
constexpr int kOver = 4;  // supersampling factor

void drawBezel(QPainter& p, const QPainterPath& outer, const QRectF& box)
{
    QLinearGradient metal(box.topLeft(), box.bottomRight());
    metal.setColorAt(0.0, QColor(235, 238, 242));
    metal.setColorAt(0.45, QColor(140, 145, 155));
    metal.setColorAt(1.0, QColor(45, 48, 55));
    p.setPen(QPen(QColor(20, 22, 26), kOver * 1.1));
    p.setBrush(metal);
    p.drawPath(outer);
}

QImage roundLamp(const LampColour& colour)
{
    const double s = kLampSize * kOver;
    QImage big = blank(int(s), int(s));
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(s / 2, s / 2);
    const double outer = s / 2 - kOver * 0.6;
    const double glass = outer - kOver * 3.0;

    QPainterPath ring;
    ring.addEllipse(c, outer, outer);
    drawBezel(p, ring, QRectF(0, 0, s, s));
    // The bezel's inner edge is lit from below, the opposite of its face.
    QLinearGradient lip(QPointF(0, 0), QPointF(s, s));
    lip.setColorAt(0.0, QColor(40, 42, 48));
    lip.setColorAt(1.0, QColor(220, 224, 230));
    p.setPen(Qt::NoPen);
    p.setBrush(lip);
    p.drawEllipse(c, glass + kOver * 1.0, glass + kOver * 1.0);

    QRadialGradient light(c + QPointF(-glass * 0.15, -glass * 0.15), glass * 1.1);
    light.setColorAt(0.0, colour.core);
    light.setColorAt(0.35, shade(colour.glow, 1.25));
    light.setColorAt(0.75, colour.glow);
    light.setColorAt(1.0, shade(colour.glow, 0.55));
    p.setBrush(light);
    p.drawEllipse(c, glass, glass);

    // The reflection of a window on the glass dome.
    QRadialGradient spot(c + QPointF(-glass * 0.35, -glass * 0.42), glass * 0.55);
    spot.setColorAt(0.0, QColor(255, 255, 255, 235));
    spot.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setBrush(spot);
    p.drawEllipse(c + QPointF(-glass * 0.32, -glass * 0.40), glass * 0.50, glass * 0.36);
    p.setBrush(QColor(255, 255, 255, 90));
    p.drawEllipse(c + QPointF(glass * 0.40, glass * 0.45), glass * 0.16, glass * 0.10);
    p.end();
    return shrink(big, kLampStored, kLampStored);
}

QImage facetedLamp(const LampColour& colour)
{
    const double s = kLampSize * kOver;
    QImage big = blank(int(s), int(s));
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(s / 2, s / 2);

    auto polygon = [&c](int corners, double radius, double turn) {
        QPolygonF poly;
        for (int i = 0; i < corners; ++i) {
            const double a = turn + 2 * kPi * i / corners;
            poly << c + QPointF(radius * std::cos(a), radius * std::sin(a));
        }
        return poly;
    };
    const double turn = kPi / 8;  // flat top and bottom
    const QPolygonF rim = polygon(8, s / 2 - kOver * 0.6, turn);
    const QPolygonF girdle = polygon(8, s / 2 - kOver * 3.4, turn);
    const QPolygonF table = polygon(8, s / 2 - kOver * 9.5, turn);

    QPainterPath outer;
    outer.addPolygon(rim);
    outer.closeSubpath();
    drawBezel(p, outer, QRectF(0, 0, s, s));

    // Each facet of the cut stone is lit by how much it faces the light,
    // which comes from the upper left.
    const QPointF toLight(-0.6, -0.8);
    p.setPen(QPen(shade(colour.glow, 0.45), kOver * 0.5));
    for (int i = 0; i < 8; ++i) {
        QPolygonF facet;
        facet << girdle[i] << girdle[(i + 1) % 8] << table[(i + 1) % 8] << table[i];
        const QPointF mid = (girdle[i] + girdle[(i + 1) % 8]) / 2 - c;
        const double len = std::hypot(mid.x(), mid.y());
        const double facing = (mid.x() * toLight.x() + mid.y() * toLight.y()) / len;  // -1..1
        QColor face = facing > 0 ? shade(colour.glow, 1.0 + 0.55 * facing) : shade(colour.glow, 1.0 + 0.5 * facing);
        QLinearGradient g(girdle[i], table[i]);
        g.setColorAt(0.0, shade(face, 0.85));
        g.setColorAt(1.0, face);
        p.setBrush(g);
        p.drawPolygon(facet);
    }
    QRadialGradient heart(c + QPointF(-kOver * 1.5, -kOver * 1.5), s * 0.28);
    heart.setColorAt(0.0, colour.core);
    heart.setColorAt(0.6, shade(colour.glow, 1.3));
    heart.setColorAt(1.0, colour.glow);
    p.setBrush(heart);
    p.drawPolygon(table);

    // A glint on the top-left facet and a sparkle on the table.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 210));
    QPolygonF glint;
    glint << girdle[5] << girdle[6] << (table[6] * 0.7 + girdle[6] * 0.3) << (table[5] * 0.7 + girdle[5] * 0.3);
    p.drawPolygon(glint);
    QPainterPath sparkle;
    const QPointF sp = c + QPointF(-s * 0.09, -s * 0.09);
    const double a = s * 0.11, b = s * 0.025;
    sparkle.moveTo(sp + QPointF(0, -a));
    sparkle.quadTo(sp + QPointF(b, -b), sp + QPointF(a, 0));
    sparkle.quadTo(sp + QPointF(b, b), sp + QPointF(0, a));
    sparkle.quadTo(sp + QPointF(-b, b), sp + QPointF(-a, 0));
    sparkle.quadTo(sp + QPointF(-b, -b), sp + QPointF(0, -a));
    p.drawPath(sparkle);
    p.end();
    return shrink(big, kLampStored, kLampStored);
}

// ---------------------------------------------------------------- stars

QPainterPath star(QPointF centre, double outer, double inner, double turn)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? inner : outer;
        const double a = turn - kPi / 2 + kPi * i / 5;
        const QPointF q = centre + QPointF(r * std::cos(a), r * std::sin(a));
        if (i == 0)
            path.moveTo(q);
        else
            path.lineTo(q);
    }
    path.closeSubpath();
    return path;
}

QImage stars()
{
    const int w = 31, h = 35;
    QImage big = blank(w * kOver, h * kOver);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kOver, kOver);
    const struct {
        double x, y, r, turn;
    } placed[] = {{8.0, 8.6, 7.6, -0.10}, {23.0, 9.6, 7.2, 0.12}, {8.4, 25.4, 7.2, 0.08}, {22.8, 26.0, 7.6, -0.14}};
    for (const auto& s : placed) {
        const QPainterPath shape = star({s.x, s.y}, s.r, s.r * 0.46, s.turn);
        QLinearGradient fill(QPointF(s.x - s.r, s.y - s.r), QPointF(s.x + s.r, s.y + s.r));
        fill.setColorAt(0.0, QColor(150, 200, 255));
        fill.setColorAt(0.45, QColor(40, 110, 245));
        fill.setColorAt(1.0, QColor(15, 45, 170));
        p.setPen(QPen(QColor(8, 16, 55), 1.05, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(fill);
        p.drawPath(shape);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 150));
        p.drawEllipse(QPointF(s.x - s.r * 0.22, s.y - s.r * 0.28), s.r * 0.20, s.r * 0.13);
    }
    p.end();
    return shrink(big, w, h);
}

// ---------------------------------------------------------------- gears

struct Gear {
    QPointF centre;
    int teeth;
    int spokes;
    double phase;  // degrees at rest
    double turnRate;  // degrees turned for each tooth that passes the mesh
    QColor colour;
};

constexpr double kModule = 4.1;  // pitch diameter / teeth, in pixels of the movie

// The outline of a spur gear: flat-bottomed gaps, flanks that taper towards
// a rounded tip, as a cut gear looks from the front.
QPainterPath toothOutline(const Gear& g, double angleDeg)
{
    const double pitch = kModule * g.teeth / 2;
    const double tip = pitch + kModule;
    const double root = pitch - 1.25 * kModule;
    const double step = 2 * kPi / g.teeth;
    // Half a tooth's angular width at root, pitch and tip, in steps.
    const double halfRoot = 0.31, halfPitch = 0.25, halfTip = 0.15;
    const double base = qDegreesToRadians(angleDeg);
    QPolygonF poly;
    auto at = [&g](double r, double a) { return g.centre + QPointF(r * std::cos(a), r * std::sin(a)); };
    constexpr int kFlank = 6, kArc = 4;
    for (int k = 0; k < g.teeth; ++k) {
        const double a = base + k * step;
        for (int i = 0; i <= kArc; ++i)  // root of the gap before this tooth
            poly << at(root, a - step / 2 + (step / 2 - halfRoot * step) * i / kArc);
        for (int side : {-1, 1}) {
            for (int i = 0; i <= kFlank; ++i) {
                const int j = side < 0 ? i : kFlank - i;
                const double t = double(j) / kFlank;  // 0 at root, 1 at tip
                const double r = root + (tip - root) * t;
                // Quadratic through root, pitch and tip half-widths.
                const double tp = (pitch - root) / (tip - root);
                const double w = halfRoot * (t - tp) * (t - 1) / (tp) + halfPitch * t * (t - 1) / (tp * (tp - 1)) +
                                 halfTip * t * (t - tp) / (1 - tp);
                poly << at(r, a + side * w * step);
            }
            if (side < 0)
                for (int i = 1; i < kArc; ++i)
                    poly << at(tip, a - halfTip * step + 2 * halfTip * step * i / kArc);
        }
        for (int i = 0; i <= kArc; ++i)
            poly << at(root, a + halfRoot * step + (step / 2 - halfRoot * step) * i / kArc);
    }
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    return path;
}

QPainterPath lighteningHoles(const Gear& g, double angleDeg, double inner, double outer)
{
    QPainterPath holes;
    const double gap = 360.0 / g.spokes;
    const double spokeHalfWidth = kModule * 0.9;
    for (int k = 0; k < g.spokes; ++k) {
        const double mid = angleDeg + gap / 2 + k * gap;
        // Trim each opening's sides by the spoke's half width at each radius.
        const double trimIn = qRadiansToDegrees(std::asin(std::min(1.0, spokeHalfWidth / inner)));
        const double trimOut = qRadiansToDegrees(std::asin(std::min(1.0, spokeHalfWidth / outer)));
        QPainterPath hole;
        const QRectF outerBox(g.centre - QPointF(outer, outer), QSizeF(2 * outer, 2 * outer));
        const QRectF innerBox(g.centre - QPointF(inner, inner), QSizeF(2 * inner, 2 * inner));
        const double a0 = mid - gap / 2 + trimOut, a1 = mid + gap / 2 - trimOut;
        const double b0 = mid - gap / 2 + trimIn, b1 = mid + gap / 2 - trimIn;
        // QPainterPath angles run counter-clockwise; ours run clockwise on screen.
        hole.arcMoveTo(outerBox, -a0);
        hole.arcTo(outerBox, -a0, -(a1 - a0));
        hole.arcTo(innerBox, -b1, b1 - b0);
        hole.closeSubpath();
        holes.addPath(hole);
    }
    return holes;
}

void drawGear(QPainter& p, const Gear& g, double angleDeg)
{
    const double pitch = kModule * g.teeth / 2;
    const double root = pitch - 1.25 * kModule;
    const double webOuter = root - kModule * 1.1;
    const double hub = std::max(kModule * 1.6, pitch * 0.3);
    const QPainterPath teeth = toothOutline(g, angleDeg);
    const double holesInner = hub + kModule * 0.9, holesOuter = webOuter - kModule * 0.8;
    QPainterPath holes;
    if (holesOuter - holesInner >= 1.5 * kModule) {
        holes = lighteningHoles(g, angleDeg, holesInner, holesOuter);
    } else {
        // Too little web for spokes: a ring of round holes instead.
        const double ring = (hub + webOuter) / 2, radius = (webOuter - hub) / 2 - kModule * 0.3;
        for (int k = 0; k < g.spokes; ++k) {
            const double a = qDegreesToRadians(angleDeg + (k + 0.5) * 360.0 / g.spokes);
            holes.addEllipse(g.centre + QPointF(std::cos(a), std::sin(a)) * ring, radius, radius);
        }
    }
    QPainterPath axle;
    axle.addEllipse(g.centre, kModule * 0.95, kModule * 0.95);
    const QPainterPath body = teeth.subtracted(holes).subtracted(axle);
    const QRectF box(g.centre - QPointF(pitch + kModule, pitch + kModule),
                     QSizeF(2 * (pitch + kModule), 2 * (pitch + kModule)));
    const QColor c = g.colour;

    // Shadow on the screen behind.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawPath(body.translated(2.2, 3.0));

    // The rim with its teeth, lit from the upper left.
    QLinearGradient face(box.topLeft(), box.bottomRight());
    face.setColorAt(0.0, shade(c, 1.45));
    face.setColorAt(0.5, c);
    face.setColorAt(1.0, shade(c, 0.45));
    p.setBrush(face);
    p.setPen(QPen(shade(c, 0.3), 0.9));
    p.drawPath(body);

    // The web sits a step lower than the rim: darker, with a lit lower edge
    // and a shadowed upper one.
    QPainterPath webDisc;
    webDisc.addEllipse(g.centre, webOuter, webOuter);
    const QPainterPath web = webDisc.subtracted(holes).subtracted(axle);
    QLinearGradient webFace(box.topLeft(), box.bottomRight());
    webFace.setColorAt(0.0, shade(c, 1.1));
    webFace.setColorAt(1.0, shade(c, 0.38));
    p.setBrush(webFace);
    QLinearGradient step(box.topLeft(), box.bottomRight());
    step.setColorAt(0.0, shade(c, 0.25));
    step.setColorAt(1.0, shade(c, 1.6));
    p.setPen(QPen(QBrush(step), 1.1));
    p.drawPath(web);

    // A brushed-metal sheen, fixed to the light, not to the gear, so it
    // seems to stay put as the teeth pass through it.
    QConicalGradient sheen(g.centre, 50);
    for (int i = 0; i < 4; ++i) {
        sheen.setColorAt(i / 4.0, QColor(255, 255, 255, 0));
        sheen.setColorAt(i / 4.0 + 0.07, QColor(255, 255, 255, i % 2 ? 22 : 48));
        sheen.setColorAt(i / 4.0 + 0.15, QColor(255, 255, 255, 0));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(sheen);
    p.drawPath(body);

    // Hub, bolt heads and axle; the bolts show the turning even at a glance.
    QRadialGradient hubFace(g.centre - QPointF(hub * 0.4, hub * 0.4), hub * 1.6);
    hubFace.setColorAt(0.0, shade(c, 1.7));
    hubFace.setColorAt(0.5, shade(c, 1.05));
    hubFace.setColorAt(1.0, shade(c, 0.4));
    QPainterPath hubDisc;
    hubDisc.addEllipse(g.centre, hub, hub);
    p.setPen(QPen(shade(c, 0.3), 0.8));
    p.setBrush(hubFace);
    p.drawPath(hubDisc.subtracted(axle));
    const int bolts = g.spokes;
    for (int k = 0; k < bolts; ++k) {
        const double a = qDegreesToRadians(angleDeg + k * 360.0 / bolts);
        const QPointF b = g.centre + QPointF(std::cos(a), std::sin(a)) * hub * 0.62;
        QRadialGradient head(b - QPointF(0.5, 0.5), kModule * 0.6);
        head.setColorAt(0.0, QColor(250, 250, 250));
        head.setColorAt(1.0, QColor(90, 92, 98));
        p.setPen(QPen(QColor(20, 20, 24, 200), 0.5));
        p.setBrush(head);
        p.drawEllipse(b, kModule * 0.42, kModule * 0.42);
    }
    QRadialGradient bore(g.centre + QPointF(0.6, 0.6), kModule * 1.1);
    bore.setColorAt(0.0, QColor(70, 74, 82));
    bore.setColorAt(1.0, QColor(10, 10, 12));
    p.setPen(QPen(QColor(0, 0, 0), 0.6));
    p.setBrush(bore);
    p.drawEllipse(g.centre, kModule * 0.95, kModule * 0.95);
}

void drawScreen(QPainter& p, int w, int h)
{
    QRadialGradient glow(QPointF(w * 0.5, h * 0.45), w * 0.75);
    glow.setColorAt(0.0, QColor(46, 50, 56));
    glow.setColorAt(0.6, QColor(26, 28, 32));
    glow.setColorAt(1.0, QColor(9, 10, 12));
    p.fillRect(QRectF(0, 0, w, h), glow);
    // A faint engineer's grid, the way a machine's inspection window is marked.
    p.setPen(QPen(QColor(255, 255, 255, 14), 1));
    for (int x = 12; x < w; x += 16)
        p.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, h));
    for (int y = 8; y < h; y += 16)
        p.drawLine(QPointF(0, y + 0.5), QPointF(w, y + 0.5));
    // A bevel round the window.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0, 0, 0, 200), 2));
    p.drawRect(QRectF(1, 1, w - 2, h - 2));
    p.setPen(QPen(QColor(255, 255, 255, 28), 1));
    p.drawLine(QPointF(2.5, h - 2.5), QPointF(w - 2.5, h - 2.5));
    p.drawLine(QPointF(w - 2.5, 2.5), QPointF(w - 2.5, h - 2.5));
}

// The three gears of a gear colour's movie, the big one first, as its row of
// the gear table gives them.
struct MovieColour {
    QColor big, middle, small;
};

QColor qColour(rz47::Rgb c) { return QColor(c.r, c.g, c.b); }

MovieColour movieColour(const rz47::GearRow& row)
{
    return {qColour(row.movieGears[0]), qColour(row.movieGears[1]), qColour(row.movieGears[2])};
}

constexpr int kMovieWidth = 217, kMovieHeight = 161;  // 3255 × 2415 twips
constexpr int kMovieFrames = 24;
constexpr int kFrameDelayCs = 5;
// Teeth that pass each mesh in one loop: a multiple of teeth/spokes of every
// gear, so each gear ends where an identical-looking position begins.
constexpr int kTeethPerLoop = 4;

std::vector<Gear> gearTrain(const MovieColour& colour)
{
    // Three gears in a chain: 24 teeth drive 16, which drive 12.
    std::vector<Gear> gears{
        {{}, 24, 6, 0, 0, colour.big}, {{}, 16, 4, 0, 0, colour.middle}, {{}, 12, 6, 0, 0, colour.small}};
    const double meshAngle[] = {0, -28, 62};  // direction from the previous gear, degrees
    gears[0].centre = QPointF(0, 0);
    gears[0].turnRate = 360.0 / gears[0].teeth;
    for (std::size_t i = 1; i < gears.size(); ++i) {
        Gear& g = gears[i];
        const Gear& prev = gears[i - 1];
        const double distance = kModule * (prev.teeth + g.teeth) / 2;
        const double a = qDegreesToRadians(meshAngle[i]);
        g.centre = prev.centre + QPointF(distance * std::cos(a), distance * std::sin(a));
        // Meshing gears turn the other way, slower by their tooth ratio.
        g.turnRate = -360.0 / g.teeth;
        if (prev.turnRate < 0)
            g.turnRate = -g.turnRate;
        const double prevStep = 360.0 / prev.teeth, step = 360.0 / g.teeth;
        const double prevOffset = std::fmod(meshAngle[i] - prev.phase, prevStep);
        // With a tooth of the previous gear on the line of centres this gear
        // needs a gap facing it; any offset of that tooth is matched by the
        // same arc length turned the other way.
        g.phase = meshAngle[i] + 180.0 + step / 2 + prevOffset * prev.teeth / g.teeth;
    }
    // Centre the train in the movie.
    QRectF bounds;
    for (const Gear& g : gears) {
        const double r = kModule * (g.teeth / 2.0 + 1);
        bounds = bounds.united(QRectF(g.centre - QPointF(r, r), QSizeF(2 * r, 2 * r)));
    }
    const QPointF shift = QPointF(kMovieWidth / 2.0, kMovieHeight / 2.0) - bounds.center();
    for (Gear& g : gears)
        g.centre += shift;
    return gears;
}

QImage movieFrame(const std::vector<Gear>& gears, double teethPassed)
{
    QImage frame(kMovieWidth, kMovieHeight, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&frame);
    p.setRenderHint(QPainter::Antialiasing);
    drawScreen(p, kMovieWidth, kMovieHeight);
    for (const Gear& g : gears)
        drawGear(p, g, g.phase + g.turnRate * teethPassed);
    p.end();
    return frame;
}

std::vector<GifFrame> gearMovie(const MovieColour& colour)
{
    const std::vector<Gear> gears = gearTrain(colour);
    std::vector<GifFrame> frames;
    // Frame 1 is the train at rest; each following frame moves it on by an
    // equal step, and the frame after the last would be frame 1 again.
    for (int f = 0; f < kMovieFrames; ++f)
        frames.push_back({movieFrame(gears, double(kTeethPerLoop) * f / kMovieFrames), kFrameDelayCs});
    return frames;
}

// ---------------------------------------------------------------- machine drawing

// The machine as a drawing, in a 100 × 74 space: a light-blue box on legs,
// an outlet on each side, a window with a gear and two lamps on its front.
QString machineSvg()
{
    Gear g{{50, 29}, 10, 5, 9, 0, QColor()};
    QString gear;
    QTextStream d(&gear);
    // Same tooth shape as the movies', scaled down to fit the window.
    const QPainterPath outline =
        QTransform().translate(50, 29).scale(0.36, 0.36).translate(-50, -29).map(toothOutline(g, 9));
    for (int i = 0; i < outline.elementCount(); ++i) {
        const auto e = outline.elementAt(i);
        d << (e.isMoveTo() ? "M" : "L") << QString::number(e.x, 'f', 2) << ' ' << QString::number(e.y, 'f', 2) << ' ';
    }
    d << 'Z';
    return QStringLiteral(
               R"svg(<defs>
  <linearGradient id="box" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#e4f7ff"/><stop offset="0.5" stop-color="#a9dcf7"/><stop offset="1" stop-color="#6bb4e0"/>
  </linearGradient>
  <linearGradient id="pipe" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#f2f4f7"/><stop offset="0.45" stop-color="#a7adb6"/><stop offset="1" stop-color="#4c525c"/>
  </linearGradient>
  <linearGradient id="leg" x1="0" y1="0" x2="1" y2="0">
    <stop offset="0" stop-color="#5b7897"/><stop offset="0.5" stop-color="#33506e"/><stop offset="1" stop-color="#1d3047"/>
  </linearGradient>
  <radialGradient id="window" cx="0.45" cy="0.4" r="0.7">
    <stop offset="0" stop-color="#3a3f47"/><stop offset="1" stop-color="#0c0d10"/>
  </radialGradient>
  <radialGradient id="lampR" cx="0.4" cy="0.35" r="0.6">
    <stop offset="0" stop-color="#ffe0d0"/><stop offset="0.6" stop-color="#f02a1e"/><stop offset="1" stop-color="#8a0c08"/>
  </radialGradient>
  <radialGradient id="lampG" cx="0.4" cy="0.35" r="0.6">
    <stop offset="0" stop-color="#e6ffd8"/><stop offset="0.6" stop-color="#2fd84a"/><stop offset="1" stop-color="#0d6a1c"/>
  </radialGradient>
  <linearGradient id="gear" x1="0" y1="0" x2="1" y2="1">
    <stop offset="0" stop-color="#ffd07a"/><stop offset="0.5" stop-color="#e89a1c"/><stop offset="1" stop-color="#8a5208"/>
  </linearGradient>
</defs>
<g stroke="#17324f" stroke-width="1.2" stroke-linejoin="round">
  <rect x="27" y="48" width="7" height="15" fill="url(#leg)"/>
  <rect x="66" y="48" width="7" height="15" fill="url(#leg)"/>
  <rect x="23" y="61.5" width="15" height="4" rx="1.5" fill="url(#leg)"/>
  <rect x="62" y="61.5" width="15" height="4" rx="1.5" fill="url(#leg)"/>
  <rect x="9" y="23" width="14" height="9" fill="url(#pipe)"/>
  <rect x="5" y="19.5" width="5" height="16" rx="1.5" fill="url(#pipe)"/>
  <rect x="77" y="23" width="14" height="9" fill="url(#pipe)"/>
  <rect x="90" y="19.5" width="5" height="16" rx="1.5" fill="url(#pipe)"/>
  <rect x="22" y="10" width="56" height="40" rx="5" fill="url(#box)"/>
  <rect x="37" y="16" width="26" height="26" rx="3" fill="url(#window)" stroke="#0e2238"/>
  <path d=")svg") +
           gear + QStringLiteral(R"svg(" fill="url(#gear)" stroke="#3a2204" stroke-width="0.6"/>
  <circle cx="50" cy="29" r="1.6" fill="#222" stroke="none"/>
  <circle cx="29" cy="42" r="3" fill="url(#lampR)" stroke="#2a0505" stroke-width="0.8"/>
  <circle cx="71" cy="42" r="3" fill="url(#lampG)" stroke="#052a0a" stroke-width="0.8"/>
</g>
<path d="M25 13.5 Q25 12 27 12 L73 12" fill="none" stroke="#ffffff" stroke-opacity="0.8" stroke-width="1.4" stroke-linecap="round"/>
)svg");
}

QString infoPictureSvg()
{
    return QStringLiteral(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="74" viewBox="0 0 100 74">
<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">
  <stop offset="0" stop-color="#1c5fd6"/><stop offset="1" stop-color="#ffffff"/>
</linearGradient></defs>
<rect width="100" height="74" fill="url(#sky)"/>
)svg") + machineSvg() +
           QStringLiteral("</svg>\n");
}

QString iconSvg()
{
    return QStringLiteral(R"svg(<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">
<defs>
  <linearGradient id="tile" x1="0" y1="0" x2="0" y2="1">
    <stop offset="0" stop-color="#e0352a"/><stop offset="1" stop-color="#7a0a06"/>
  </linearGradient>
</defs>
<rect x="8" y="8" width="240" height="240" rx="46" fill="url(#tile)"/>
<rect x="8" y="8" width="240" height="240" rx="46" fill="none" stroke="#3d0402" stroke-width="4"/>
<path d="M40 22 H216 Q234 22 234 40" fill="none" stroke="#ffffff" stroke-opacity="0.35" stroke-width="5" stroke-linecap="round"/>
<g transform="translate(13 44) scale(2.3)">
)svg") + machineSvg() +
           QStringLiteral("</g>\n</svg>\n");
}

QImage renderSvg(const QString& svg, int w, int h, int over)
{
    QSvgRenderer renderer(svg.toUtf8());
    if (!renderer.isValid())
        return {};
    QImage big = blank(w * over, h * over);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p);
    p.end();
    return over == 1 ? big : shrink(big, w, h);
}

// ---------------------------------------------------------------- output

bool writeText(const QString& path, const QString& text)
{
    QFile file(path + QStringLiteral(".part"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    const bool ok = file.write(bytes) == bytes.size() && file.flush();
    file.close();
    QFile::remove(path);
    return ok && QFile::rename(file.fileName(), path);
}

bool writePng(const QString& path, const QImage& image)
{
    const QString part = path + QStringLiteral(".part");
    if (image.isNull() || !image.save(part, "PNG"))
        return false;
    QFile::remove(path);
    return QFile::rename(part, path);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QFile::decodeName(argv[1]) + QLatin1Char('/');
    int failures = 0;
    auto check = [&failures](bool ok, const QString& name, const QString& why = {}) {
        if (!ok) {
            std::fprintf(stderr, "rz47-make-media: %s: %s\n", qPrintable(name),
                         qPrintable(why.isEmpty() ? QStringLiteral("failed") : why));
            ++failures;
        }
    };
    auto still = [&](const QString& name, const QImage& image, bool transparent) {
        GifOptions options;
        options.transparent = transparent;
        // Lamps and stars sit on the black frames of the output boxes.
        options.matte = qRgb(16, 16, 18);
        QString error;
        check(!image.isNull() && writeGif(folder + name, {{image, 0}}, options, &error), name, error);
    };

    for (const LampColour& lamp : kLampColours) {
        still(QString::fromLatin1(lamp.roundName), roundLamp(lamp), true);
        still(QString::fromLatin1(lamp.facetedName), facetedLamp(lamp), true);
    }
    still(QStringLiteral("stelle.gif"), stars(), true);
    still(QStringLiteral("image9.gif"), renderSvg(infoPictureSvg(), 50, 37, kOver), false);

    for (const rz47::GearRow& row : rz47::kGears) {
        GifOptions options;
        options.loop = true;
        QString error;
        const QString name = QString::fromLatin1(row.movie.data(), static_cast<qsizetype>(row.movie.size()));
        check(writeGif(folder + name, gearMovie(movieColour(row)), options, &error), name, error);
    }

    check(writeText(folder + QStringLiteral("rz47.svg"), iconSvg()), QStringLiteral("rz47.svg"));
    check(writePng(folder + QStringLiteral("rz47.png"), renderSvg(iconSvg(), 256, 256, 2)), QStringLiteral("rz47.png"));
    return failures == 0 ? 0 : 1;
}
