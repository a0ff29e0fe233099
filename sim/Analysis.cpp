#include "sim/Analysis.h"

#include <algorithm>

#include "core/ByteIO.h"

namespace kvtsim {
namespace {

enum : std::uint8_t {
    kElementMarker = 0x01,
    kCellOutline = 0x80,
    kColourCellOutline = 0x81,
    kPixelLine = 0x90,
    kCross = 0x91,
    kText = 0x10,
    kStatus = 0x0A,
};

// Colour indices of the overlay palette.
constexpr std::uint8_t kRed = 9, kYellow = 11, kAqua = 14, kWhite = 15;

class ElementWriter {
public:
    explicit ElementWriter(QByteArray& block) : m_block(block), m_pos(kElementsOffset) {}

    // One element: marker, L (= size - 1), type, payload.
    bool add(std::uint8_t type, const QByteArray& payload) {
        const qsizetype size = 3 + payload.size();
        // Keep one byte for the end marker.
        if (size > 256 || m_pos + size + 1 > kAnalysisBlock) return false;
        m_block[m_pos] = static_cast<char>(kElementMarker);
        m_block[m_pos + 1] = static_cast<char>(size - 1);
        m_block[m_pos + 2] = static_cast<char>(type);
        std::copy(payload.begin(), payload.end(), m_block.begin() + m_pos + 3);
        m_pos += size;
        m_block[m_pos] = 0;  // end of list
        return true;
    }

private:
    QByteArray& m_block;
    qsizetype m_pos;
};

void put16(QByteArray& a, int v) {
    v = std::clamp(v, 0, 0xFFFF);
    a.append(static_cast<char>(v >> 8));
    a.append(static_cast<char>(v & 0xFF));
}

std::uint8_t cellByte(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 255));
}

// An open polyline in picture pixels (type 0x90 draws at y - 16).
QByteArray pixelLine(std::uint8_t colour, const std::vector<QPoint>& pts) {
    QByteArray p;
    p.append(static_cast<char>(colour));
    for (const QPoint& q : pts) {
        put16(p, q.x());
        put16(p, q.y() + 16);
    }
    return p;
}

// Texts at these places are taken for sabotage levels and shown only on demand.
bool sabotageColumn(int x) {
    return x == 160 || x == 280 || x == 400;
}
bool sabotageRow(int y) {
    return (y >= 432 && y <= 528 && y % 16 == 0) || y == 560;
}

QByteArray textPayload(int cx, int cy, const QByteArray& text) {
    QByteArray p;
    p.append(static_cast<char>(cellByte(cx)));
    p.append(static_cast<char>(cellByte(cy)));
    p.append(text.left(79));
    return p;
}

}  // namespace

int activeSetup(const SetupView& view, const QDateTime& local) {
    // The contact of the twilight switch is simulated open: setup 1.
    if (view.syncMode) return 0;
    const int q = local.time().hour() * 4 + local.time().minute() / 15;
    const int day = local.date().dayOfWeek() - 1;  // day 0 is Monday on this device
    const int index = day * 96 + q;
    if (view.timeTable[0].size() > index && view.timeTable[0].at(index) == 1) return 0;
    if (view.timeTable[1].size() > index && view.timeTable[1].at(index) == 1) return 1;
    return -1;
}

bool insidePolygon(const std::vector<QPoint>& poly, QPoint p) {
    bool in = false;
    const std::size_t n = poly.size();
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const QPoint a = poly[i], b = poly[j];
        if ((a.y() > p.y()) != (b.y() > p.y())) {
            const double x = a.x() + static_cast<double>(p.y() - a.y()) * (b.x() - a.x()) /
                                         static_cast<double>(b.y() - a.y());
            if (p.x() < x) in = !in;
        }
    }
    return in;
}

std::vector<SceneObject> detectedObjects(const std::vector<SceneObject>& all, const SetupView& view,
                                         int setup) {
    std::vector<SceneObject> out;
    if (setup < 0) return out;
    const auto& areas = view.areas[static_cast<std::size_t>(setup)];
    for (const SceneObject& o : all) {
        if (!o.inPicture()) continue;
        const QPoint p = Scene::toPlane(o.centre);
        for (int m = 0; m < 2; ++m)
            if (areas[static_cast<std::size_t>(m)].usable() &&
                insidePolygon(areas[static_cast<std::size_t>(m)].polygon, p)) {
                out.push_back(o);
                break;
            }
    }
    return out;
}

