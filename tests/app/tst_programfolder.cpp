// The per-user program folder: made and filled from the shipped files on
// first start, never overwriting what the user has.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "app/ProgramFolder.h"
#include "i18n/LanguageFile.h"

using namespace Qt::StringLiterals;
using namespace quorva;

namespace {

// Writes the whole byte array to path, replacing any file there; it returns true only if the file
// opened and every byte was written, so a short write fails the QVERIFY around each call.
bool put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Reads a whole file, or returns the text "<missing>" when it cannot be opened, so an absent file
// shows up as a mismatch in the compared lists instead of as empty content.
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
    void buildTreeFindsTheSourceLanguageFiles();
    void noLanguageFileIsSaidAndEndsTheStart();
};

void TestProgramFolder::seeding_data() {
    // What the user's folder holds before a start, and what it holds after.
    // Shipped: Language.ini "Speech=Deutsch.txt", Deutsch.txt "de", camera.txt "cam".
    QTest::addColumn<QStringList>("before");  // name=content
    // The user's folder after the start, as name=content in name order to match the sorted listing
    // in seeding; copied must equal the list prepareProgramFolder reports, order included.
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("copied");
    const QStringList all{u"Deutsch.txt=de"_s, u"Language.ini=Speech=Deutsch.txt"_s,
                          u"camera.txt=cam"_s};
    // A before list holding only "-" means no user folder is created at all, unlike the empty
    // list, which creates it empty.
    QTest::newRow("first start: no folder yet")
        << QStringList{u"-"_s} << all
        << QStringList{u"Deutsch.txt"_s, u"Language.ini"_s, u"camera.txt"_s};
    QTest::newRow("empty folder") << QStringList{} << all
                                  << QStringList{u"Deutsch.txt"_s, u"Language.ini"_s,
                                                 u"camera.txt"_s};
    // A file already in the user folder keeps its content even when a shipped file has the same
    // name (Language.ini stays on English.txt), and a file never shipped (Network.ini) stays; only
    // the two missing shipped files are copied.
    QTest::newRow("user's files are kept, missing ones added")
        << QStringList{u"Language.ini=Speech=English.txt"_s, u"Network.ini=mine"_s}
        << QStringList{u"Deutsch.txt=de"_s, u"Language.ini=Speech=English.txt"_s,
                       u"Network.ini=mine"_s, u"camera.txt=cam"_s}
        << QStringList{u"Deutsch.txt"_s, u"camera.txt"_s};
    // With every shipped file already present, copied is empty and every content is unchanged.
    QTest::newRow("second start copies nothing") << all << all << QStringList{};
}

void TestProgramFolder::seeding() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QStringList, copied);
    QTemporaryDir root;
    const QString shipped = root.filePath(u"share/quorva"_s);
    // The sub folder holds a file that must not reach the user folder: the final listing includes
    // directories, so a copied sub would appear in found and break the comparison with after.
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
        // Each entry is split at its first '=': section(u'=', 1) keeps everything after it, so
        // content such as "Speech=English.txt" keeps its own '='.
        for (const QString& f : before)
            QVERIFY(put(user + u'/' + f.section(u'=', 0, 0), f.section(u'=', 1).toUtf8()));
    }

    // The user folder may not exist yet; on failure the reported error text is printed by
    // QVERIFY2.
    const PreparedFolder r = prepareProgramFolder(user, shipped);
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.copied, copied);
    QStringList found;
    for (const QString& name :
         QDir(user).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        found << name + u'=' + QString::fromUtf8(get(user + u'/' + name));
    QCOMPARE(found, after);
    // Every row ends with camera.txt in the user folder, and its copy of the shipped read-only
    // file must be writable by the owner.
    QVERIFY(QFile::permissions(user + u"/camera.txt"_s) & QFileDevice::WriteOwner);
}

