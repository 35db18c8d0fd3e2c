// The pictures: a shaded golden egg computed pixel by pixel (so its outline
// lands on exact columns and rows), a golden mallet and a gift box painted with
// QPainter, and the crack laid along its zig-zag with soft edges.
// Every picture can be drawn larger by a whole factor: the shapes are laid out
// in the picture's own pixels and drawn in a coordinate system that many
// times finer, so a large picture has the same shapes with finer edges.
#include "gen.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>
#include <functional>

namespace gen {
namespace {

double clamp01(double v) {
    return std::clamp(v, 0.0, 1.0);
}
double lerp(double a, double b, double t) {
    return a + (b - a) * t;
}
std::uint8_t to8(double v) {
    return std::uint8_t(std::clamp(std::lround(v), 0L, 255L));
}

struct Colour {
    double r, g, b;
};
Colour mix(Colour a, Colour b, double t) {
    return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t)};
}
Colour of(Rgb c) {
    return {double(c.r), double(c.g), double(c.b)};
}
Rgb rgb(Colour c) {
    return {to8(c.r), to8(c.g), to8(c.b)};
}

std::uint64_t hash(std::uint64_t a, std::uint64_t b, std::uint64_t seed) {
    std::uint64_t z =
        a * 0x9E3779B97F4A7C15ull ^ (b + 0x632BE59BD9B4E019ull) * 0xBF58476D1CE4E5B9ull ^ seed;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
double hash01(int x, int y, std::uint64_t seed) {
    return double(hash(std::uint64_t(x + 4096), std::uint64_t(y + 4096), seed) >> 11) /
           9007199254740992.0;
}

// Smooth blotches a few pixels across, for the grain of the shell.
double value_noise(double x, double y, double cell, std::uint64_t seed) {
    const double gx = x / cell, gy = y / cell;
    const int ix = int(std::floor(gx)), iy = int(std::floor(gy));
    const double fx = gx - ix, fy = gy - iy;
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double a = hash01(ix, iy, seed), b = hash01(ix + 1, iy, seed);
    const double c = hash01(ix, iy + 1, seed), d = hash01(ix + 1, iy + 1, seed);
    return lerp(lerp(a, b, sx), lerp(c, d, sx), sy) * 2 - 1;
}

// An upright egg: narrower at the top, widest a little below the middle.
struct Egg {
    double cx, top, height, half;
    static constexpr double kTaper = 0.2;
    Egg scaled(int s) const { return {cx * s, top * s, height * s, half * s}; }
    double profile_max() const {
        double best = 0;
        for (int i = 0; i <= 2000; ++i) {
            const double v = -1 + i / 1000.0;
            best = std::max(best, std::sqrt(std::max(0.0, 1 - v * v)) * (1 + kTaper * v));
        }
        return best;
    }
    double v_at(double y) const { return (y - top) / height * 2 - 1; }
    double half_width(double y, double pmax) const {
        const double v = v_at(y);
        if (v <= -1 || v >= 1)
            return 0;
        return half * std::sqrt(1 - v * v) * (1 + kTaper * v) / pmax;
    }
};

// Light from the upper right and a little in front: darker to the lower left.
struct Light {
    double lx = 0.55, ly = -0.58, lz = 0.6;
    Light() {
        const double n = std::sqrt(lx * lx + ly * ly + lz * lz);
        lx /= n, ly /= n, lz /= n;
    }
};

// The colours of gold from its shaded side to its lit side.
struct GoldTones {
    Colour shadow, deep, base, bright;
};
constexpr GoldTones kEggGold{{172, 100, 0}, {234, 164, 4}, {253, 200, 10}, {255, 222, 62}};

// The gold of the shell at a point whose surface normal is (nx, ny, nz).
Colour gold_at(double nx, double ny, double nz, double grain, const GoldTones& t = kEggGold) {
    static const Light L;
    const double diffuse = nx * L.lx + ny * L.ly + nz * L.lz;
    Colour c;
    if (diffuse < 0.3)
        c = mix(t.shadow, t.deep, clamp01((diffuse + 0.35) / 0.65));
    else if (diffuse < 0.72)
        c = mix(t.deep, t.base, (diffuse - 0.3) / 0.42);
    else
        c = mix(t.base, t.bright, clamp01((diffuse - 0.72) / 0.26));
    // A glossy highlight: halfway vector between the light and the viewer.
    double hx = L.lx, hy = L.ly, hz = L.lz + 1;
    const double hn = std::sqrt(hx * hx + hy * hy + hz * hz);
    const double spec = std::pow(std::max(0.0, (nx * hx + ny * hy + nz * hz) / hn), 48);
    c = mix(c, Colour{255, 248, 200}, 0.92 * spec);
    const double k = 1 + grain;
    return {std::min(255.0, c.r * (1 + grain * 0.5)), std::min(255.0, c.g * k),
            std::min(255.0, c.b * k + 2 * grain * 10)};
}

// (x, y) in the picture's own pixels; in a larger picture the fine speckle
// stays one such pixel across, so the shell keeps its texture.
double shell_grain(double x, double y, std::uint64_t seed) {
    const int px = int(std::floor(x + 0.5)), py = int(std::floor(y + 0.5));
    return 0.022 * value_noise(x, y, 3.5, seed) + 0.014 * value_noise(x, y, 9, seed + 7) +
           0.018 * (hash01(px, py, seed + 13) - 0.5);
}

// Where the centre of pixel x of a picture drawn s times larger lies, in the
// pixels of the picture at its own size, less half a pixel (so that at s = 1
// it is x itself).
double at_scale(int x, int s) {
    return (x + 0.5) / s - 0.5;
}

// Normal of a surface of revolution around the egg's axis, from where the
// point sits across (u) and along (v) the egg.
void egg_normal(double u, double v, double& nx, double& ny, double& nz) {
    u = std::clamp(u, -1.0, 1.0);
    v = std::clamp(v, -1.0, 1.0);
    const double cv = std::sqrt(1 - v * v);
    nx = u * cv;
    ny = v;
    nz = std::sqrt(std::max(0.0, 1 - u * u)) * cv;
}

// Paints the egg over pic (or into an alpha channel): 4x4 samples per pixel
// decide its coverage, so the outline is smooth and lands on exact pixels.
// The egg's measures are in the picture's pixels; s is the factor it is drawn at.
void paint_egg(const Egg& egg, std::uint64_t seed, int width, int height, int s,
               const std::function<void(int, int, Colour, double)>& put) {
    const double pmax = egg.profile_max();
    const int y0 = std::max(0, int(std::floor(egg.top))),
              y1 = std::min(height - 1, int(std::ceil(egg.top + egg.height)));
    for (int y = y0; y <= y1; ++y) {
        for (int x = std::max(0, int(egg.cx - egg.half - 2));
             x <= std::min(width - 1, int(egg.cx + egg.half + 2)); ++x) {
            int inside = 0;
            for (int sy = 0; sy < 4; ++sy) {
                const double py = y + (sy + 0.5) / 4;
                const double hw = egg.half_width(py, pmax);
                for (int sx = 0; sx < 4; ++sx)
                    inside += std::abs(x + (sx + 0.5) / 4 - egg.cx) < hw;
            }
            if (!inside)
                continue;
            const double py = y + 0.5, px = x + 0.5;
            const double hw = std::max(0.5, egg.half_width(py, pmax));
            double nx, ny, nz;
            egg_normal((px - egg.cx) / hw, egg.v_at(py), nx, ny, nz);
            Colour c = gold_at(nx, ny, nz, shell_grain(at_scale(x, s), at_scale(y, s), seed));
            // The silhouette darkens a little, which rounds the egg off against the yellow.
            c = mix(c, Colour{c.r * 0.82, c.g * 0.74, c.b * 0.5}, std::pow(1 - nz, 3) * 0.6);
            put(x, y, c, inside / 16.0);
        }
    }
}

const Egg kCoverEgg{187.0, 48.0, 168.0, 61.6};

Picture yellow_with_egg(int s) {
    Picture pic(kWidth * s, kHeight * s, kYellow);
    paint_egg(
        kCoverEgg.scaled(s), 11, pic.width, pic.height, s,
        [&](int x, int y, Colour c, double a) { pic.at(x, y) = rgb(mix(of(pic.at(x, y)), c, a)); });
    return pic;
}

QImage to_qimage(const Picture& pic) {
    QImage img(pic.width, pic.height, QImage::Format_RGB32);
    for (int y = 0; y < pic.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < pic.width; ++x) {
            const Rgb c = pic.at(x, y);
            line[x] = qRgb(c.r, c.g, c.b);
        }
    }
    return img;
}

