/*
 * Builds the fixed-size picture widget and its five child surfaces. Each surface forwards raw
 * pointer events as signals and paints through a callback set from outside. Surfaces are created
 * in order PaintBox1 to PaintBox5, so a later one starts above an earlier one. bringUp shows a
 * surface and raises it above its siblings, which decides who gets the pointer.
 */
#include "ui/editor/PictureView.h"

#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>

#include "setup/SetupData.h"

using namespace Qt::StringLiterals;

namespace quorva::editor {

Surface::Surface(const QString& name, bool pointerHandling, QWidget* parent) : QWidget(parent) {
    setObjectName(name);
    // The one-pixel inset on each side leaves uncovered the frame line that
    // PictureView::paintEvent draws at its outer edge.
    setGeometry(1, 1, kImageWidth - 2, kImageHeight - 2);
    // Mouse tracking makes moved fire even when no button is held.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Pointer events on such a surface go to whatever lies beneath it.
    if (!pointerHandling) setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Surface::paintEvent(QPaintEvent*) {
    // Without a callback nothing is drawn, so the picture below shows through.
    if (!m_paint) return;
    QPainter p(this);
    m_paint(p);
}

void Surface::mousePressEvent(QMouseEvent* e) {
    Q_EMIT pressed(e->position().toPoint(), e->button(), e->buttons());
}

void Surface::mouseMoveEvent(QMouseEvent* e) {
    Q_EMIT moved(e->position().toPoint(), e->buttons());
}

void Surface::mouseReleaseEvent(QMouseEvent* e) {
    Q_EMIT released(e->position().toPoint(), e->button(), e->buttons());
}

void Surface::mouseDoubleClickEvent(QMouseEvent* e) {
    Q_EMIT doubleClicked(e->position().toPoint(), e->button());
}

void Surface::contextMenuEvent(QContextMenuEvent* e) {
    Q_EMIT contextMenuAt(e->pos(), e->globalPos());
}

void Surface::leaveEvent(QEvent*) {
    Q_EMIT left();
}

PictureView::PictureView(QWidget* parent) : QWidget(parent) {
    setObjectName(u"LMDNImage1"_s);
    setFixedSize(kImageWidth, kImageHeight);
    // Only PaintBox1, PaintBox3 and PaintBox5 take the pointer; PaintBox2 and PaintBox4 let it
    // through.
    static constexpr bool kPointer[5] = {true, false, true, false, true};
    for (int i = 0; i < 5; ++i)
        m_surfaces[static_cast<std::size_t>(i)] =
            new Surface(u"PaintBox%1"_s.arg(i + 1), kPointer[i], this);
}

void PictureView::setPicture(const QImage& picture) {
    m_picture = picture;
    update();
}

void PictureView::bringUp(int n) {
    Surface* s = surface(n);
    s->show();
    s->raise();
    s->update();
}

void PictureView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_picture.isNull())
        p.fillRect(rect(), QColor(0x30, 0x30, 0x30));
    else
        p.drawImage(rect(), m_picture);
    p.setPen(QColor(0x10, 0x10, 0x10));
    p.setBrush(Qt::NoBrush);
    // The rectangle is shrunk by one pixel right and bottom so the one-pixel pen stays inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace quorva::editor
