#include "editor/VertexRules.h"

#include <algorithm>
#include <cmath>

namespace quorva::editor {
namespace {

int snap(int v, int last) {
    if (std::abs(v) <= kBorderSnap) return 0;
    if (std::abs(v - last) <= kBorderSnap) return last;
    return v;
}

bool validIndex(const SlotRecord& rec, int index) {
    return index >= 0 && index < rec.pointCount();
}

void store(const SlotRecord& rec, int index, QPoint p) {
    rec.points()[2 * index] = p.x();
    rec.points()[2 * index + 1] = p.y();
}

// Squared distance from p to the segment a-b.
double segmentDistance2(QPoint p, QPoint a, QPoint b) {
    const double dx = b.x() - a.x();
    const double dy = b.y() - a.y();
    const double len2 = dx * dx + dy * dy;
    double t = 0.0;
    if (len2 > 0.0) t = std::clamp(((p.x() - a.x()) * dx + (p.y() - a.y()) * dy) / len2, 0.0, 1.0);
    const double ex = a.x() + t * dx - p.x();
    const double ey = a.y() + t * dy - p.y();
    return ex * ex + ey * ey;
}

}  // namespace

bool insidePicture(QPoint p) {
    return p.x() >= 0 && p.x() <= kPictureRight && p.y() >= 0 && p.y() <= kPictureBottom;
}

QPoint snapToBorder(QPoint p) {
    return {snap(p.x(), kPictureRight), snap(p.y(), kPictureBottom)};
}

QPoint vertex(const SlotRecord& rec, int index) {
    if (!validIndex(rec, index)) return {};
    return {rec.points()[2 * index], rec.points()[2 * index + 1]};
}

int vertexAt(const SlotRecord& rec, QPoint p) {
    int best = -1;
    int bestDistance = 0;
    for (int i = 0; i < rec.pointCount(); ++i) {
        const QPoint d = vertex(rec, i) - p;
        if (std::abs(d.x()) > kVertexGrip || std::abs(d.y()) > kVertexGrip) continue;
        const int distance = d.x() * d.x() + d.y() * d.y();
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

int edgeAt(const SlotRecord& rec, QPoint p) {
    const int n = rec.pointCount();
    if (n < 2) return -1;
    int best = -1;
    double bestDistance = 0.0;
    for (int i = 0; i < n; ++i) {
        const double d = segmentDistance2(p, vertex(rec, i), vertex(rec, (i + 1) % n));
        if (d > kEdgeGrip * kEdgeGrip) continue;
        if (best < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

bool moveVertex(const SlotRecord& rec, int index, QPoint to) {
    const QPoint p = snapToBorder(to);
    if (!validIndex(rec, index) || !insidePicture(p)) return false;
    store(rec, index, p);
    return true;
}

bool nudgeVertex(const SlotRecord& rec, int index, int dx, int dy) {
    if (!validIndex(rec, index)) return false;
    const QPoint p = vertex(rec, index) + QPoint(dx, dy);
    if (!insidePicture(p)) return false;
    store(rec, index, p);
    return true;
}

int insertVertex(const SlotRecord& rec, int edge, QPoint at) {
    const int n = rec.pointCount();
    const QPoint p = snapToBorder(at);
    if (!validIndex(rec, edge) || n >= kMaxPoints || !insidePicture(p)) return -1;
    std::int32_t* pts = rec.points();
    const int index = edge + 1;
    std::copy_backward(pts + 2 * index, pts + 2 * n, pts + 2 * (n + 1));
    store(rec, index, p);
    rec.pointCount() = n + 1;
    return index;
}

bool deleteVertex(const SlotRecord& rec, int index) {
    const int n = rec.pointCount();
    if (!validIndex(rec, index) || n <= kMinVertices) return false;
    std::int32_t* pts = rec.points();
    std::copy(pts + 2 * (index + 1), pts + 2 * n, pts + 2 * index);
    // The freed entry goes back to zero, as an unused entry reads.
    pts[2 * (n - 1)] = 0;
    pts[2 * (n - 1) + 1] = 0;
    rec.pointCount() = n - 1;
    return true;
}

}  // namespace quorva::editor
