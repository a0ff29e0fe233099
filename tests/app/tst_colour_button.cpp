// A button recoloured back and forth paints with the same palette for the
// same colour every time (the style's picture cache keys on it), shows the
// colour it was given, and follows a change of its parent's palette.

#include <QApplication>
#include <QTest>

#include "ui/common/ColourButton.h"

using namespace quorva;

class TestColourButton : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void oneFacePerColour() {
        QWidget parent;
        ColourButton button(QStringLiteral("7"), &parent);
        button.resize(34, 34);
        const QColor green(0xC0, 0xDC, 0xC0), cream(0xFF, 0xFB, 0xF0);
        const qint64 ownKey = button.palette().cacheKey();

        QSet<qint64> greenKeys, creamKeys;
        for (int i = 0; i < 20; ++i) {
            button.setColour(green);
            const QStyleOptionButton g = button.paintOption();
            QCOMPARE(g.palette.color(QPalette::Button), green);
            greenKeys << g.palette.cacheKey();
            (void)button.grab();  // painted as on screen
            button.setColour(cream);
            const QStyleOptionButton c = button.paintOption();
            QCOMPARE(c.palette.color(QPalette::Button), cream);
            creamKeys << c.palette.cacheKey();
            (void)button.grab();
        }
        QCOMPARE(greenKeys.size(), 1);
        QCOMPARE(creamKeys.size(), 1);
        QVERIFY(!greenKeys.intersects(creamKeys));
        // The widget's own palette is left alone.
        QCOMPARE(button.palette().cacheKey(), ownKey);

        // No colour: the palette's own face.
        button.setColour(QColor());
        QCOMPARE(button.paintOption().palette.color(QPalette::Button),
                 button.palette().color(QPalette::Button));
    }

    void paintsTheColour() {
        ColourButton button(QString{});
        button.resize(40, 30);
        button.setColour(QColor(0, 0, 255));
        const QImage blue = button.grab().toImage();
        button.setColour(QColor(255, 0, 0));
        const QImage red = button.grab().toImage();
        const QColor b = blue.pixelColor(20, 15), r = red.pixelColor(20, 15);
        QVERIFY2(b.blue() > b.red() + 80 && b.blue() > b.green() + 80, qPrintable(b.name()));
        QVERIFY2(r.red() > r.blue() + 80 && r.red() > r.green() + 80, qPrintable(r.name()));
    }

    void followsTheParentsPalette() {
        QWidget parent;
        ColourButton button(QStringLiteral("1"), &parent);
        button.setColour(QColor(0xA6, 0xCA, 0xF0));
        (void)button.paintOption();
        QPalette p = parent.palette();
        p.setColor(QPalette::ButtonText, QColor(0x12, 0x34, 0x56));
        parent.setPalette(p);
        const QStyleOptionButton after = button.paintOption();
        QCOMPARE(after.palette.color(QPalette::ButtonText), QColor(0x12, 0x34, 0x56));
        QCOMPARE(after.palette.color(QPalette::Button), QColor(0xA6, 0xCA, 0xF0));
    }
};

QTEST_MAIN(TestColourButton)
#include "tst_colour_button.moc"