Picture from_qimage(const QImage& img) {
    Picture pic(img.width(), img.height(), kYellow);
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            pic.at(x, y) = {std::uint8_t(qRed(line[x])), std::uint8_t(qGreen(line[x])),
                            std::uint8_t(qBlue(line[x]))};
    }
    return pic;
}

// ---- The mallet ----------------------------------------------------------

// In the hammer's own frame the handle's end is the origin and the handle runs
// up the negative y axis into the middle of the head.
struct HammerShape {
    double handle_len;
    static constexpr double kHandleW = 9, kHeadLen = 62, kHeadT = 28, kCap = 6;
};

struct Pose {
    double ex, ey; // where the handle ends
    double tilt;   // degrees, clockwise from upright
    double scale;
    double handle_len;
};

// Points on the hammer's outline, for fitting it into a box.
std::vector<QPointF> outline_points(double handle_len) {
    const double half = HammerShape::kHeadLen / 2, cap = HammerShape::kCap;
    const double t = HammerShape::kHeadT, top = -handle_len - t;
    std::vector<QPointF> pts{{-half, top},        {half, top}, {-half, -handle_len},
                             {half, -handle_len}, {-6, 2},     {6, 2},
                             {-6, -12},           {6, -12}};
    for (int i = 0; i < 72; ++i) {
        const double a = i * M_PI / 36;
        for (double end : {-half, half})
            pts.push_back({end + cap * std::cos(a), top + t / 2 + t / 2 * std::sin(a)});
    }
    return pts;
}