// shippedDataFolder takes the program's folder and yields the share/quorva folder under the same
// prefix, or an empty string while that folder does not exist.
void TestProgramFolder::shippedFolderBesideTheProgram() {
    QTemporaryDir prefix;
    QVERIFY(QDir().mkpath(prefix.filePath(u"bin"_s)));
    QCOMPARE(shippedDataFolder(prefix.filePath(u"bin"_s)), QString());
    QVERIFY(QDir().mkpath(prefix.filePath(u"share/quorva"_s)));
    QCOMPARE(shippedDataFolder(prefix.filePath(u"bin"_s)), prefix.filePath(u"share/quorva"_s));
}

// The first start seeds Language.ini; switching language then rewrites the user's copy, and the
// next start must keep it instead of restoring the shipped Deutsch.txt entry.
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

namespace {

// Result of one program run; exitCode stays -1 when the process did not end with a normal exit.
struct Started {
    int exitCode = -1;
    QString out, err;
};

// Runs the program with --check-start and a home of its own, so that the
// per-user folder it fills is a temporary one.
Started checkStart(const QString& home, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // HOME and XDG_DATA_HOME point into the temporary home, so the per-user folder lands under
    // home/data (checked as data/QUORVA below); the offscreen platform lets the program start
    // without a display.
    env.insert(u"HOME"_s, home);
    env.insert(u"XDG_DATA_HOME"_s, home + u"/data"_s);
    env.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
    p.setProcessEnvironment(env);
    // The program's path comes from the QUORVA_BINARY macro defined for the build.
    p.start(QStringLiteral(QUORVA_BINARY), QStringList{u"--check-start"_s} + args);
    // A run still going after 60 seconds is killed so the test cannot hang.
    if (!p.waitForFinished(60000)) p.kill();
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

}  // namespace

// Run from the build tree (no share/quorva beside it), the program seeds the
// user's folder from the source tree's lang/ and starts with its captions.
void TestProgramFolder::buildTreeFindsTheSourceLanguageFiles() {
    QTemporaryDir home;
    const Started s = checkStart(home.path(), {});
    // Exit code 0 plus the title and first menu caption on standard output show the start got as
    // far as reading captions; on failure QVERIFY2 prints the program's own output.
    QVERIFY2(s.exitCode == 0, qPrintable(s.err));
    QVERIFY2(s.out.contains(u"title: QUORVA   V2.40"_s), qPrintable(s.out));
    QVERIFY2(s.out.contains(u"first menu: Datei"_s), qPrintable(s.out));
    QVERIFY(hasLanguageFile(home.filePath(u"data/QUORVA"_s)));
}

void TestProgramFolder::noLanguageFileIsSaidAndEndsTheStart() {
    QTemporaryDir home;
    const QString empty = home.filePath(u"empty"_s);
    // notes.txt has no sections, so hasLanguageFile must reject the folder although it is not
    // empty.
    QVERIFY(QDir().mkpath(empty));
    QVERIFY(put(empty + u"/notes.txt"_s, "no sections here"));
    QVERIFY(!hasLanguageFile(empty));
    // --folder points the start at that folder; the run must end with exit code 1, say so on
    // standard error naming the folder in native separators, and print nothing on standard output.
    const Started s = checkStart(home.path(), {u"--folder"_s, empty});
    QCOMPARE(s.exitCode, 1);
    QVERIFY2(s.err.contains(u"No language file found"_s), qPrintable(s.err));
    QVERIFY2(s.err.contains(u"Searched: "_s + QDir::toNativeSeparators(empty)), qPrintable(s.err));
    QVERIFY(s.out.isEmpty());

    // noLanguageFileMessage joins the searched folders with ", " and closes the list with a full
    // stop.
    const QString message = noLanguageFileMessage({u"/a"_s, u"/b/share/quorva"_s});
    QVERIFY(message.contains(u"Searched: /a, /b/share/quorva."_s));
}

// QTEST_GUILESS_MAIN runs these tests with a QCoreApplication; the test shows no widgets, and the
// started program runs offscreen.
QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_programfolder.moc"
