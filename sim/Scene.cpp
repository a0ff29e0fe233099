/*
 * Draws a synthetic camera picture and derives object positions, sabotage level and contact inputs
 * from the time in milliseconds alone. The constructor paints the static background once: sky,
 * houses, grass, a road with a dashed line, and pixel noise. render copies that background, paints
 * each object from objectsAt over it and then adds the time stamp. objectsAt and render both walk
 * kPaths in order, so object i in the returned vector belongs to path i. The fill helpers clip to
 * the 720 x 576 picture, so shapes partly or wholly outside it are cut off.
 */
#include "sim/Scene.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace kvtsim {
namespace {

// One object's straight, looping track: kind 'P' or 'C', box size, start and end point in picture
// pixels, period and phase in ms, and colour.
struct Path {
    char kind;
    int w, h;
    QPoint from, to;
    qint64 periodMs;
    qint64 phaseMs;
    std::uint8_t r, g, b;
};

// Chosen so that the default alarm area is busy most of the time and the
// default counter square (300,200)-(400,300) of the plane is crossed both ways.
constexpr std::array<Path, 4> kPaths = {{
    {'P', 24, 60, {-40, 270}, {760, 270}, 16000, 0, 200, 40, 40},
    {'C', 96, 40, {820, 470}, {-100, 470}, 11000, 4000, 30, 60, 200},
    {'P', 22, 56, {150, -60}, {560, 640}, 23000, 9000, 240, 200, 40},
    {'P', 24, 58, {760, 250}, {-40, 250}, 29000, 17000, 60, 170, 60},
}};

// Integer mixing that, in this file, only gives each pixel a fixed noise value; equal input gives
// equal output, so the background comes out the same on every construction.
std::uint32_t hash(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

std::uint8_t clamp8(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

void fillRect(std::vector<std::uint8_t>& rgb, QRect r, std::uint8_t cr, std::uint8_t cg,
              std::uint8_t cb) {
    // A rect wholly outside the picture intersects to an empty one whose bottom lies above its
    // top, so neither loop runs.
    r = r.intersected(QRect(0, 0, kPicWidth, kPicHeight));
    for (int y = r.top(); y <= r.bottom(); ++y) {
        std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * kPicWidth + r.left()) * 3;
        for (int x = r.left(); x <= r.right(); ++x) {
            *p++ = cr;
            *p++ = cg;
            *p++ = cb;
        }
    }
}

void fillEllipse(std::vector<std::uint8_t>& rgb, QRect r, std::uint8_t cr, std::uint8_t cg,
                 std::uint8_t cb) {
    const double cx = r.left() + r.width() / 2.0, cy = r.top() + r.height() / 2.0;
    const double rx = r.width() / 2.0, ry = r.height() / 2.0;
    const QRect clip = r.intersected(QRect(0, 0, kPicWidth, kPicHeight));
    for (int y = clip.top(); y <= clip.bottom(); ++y)
        for (int x = clip.left(); x <= clip.right(); ++x) {
            // Uses the pixel centre in units of the radii; the pixel is inside when that point
            // lies within the unit circle.
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy > 1.0) continue;
            std::uint8_t* p = rgb.data() + (static_cast<std::size_t>(y) * kPicWidth + x) * 3;
            p[0] = cr;
            p[1] = cg;
            p[2] = cb;
        }
}

// 3 x 5 digits and the separators of a time stamp, one row per nibble.
constexpr std::array<std::array<std::uint8_t, 5>, 13> kGlyphs = {{
    {7, 5, 5, 5, 7},
    {2, 6, 2, 2, 7},
    {7, 1, 7, 4, 7},
    {7, 1, 7, 1, 7},
    {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7},
    {7, 4, 7, 5, 7},
    {7, 1, 1, 1, 1},
    {7, 5, 7, 5, 7},
    {7, 5, 7, 1, 7},
    {0, 0, 7, 0, 0},  // '-'
    {0, 2, 0, 2, 0},  // ':'
    {0, 0, 0, 0, 0},  // ' '
}};

void drawText(std::vector<std::uint8_t>& rgb, int x, int y, const char* text) {
    constexpr int kScale = 3;
    for (const char* c = text; *c; ++c) {
        // Any character other than a digit, '-' or ':' draws the blank glyph but still advances x.
        int g = 12;
        if (*c >= '0' && *c <= '9') g = *c - '0';
        if (*c == '-') g = 10;
        if (*c == ':') g = 11;
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col) {
                // Bit 4 is the left column and bit 1 the right: col 0 tests 4 and col 2 tests 1.
                // Each lit cell becomes a 3 x 3 white square.
                if (!(kGlyphs[static_cast<std::size_t>(g)][static_cast<std::size_t>(row)] &
                      (4 >> col)))
                    continue;
                fillRect(rgb, QRect(x + col * kScale, y + row * kScale, kScale, kScale), 255, 255,
                         255);
            }
        // Three glyph columns plus one column of gap, which is 12 pixels per character.
        x += 4 * kScale;
    }
}

}  // namespace