QRectF posed_bounds(double tilt, double scale, double handle_len) {
    QTransform t;
    t.rotate(tilt);
    t.scale(scale, scale);
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (QPointF p : outline_points(handle_len)) {
        const QPointF q = t.map(p);
        x0 = std::min(x0, q.x()), x1 = std::max(x1, q.x());
        y0 = std::min(y0, q.y()), y1 = std::max(y1, q.y());
    }
    return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

// Chooses handle length and scale so the posed hammer fills box exactly.
Pose fit_pose(double tilt, QRectF box) {
    const double want = box.width() / box.height();
    double best_len = 60, best_err = 1e9;
    for (double len = 50; len <= 140; len += 0.25) {
        const QRectF r = posed_bounds(tilt, 1, len);
        const double err = std::abs(r.width() / r.height() - want);
        if (err < best_err)
            best_err = err, best_len = len;
    }
    const QRectF unit = posed_bounds(tilt, 1, best_len);
    const double scale = std::min(box.width() / unit.width(), box.height() / unit.height());
    const QRectF r = posed_bounds(tilt, scale, best_len);
    return {box.center().x() - r.center().x(), box.center().y() - r.center().y(), tilt, scale,
            best_len};
}

void paint_hammer(QPainter& p, const Pose& pose, const QRect& clip) {
    p.save();
    p.setClipRect(clip);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(pose.ex, pose.ey);
    p.rotate(pose.tilt);
    p.scale(pose.scale, pose.scale);
    const double L = pose.handle_len, T = HammerShape::kHeadT;
    const double half = HammerShape::kHeadLen / 2, cap = HammerShape::kCap;
    const double w = HammerShape::kHandleW;
    const QColor rim(104, 70, 8);

    // Handle: a turned rod, lit from the right.
    QLinearGradient rod(-w / 2, 0, w / 2, 0);
    rod.setColorAt(0, QColor(150, 104, 18));
    rod.setColorAt(0.45, QColor(238, 200, 96));
    rod.setColorAt(0.7, QColor(252, 232, 150));
    rod.setColorAt(1, QColor(170, 122, 26));
    p.setPen(QPen(rim, 1.0));
    p.setBrush(rod);
    p.drawRoundedRect(QRectF(-w / 2, -L - 2, w, L + 2), 3, 3);
    // A grip knob at the end.
    QLinearGradient knob(-w / 2 - 2, 0, w / 2 + 2, 0);
    knob.setColorAt(0, QColor(128, 84, 10));
    knob.setColorAt(0.6, QColor(226, 178, 70));
    knob.setColorAt(1, QColor(140, 96, 14));
    p.setBrush(knob);
    p.drawRoundedRect(QRectF(-w / 2 - 1.5, -12, w + 3, 14), 4, 4);
    // A collar where the handle meets the head.
    p.setBrush(knob);
    p.drawRoundedRect(QRectF(-w / 2 - 2, -L - 4, w + 4, 7), 2, 2);

    // Head: a cylinder lying across the handle, its near end face showing.
    const double top = -L - T;
    QLinearGradient body(0, top, 0, -L);
    body.setColorAt(0.0, QColor(112, 76, 10));
    body.setColorAt(0.1, QColor(206, 166, 66));
    body.setColorAt(0.32, QColor(255, 244, 184));
    body.setColorAt(0.5, QColor(244, 218, 128));
    body.setColorAt(0.82, QColor(204, 158, 52));
    body.setColorAt(1.0, QColor(132, 92, 16));
    QPainterPath cyl;
    cyl.moveTo(half, top);
    cyl.lineTo(-half, top);
    cyl.arcTo(QRectF(-half - cap, top, 2 * cap, T), 90, 180);
    cyl.lineTo(half, -L);
    cyl.closeSubpath();
    p.setPen(QPen(rim, 1.2));
    p.setBrush(body);
    p.drawPath(cyl);
    // The dark rim along the top edge of the head.
    p.setPen(QPen(QColor(90, 58, 4), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-half, top + 0.9), QPointF(half, top + 0.9));
    // The end face: flat, pale, ringed by a darker bevel.
    QRadialGradient face(half + cap * 0.3, top + T * 0.38, T * 0.6);
    face.setColorAt(0, QColor(255, 246, 196));
    face.setColorAt(0.7, QColor(236, 206, 112));
    face.setColorAt(1, QColor(190, 144, 44));
    p.setPen(QPen(rim, 1.6));
    p.setBrush(face);
    p.drawEllipse(QRectF(half - cap, top, 2 * cap, T));
    p.restore();
}

const QRect kRestBox(228, 0, 67, 120);
const QRect kLiftBox(291, 5, 87, 103);
const QRect kBlowBox(184, 29, 104, 94);

Picture with_hammer(const Picture& base, double tilt, const QRect& box, int s) {
    QImage img = to_qimage(base);
    QPainter p(&img);
    if (s != 1)
        p.scale(s, s);
    // Fitted a little beyond the box and clipped to it, so the outermost rows and
    // columns of the box are fully covered.
    paint_hammer(p, fit_pose(tilt, QRectF(box).adjusted(-0.7, -0.7, 0.7, 0.7)), box);
    p.end();
    return from_qimage(img);
}

// ---- The crack -------------------------------------------------------------

const std::vector<QPointF> kCrack{{188.5, 49.5},  {179.5, 70.5},  {197.5, 86.5},  {180.5, 108.5},
                                  {197.5, 125.5}, {179.5, 146.5}, {196.5, 162.5}, {179.5, 182.5},
                                  {197.5, 198.5}, {189.5, 214.5}};

double distance_to_crack(double x, double y) {
    double best = 1e9;
    for (std::size_t i = 0; i + 1 < kCrack.size(); ++i) {
        const QPointF a = kCrack[i], b = kCrack[i + 1];
        const double dx = b.x() - a.x(), dy = b.y() - a.y();
        const double t = clamp01(((x - a.x()) * dx + (y - a.y()) * dy) / (dx * dx + dy * dy));
        best = std::min(best, std::hypot(x - a.x() - t * dx, y - a.y() - t * dy));
    }
    return best;
}

// Strength of the crack at a pixel: a core about two pixels wide, fading over one more.
// (x, y) in the picture's own pixels (see at_scale).
double crack_alpha(double x, double y) {
    return clamp01(1.7 - distance_to_crack(x + 0.5, y + 0.5));
}

// ---- The broken shell and the gift box --------------------------------------

// The opened egg is the lower part of one big egg broken along two jagged rims:
// the far rim tops its back wall and is its outline against the background; the
// near rim tops its front wall and runs lower, so the inside shows between them.
const Egg kBrokenEgg{187.0, -6.0, 262.0, 136.0};

const std::vector<QPointF> kFarRimLeft{{85, 61},  {96, 76},   {106, 74},   {110, 90},
                                       {126, 97}, {130, 110}, {141.5, 112}};
const std::vector<QPointF> kFarRimRight{{289, 61}, {278, 74}, {268, 72},
                                        {262, 88}, {248, 94}, {247, 107}};
// From one tip down round the front of the box and up to the other tip.
const std::vector<QPointF> kNearRim{
    {85, 61},   {87, 73},   {96, 79},   {93, 94},   {104, 100}, {101, 117}, {113, 123}, {110, 140},
    {122, 147}, {119, 164}, {131, 171}, {137, 188}, {150, 192}, {161, 189}, {172, 196}, {186, 190},
    {199, 197}, {212, 190}, {226, 196}, {240, 188}, {250, 176}, {254, 160}, {252, 147}, {263, 140},
    {260, 124}, {271, 117}, {268, 101}, {279, 94},  {277, 80},  {285, 73},  {289, 61}};

QPainterPath polyline(const std::vector<QPointF>& pts) {
    QPainterPath path(pts.front());
    for (std::size_t i = 1; i < pts.size(); ++i)
        path.lineTo(pts[i]);
    return path;
}

// The round of the egg's bottom, from the right tip down and up to the left one.
QPainterPath shell_round() {
    QPainterPath path(kFarRimRight.front());
    path.cubicTo(302, 76, 309, 100, 309, 126);
    path.cubicTo(298, 196, 240, 210, 188, 209);
    path.cubicTo(136, 210, 78, 196, 62, 126);
    path.cubicTo(61, 100, 70, 76, 85, 61);
    return path;
}

// The egg's bottom against the background: round below, open between the far
// rims, whose hidden ends meet behind the box.
QPainterPath shell_outline() {
    QPainterPath path = polyline(kFarRimLeft);
    path.lineTo(160, 128);
    path.lineTo(222, 128);
    for (auto it = kFarRimRight.rbegin() + 1; it != kFarRimRight.rend(); ++it)
        path.lineTo(*it);
    path.connectPath(shell_round());
    path.closeSubpath();
    return path;
}

// Everything above the near rim: the inside of the shell and what stands in it.
QPainterPath above_near_rim() {
    QPainterPath path = polyline(kNearRim);
    path.lineTo(289, 0);
    path.lineTo(85, 0);
    path.closeSubpath();
    return path;
}

// How much of each pixel a shape covers, 0 to 255, in a picture drawn s times larger.
QImage coverage(int s, const std::function<void(QPainter&)>& paint) {
    QImage mask(kWidth * s, kHeight * s, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter p(&mask);
    p.setRenderHint(QPainter::Antialiasing);
    if (s != 1)
        p.scale(s, s);
    p.setClipRect(QRect(62, 61, 247, 148)); // columns 62-308, rows 61-208
    paint(p);
    return mask;
}

double covered(const QImage& mask, int x, int y) {
    return mask.constScanLine(y)[x] / 255.0;
}

QImage filled(const QPainterPath& path, int s) {
    return coverage(s, [&](QPainter& p) { p.fillPath(path, Qt::white); });
}

QImage stroked(const QPainterPath& path, double width, int s) {
    return coverage(s, [&](QPainter& p) {
        p.strokePath(path, QPen(Qt::white, width, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin));
    });
}

// Both walls take their normals from the one big egg, so they share its light.
void shell_normal(double x, double y, double& nx, double& ny, double& nz) {
    static const double pmax = kBrokenEgg.profile_max();
    const double hw = kBrokenEgg.half_width(y + 0.5, pmax);
    egg_normal((x + 0.5 - kBrokenEgg.cx) / hw, kBrokenEgg.v_at(y + 0.5), nx, ny, nz);
}

// The outside of the front wall: lit like the whole egg of the cover, its
// shadow a little warmer and lighter, since the wall is seen from close by.
Colour shell_outside(double x, double y) {
    static constexpr GoldTones tones{{206, 144, 4}, {238, 172, 6}, {253, 200, 10}, {255, 220, 50}};
    double nx, ny, nz;
    shell_normal(x, y, nx, ny, nz);
    return gold_at(nx, ny, nz, shell_grain(x, y, 23), tones);
}

// The inside of the back wall faces the other way: the left side catches the
// light from the upper right, the right side lies in its own shadow. It is a
// deeper, smoother orange than the outside, and darker where the box shades it.
Colour shell_inside(double x, double y, double shade) {
    static constexpr GoldTones tones{{170, 92, 2}, {222, 138, 6}, {248, 184, 26}, {255, 214, 70}};
    double nx, ny, nz;
    shell_normal(x, y, nx, ny, nz);
    const Colour c = gold_at(-nx, -ny, nz, 0.5 * shell_grain(x, y, 29), tones);
    return mix(c, Colour{120, 52, 0}, 0.45 * shade);
}

const Colour kBreak{69, 49, 6};

// The shadow a shape throws down and to the left onto the inside of the shell:
// its outline blurred and shifted away from the light.
std::vector<double> shadow_of(const QPainterPath& shape, int s) {
    const QImage mask = filled(shape, s);
    const int kR = 5 * s, kDx = -3 * s, kDy = 5 * s;
    const int width = kWidth * s, height = kHeight * s;
    std::vector<double> rows(std::size_t(width) * height), out(rows.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int i = -kR; i <= kR; ++i)
                sum += covered(mask, std::clamp(x - kDx + i, 0, width - 1), y);
            rows[std::size_t(y) * width + x] = sum / (2 * kR + 1);
        }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double sum = 0;
            for (int i = -kR; i <= kR; ++i)
                sum += rows[std::size_t(std::clamp(y - kDy + i, 0, height - 1)) * width + x];
            out[std::size_t(y) * width + x] = sum / (2 * kR + 1);
        }
    return out;
}