Status areaStatus(const std::vector<SceneObject>& detected, const SetupView& view, int setup) {
    Status s;
    s.setup = static_cast<std::uint8_t>(setup + 1);
    if (setup < 0) return s;
    const auto& areas = view.areas[static_cast<std::size_t>(setup)];
    for (int slot = 2; slot < kSlots; ++slot) {
        const AreaView& a = areas[static_cast<std::size_t>(slot)];
        if (!a.usable() || (a.mode != 3 && a.mode != 4)) continue;
        for (const SceneObject& o : detected)
            if (insidePolygon(a.polygon, Scene::toPlane(o.centre))) {
                s.eventBits |= static_cast<std::uint8_t>(1u << (slot - 2));
                if (a.switchRelay) s.relay = 4;
                break;
            }
    }
    return s;
}

std::pair<double, double> zoneCoordinates(const std::array<QPoint, 4>& z, QPoint p) {
    const double ax = (z[0].x() + z[3].x()) / 2.0, ay = (z[0].y() + z[3].y()) / 2.0;
    const double bx = (z[1].x() + z[2].x()) / 2.0, by = (z[1].y() + z[2].y()) / 2.0;
    const double ux = bx - ax, uy = by - ay;
    const double vx = z[3].x() - z[0].x(), vy = z[3].y() - z[0].y();
    const double uu = ux * ux + uy * uy, vv = vx * vx + vy * vy;
    if (uu < 1 || vv < 1) return {-1, -1};
    const double u = ((p.x() - ax) * ux + (p.y() - ay) * uy) / uu;
    const double v = ((p.x() - z[0].x()) * vx + (p.y() - z[0].y()) * vy) / vv;
    return {u, v};
}

int zoneCrossing(double before, double after) {
    // A jump from far outside is a new object, not a crossing.
    if (before < -0.5 || before > 1.5 || after < -0.5 || after > 1.5) return 0;
    if (before < 0.5 && after >= 0.5) return 1;
    if (before >= 0.5 && after < 0.5) return -1;
    return 0;
}

