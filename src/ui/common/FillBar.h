#pragma once
// A plain progress fill: a sunken frame filled from the left in the highlight
// colour as far as value / maximum. The live view moves it with every chunk of
// a picture, 25 pictures a second; a styled progress bar repainted the group
// box behind it and shaped its caption each time, which cost more heap work
// than everything else of a picture together. This one is opaque, draws a few
// rectangles and repaints only when the filled width in pixels changes.
//
// With a quiet time set, a run of progress (from leaving 0 until back at 0)
// is drawn only once it has lasted that long: a picture that arrives within
// a frame's time is not worth a repaint of its own, one that takes a while
// shows its progress. value() always follows every change at once.

#include <QColor>
#include <QElapsedTimer>
#include <QWidget>

namespace quorva::widgets {

class FillBar : public QWidget {
    Q_OBJECT
public:
    explicit FillBar(QWidget* parent = nullptr);

    int value() const { return m_value; }
    int maximum() const { return m_maximum; }
    // At least 1; the value is kept within 0..maximum.
    void setMaximum(int maximum);
    void setValue(int value);
    // Filled pixels inside the frame for the current value.
    int filledWidth() const;
    // 0 (the default): every change of the filled width repaints.
    void setQuietMs(int ms) { m_quietMs = ms; }
    // The filled width last drawn or asked to be drawn.
    int paintedWidth() const { return m_paintedWidth; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void takeColours();
    void refresh();

    int m_value = 0;
    int m_maximum = 1;
    int m_paintedWidth = -1;  // filled width of the last repaint asked for
    int m_quietMs = 0;
    QElapsedTimer m_run;  // since the value left 0
    QColor m_frameDark;
    QColor m_frameLight;
    QColor m_base;
    QColor m_fill;
};

}  // namespace quorva::widgets