// The shell behind the box: the inside, edged by the far rim's broken thickness
// and shaded by the box's body.
void paint_shell_inside(Picture& pic, const QPainterPath& body, int s) {
    const QImage shell = filled(shell_outline(), s);
    QPainterPath rims = polyline(kFarRimLeft);
    rims.addPath(polyline(kFarRimRight));
    const QImage rim = stroked(rims, 3.5, s);
    const std::vector<double> shade = shadow_of(body, s);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const double a = covered(shell, x, y);
            if (a <= 0)
                continue;
            const Colour c = mix(
                shell_inside(at_scale(x, s), at_scale(y, s), shade[std::size_t(y) * pic.width + x]),
                kBreak, covered(rim, x, y));
            pic.at(x, y) = rgb(mix(of(pic.at(x, y)), c, a));
        }
}

// How far each pixel lies from the round of the shell, for darkening the
// outside where it turns away towards its outline. In the picture's own pixels.
std::vector<double> distance_to_round(int s) {
    const QPainterPath round = shell_round();
    std::vector<QPointF> pts;
    for (int i = 0; i <= 600; ++i)
        pts.push_back(round.pointAtPercent(i / 600.0));
    const int width = kWidth * s;
    std::vector<double> out(std::size_t(width) * kHeight * s, 1e9);
    for (int y = 55 * s; y < kHeight * s; ++y)
        for (int x = 55 * s; x < 315 * s; ++x) {
            double best = 1e9;
            const double cx = at_scale(x, s) + 0.5, cy = at_scale(y, s) + 0.5;
            for (const QPointF& p : pts)
                best = std::min(best, std::hypot(cx - p.x(), cy - p.y()));
            out[std::size_t(y) * width + x] = best;
        }
    return out;
}