QByteArray analysisBlock(const Scene& scene, const SetupView& view, qint64 ms,
                         const QDateTime& local, const Status& status, std::uint32_t sequence) {
    QByteArray block(kAnalysisBlock, '\0');
    quorva::ByteWriter w(quorva::bytesOf(block));
    w.u8(0xFF);
    w.u8(0xD8);
    w.u8(0xFF);
    w.u8(0xEF);  // APP15: decoders skip it
    w.be16(kAnalysisBlock - 4);
    w.bytes("JPEG", 4);
    w.be32(0);  // total length, set by composePicture
    w.bytes("KVTSIM", 6);
    w.be32(sequence);
    w.be32(static_cast<std::uint32_t>(ms / 1000));

    const int setup = status.setup >= 1 ? status.setup - 1 : -1;
    const auto detected = detectedObjects(scene.objectsAt(ms), view, setup);

    // Cell map: 72 rows of 96 cells of 8 x 8 pixels; column c covers picture
    // x from 8 (c - 3), which is where the client draws it.
    for (const SceneObject& o : detected) {
        const QRect box = o.box.intersected(QRect(0, 0, kPicWidth, kPicHeight));
        for (int r = box.top() / 8; r <= box.bottom() / 8 && r < 72; ++r)
            for (int c = box.left() / 8 + 3; c <= box.right() / 8 + 3 && c < 96; ++c)
                block[kCellMapOffset + 12 * r + c / 8] = static_cast<char>(
                    static_cast<std::uint8_t>(block[kCellMapOffset + 12 * r + c / 8]) |
                    (0x80u >> (c % 8)));
    }

    ElementWriter e(block);
    // The status first, so that it is never what a full list leaves out.
    QByteArray st;
    st.append(static_cast<char>(status.eventBits));
    st.append(static_cast<char>(status.setup));
    st.append(static_cast<char>(status.relay));
    st.append(static_cast<char>(status.inputs));
    e.add(kStatus, st);
    // Alarm area outlines of the working setup, in picture pixels.
    if (setup >= 0) {
        const auto& areas = view.areas[static_cast<std::size_t>(setup)];
        for (int slot = 2; slot < kSlots; ++slot) {
            const AreaView& a = areas[static_cast<std::size_t>(slot)];
            if (!a.usable()) continue;
            std::vector<QPoint> pts;
            for (const QPoint& p : a.polygon) pts.push_back(Scene::toPicture(p));
            pts.push_back(pts.front());
            const bool alarm = status.eventBits & (1u << (slot - 2));
            e.add(kPixelLine, pixelLine(alarm ? kRed : kYellow, pts));
        }
    }
    for (const SceneObject& o : detected) {
        const QRect b = o.box.intersected(QRect(0, 0, kPicWidth, kPicHeight));
        const bool alarm = (areaStatus({o}, view, setup).eventBits & status.eventBits) != 0;
        // The object's frame in cells: plain (0x80) or in the alarm colour (0x81).
        const std::vector<QPoint> corners = {b.topLeft(), b.topRight(), b.bottomRight(),
                                             b.bottomLeft(), b.topLeft()};
        QByteArray frame;
        if (alarm) frame.append(static_cast<char>(kRed));
        for (const QPoint& p : corners) {
            frame.append(static_cast<char>(cellByte(p.x() / 8 + 1)));
            frame.append(static_cast<char>(cellByte(p.y() / 8 + (alarm ? 1 : 3))));
        }
        e.add(alarm ? kColourCellOutline : kCellOutline, frame);
        // Its track over the last two seconds, and a cross on its centre.
        std::vector<QPoint> track;
        for (int k = 8; k >= 0; --k) {
            for (const SceneObject& past : scene.objectsAt(ms - 250 * k))
                if (past.id == o.id) track.push_back(past.centre);
        }
        e.add(kPixelLine, pixelLine(kAqua, track));
        QByteArray cross;
        cross.append(static_cast<char>(kWhite));
        put16(cross, o.centre.x());
        put16(cross, o.centre.y());
        e.add(kCross, cross);
        const QByteArray label =
            (o.kind == 'C' ? QByteArray("Car ") : QByteArray("Person ")) + QByteArray::number(o.id);
        int cx = b.left() / 8, cy = std::max(0, b.top() / 8 - 2);
        if (sabotageColumn(cx * 8)) ++cx;  // one cell over is never such a place
        if (sabotageRow(cy * 8)) ++cy;
        e.add(kText, textPayload(cx, cy, label));
    }
    // Sabotage levels at the positions the client reserves for them: the
    // camera's at (280, 528), each sabotage area's at x 160 from y 432.
    const int level = scene.sabotageLevel(ms);
    e.add(kText, textPayload(35, 66, "Sabotage " + QByteArray::number(level) + '%'));
    if (setup >= 0) {
        const auto& areas = view.areas[static_cast<std::size_t>(setup)];
        for (int slot = 2; slot < kSlots; ++slot) {
            const AreaView& a = areas[static_cast<std::size_t>(slot)];
            if (!a.usable() || a.mode != 5) continue;
            e.add(kText, textPayload(20, 54 + 2 * (slot - 2),
                                     "Area " + QByteArray::number(slot - 1) + ": " +
                                         QByteArray::number(level) + '%'));
        }
    }
    e.add(kText,
          textPayload(1, 4, local.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")).toLatin1()));
    return block;
}

QByteArray composePicture(const QByteArray& block, const QByteArray& jpeg) {
    QByteArray pic;
    pic.reserve(block.size() + jpeg.size());
    pic.append(block);
    pic.append(jpeg.constData() + 2, jpeg.size() - 2);  // without its start of image
    const auto n = static_cast<std::uint32_t>(pic.size());
    pic[10] = static_cast<char>(n >> 24);
    pic[11] = static_cast<char>(n >> 16);
    pic[12] = static_cast<char>(n >> 8);
    pic[13] = static_cast<char>(n);
    return pic;
}

}  // namespace kvtsim
