// The size preview on hover in the area editor: with a main area selected,
// the pointer carries the object sizes of its row; a held button, another
// slot or leaving the picture takes it away.

#include <QTest>

#include <memory>

#include "editor/SizePreview.h"
#include "i18n/MessageTable.h"
#include "setup/SetupData.h"
#include "support/ScriptedPrompts.h"
#include "ui/editor/AreaEditor.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

// The colour appears within one pixel of (x, y).
bool colourNear(const QImage& img, int x, int y, QRgb rgb) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (img.pixel(x + dx, y + dy) == rgb) return true;
    return false;
}

}  // namespace

class TestSizeHover : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_data = std::make_unique<SetupData>();
        loadDefaults(*m_data);
        m_prompts = std::make_unique<test::ScriptedPrompts>();
        m_window = std::make_unique<AreaEditor>(*m_data, m_messages, *m_prompts);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void hoverDrawsTheSizesOfTheRow_data() {
        QTest::addColumn<QPoint>("at");
        QTest::newRow("below the foreground object") << QPoint(650, 580);
        QTest::newRow("between the objects") << QPoint(650, 450);
        QTest::newRow("near the background object") << QPoint(650, 230);
    }
    void hoverDrawsTheSizesOfTheRow() {
        QFETCH(QPoint, at);
        QWidget* s = surface();
        QTest::mouseMove(s, at);
        QCOMPARE(m_window->sizeHover(), std::optional<QPoint>(at));
        const auto sizes = editor::sizesAtRow(m_data->setups[0].banks[0].mainArea[0], at.y());
        QVERIFY(sizes.has_value());
        const QRect expected = editor::standingAt(at, sizes->expected);
        const QRect largest = editor::standingAt(at, sizes->largest);
        const QImage img = s->grab().toImage();
        const QRgb colour = slotColour(0).rgb();
        // The expected outline's sides, the largest one's side; nothing at the centre.
        QVERIFY(colourNear(img, expected.left(), at.y() - sizes->expected.height() / 2, colour));
        QVERIFY(colourNear(img, expected.right(), at.y() - sizes->expected.height() / 2, colour));
        QVERIFY(colourNear(img, largest.left(), at.y() - 2, colour));
        QVERIFY(!colourNear(img, at.x(), at.y() - sizes->expected.height() / 2, colour));
    }

    void noPreviewWhileHeldOnAnAlarmAreaOrOutside() {
        QWidget* s = surface();
        QTest::mouseMove(s, QPoint(650, 450));
        QVERIFY(m_window->sizeHover().has_value());
        QTest::mousePress(s, Qt::LeftButton, {}, QPoint(650, 450));
        QTest::mouseMove(s, QPoint(660, 450));
        QVERIFY(!m_window->sizeHover().has_value());
        QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(660, 450));
        QTest::mouseMove(s, QPoint(640, 450));
        QVERIFY(m_window->sizeHover().has_value());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(s, &leave);
        QVERIFY(!m_window->sizeHover().has_value());
        m_window->selectSlot(2);
        QTest::mouseMove(s, QPoint(650, 450));
        QVERIFY(!m_window->sizeHover().has_value());
        QVERIFY(m_prompts->unexpected.isEmpty());
    }

private:
    QWidget* surface() { return m_window->findChild<QWidget*>(u"PaintBox3"_s); }

    std::unique_ptr<SetupData> m_data;
    i18n::MessageTable m_messages{30};
    std::unique_ptr<test::ScriptedPrompts> m_prompts;
    std::unique_ptr<AreaEditor> m_window;
};

QTEST_MAIN(TestSizeHover)
#include "tst_size_hover.moc"
