// The per-user program folder: made and filled from the shipped files on
// first start, never overwriting what the user has.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "app/ProgramFolder.h"
#include "i18n/LanguageFile.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

bool put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray get(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

}  // namespace

class TestProgramFolder : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void seeding_data();
    void seeding();
    void shippedFolderBesideTheProgram();
    void languageSwitchSurvivesTheNextStart();
};

void TestProgramFolder::seeding_data() {
    // What the user's folder holds before a start, and what it holds after.
    // Shipped: Language.ini "Speech=Deutsch.txt", Deutsch.txt "de", camera.txt "cam".
    QTest::addColumn<QStringList>("before");  // name=content
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("copied");
    const QStringList all{u"Deutsch.txt=de"_s, u"Language.ini=Speech=Deutsch.txt"_s,
                          u"camera.txt=cam"_s};
    QTest::newRow("first start: no folder yet")
        << QStringList{u"-"_s} << all
        << QStringList{u"Deutsch.txt"_s, u"Language.ini"_s, u"camera.txt"_s};
    QTest::newRow("empty folder") << QStringList{} << all
                                  << QStringList{u"Deutsch.txt"_s, u"Language.ini"_s,
                                                 u"camera.txt"_s};
    QTest::newRow("user's files are kept, missing ones added")
        << QStringList{u"Language.ini=Speech=English.txt"_s, u"Network.ini=mine"_s}
        << QStringList{u"Deutsch.txt=de"_s, u"Language.ini=Speech=English.txt"_s,
                       u"Network.ini=mine"_s, u"camera.txt=cam"_s}
        << QStringList{u"Deutsch.txt"_s, u"camera.txt"_s};
    QTest::newRow("second start copies nothing") << all << all << QStringList{};
}

void TestProgramFolder::seeding() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QStringList, copied);
    QTemporaryDir root;
    const QString shipped = root.filePath(u"share/quorva"_s);
    QVERIFY(QDir().mkpath(shipped + u"/sub"_s));
    QVERIFY(put(shipped + u"/Deutsch.txt"_s, "de"));
    QVERIFY(put(shipped + u"/Language.ini"_s, "Speech=Deutsch.txt"));
    QVERIFY(put(shipped + u"/camera.txt"_s, "cam"));
    QVERIFY(put(shipped + u"/sub/ignored.txt"_s, "x"));
    // Installed files are read-only; the user's copies must not be.
    QVERIFY(QFile::setPermissions(shipped + u"/camera.txt"_s,
                                  QFileDevice::ReadOwner | QFileDevice::ReadGroup));

    const QString user = root.filePath(u"home/QUORVA"_s);
    if (before != QStringList{u"-"_s}) {
        QVERIFY(QDir().mkpath(user));
        for (const QString& f : before)
            QVERIFY(put(user + u'/' + f.section(u'=', 0, 0), f.section(u'=', 1).toUtf8()));
    }

    const PreparedFolder r = prepareProgramFolder(user, shipped);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.copied, copied);
    QStringList found;
    for (const QString& name :
         QDir(user).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        found << name + u'=' + QString::fromUtf8(get(user + u'/' + name));
    QCOMPARE(found, after);
    QVERIFY(QFile::permissions(user + u"/camera.txt"_s) & QFileDevice::WriteOwner);
}

void TestProgramFolder::shippedFolderBesideTheProgram() {
    QTemporaryDir prefix;
    QVERIFY(QDir().mkpath(prefix.filePath(u"bin"_s)));
    QCOMPARE(shippedDataFolder(prefix.filePath(u"bin"_s)), QString());
    QVERIFY(QDir().mkpath(prefix.filePath(u"share/quorva"_s)));
    QCOMPARE(shippedDataFolder(prefix.filePath(u"bin"_s)), prefix.filePath(u"share/quorva"_s));
}

void TestProgramFolder::languageSwitchSurvivesTheNextStart() {
    QTemporaryDir root;
    const QString shipped = root.filePath(u"share"_s);
    const QString user = root.filePath(u"user"_s);
    QVERIFY(QDir().mkpath(shipped));
    QVERIFY(put(shipped + u"/Language.ini"_s, i18n::languageIniBytes(u"Deutsch.txt"_s)));
    QVERIFY(prepareProgramFolder(user, shipped).ok);
    QVERIFY(i18n::writeLanguageIni(user, i18n::languageIniEntry(user, user + u"/English.txt"_s)));
    QVERIFY(prepareProgramFolder(user, shipped).ok);  // the next start
    QCOMPARE(i18n::readLanguageIni(user).languageFile, QDir(user).filePath(u"English.txt"_s));
}

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
