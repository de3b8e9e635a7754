// Bix is a friendly blue-turquoise genie: big eyes, a golden waistcoat over a
// magenta sash, a dark top-knot with a golden ring, and a tail of puffy smoke
// instead of legs. Every frame is one pose of the same drawing, so the
// animations are lists of poses; all shapes are opaque with a dark outline
// so the figure reads well on any background and its outline can serve as
// the window's shape where the desktop has no transparency.
#include "media/genie_art.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace rz47::tutor {

namespace {

// The colours are plain C strings because fmt passes them on to %s. kFace also colours the ears,
// the hands and the pointing finger, so changing it changes them together.
constexpr const char* kBody = "#2fb2cf";
constexpr const char* kFace = "#3cc3de";
constexpr const char* kLine = "#124d66";
constexpr const char* kSmoke = "#63d3df";
constexpr const char* kSmokeLight = "#a4eef2";
constexpr const char* kGold = "#f5bb3c";
constexpr const char* kGoldDark = "#a8740f";
constexpr const char* kSash = "#d8336f";
constexpr const char* kHair = "#1c2542";
constexpr double kPi = 3.14159265358979323846;

// A point in the units of the SVG viewBox, where y grows downwards, so a smaller y is higher up.
struct Pt {
    double x = 0, y = 0;
};

// The poses fill this by position, so the order shoulder, elbow, hand, pointing must stay. The
// elbow and the hand of a pointing arm must not coincide, because arm() divides by the distance
// between them.
struct Arm {
    Pt shoulder, elbow, hand;
    bool pointing = false;
};

enum class Eyes { open, closed, happy };
enum class Mouth { smile, closed, mid, open, wide, grin };

// The defaults are the calm figure with both hands at the waist. A pose sets only what differs,
// often starting from a copy of a similar pose, so changing a default changes every pose that
// leaves it alone.
struct Pose {
    double dy = 0;  // the whole figure floats up and down
    double tailPhase = 0;  // the smoke sways
    Arm left{{55, 86}, {40, 106}, {56, 121}};  // the viewer's left
    Arm right{{105, 86}, {120, 106}, {104, 121}};
    Eyes eyes = Eyes::open;
    // Shifts both pupils, and has an effect only while the eyes are open.
    double lookX = 0, lookY = 0;
    bool browsUp = false;
    Mouth mouth = Mouth::smile;
    int sparkles = 0;  // 0 none, 1 small, 2 big
    // In radians. Zero is a real angle, the first thinking frame uses it, so "none" has to be a
    // negative number.
    double orbit = -1;  // angle of the thinking sparkles, or none
    bool attention = false;  // motion marks by the raised hand
    double scale = 1;  // grows out of the smoke when appearing
    double cloud = 0;  // size of the puff of smoke, 0 for none
};

// Formats one piece of SVG. A piece must stay within 511 characters, since snprintf cuts off the
// rest, and the arguments must match the format exactly: a double for %.1f, a C string for %s.
std::string fmt(const char* format, auto... args)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, format, args...);
    return buffer;
}

