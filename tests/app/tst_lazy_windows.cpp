// Windows built when first opened: at start only the main window (with the
// area editor it shows) and the transfer dialog exist; a window built later
// shows the language in force then, and a later language switch, exactly as
// a window built at start does; and it is the same window, with its state,
// every time it is opened.

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include "AppFixture.h"
#include "ui/editor/CounterPage.h"

using namespace Qt::StringLiterals;
using namespace quorva;
using namespace quorva::test;

Q_DECLARE_METATYPE(quorva::VideoKind)

namespace {

// Every text a language file can set in `window`, in creation order; the
// windows inside it (its dialogs) are left out, menus are not.
void collectTexts(const QObject* parent, QStringList& out) {
    for (const QObject* o : parent->children()) {
        const auto* w = qobject_cast<const QWidget*>(o);
        if (w && w->isWindow() && !qobject_cast<const QMenu*>(w)) continue;
        const QString name = o->objectName() + u'/';
        if (const auto* a = qobject_cast<const QAction*>(o))
            out << name + a->text() + u'|' + a->toolTip();
        else if (const auto* m = qobject_cast<const QMenu*>(o))
            out << name + m->title();
        else if (const auto* b = qobject_cast<const QAbstractButton*>(o))
            out << name + b->text() + u'|' + b->toolTip();
        else if (const auto* l = qobject_cast<const QLabel*>(o))
            out << name + l->text() + u'|' + l->toolTip();
        else if (const auto* g = qobject_cast<const QGroupBox*>(o))
            out << name + g->title();
        else if (const auto* c = qobject_cast<const QComboBox*>(o)) {
            QStringList items;
            for (int i = 0; i < c->count(); ++i) items << c->itemText(i);
            out << name + items.join(u';');
        } else if (const auto* t = qobject_cast<const QTabWidget*>(o)) {
            QStringList tabs;
            for (int i = 0; i < t->count(); ++i) tabs << t->tabText(i);
            out << name + tabs.join(u';');
        } else if (const auto* v = qobject_cast<const QAbstractItemView*>(o); v && v->model()) {
            QStringList columns;
            for (int i = 0; i < v->model()->columnCount(); ++i)
                columns << v->model()->headerData(i, Qt::Horizontal).toString();
            out << name + columns.join(u';');
        }
        collectTexts(o, out);
    }
}

// What the operator sees of `window`: its texts once it was shown (a window
// fills some of its fields from its message table when it comes up).
QStringList texts(QWidget* window) {
    if (window->isWindow() && !window->isVisible()) {
        window->show();
        window->hide();
    }
    QStringList out{u"title/"_s + window->windowTitle()};
    collectTexts(window, out);
    return out;
}

// The sections that label a window (a section of words only labels none).
QList<i18n::Section> windowSections() {
    QList<i18n::Section> sections;
    for (const i18n::SectionInfo& info : i18n::kSections) {
        const auto table = i18n::lineTable(info.section);
        if (std::any_of(table.begin(), table.end(), [](const i18n::LineTarget& t) {
                return t.role != i18n::TextRole::Message;
            }))
            sections << info.section;
    }
    return sections;
}

// The texts of every window of `app`, building each on first use.
QHash<int, QStringList> allTexts(AppFixture& app) {
    // The editor's counter page is built on first use as well: built now, it
    // must show the language in force like the rest.
    app.windows->draw().counterPage();
    QHash<int, QStringList> all;
    for (i18n::Section s : windowSections())
        if (QWidget* w = app.windows->window(s)) all.insert(int(s), texts(w));
    return all;
}

// A fixture whose every window was built at start, then labelled from `files`.
QHash<int, QStringList> textsBuiltAtStart(const QStringList& files) {
    AppFixture eager({u"Deutsch.txt"_s, u"English.txt"_s});
    eager.windows->buildAll();
    for (const QString& f : files) eager.windows->applyLanguage(eager.path(f));
    return allTexts(eager);
}

// The sections whose texts differ between the two fixtures, with the first
// differing text of each.
QStringList differences(const QHash<int, QStringList>& got,
                        const QHash<int, QStringList>& expected) {
    QStringList wrong;
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        const QStringList g = got.value(it.key());
        if (g == it.value()) continue;
        const QString header = i18n::sectionInfo(i18n::Section(it.key())).header.toString();
        for (qsizetype i = 0; i < std::max(g.size(), it.value().size()); ++i)
            if (g.value(i) != it.value().value(i)) {
                wrong << header + u": \""_s + g.value(i) + u"\", built at start \""_s +
                             it.value().value(i) + u'"';
                break;
            }
    }
    return wrong;
}

}  // namespace

class TestLazyWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startBuildsOnlyWhatTheMainWindowShows();
    void lateWindowsTakeTheLanguage_data();
    void lateWindowsTakeTheLanguage();
    void languageSwitchReachesBuiltAndUnbuiltWindows_data();
    void languageSwitchReachesBuiltAndUnbuiltWindows();
    void windowKeepsItsStateBetweenShowings();
    void counterPageTakesTheLanguage_data();
    void counterPageTakesTheLanguage();
    void settingsWindowBuiltAfterALoginFollowsIt_data();
    void settingsWindowBuiltAfterALoginFollowsIt();
};

void TestLazyWindows::startBuildsOnlyWhatTheMainWindowShows() {
    AppFixture app;
    QStringList dialogs;
    for (const QDialog* d : app.form().findChildren<QDialog*>())
        dialogs << QString::fromLatin1(d->metaObject()->className());
    QCOMPARE(dialogs, QStringList{u"quorva::TransferDialog"_s});
    QVERIFY(app.form().findChild<AreaEditor*>());
    // Opening one builds that one only.
    QTimer::singleShot(0, &app.form(), [&] { app.windows->netconf().reject(); });
    app.form().showNetworkSettings();
    QCOMPARE(app.form().findChildren<QDialog*>().size(), 2);
}

void TestLazyWindows::lateWindowsTakeTheLanguage_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("differsFromBuiltIn");
    QTest::newRow("Deutsch") << u"Deutsch.txt"_s << false;
    QTest::newRow("English") << u"English.txt"_s << true;
}

// Built after the language was applied, every window shows the texts it
// shows when built at start and labelled then.
void TestLazyWindows::lateWindowsTakeTheLanguage() {
    QFETCH(QString, file);
    QFETCH(bool, differsFromBuiltIn);
    const QHash<int, QStringList> expected = textsBuiltAtStart({file});
    AppFixture app({file});
    app.windows->applyLanguage(app.path(file));
    const QHash<int, QStringList> got = allTexts(app);
    QCOMPARE(got.size(), windowSections().size());
    const QStringList wrong = differences(got, expected);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
    if (!differsFromBuiltIn) return;
    // The English file changes the captions of every window that has any.
    AppFixture unlabelled;
    const QHash<int, QStringList> builtIn = allTexts(unlabelled);
    int changed = 0;
    for (auto it = got.begin(); it != got.end(); ++it) changed += builtIn.value(it.key()) != *it;
    QVERIFY2(changed >= got.size() - 2, qPrintable(QString::number(changed)));
}

void TestLazyWindows::languageSwitchReachesBuiltAndUnbuiltWindows_data() {
    using S = i18n::Section;
    QTest::addColumn<QList<S>>("builtBefore");
    QTest::newRow("none") << QList<S>{};
    QTest::newRow("link windows") << QList<S>{S::NetF, S::PassF, S::UDPF, S::NetConF};
    QTest::newRow("setup editors") << QList<S>{S::AlarmF, S::TimeF, S::CopyF, S::TrackingF};
    // The thermal window's first line also labels a tool button of the main window.
    QTest::newRow("thermal, live, chart") << QList<S>{S::ThermalF, S::VidF, S::ChartF};
    QTest::newRow("every window") << windowSections();
}

// German at start, some windows opened, then English: the windows opened
// before and those opened after show what windows built at start show.
void TestLazyWindows::languageSwitchReachesBuiltAndUnbuiltWindows() {
    QFETCH(QList<i18n::Section>, builtBefore);
    const QHash<int, QStringList> expected =
        textsBuiltAtStart({u"Deutsch.txt"_s, u"English.txt"_s});
    AppFixture app({u"Deutsch.txt"_s, u"English.txt"_s});
    app.windows->applyLanguage(app.path(u"Deutsch.txt"_s));
    for (i18n::Section s : builtBefore) QVERIFY(app.windows->window(s));
    app.windows->applyLanguage(app.path(u"English.txt"_s));
    const QStringList wrong = differences(allTexts(app), expected);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u'\n')));
}

// Closed and opened again from the menu: the same window, on the tab it was
// left on.
void TestLazyWindows::windowKeepsItsStateBetweenShowings() {
    AppFixture app;
    QVERIFY(!app.form().findChild<DeviceSettingsWindow*>());
    QAction* open = app.form().findChild<QAction*>(u"E17"_s);
    QVERIFY(open);
    DeviceSettingsWindow* first = nullptr;
    QTimer::singleShot(0, &app.form(), [&] {
        first = app.form().findChild<DeviceSettingsWindow*>();
        first->selectTab(DeviceSettingsWindow::Tab::TimeServer);
        first->reject();
    });
    open->trigger();
    QVERIFY(first);
    QVERIFY(!first->isVisible());
    DeviceSettingsWindow* second = nullptr;
    DeviceSettingsWindow::Tab tab = DeviceSettingsWindow::Tab::Network;
    QTimer::singleShot(0, &app.form(), [&] {
        second = app.form().findChild<DeviceSettingsWindow*>();
        tab = second->currentTab();
        second->reject();
    });
    open->trigger();
    QCOMPARE(second, first);
    QCOMPARE(app.form().findChildren<DeviceSettingsWindow*>().size(), 1);
    QCOMPARE(int(tab), int(DeviceSettingsWindow::Tab::TimeServer));
}