// The light's reflection on the outside of the right half, long along its curve.
double shell_gloss(double x, double y) {
    const double dx = (x + 0.5 - 294) / 6.5, dy = (y + 0.5 - 104) / 17;
    const double along = dx * std::cos(0.35) + dy * std::sin(0.35),
                 across = -dx * std::sin(0.35) + dy * std::cos(0.35);
    return std::exp(-(along * along + across * across) * 1.6);
}

// The front wall in front of the box, its broken top showing the shell's thickness.
void paint_shell_front(Picture& pic, int s) {
    const QImage shell = filled(shell_outline(), s);
    const QImage open = filled(above_near_rim(), s);
    const QImage rim = stroked(polyline(kNearRim), 8, s);
    const std::vector<double> edge = distance_to_round(s);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x) {
            const double a = covered(shell, x, y) * (1 - covered(open, x, y));
            if (a <= 0)
                continue;
            const double ux = at_scale(x, s), uy = at_scale(y, s);
            Colour c = shell_outside(ux, uy);
            c = mix(c, Colour{255, 246, 196}, 0.8 * shell_gloss(ux, uy));
            const double turn = std::exp(-edge[std::size_t(y) * pic.width + x] / 4.5);
            c = mix(c, Colour{c.r * 0.84, c.g * 0.74, c.b * 0.5}, 0.6 * turn);
            c = mix(c, kBreak, covered(rim, x, y));
            pic.at(x, y) = rgb(mix(of(pic.at(x, y)), c, a));
        }
}