void tail(std::string& svg, const Pose& p)
{
    // Puffs from the tip (small, at the bottom) up to the waist (large), so the
    // larger ones overlap the smaller; they step from side to side like smoke
    // curling up out of a lamp, and the whole tail sways.
    constexpr int kPuffs = 7;
    // SVG paints later shapes over earlier ones, so counting down puts the puff at the waist on
    // top.
    for (int i = kPuffs - 1; i >= 0; --i) {
        // The cast keeps this from being an integer division: the middle puff, i = 3, gets 0.5
        // instead of 0.
        const double t = double(i) / (kPuffs - 1);  // 0 at the waist, 1 at the tip
        // 26 at the waist, 16 in the middle and 6 at the tip.
        const double r = 20 * (1 - t) + 6;
        // Even puffs step right and odd ones left. The waist puff moves 4.7 to the right, the
        // middle one 6.5 to the left.
        const double side = (i % 2 ? 1 : -1) * r * 0.45 * (0.4 + t);
        // The sway is multiplied by t, so it vanishes at the waist and the tail stays joined to
        // the body while its tip swings up to 14 units either way.
        const double x = 80 + 14 * t * std::sin(t * 3.0 + p.tailPhase) + 10 * t * t + side;
        const double y = 124 + 58 * t + 4 * t * t;
        svg += fmt(R"(<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s" stroke="%s" stroke-width="2"/>)", x, y, r, kSmoke,
                   kLine);
        svg +=
            fmt(R"(<circle cx="%.1f" cy="%.1f" r="%.1f" fill="%s"/>)", x - r * 0.28, y - r * 0.3, r * 0.4, kSmokeLight);
    }
    // The curl at the very tip.
    const double tipX = 80 + 14 * std::sin(3.0 + p.tailPhase) + 10;
    // The curl follows the same sway as the last puff, the x formula above with t = 1 and no side
    // step. It is stroked twice, wide and dark and then narrow and light, which leaves a dark edge
    // on both sides.
    svg += fmt(
        R"(<path d="M%.1f,188 q7,6 12,-2 q3,-7 -4,-8" stroke="%s" stroke-width="5" fill="none" stroke-linecap="round"/>)",
        tipX - 2, kLine);
    svg += fmt(
        R"(<path d="M%.1f,188 q7,6 12,-2 q3,-7 -4,-8" stroke="%s" stroke-width="2.4" fill="none" stroke-linecap="round"/>)",
        tipX - 2, kSmoke);
}

// Takes no pose: the torso is the same in every frame and moves only with the group that draw()
// puts around it. The sash comes last to cover the lower ends of the waistcoat.
void torso(std::string& svg)
{
    svg += fmt(
        R"(<path d="M58,132 C56,112 50,96 52,86 Q54,78 66,77 L94,77 Q106,78 108,86 C110,96 104,112 102,132 Z" fill="%s" stroke="%s" stroke-width="2"/>)",
        kBody, kLine);
    // Waistcoat: two golden panels leaving the chest open in a V.
    const char* panel = R"(<path d="%s" fill="%s" stroke="%s" stroke-width="1.8"/>)";
    svg += fmt(panel, "M53,86 Q55,78 66,77 L71,77 L78,112 L74,129 L59,129 C57,112 51,97 53,86 Z", kGold, kGoldDark);
    // The first panel mirrored about x = 80, each x becoming 160 - x (53 becomes 107). Change both
    // together to keep the figure symmetrical.
    svg +=
        fmt(panel, "M107,86 Q105,78 94,77 L89,77 L82,112 L86,129 L101,129 C103,112 109,97 107,86 Z", kGold, kGoldDark);
    svg += fmt(R"(<path d="M69,81 L75,111 M91,81 L85,111" stroke="%s" stroke-width="1.6" fill="none"/>)", kSash);
    // The buttons move right by 2 for each 10 down, at x = 73, 75 and 77, to follow the slanting
    // edge of the panel.
    for (double y : {95.0, 105.0, 115.0})
        svg += fmt(R"(<circle cx="%.1f" cy="%.1f" r="1.9" fill="%s"/>)", 73 + (y - 95) * 0.2, y, kGoldDark);
    // Sash at the waist, knotted at the side.
    svg +=
        fmt(R"(<path d="M58,121 Q80,127 102,121 L103,132 Q80,138 57,132 Z" fill="%s" stroke="%s" stroke-width="1.8"/>)",
            kSash, kLine);
    svg += fmt(
        R"(<path d="M98,127 L108,142 L101,141 Z M98,127 L112,134 L106,138 Z" fill="%s" stroke="%s" stroke-width="1.4"/>)",
        kSash, kLine);
}

