// The program's style hands out the bars' extension icons deferred: building a
// main window's menu bar and tool bar loads no image format plug-in, and the
// icons, once drawn, are the wrapped style's own, for either direction.

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTest>
#include <QToolBar>

#include <memory>

#include "ui/common/DeferredIconStyle.h"

using namespace quorva;

namespace {

bool imagePluginLoaded() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) return false;
    return maps.readAll().contains("/imageformats/");
}

}  // namespace

class TestDeferredIcons : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QApplication::setStyle(new DeferredIconStyle); }

    void barsLoadNoImagePlugin() {
        QVERIFY2(!imagePluginLoaded(), "an image plug-in was loaded before the test");
        QMainWindow window;
        window.menuBar()->addMenu(QStringLiteral("File"))->addAction(QStringLiteral("Open"));
        window.addToolBar(QStringLiteral("tools"))->addAction(QStringLiteral("Go"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY2(!imagePluginLoaded(), "building the bars loaded the image plug-ins");
    }

    void iconsAreTheWrappedStyles_data() {
        QTest::addColumn<int>("which");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<bool>("withOption");
        QTest::newRow("horizontal")
            << int(QStyle::SP_ToolBarHorizontalExtensionButton) << false << false;
        QTest::newRow("vertical") << int(QStyle::SP_ToolBarVerticalExtensionButton) << false
                                  << true;
        QTest::newRow("horizontal, right to left")
            << int(QStyle::SP_ToolBarHorizontalExtensionButton) << true << true;
        QTest::newRow("vertical, right to left")
            << int(QStyle::SP_ToolBarVerticalExtensionButton) << true << true;
        // Not deferred: straight from the wrapped style.
        QTest::newRow("message box") << int(QStyle::SP_MessageBoxWarning) << false << false;
    }

    void iconsAreTheWrappedStyles() {
        QFETCH(int, which);
        QFETCH(bool, rightToLeft);
        QFETCH(bool, withOption);
        const auto icon = QStyle::StandardPixmap(which);
        QStyleOption option;
        option.direction = rightToLeft ? Qt::RightToLeft : Qt::LeftToRight;
        const QStyleOption* opt = withOption ? &option : nullptr;

        DeferredIconStyle deferred;
        const QIcon got = deferred.standardIcon(icon, opt);
        std::unique_ptr<QStyle> plain(QStyleFactory::create(deferred.baseStyle()->name()));
        QVERIFY(plain);
        const QIcon want = plain->standardIcon(icon, opt);

        QVERIFY(!want.isNull());
        QVERIFY(!got.isNull());
        const QImage gotImage = got.pixmap(16, 16).toImage();
        QVERIFY(!gotImage.isNull());
        QCOMPARE(gotImage, want.pixmap(16, 16).toImage());
        QCOMPARE(got.availableSizes(), want.availableSizes());
        // A copy of the icon draws the same.
        const QIcon copy = got;
        QCOMPARE(copy.pixmap(16, 16).toImage(), gotImage);
    }

    // A style replaced before the icon is first drawn: the icon comes from
    // the style in force then.
    void iconOutlivesItsStyle() {
        auto* style = new DeferredIconStyle;
        const QIcon icon = style->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
        delete style;
        const QImage got = icon.pixmap(16, 16).toImage();
        QVERIFY(!got.isNull());
        QCOMPARE(got, QApplication::style()
                          ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)
                          .pixmap(16, 16)
                          .toImage());
    }
};

QTEST_MAIN(TestDeferredIcons)
#include "tst_deferred_icons.moc"