// The gift box in an oblique view from a little left of it and above: its back
// edges lie up and to the right of its front ones, so the lid shows its top,
// front and right side, and the body its front and right side.
const QPointF kDepth(9, -32.4);
const QRectF kLidFront(133, 142, 103, 9);
const QRectF kBodyFront(138, 151, 93, 50);
constexpr double kRibbonX = 184.5, kRibbonHalf = 5;

QPolygonF side_of(const QRectF& front) {
    return QPolygonF{} << front.topRight() << front.topRight() + kDepth
                       << front.bottomRight() + kDepth << front.bottomRight();
}

QPolygonF lid_top() {
    return QPolygonF{} << kLidFront.topLeft() << kLidFront.topRight()
                       << kLidFront.topRight() + kDepth << kLidFront.topLeft() + kDepth;
}

void paint_snowflake(QPainter& p, QPointF c, double r) {
    p.setPen(QPen(QColor(255, 255, 255), 1.2, Qt::SolidLine, Qt::RoundCap));
    for (int k = 0; k < 6; ++k) {
        const double a = k * M_PI / 3;
        const QPointF d(std::cos(a), std::sin(a));
        const QPointF tip = c + d * r, mid = c + d * (r * 0.55);
        p.drawLine(c, tip);
        const QPointF side1(std::cos(a + 0.8), std::sin(a + 0.8)),
            side2(std::cos(a - 0.8), std::sin(a - 0.8));
        p.drawLine(mid, mid + side1 * (r * 0.35));
        p.drawLine(mid, mid + side2 * (r * 0.35));
    }
}

QLinearGradient across(double x0, double x1, const std::vector<std::pair<double, QColor>>& stops) {
    QLinearGradient g(x0, 0, x1, 0);
    for (const auto& [at, colour] : stops)
        g.setColorAt(at, colour);
    return g;
}

// Satin gold: bright along the middle of the band, darker at its edges.
QLinearGradient ribbon_gold(double x0, double x1) {
    return across(x0, x1,
                  {{0, QColor(184, 124, 14)},
                   {0.3, QColor(246, 204, 84)},
                   {0.45, QColor(255, 236, 150)},
                   {0.7, QColor(236, 184, 52)},
                   {1, QColor(176, 118, 12)}});
}

// The right side of a block whose front is the given rectangle, receding in
// its shade from the front edge to the back.
void paint_side(QPainter& p, const QRectF& front, QColor near, QColor far) {
    p.setBrush(across(front.right(), front.right() + kDepth.x(), {{0, near}, {1, far}}));
    p.drawPolygon(side_of(front));
}

void paint_box_body(QPainter& p) {
    p.setPen(QPen(QColor(70, 4, 10), 0.8));
    paint_side(p, kBodyFront, QColor(88, 6, 14), QColor(108, 8, 18));
    p.setBrush(
        across(kBodyFront.left(), kBodyFront.right(),
               {{0, QColor(100, 8, 16)}, {0.7, QColor(150, 16, 28)}, {1, QColor(132, 12, 22)}}));
    p.drawRect(kBodyFront);
    p.save();
    p.setClipRect(kBodyFront);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 6; ++col) {
            const QPointF at(146 + col * 16 + (row % 2) * 8, 163 + row * 14);
            if (std::abs(at.x() - kRibbonX) > kRibbonHalf + 4) // none half-hidden by the ribbon
                paint_snowflake(p, at, 5.2);
        }
    p.restore();
    // The lid's shadow along the top of the body.
    QLinearGradient shadow(0, kBodyFront.top(), 0, kBodyFront.top() + 5);
    shadow.setColorAt(0, QColor(30, 0, 4, 90));
    shadow.setColorAt(1, QColor(30, 0, 4, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shadow);
    p.drawRect(QRectF(kBodyFront.left(), kBodyFront.top(), kBodyFront.width(), 5));
    // The ribbon down the front.
    p.setBrush(ribbon_gold(kRibbonX - kRibbonHalf, kRibbonX + kRibbonHalf));
    p.setPen(QPen(QColor(150, 96, 8), 0.7));
    p.drawRect(
        QRectF(kRibbonX - kRibbonHalf, kBodyFront.top(), 2 * kRibbonHalf, kBodyFront.height()));
}

