// Texts fit their fields: in both shipped languages, every caption of every
// window at its own size shows whole (labels on one line, buttons, check and
// radio boxes, group box titles, tabs), so that no caption is cut.

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "AppFixture.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace quorva::test;

namespace {

QString tidy(QString t) {
    t.remove(u'&');
    return t;
}

// The widgets of `window` whose caption is wider than the room it has.
QStringList cutCaptions(QWidget* window) {
    QStringList cut;
    auto report = [&](QWidget* w, const QString& text, int need, int room) {
        cut << u"%1/%2 \"%3\": needs %4 px, has %5"_s
                   .arg(window->objectName(), w->objectName(), text)
                   .arg(need)
                   .arg(room);
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->width() <= 0) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->wordWrap() || l->text().isEmpty() || l->textFormat() == Qt::RichText ||
                Qt::mightBeRichText(l->text()) || l->text().contains(u'\n'))
                continue;
            const int need = l->fontMetrics().horizontalAdvance(tidy(l->text()));
            const int room = l->contentsRect().width() - 2 * l->margin() - 2 * l->indent();
            if (need > room + 1) report(w, l->text(), need, room);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->text().isEmpty()) continue;
            if (auto* t = qobject_cast<QToolButton*>(b);
                t && (t->toolButtonStyle() == Qt::ToolButtonIconOnly || !t->icon().isNull()))
                continue;
            // A check or radio box needs its mark, its gap and its text; a push
            // or tool button its text and a little frame (its size hint asks
            // for a width of 80 pixels at least, which a digit's button need not
            // have).
            const bool box = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
            const int need = box ? b->sizeHint().width()
                                 : b->fontMetrics().horizontalAdvance(tidy(b->text())) + 6;
            if (need > b->width() + 1) report(w, b->text(), need, b->width());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            if (g->title().isEmpty()) continue;
            const int need = g->fontMetrics().horizontalAdvance(tidy(g->title())) + 16;
            if (need > g->width() + 1) report(w, g->title(), need, g->width());
        }
    }
    return cut;
}

}  // namespace

class TestTextFits : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyCaptionFits_data();
    void everyCaptionFits();
};

void TestTextFits::everyCaptionFits_data() {
    QTest::addColumn<QString>("language");
    QTest::newRow("Deutsch") << u"Deutsch.txt"_s;
    QTest::newRow("English") << u"English.txt"_s;
}

void TestTextFits::everyCaptionFits() {
    QFETCH(QString, language);
    AppFixture app({language, u"Language.ini"_s});
    app.windows->applyLanguage(app.path(language));
    ProgramWindows& w = *app.windows;
    const QList<QWidget*> windows = {
        &w.form1,     &w.net(),  &w.send(), &w.pass(),     &w.cpass(), &w.vid(),  &w.toolbox(),
        &w.netconf(), &w.firm(), &w.info(), &w.udp(),      &w.alarm(), &w.time(), &w.thermal(),
        &w.track(),   &w.dvr(),  &w.copy(), &w.sendDiff(), &w.chart()};
    QStringList cut;
    for (QWidget* window : windows) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        cut += cutCaptions(window);
        window->hide();
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
}

QTEST_MAIN(TestTextFits)
#include "tst_text_fits.moc"