// Closed and happy eyes are single strokes that return before the white and the pupil are drawn.
// The closed lid has its middle control point below its ends and sags; the happy one has it above
// and arches.
void eye(std::string& svg, double cx, const Pose& p)
{
    const double cy = 46;
    switch (p.eyes) {
    case Eyes::closed:
        svg += fmt(
            R"(<path d="M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f" stroke="%s" stroke-width="2.4" fill="none" stroke-linecap="round"/>)",
            cx - 7, cy + 1, cx, cy + 6, cx + 7, cy + 1, kLine);
        return;
    case Eyes::happy:
        svg += fmt(
            R"(<path d="M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f" stroke="%s" stroke-width="2.6" fill="none" stroke-linecap="round"/>)",
            cx - 7, cy + 3, cx, cy - 6, cx + 7, cy + 3, kLine);
        return;
    case Eyes::open: break;
    }
    svg += fmt(R"(<ellipse cx="%.1f" cy="%.1f" rx="7.6" ry="9.6" fill="#ffffff" stroke="%s" stroke-width="1.8"/>)", cx,
               cy, kLine);
    // The pupil has radius 4.6 in a white 7.6 wide to each side, so lookX has to stay within about
    // 3 either way. Pointing uses 2.8, close to that limit.
    const double px = cx + p.lookX, py = cy + 1 + p.lookY;
    svg += fmt(R"(<circle cx="%.1f" cy="%.1f" r="4.6" fill="#1d2145"/>)", px, py);
    svg += fmt(R"(<circle cx="%.1f" cy="%.1f" r="1.7" fill="#ffffff"/>)", px - 1.6, py - 1.9);
}

// The neck and the ears are drawn before the round face, which hides their inner ends. The
// features follow on top of it.
void head(std::string& svg, const Pose& p)
{
    svg +=
        fmt(R"(<rect x="73" y="68" width="14" height="12" fill="%s" stroke="%s" stroke-width="1.6"/>)", kBody, kLine);
    // Pointed ears, the right one with a golden ring.
    svg += fmt(
        R"(<path d="M56,44 L42,34 L57,58 Z M104,44 L118,34 L103,58 Z" fill="%s" stroke="%s" stroke-width="1.8" stroke-linejoin="round"/>)",
        kFace, kLine);
    svg += fmt(R"(<circle cx="108" cy="60" r="3.2" fill="none" stroke="%s" stroke-width="2"/>)", kGold);
    svg += fmt(R"(<circle cx="80" cy="47" r="27" fill="%s" stroke="%s" stroke-width="2"/>)", kFace, kLine);
    // Top-knot with its golden band.
    svg += fmt(
        R"(<path d="M80,22 C70,20 72,6 80,8 C88,6 92,16 85,20 C90,14 96,10 98,6 C99,14 92,22 80,22 Z" fill="%s" stroke="%s" stroke-width="1.4"/>)",
        kHair, kLine);
    svg += fmt(R"(<rect x="74" y="19" width="12" height="5" rx="2" fill="%s" stroke="%s" stroke-width="1.2"/>)", kGold,
               kGoldDark);
    // Brows.
    const double b = p.browsUp ? -4 : 0;
    svg += fmt(
        R"(<path d="M63,%.1f Q70,%.1f 76,%.1f M84,%.1f Q90,%.1f 97,%.1f" stroke="%s" stroke-width="2.4" fill="none" stroke-linecap="round"/>)",
        33 + b, 29 + b, 33 + b, 33 + b, 29 + b, 33 + b, kHair);
    eye(svg, 70, p);
    eye(svg, 90, p);
    svg +=
        R"(<ellipse cx="62" cy="59" rx="4.6" ry="2.6" fill="#f39ac0"/><ellipse cx="98" cy="59" rx="4.6" ry="2.6" fill="#f39ac0"/>)";
    svg += fmt(R"(<path d="M78,55 Q80,58 82,55" stroke="%s" stroke-width="1.6" fill="none" stroke-linecap="round"/>)",
               kLine);

    // Takes the left corner, the control height of the lower lip, the right corner, that of the
    // upper lip, and the left corner again to close the shape. A curve reaches halfway to its
    // control point: for Mouth::mid the lower lip lies at (61 + 68) / 2 = 64.5 and the upper at
    // 62, a gap of 2.5. Mouth::open gives 4 and Mouth::wide 7.
    const char* open =
        R"(<path d="M%.1f,61 Q80,%.1f %.1f,61 Q80,%.1f %.1f,61 Z" fill="#7b1e3e" stroke="%s" stroke-width="1.6"/>)";
    switch (p.mouth) {
    case Mouth::smile:
        svg +=
            fmt(R"(<path d="M70,61 Q80,69 90,61" stroke="%s" stroke-width="2.2" fill="none" stroke-linecap="round"/>)",
                kLine);
        break;
    case Mouth::closed:
        svg +=
            fmt(R"(<path d="M72,62 Q80,66 88,62" stroke="%s" stroke-width="2.2" fill="none" stroke-linecap="round"/>)",
                kLine);
        break;
    // The coordinates are written as 73.0 and not 73 because they reach snprintf as variable
    // arguments, where an int for %.1f is undefined behaviour.
    case Mouth::mid: svg += fmt(open, 73.0, 68.0, 87.0, 63.0, 73.0, kLine); break;
    case Mouth::open:
        svg += fmt(open, 71.0, 72.0, 89.0, 64.0, 71.0, kLine);
        svg += R"(<ellipse cx="80" cy="68.5" rx="4" ry="1.8" fill="#f06a8c"/>)";
        break;
    case Mouth::wide:
    case Mouth::grin:
        svg += fmt(open, 68.0, 76.0, 92.0, 62.0, 68.0, kLine);
        svg += R"(<path d="M70,62.5 Q80,66 90,62.5 L89,61.5 Q80,63 71,61.5 Z" fill="#ffffff"/>)";
        svg += R"(<ellipse cx="80" cy="71" rx="5" ry="2.2" fill="#f06a8c"/>)";
        break;
    }
}

void arm(std::string& svg, const Arm& a)
{
    // The same line is stroked 13 wide in the dark colour and then 9 wide in the body colour,
    // leaving an outline of 2 on each side that also runs round the bend of the elbow.
    const auto path =
        fmt("M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f", a.shoulder.x, a.shoulder.y, a.elbow.x, a.elbow.y, a.hand.x, a.hand.y);
    svg += fmt(
        R"(<path d="%s" stroke="%s" stroke-width="13" fill="none" stroke-linecap="round" stroke-linejoin="round"/>)",
        path.c_str(), kLine);
    svg +=
        fmt(R"(<path d="%s" stroke="%s" stroke-width="9" fill="none" stroke-linecap="round" stroke-linejoin="round"/>)",
            path.c_str(), kBody);
    // A golden cuff just before the hand.
    const double cx = a.elbow.x + (a.hand.x - a.elbow.x) * 0.72;
    const double cy = a.elbow.y + (a.hand.y - a.elbow.y) * 0.72;
    svg += fmt(R"(<circle cx="%.1f" cy="%.1f" r="5.4" fill="%s" stroke="%s" stroke-width="1.4"/>)", cx, cy, kGold,
               kGoldDark);
    if (a.pointing) {
        // The finger carries the line of the forearm 10 units past the hand. Pointing from elbow
        // (126, 84) to hand (142, 78) has length 17.1, so the tip lands near (151.4, 74.5).
        const double dx = a.hand.x - a.elbow.x, dy = a.hand.y - a.elbow.y;
        const double len = std::hypot(dx, dy);
        const double fx = a.hand.x + dx / len * 10, fy = a.hand.y + dy / len * 10;
        svg += fmt(R"(<path d="M%.1f,%.1f L%.1f,%.1f" stroke="%s" stroke-width="6.5" stroke-linecap="round"/>)",
                   a.hand.x, a.hand.y, fx, fy, kLine);
        svg += fmt(R"(<path d="M%.1f,%.1f L%.1f,%.1f" stroke="%s" stroke-width="3.4" stroke-linecap="round"/>)",
                   a.hand.x, a.hand.y, fx, fy, kFace);
    }
    // Drawn last so that the hand covers the end of the sleeve and the root of the finger.
    svg += fmt(R"(<circle cx="%.1f" cy="%.1f" r="6.6" fill="%s" stroke="%s" stroke-width="1.8"/>)", a.hand.x, a.hand.y,
               kFace, kLine);
}

// Four long points at distance r, with the notches between them at 0.3 r along both axes. A larger
// factor makes the star blunter.
void star(std::string& svg, double x, double y, double r)
{
    const double s = r * 0.3;
    svg += fmt(
        R"(<path d="M%.1f,%.1f L%.1f,%.1f L%.1f,%.1f L%.1f,%.1f L%.1f,%.1f L%.1f,%.1f L%.1f,%.1f L%.1f,%.1f Z" fill="%s" stroke="%s" stroke-width="1.2" stroke-linejoin="round"/>)",
        x, y - r, x + s, y - s, x + r, y, x + s, y + s, x, y + r, x - s, y + s, x - r, y, x - s, y - s, kGold,
        kGoldDark);
}

// The radii shrink in full proportion to k but the spread only from 1 to 0.6, so a small cloud
// breaks up into separate puffs. At k = 0.35 the puff at (54, 138) moves to about (60.8, 135.4)
// with radius 7.
void cloud(std::string& svg, double k)
{
    struct Puff {
        double x, y, r;
    };
    static constexpr Puff kPuffs[] = {{80, 150, 26}, {54, 138, 20}, {106, 138, 20}, {62, 112, 22}, {98, 112, 22},
                                      {80, 96, 24},  {46, 162, 16}, {114, 162, 16}, {80, 122, 28}};
    for (const auto& p : kPuffs) {
        const double x = 80 + (p.x - 80) * (0.6 + 0.4 * k), y = 128 + (p.y - 128) * (0.6 + 0.4 * k);
        svg += fmt(R"(<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#eaf8fb" stroke="#7fb3c6" stroke-width="2"/>)", x, y,
                   p.r * k);
    }
}

// Paint order is depth here: the arms come after the head so that a hand can lie on the chin, and
// the cloud comes last to hide the figure.
std::string draw(const Pose& p)
{
    std::string svg = fmt(R"(<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">)",
                          kGenieWidth, kGenieHeight, kGenieWidth, kGenieHeight);
    // With scale 0 the figure is left out altogether, as in the first puff of smoke.
    if (p.scale > 0) {
        // Read from right to left, this scales about (80, 130), near the waist, and then shifts by
        // dy, which is not scaled itself. At scale 0.2 the centre of the face goes from y = 47 to
        // 113.4. The ~ in the raw string is needed because the text contains a bracket followed by
        // a quote, which would end a plain one.
        svg += fmt(R"~(<g transform="translate(80,%.1f) scale(%.3f) translate(-80,-130)">)~", 130 + p.dy, p.scale);
        tail(svg, p);
        torso(svg);
        head(svg, p);
        arm(svg, p.left);
        arm(svg, p.right);
        if (p.attention) {
            const Pt h = p.right.hand;
            svg += fmt(
                R"(<path d="M%.1f,%.1f l7,-5 M%.1f,%.1f l9,0 M%.1f,%.1f l7,5" stroke="%s" stroke-width="2.4" stroke-linecap="round"/>)",
                h.x + 9, h.y - 6, h.x + 10, h.y + 1, h.x + 9, h.y + 8, kGoldDark);
        }
        // Inside the group, so the stars float with the figure. The top star's upper tip is at y =
        // 7.2 for big sparkles, and the cheer's dy of -5 still leaves it at 2.2, inside the
        // picture.
        if (p.sparkles > 0) {
            const double r = p.sparkles == 1 ? 5 : 8;
            star(svg, 18, 30, r);
            star(svg, 142, 28, r);
            star(svg, 26, 72, r * 0.7);
            star(svg, 136, 70, r * 0.7);
            star(svg, 80, 4 + r, r * 0.6);
        }
        // Three stars a third of a turn apart on a flat ellipse above the head. The lower ones are
        // larger, up to 6 against 3 at the back, so that the ring seems to circle in depth.
        if (p.orbit >= 0) {
            for (int i = 0; i < 3; ++i) {
                const double a = p.orbit + i * 2 * kPi / 3;
                star(svg, 80 + 44 * std::cos(a), 14 + 6 * std::sin(a), 4.5 + 1.5 * std::sin(a));
            }
        }
        svg += "</g>";
    }
    // Outside the scaled group, so the smoke keeps its own size while the figure grows.
    if (p.cloud > 0)
        cloud(svg, p.cloud);
    svg += "</svg>";
    return svg;
}