// A bow of the ribbon, drawn round its knot at the origin.
void paint_bow(QPainter& p) {
    const QPointF knot(0, 0);
    const QColor line(150, 96, 8);
    p.setPen(QPen(line, 0.8));
    for (int side : {-1, 1}) {
        const auto at = [&](double dx, double dy) { return QPointF(side * dx, dy); };
        // A tail hanging down from the knot, cut in a V.
        QPainterPath tail(at(1, 2));
        tail.lineTo(at(10, 16));
        tail.lineTo(at(7, 14));
        tail.lineTo(at(4, 18));
        tail.lineTo(at(-3, 4));
        tail.closeSubpath();
        p.setBrush(ribbon_gold(-8, 8));
        p.drawPath(tail);
        // A loop: out from the knot, round and back.
        QPainterPath loop(knot);
        loop.cubicTo(at(6, -12), at(24, -12), at(22, -2));
        loop.cubicTo(at(21, 6), at(8, 6), knot);
        QRadialGradient g(at(14, -5), 14);
        g.setColorAt(0, QColor(255, 238, 156));
        g.setColorAt(0.6, QColor(240, 190, 62));
        g.setColorAt(1, QColor(188, 128, 16));
        p.setBrush(g);
        p.drawPath(loop);
        // The fold inside the loop.
        QPainterPath fold(at(3, -1));
        fold.cubicTo(at(8, -7), at(16, -7), at(17, -3));
        fold.cubicTo(at(13, -2), at(8, -1), at(3, -1));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(176, 116, 14, 200));
        p.drawPath(fold);
        p.setPen(QPen(line, 0.8));
    }
    QRadialGradient k(QPointF(1, -1.5), 6);
    k.setColorAt(0, QColor(255, 236, 150));
    k.setColorAt(1, QColor(200, 140, 24));
    p.setBrush(k);
    p.drawRoundedRect(QRectF(-4.5, -5, 9, 10), 3, 3);
}

void paint_lid(QPainter& p) {
    p.setPen(QPen(QColor(172, 10, 22), 0.8));
    paint_side(p, kLidFront, QColor(204, 22, 34), QColor(184, 14, 26));
    QLinearGradient front(0, kLidFront.top(), 0, kLidFront.bottom());
    front.setColorAt(0, QColor(236, 44, 52));
    front.setColorAt(1, QColor(188, 14, 26));
    p.setBrush(front);
    p.drawRect(kLidFront);
    QLinearGradient top(0, kLidFront.top() + kDepth.y(), 0, kLidFront.top());
    top.setColorAt(0, QColor(226, 34, 44));
    top.setColorAt(1, QColor(212, 24, 36));
    p.setBrush(top);
    p.drawPolygon(lid_top());
}

double smoothstep(double e0, double e1, double v) {
    const double t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// The lid's lacquer mirrors a broad soft light whose right end is the prize
// label's (133, 95, 100 x 49), so that the drawn entry's blue stands on near-white;
// the red shows in a rim round it and beyond the label to the right.
void paint_lid_sheen(QImage& img, int scale) {
    const double left = 138, right = 232.5, top = 109, bottom = 139.5, round = 7;
    for (int y = 100 * scale; y < 150 * scale; ++y)
        for (int x = 120 * scale; x < 255 * scale; ++x) {
            const QPointF c(at_scale(x, scale) + 0.5, at_scale(y, scale) + 0.5);
            // Depth into the top (0 at the front, 1 at the back) and place along it.
            const double v = (kLidFront.top() - c.y()) / -kDepth.y();
            const double u = (c.x() - kLidFront.left() - v * kDepth.x()) / kLidFront.width();
            if (u <= 0 || u >= 1 || v <= 0 || v >= 1)
                continue;
            const double inset = std::min({u * kLidFront.width(), (1 - u) * kLidFront.width(),
                                           v * -kDepth.y(), (1 - v) * -kDepth.y()});
            // Signed distance to a rounded rectangle.
            const double qx = std::abs(c.x() - (left + right) / 2) - ((right - left) / 2 - round);
            const double qy = std::abs(c.y() - (top + bottom) / 2) - ((bottom - top) / 2 - round);
            const double d = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) +
                             std::min(std::max(qx, qy), 0.0) - round;
            // Brightest at its upper left, as a lamp's reflection falls, with two
            // fainter bands across it like the panes of a window.
            const double t = (c.x() - left) / (right - left), s = (c.y() - top) / (bottom - top);
            const double panes =
                0.07 * (smoothstep(0.0, 1.0, 1 - std::abs(t + 0.4 * s - 0.52) / 0.05) +
                        smoothstep(0.0, 1.0, 1 - std::abs(t + 0.4 * s - 0.62) / 0.025));
            const double glow = 0.98 - 0.16 * clamp01(0.6 * t + 0.4 * s) - panes;
            const double a = (1 - smoothstep(-1.5, 1.5, d)) * smoothstep(0.2, 1.0, inset) * glow;
            if (a <= 0)
                continue;
            const QRgb was = img.pixel(x, y);
            img.setPixel(x, y,
                         qRgb(to8(lerp(qRed(was), 255, a)), to8(lerp(qGreen(was), 255, a)),
                              to8(lerp(qBlue(was), 255, a))));
        }
}