void TestLazyWindows::counterPageTakesTheLanguage_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("appliedBefore");
    QTest::newRow("German, built after") << QStringList{u"Deutsch.txt"_s} << 1;
    QTest::newRow("English, built after") << QStringList{u"English.txt"_s} << 1;
    QTest::newRow("built after a switch") << QStringList{u"Deutsch.txt"_s, u"English.txt"_s} << 2;
    QTest::newRow("built before a switch") << QStringList{u"Deutsch.txt"_s, u"English.txt"_s} << 1;
    QTest::newRow("built before any language") << QStringList{u"English.txt"_s} << 0;
}

// The area editor's counter page is built when counter mode is first entered:
// it shows the texts of a page built with the window and labelled after, both
// when the language came before it and when it changes later.
void TestLazyWindows::counterPageTakesTheLanguage() {
    QFETCH(QStringList, files);
    QFETCH(int, appliedBefore);
    auto pageTexts = [](AreaEditor* editor) {
        QStringList out;
        collectTexts(editor->findChild<QWidget*>(u"LMDTabSheet5"_s), out);
        return out;
    };

    AppFixture eager({u"Deutsch.txt"_s, u"English.txt"_s});
    auto* eagerEditor = eager.form().findChild<AreaEditor*>();
    QVERIFY(eagerEditor->counterPage());
    for (const QString& f : files) eager.windows->applyLanguage(eager.path(f));
    const QStringList expected = pageTexts(eagerEditor);

    AppFixture app({u"Deutsch.txt"_s, u"English.txt"_s});
    auto* editor = app.form().findChild<AreaEditor*>();
    QVERIFY(editor);
    QVERIFY(!editor->findChild<editor::CounterPage*>());
    for (int i = 0; i < appliedBefore; ++i) app.windows->applyLanguage(app.path(files.at(i)));
    editor->enterCounterMode();
    QVERIFY(editor->findChild<editor::CounterPage*>());
    for (int i = appliedBefore; i < files.size(); ++i)
        app.windows->applyLanguage(app.path(files.at(i)));
    QCOMPARE(pageTexts(editor), expected);

    if (files.last() != u"English.txt"_s) return;
    // English relabels the page: the comparison above saw translated texts.
    AppFixture unlabelled;
    auto* builtIn = unlabelled.form().findChild<AreaEditor*>();
    QVERIFY(builtIn->counterPage());
    QVERIFY(pageTexts(builtIn) != expected);
}

void TestLazyWindows::settingsWindowBuiltAfterALoginFollowsIt_data() {
    QTest::addColumn<QList<VideoKind>>("logins");
    QTest::newRow("MJPEG") << QList<VideoKind>{VideoKind::Mjpeg};
    QTest::newRow("H264") << QList<VideoKind>{VideoKind::H264};
    QTest::newRow("MJPEG, then H264") << QList<VideoKind>{VideoKind::Mjpeg, VideoKind::H264};
    QTest::newRow("H264, then unknown") << QList<VideoKind>{VideoKind::H264, VideoKind::Unknown};
    QTest::newRow("MPEG4, then MJPEG") << QList<VideoKind>{VideoKind::Mpeg4, VideoKind::Mjpeg};
}

// The streaming tab follows the logins' video kinds; a settings window built
// after them shows what one built at start shows.
void TestLazyWindows::settingsWindowBuiltAfterALoginFollowsIt() {
    QFETCH(QList<VideoKind>, logins);
    auto streamingEnabled = [](DeviceSettingsWindow& w) {
        return w.findChild<QTabWidget*>(u"LMDPageControl1"_s)
            ->isTabEnabled(int(DeviceSettingsWindow::Tab::Streaming));
    };
    AppFixture eager;
    eager.windows->buildAll();
    AppFixture late;
    for (VideoKind video : logins) {
        LoginReply reply;
        reply.video = video;
        Q_EMIT eager.session.link.loginAccepted(reply);
        Q_EMIT late.session.link.loginAccepted(reply);
    }
    QVERIFY(!late.form().findChild<DeviceSettingsWindow*>());
    QCOMPARE(streamingEnabled(late.windows->netconf()), streamingEnabled(eager.windows->netconf()));
}

QTEST_MAIN(TestLazyWindows)
#include "tst_lazy_windows.moc"
