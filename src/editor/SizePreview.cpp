#include "editor/SizePreview.h"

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

}  // namespace quorva::editor
