#pragma once
// The tracking window's picture: the area editor's camera picture with the
// 16 x 16 zones of the 720 x 576 map laid over its top left corner, each
// zone showing its preset in the colour of its dome, and the zoom-out
// preview drawn over the picture when asked for.

#include <QImage>
#include <QWidget>

#include "setup/SetupData.h"
#include "setup/TrackingRules.h"

namespace quorva::tracking {

class ZoneMap : public QWidget {
    Q_OBJECT
public:
    explicit ZoneMap(const GlobalBlock& global, QWidget* parent = nullptr);

    void setPicture(const QImage& picture);
    void setPreview(const ZoomPreview& preview);

    QSize sizeHint() const override { return {kImageWidth, kImageHeight}; }

Q_SIGNALS:
    void zoneClicked(int zone);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    const GlobalBlock& m_global;
    QImage m_picture;
    ZoomPreview m_preview;
};

}  // namespace quorva::tracking
