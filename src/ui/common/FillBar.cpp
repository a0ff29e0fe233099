#include "ui/common/FillBar.h"

#include <algorithm>

#include <QEvent>
#include <QPainter>

namespace quorva::widgets {

namespace {
constexpr int kFrame = 1;  // frame width on each side
}

FillBar::FillBar(QWidget* parent) : QWidget(parent) {
    // Every pixel is painted, so nothing behind it repaints with it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    takeColours();
}

void FillBar::setMaximum(int maximum) {
    m_maximum = std::max(maximum, 1);
    m_value = std::clamp(m_value, 0, m_maximum);
    refresh();
}

void FillBar::setValue(int value) {
    m_value = std::clamp(value, 0, m_maximum);
    refresh();
}

int FillBar::filledWidth() const {
    const int inner = std::max(width() - 2 * kFrame, 0);
    return int(qint64(inner) * m_value / m_maximum);
}

void FillBar::refresh() {
    if (m_value == 0)
        m_run.invalidate();
    else if (!m_run.isValid())
        m_run.start();
    const int w = filledWidth();
    if (w == m_paintedWidth) return;
    if (m_value != 0 && m_quietMs > 0 && m_run.elapsed() < m_quietMs) return;
    m_paintedWidth = w;
    update();
}

QSize FillBar::sizeHint() const {
    return {100, 14};
}

void FillBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    const int fill = filledWidth();
    m_paintedWidth = fill;
    // Sunken: dark above and left, light below and right.
    p.fillRect(QRect(r.left(), r.top(), r.width(), kFrame), m_frameDark);
    p.fillRect(QRect(r.left(), r.top(), kFrame, r.height()), m_frameDark);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), kFrame), m_frameLight);
    p.fillRect(QRect(r.right(), r.top() + kFrame, kFrame, r.height() - kFrame), m_frameLight);
    const QRect inner = r.adjusted(kFrame, kFrame, -kFrame, -kFrame);
    if (fill > 0) p.fillRect(QRect(inner.topLeft(), QSize(fill, inner.height())), m_fill);
    if (fill < inner.width())
        p.fillRect(QRect(inner.left() + fill, inner.top(), inner.width() - fill, inner.height()),
                   m_base);
}

void FillBar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange) {
        takeColours();
        update();
    }
    QWidget::changeEvent(event);
}

void FillBar::resizeEvent(QResizeEvent* event) {
    m_paintedWidth = -1;
    QWidget::resizeEvent(event);
}

void FillBar::takeColours() {
    const QPalette& pal = palette();
    const auto group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    m_frameDark = pal.color(group, QPalette::Dark);
    m_frameLight = pal.color(group, QPalette::Light);
    m_base = pal.color(group, QPalette::Base);
    m_fill = pal.color(group, QPalette::Highlight);
}

}  // namespace quorva::widgets
