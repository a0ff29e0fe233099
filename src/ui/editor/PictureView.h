#pragma once
// The background picture (800 x 600) with the editor's five transparent
// drawing surfaces on it, each one pixel inside the picture's frame so that a
// pointer position on a surface is an image-plane point as it stands. Which
// surface lies on top (raise/hide) decides which one gets the pointer, as in
// the editor's rules; surfaces without pointer handling let it through.

#include <QImage>
#include <QWidget>

#include <array>
#include <functional>

namespace quorva::editor {

class Surface : public QWidget {
    Q_OBJECT

public:
    using PaintFn = std::function<void(QPainter&)>;

    Surface(const QString& name, bool pointerHandling, QWidget* parent);
    void setPaint(PaintFn fn) { m_paint = std::move(fn); }

Q_SIGNALS:
    void pressed(QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons);
    void moved(QPoint p, Qt::MouseButtons buttons);
    void released(QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons);
    void doubleClicked(QPoint p, Qt::MouseButton button);
    // The context menu key or the right button: where, on the surface and on screen.
    void contextMenuAt(QPoint p, QPoint global);
    void left();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    PaintFn m_paint;
};

class PictureView : public QWidget {
    Q_OBJECT

public:
    explicit PictureView(QWidget* parent);

    void setPicture(const QImage& picture);
    QImage picture() const { return m_picture; }

    // Surfaces 1..5 (PaintBox1..PaintBox5).
    Surface* surface(int n) const { return m_surfaces[static_cast<std::size_t>(n - 1)]; }
    // Shows a surface and puts it on top.
    void bringUp(int n);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
    std::array<Surface*, 5> m_surfaces{};
};

}  // namespace quorva::editor