Scene::Scene() : m_background(static_cast<std::size_t>(kPicWidth) * kPicHeight * 3) {
    auto& bg = m_background;
    for (int y = 0; y < kPicHeight; ++y)
        for (int x = 0; x < kPicWidth; ++x) {
            // Noise in -4..4 from the pixel index, added to all three channels and then clamped to
            // 0..255.
            const int n =
                static_cast<int>(hash(static_cast<std::uint32_t>(y * kPicWidth + x)) % 9) - 4;
            int r, g, b;
            if (y < 170) {  // sky
                r = 110 + y / 3;
                g = 150 + y / 3;
                b = 215 + y / 8;
            } else if (y >= 420 && y < 520) {  // road
                r = g = b = 95;
                // Centre line on rows 468-469, with 40-pixel dashes and 40-pixel gaps: x 0-39 is
                // drawn and x 40-79 is not.
                if ((y == 468 || y == 469) && (x / 40) % 2 == 0) r = g = b = 230;
            } else {  // grass and pavement
                r = 85 + (y - 170) / 12;
                g = 120 + (y - 170) / 10;
                b = 70;
            }
            std::uint8_t* p = bg.data() + (static_cast<std::size_t>(y) * kPicWidth + x) * 3;
            p[0] = clamp8(r + n);
            p[1] = clamp8(g + n);
            p[2] = clamp8(b + n);
        }
    // A row of houses along the horizon.
    const std::array<QRect, 5> houses = {QRect(20, 90, 110, 90), QRect(150, 60, 90, 120),
                                         QRect(280, 100, 140, 80), QRect(460, 70, 100, 110),
                                         QRect(590, 95, 120, 85)};
    for (std::size_t i = 0; i < houses.size(); ++i) {
        // The five houses get shades 150, 170, ..., 230; green is 40 lower, giving 110..190.
        const auto shade = static_cast<std::uint8_t>(150 + 20 * i);
        fillRect(bg, houses[i], shade, static_cast<std::uint8_t>(shade - 40), 90);
        for (int wy = houses[i].top() + 12; wy < houses[i].bottom() - 14; wy += 26)
            for (int wx = houses[i].left() + 10; wx < houses[i].right() - 14; wx += 24)
                fillRect(bg, QRect(wx, wy, 12, 14), 60, 70, 90);
    }
}

