#include "app/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/SafeSave.h"
#include "i18n/LanguageFile.h"

using namespace Qt::StringLiterals;

namespace quorva {
namespace {
// Language files, ini files and the help are a few hundred kilobytes; the
// bound only keeps a stray huge file in the shipped folder from being read whole.
constexpr qint64 kMaxSeededFileBytes = 64 * 1024 * 1024;
}  // namespace

QStringList shippedDataCandidates(const QString& applicationDir, const QString& sourceLanguageDir) {
    QStringList folders{QDir::cleanPath(applicationDir + u"/../share/quorva"_s)};
    if (!sourceLanguageDir.isEmpty()) folders << QDir::cleanPath(sourceLanguageDir);
    return folders;
}

QString shippedDataFolder(const QString& applicationDir, const QString& sourceLanguageDir) {
    for (const QString& candidate : shippedDataCandidates(applicationDir, sourceLanguageDir))
        if (QFileInfo(candidate).isDir()) return candidate;
    return {};
}

bool hasLanguageFile(const QString& folder) {
    if (folder.isEmpty()) return false;
    const QDir dir(folder);
    // The suffix compared by hand: a name filter would compile a regular
    // expression (and load its engine) at every start for this one look.
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Readable)) {
        if (!file.fileName().endsWith(u".txt"_s, Qt::CaseInsensitive)) continue;
        const std::optional<i18n::LanguageFile> parsed =
            i18n::loadLanguageFile(file.absoluteFilePath());
        if (parsed && !parsed->lines(i18n::Section::Unit1).isEmpty()) return true;
    }
    return false;
}

QString noLanguageFileMessage(const QStringList& searched) {
    QStringList shown;
    for (const QString& f : searched) shown << QDir::toNativeSeparators(f);
    return u"No language file found (a file such as Deutsch.txt or English.txt).\n"
           u"Searched: %1.\n"
           u"Start QUORVA with --folder DIR, where DIR holds the language files and "
           u"Language.ini."_s.arg(shown.join(u", "_s));
}

QString userProgramFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

PreparedFolder prepareProgramFolder(const QString& folder, const QString& shipped) {
    PreparedFolder r;
    if (folder.isEmpty()) {
        r.error = u"no per-user data folder is known on this system"_s;
        return r;
    }
    if (!QDir().mkpath(folder)) {
        r.error = u"cannot create the program folder %1"_s.arg(QDir::toNativeSeparators(folder));
        return r;
    }
    r.ok = true;
    if (shipped.isEmpty()) return r;
    const QDir from(shipped);
    const QDir to(folder);
    for (const QFileInfo& file : from.entryInfoList(QDir::Files | QDir::Readable, QDir::Name)) {
        const QString target = to.filePath(file.fileName());
        // exists() follows links; a dangling link is the user's too.
        if (QFileInfo(target).exists() || QFileInfo(target).isSymLink()) continue;
        // Through the save helper, so a full disk leaves no half-copied
        // language file that the next start would take for the user's own.
        QFile source(file.absoluteFilePath());
        QString error;
        if (!source.open(QIODevice::ReadOnly))
            error = source.errorString();
        else if (source.size() > kMaxSeededFileBytes)
            error = u"larger than any file the program ships"_s;
        else
            error = saveFileSafely(target, source.readAll());
        if (!error.isEmpty()) {
            r.ok = false;
            r.error = u"cannot copy %1 into %2: %3"_s.arg(file.fileName(),
                                                          QDir::toNativeSeparators(folder), error);
            continue;
        }
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
        r.copied << file.fileName();
    }
    return r;
}

}  // namespace quorva
