#pragma once
// The synthetic camera scene: a fixed background with a few objects crossing
// it. Everything is a pure function of the time in milliseconds, so the live
// stream, the event logic and the SD card pictures of past events all see the
// same scene without keeping any history.

#include <cstdint>
#include <vector>

#include <QDateTime>
#include <QPoint>
#include <QRect>

namespace kvtsim {

inline constexpr int kPicWidth = 720;
inline constexpr int kPicHeight = 576;

struct SceneObject {
    int id = 0;       // 1-based, stable
    char kind = 'P';  // 'P' person, 'C' car
    QRect box;        // in picture pixels
    QPoint centre;    // in picture pixels
    bool inPicture() const {
        return centre.x() >= 0 && centre.x() < kPicWidth && centre.y() >= 0 &&
               centre.y() < kPicHeight;
    }
};

class Scene {
public:
    Scene();

    std::vector<SceneObject> objectsAt(qint64 ms) const;
    // Camera-wide sabotage level in percent, slowly varying.
    int sabotageLevel(qint64 ms) const;
    // Simulated contact inputs.
    bool input1(qint64 ms) const;
    bool input2(qint64 ms) const;

    // RGB, 3 bytes per pixel, kPicWidth x kPicHeight; the stamp is drawn top left.
    void render(qint64 ms, const QDateTime& stamp, std::vector<std::uint8_t>& rgb) const;

    // Picture pixels to the 800 x 600 plane of the areas and back.
    static QPoint toPlane(QPoint p) { return {p.x() * 800 / kPicWidth, p.y() * 600 / kPicHeight}; }
    static QPoint toPicture(QPoint p) {
        return {p.x() * kPicWidth / 800, p.y() * kPicHeight / 600};
    }

private:
    std::vector<std::uint8_t> m_background;
};

}  // namespace kvtsim