std::vector<SceneObject> Scene::objectsAt(qint64 ms) const {
    std::vector<SceneObject> out;
    out.reserve(kPaths.size());
    for (std::size_t i = 0; i < kPaths.size(); ++i) {
        const Path& p = kPaths[i];
        // Adding the period after % makes negative times wrap forward: ms -1000 with period 16000
        // gives -1000 % 16000 = -1000, and then 15000.
        const qint64 t = ((ms + p.phaseMs) % p.periodMs + p.periodMs) % p.periodMs;
        const double f = static_cast<double>(t) / static_cast<double>(p.periodMs);
        // Linear interpolation: the first path at ms 8000 has f 0.5, centre (360, 270) and box
        // (348, 240, 24, 60).
        const int cx = p.from.x() + static_cast<int>((p.to.x() - p.from.x()) * f);
        const int cy = p.from.y() + static_cast<int>((p.to.y() - p.from.y()) * f);
        SceneObject o;
        // Ids follow the path index, so an object keeps the same id at every time.
        o.id = static_cast<int>(i) + 1;
        o.kind = p.kind;
        o.centre = QPoint(cx, cy);
        o.box = QRect(cx - p.w / 2, cy - p.h / 2, p.w, p.h);
        out.push_back(o);
    }
    return out;
}

int Scene::sabotageLevel(qint64 ms) const {
    const qint64 t = (ms / 1000) % 120;
    // Triangle wave over 120 s: t 0 gives 3, t 60 gives 3 + 60/6 = 13, and t 90 gives 3 + 30/6 =
    // 8.
    return static_cast<int>(3 + (t < 60 ? t : 120 - t) / 6);  // 3..13 %
}

bool Scene::input1(qint64 ms) const {
    // On for every second 37 s interval: off for 0..36999 ms, on for 37000..73999 ms.
    return (ms / 37000) % 2 == 1;
}
bool Scene::input2(qint64 ms) const {
    // On in the third of every three 53 s intervals, such as 106000..158999 ms.
    return (ms / 53000) % 3 == 2;
}

void Scene::render(qint64 ms, const QDateTime& stamp, std::vector<std::uint8_t>& rgb) const {
    rgb = m_background;
    const auto objects = objectsAt(ms);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const SceneObject& o = objects[i];
        // Relies on objectsAt returning one object per path, in kPaths order.
        const Path& p = kPaths[i];
        if (o.kind == 'C') {
            // The body is trimmed 10 px at the top and 6 at the bottom. A cabin goes on top with a
            // lighter window in it, and two 18 px wheels go at the bottom corners.
            fillRect(rgb, o.box.adjusted(0, 10, 0, -6), p.r, p.g, p.b);
            fillRect(rgb, QRect(o.box.left() + 20, o.box.top(), 50, 14), p.r, p.g, p.b);
            fillRect(rgb, QRect(o.box.left() + 26, o.box.top() + 3, 38, 9), 170, 200, 230);
            fillEllipse(rgb, QRect(o.box.left() + 10, o.box.bottom() - 12, 18, 18), 20, 20, 20);
            fillEllipse(rgb, QRect(o.box.right() - 28, o.box.bottom() - 12, 18, 18), 20, 20, 20);
        } else {
            // The head diameter is two thirds of the width, the torso half the height and the legs
            // the rest: for 24 x 60 that gives head 16, torso 30 and legs 14.
            const int head = o.box.width() * 2 / 3;
            fillEllipse(rgb, QRect(o.centre.x() - head / 2, o.box.top(), head, head), 230, 190,
                        160);
            fillRect(rgb,
                     QRect(o.box.left(), o.box.top() + head, o.box.width(), o.box.height() / 2),
                     p.r, p.g, p.b);
            fillRect(rgb,
                     QRect(o.box.left() + 2, o.box.top() + head + o.box.height() / 2,
                           o.box.width() - 4, o.box.height() - head - o.box.height() / 2),
                     40, 40, 70);
        }
    }
    const QByteArray text = stamp.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    // The black backing allows 12 px per character: the 19 characters give 234 x 21, which covers
    // the 15 px-high glyphs drawn from (10, 10).
    fillRect(rgb, QRect(6, 6, 12 * text.size() + 6, 21), 0, 0, 0);
    drawText(rgb, 10, 10, text.constData());
}

}  // namespace kvtsim
