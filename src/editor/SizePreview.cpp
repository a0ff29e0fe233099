#include "editor/SizePreview.h"

#include <algorithm>
#include <cmath>

namespace quorva::editor {

QPolygon sizePreview(const ReferenceObject& obj, int objectIndex, int percent) {
    std::int32_t c[8];
    for (int i = 0; i < 8; ++i) c[i] = obj.corners[i];
    const int w = c[2] - c[0];
    const int h = c[5] - c[1];
    if (w > 0 && h > 0 && percent > 0) {
        const qint64 area = qint64(w) * h * percent / 100;
        const double ratio = double(w) / double(h);
        const double H = std::sqrt(double(area) / ratio);
        const double W = double(area) / H;
        const int w2 = int(W);
        const int h2 = int(H);
        if (objectIndex == 0) {
            c[1] += h - h2;
            c[3] += h - h2;
            c[2] = c[4] + w2 - w;
            c[4] = c[2];
        } else {
            c[2] += w2 - w;
            c[4] += w2 - w;
            c[5] += h2 - h;
            c[7] += h2 - h;
        }
    }
    QPolygon poly;
    for (int j = 0; j < 4; ++j) poly << QPoint(c[2 * j], c[2 * j + 1]);
    return poly;
}

QSize scaledSize(int w, int h, int percent) {
    if (w <= 0 || h <= 0 || percent <= 0) return {};
    const qint64 area = qint64(w) * h * percent / 100;
    const double ratio = double(w) / double(h);
    const double H = std::sqrt(double(area) / ratio);
    const double W = double(area) / H;
    return {int(W), int(H)};
}

namespace {

int widthOf(const ReferenceObject& r) {
    return r.corners[2] - r.corners[0];
}
int heightOf(const ReferenceObject& r) {
    return r.corners[5] - r.corners[1];
}
int footRow(const ReferenceObject& r) {
    return r.corners[5];
}

RowSizes sizesOf(int w, int h, int maxPercent, int minPercent) {
    return {QSize(w, h), scaledSize(w, h, maxPercent), scaledSize(w, h, minPercent)};
}

}  // namespace

std::optional<RowSizes> sizesAtRow(const MainArea& area, int row) {
    const ReferenceObject& near = area.referenceObject[0];
    const ReferenceObject& far = area.referenceObject[1];
    if (area.model != 2 || footRow(near) == footRow(far)) {
        if (widthOf(near) <= 0 || heightOf(near) <= 0) return std::nullopt;
        return sizesOf(widthOf(near), heightOf(near), near.maxSizePercent, near.minSizePercent);
    }
    const double t = double(row - footRow(near)) / double(footRow(far) - footRow(near));
    auto along = [t](double a, double b) { return int(std::lround(a + t * (b - a))); };
    const int w = along(widthOf(near), widthOf(far));
    const int h = along(heightOf(near), heightOf(far));
    if (w <= 0 || h <= 0) return std::nullopt;
    return sizesOf(w, h, std::max(1, along(near.maxSizePercent, far.maxSizePercent)),
                   std::max(1, along(near.minSizePercent, far.minSizePercent)));
}

QRect standingAt(QPoint foot, QSize size) {
    return {foot.x() - size.width() / 2, foot.y() - size.height(), size.width(), size.height()};
}

}  // namespace quorva::editor