QPainterPath body_outline() {
    QPainterPath path;
    path.addPolygon(side_of(kBodyFront));
    path.addRect(kBodyFront);
    return path.simplified();
}

void paint_gift_box(QImage& img, int s) {
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        if (s != 1)
            p.scale(s, s);
        paint_box_body(p);
        p.save();
        p.translate(kRibbonX, 160);
        p.scale(0.86, 0.86);
        paint_bow(p);
        p.restore();
        paint_lid(p);
    }
    paint_lid_sheen(img, s);
}

} // namespace

Picture draw_cover(int scale) {
    return with_hammer(yellow_with_egg(scale), -10, kRestBox, scale);
}

Picture draw_face(int scale) {
    Picture pic(kWidth * scale, kHeight * scale, kYellow);
    paint_shell_inside(pic, body_outline(), scale);
    QImage img = to_qimage(pic);
    paint_gift_box(img, scale);
    pic = from_qimage(img);
    paint_shell_front(pic, scale);
    return pic;
}

std::vector<Picture> draw_smash_scenes(int scale) {
    const int s = scale;
    const Picture egg = yellow_with_egg(s);
    const Picture cover = draw_cover(s);
    std::vector<Picture> scenes{cover, with_hammer(egg, 38, kLiftBox, s),
                                with_hammer(egg, -52, kBlowBox, s), cover};
    // Each band of rows of the crack, as frames 5 to 10 draw them.
    const int bands[6][2] = {{49, 75}, {76, 103}, {103, 131}, {131, 160}, {160, 186}, {186, 214}};
    Picture cracked = cover;
    for (const auto& band : bands) {
        for (int y = band[0] * s; y < (band[1] + 1) * s; ++y)
            for (int x = 160 * s; x < 220 * s; ++x) {
                const double a = crack_alpha(at_scale(x, s), at_scale(y, s));
                if (a > 0 && cover.at(x, y) != kYellow)
                    cracked.at(x, y) = rgb(mix(of(cover.at(x, y)), Colour{86, 86, 0}, a));
            }
        scenes.push_back(cracked);
    }
    return scenes;
}

std::vector<bool> cover_egg_interior(int scale) {
    const int s = scale, width = kWidth * s;
    std::vector<bool> inside(std::size_t(width) * kHeight * s, false);
    const double pmax = kCoverEgg.profile_max();
    for (int y = 0; y < kHeight * s; ++y) {
        const double uy = at_scale(y, s);
        const double hw = kCoverEgg.half_width(uy + 0.5, pmax) - 3;
        for (int x = 0; x < width; ++x) {
            const double ux = at_scale(x, s);
            inside[std::size_t(y) * width + x] = hw > 0 && std::abs(ux + 0.5 - kCoverEgg.cx) < hw &&
                                                 crack_alpha(ux, uy) == 0 &&
                                                 distance_to_crack(ux + 0.5, uy + 0.5) > 3;
        }
    }
    return inside;
}

RgbaPicture draw_icon(int size) {
    QImage img(256, 256, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    const Egg egg{112.0, 30.0, 222.0, 84.0};
    paint_egg(egg, 5, 256, 256, 1, [&](int x, int y, Colour c, double a) {
        img.setPixel(x, y, qRgba(to8(c.r), to8(c.g), to8(c.b), to8(a * 255)));
    });
    {
        QImage hammer(256, 256, QImage::Format_ARGB32_Premultiplied);
        hammer.fill(Qt::transparent);
        QPainter p(&hammer);
        const QRect box(150, 2, 104, 132);
        paint_hammer(p, fit_pose(30, QRectF(box)), box);
        p.end();
        QPainter over(&img);
        over.drawImage(0, 0, hammer);
    }
    if (size != 256)
        img = img.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    img = img.convertToFormat(QImage::Format_RGBA8888);
    RgbaPicture out{size, size, {}};
    for (int y = 0; y < size; ++y) {
        const uchar* line = img.constScanLine(y);
        out.rgba.insert(out.rgba.end(), line, line + 4 * size);
    }
    return out;
}

} // namespace gen
