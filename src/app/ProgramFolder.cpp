#include "app/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace quorva {

QString shippedDataFolder(const QString& applicationDir) {
    const QString candidate = QDir::cleanPath(applicationDir + u"/../share/quorva"_s);
    return QFileInfo(candidate).isDir() ? candidate : QString();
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
        if (!QFile::copy(file.absoluteFilePath(), target)) {
            r.ok = false;
            r.error =
                u"cannot copy %1 into %2"_s.arg(file.fileName(), QDir::toNativeSeparators(folder));
            continue;
        }
        QFile::setPermissions(target, QFile::permissions(target) | QFileDevice::WriteOwner);
        r.copied << file.fileName();
    }
    return r;
}

}  // namespace quorva