// Collects the frames and the animations. Steps name a frame by its index, so a frame has to be
// added before the steps that use it, and frames must never be removed or reordered afterwards.
struct Builder {
    CharacterFile c;
    int frame(const std::string& name, const Pose& pose)
    {
        c.frames.push_back({name, draw(pose)});
        return static_cast<int>(c.frames.size()) - 1;
    }
    void animation(const std::string& name, bool loops, std::vector<AnimationStep> steps)
    {
        c.animations.push_back({name, loops, std::move(steps)});
    }
};

// Step i of a cycle of the given length, which must not be 0. Step "of" would equal step 0, so a
// loop closes without a jump. With 6 steps, step 1 is at 60 degrees and dy is about 2.2.
Pose floating(int i, int of)
{
    Pose p;
    const double a = 2 * kPi * i / of;
    p.dy = 2.5 * std::sin(a);
    p.tailPhase = a;
    return p;
}

}  // namespace

CharacterFile makeGenie()
{
    Builder b;
    b.c.id = "genie";
    b.c.width = kGenieWidth;
    b.c.height = kGenieHeight;

    // Resting: still, blinking now and then, so a resting Bix costs a
    // picture change every few seconds and nothing in between.
    const int still = b.frame("rest", floating(0, 1));
    // Same position and tail as the resting frame, so only the eyes change in a blink.
    Pose blink = floating(0, 1);
    blink.eyes = Eyes::closed;
    const int blinkFrame = b.frame("restblink", blink);
    b.animation("rest", true,
                {{still, 3400}, {blinkFrame, 160}, {still, 2600}, {blinkFrame, 140}, {still, 180}, {blinkFrame, 140}});
    const std::vector<int> rest = {still};

    // Speaking: the mouth moves, the left hand explains.
    std::vector<AnimationStep> speak;
    const Mouth mouths[] = {Mouth::open, Mouth::mid, Mouth::closed, Mouth::wide, Mouth::mid, Mouth::smile};
    for (int i = 0; i < 6; ++i) {
        Pose p = floating(i, 6);
        // Half the usual float, at most about 1.1 units, to keep the head steady while the mouth
        // moves.
        p.dy *= 0.5;
        p.mouth = mouths[i];
        // i % 3 raises the hand from (34, 84) to (31, 79) in three frames and then drops it back,
        // so it beats twice in each round of six mouths.
        p.left = {{55, 86}, {38, 100}, {34 - (i % 3) * 1.5, 84 - (i % 3) * 2.5}};
        speak.push_back({b.frame("speak" + std::to_string(i), p), 110});
    }
    b.animation("speak", true, speak);

    // Appearing and vanishing in a puff of smoke.
    struct Puff {
        double cloud, scale;
    };
    // The smoke is thickest while the figure is half grown, and thins out as it reaches full size.
    const Puff puffs[] = {{0.35, 0}, {0.75, 0.2}, {1.0, 0.55}, {0.85, 0.85}, {0.45, 1.0}};
    std::vector<AnimationStep> show, hide;
    for (int i = 0; i < 5; ++i) {
        Pose p;
        p.cloud = puffs[i].cloud;
        p.scale = puffs[i].scale;
        p.eyes = i < 3 ? Eyes::closed : Eyes::open;
        p.mouth = i == 4 ? Mouth::open : Mouth::smile;
        const int f = b.frame("puff" + std::to_string(i), p);
        show.push_back({f, 90});
        // Inserting at the front reverses the order, so hiding plays the same five frames
        // backwards and ends on the small cloud without the figure.
        hide.insert(hide.begin(), AnimationStep{f, 80});
    }
    // Ends on the resting picture, so going on to "rest" shows no jump.
    show.push_back({rest[0], 60});
    b.animation("show", false, show);
    b.animation("hide", false, hide);

    // Waving a hand to catch the pupil's eye.
    Pose rising;
    rising.right = {{105, 86}, {124, 86}, {134, 68}};
    rising.browsUp = true;
    rising.mouth = Mouth::open;
    Pose wave1 = rising;
    wave1.right = {{105, 86}, {124, 68}, {134, 44}};
    wave1.attention = true;
    wave1.dy = -2;
    Pose wave2 = wave1;
    // Only the hand moves, from x = 134 to 122, so the forearm waves about a fixed elbow.
    wave2.right.hand = {122, 42};
    wave2.mouth = Mouth::wide;
    const int a0 = b.frame("attention0", rising), a1 = b.frame("attention1", wave1), a2 = b.frame("attention2", wave2);
    b.animation("getattention", false,
                {{a0, 120}, {a1, 150}, {a2, 150}, {a1, 150}, {a2, 150}, {a1, 150}, {a2, 150}, {a0, 120}});

    // Pointing to the character's own left, the viewer's right: from the left
    // edge of the screen it points into the window.
    Pose lift;
    lift.right = {{105, 86}, {124, 98}, {138, 92}};
    lift.lookX = 1.5;
    Pose point = lift;
    point.right = {{105, 86}, {126, 84}, {142, 78}, true};
    point.lookX = 2.8;
    point.mouth = Mouth::open;
    point.browsUp = true;
    // Differs from the pointing frame only in the mouth: the arm stays out for 250 + 650 while the
    // mouth closes to a smile.
    Pose hold = point;
    hold.mouth = Mouth::smile;
    const int g0 = b.frame("point0", lift), g1 = b.frame("point1", point), g2 = b.frame("point2", hold);
    b.animation("gestureleft", false, {{g0, 150}, {g1, 250}, {g2, 650}, {g0, 150}});

    // Congratulating: both arms up, happy eyes, golden stars.
    Pose cheer0;
    // Each left arm here mirrors the right one about x = 80, as 36 and 124 do, so both have to
    // change together.
    cheer0.left = {{55, 86}, {36, 80}, {30, 62}};
    cheer0.right = {{105, 86}, {124, 80}, {130, 62}};
    cheer0.eyes = Eyes::happy;
    cheer0.mouth = Mouth::open;
    cheer0.sparkles = 1;
    Pose cheer1 = cheer0;
    cheer1.left = {{55, 86}, {38, 66}, {30, 45}};
    cheer1.right = {{105, 86}, {122, 66}, {130, 45}};
    cheer1.mouth = Mouth::grin;
    cheer1.dy = -5;
    cheer1.sparkles = 2;
    const int c0 = b.frame("cheer0", cheer0), c1 = b.frame("cheer1", cheer1);
    b.animation("congratulate", false, {{c0, 140}, {c1, 220}, {c0, 160}, {c1, 220}, {c0, 160}, {c1, 320}, {c0, 140}});

    // Thinking it over: hand on the chin, eyes up, sparkles circling.
    std::vector<AnimationStep> think;
    for (int i = 0; i < 8; ++i) {
        Pose p;
        p.right = {{105, 86}, {116, 104}, {92, 74}};
        p.lookX = 1.5;
        p.lookY = -3;
        p.mouth = Mouth::closed;
        // Eight steps of 45 degrees make one full turn, so the last frame leads back into the
        // first.
        p.orbit = 2 * kPi * i / 8;
        think.push_back({b.frame("think" + std::to_string(i), p), 120});
    }
    // Built in a second vector because insert must not be given a range from the vector it inserts
    // into. The two turns share the same eight frames, 16 steps of 120 in all.
    std::vector<AnimationStep> processing = think;
    processing.insert(processing.end(), think.begin(), think.end());
    b.animation("processing", false, processing);

    return b.c;
}

}  // namespace rz47::tutor
