#pragma once
// Where the program keeps its files (language files, Language.ini, Network.ini,
// NTPServer.ini, Cgi.ini, camera.txt, and where the file dialogs start). An
// installed program cannot write beside itself, so without --folder every user
// gets a folder of their own (the per-user data folder), filled on first start
// from the files the package ships in <prefix>/share/quorva. What the user
// already has there is never overwritten: a later start, or a newer package,
// adds only the files that are missing.

#include <QString>
#include <QStringList>

namespace quorva {

// <prefix>/share/quorva for a program in <prefix>/bin. A program run from its
// build tree has none; it falls back to `sourceLanguageDir` (the source tree's
// lang/, compiled into such builds) when that exists. Empty when neither does.
QString shippedDataFolder(const QString& applicationDir, const QString& sourceLanguageDir = {});
// The folders shippedDataFolder() looks at, in order, for messages.
QStringList shippedDataCandidates(const QString& applicationDir,
                                  const QString& sourceLanguageDir = {});

// True when `folder` holds a language file the windows can be labelled from
// (a file with a "#UNIT1#" section).
bool hasLanguageFile(const QString& folder);
// What the program says, and then ends, when no language file is anywhere.
QString noLanguageFileMessage(const QStringList& searched);

// The per-user data folder of the running application (QStandardPaths).
QString userProgramFolder();

struct PreparedFolder {
    bool ok = false;
    QStringList copied;  // names of the files copied in
    QString error;       // when not ok: what failed, for a warning
};

// Creates `folder` when it is missing and copies in every file of `shipped`
// (not its subfolders) that `folder` lacks. A copy is made writable by its
// owner, since shipped files are read-only.
PreparedFolder prepareProgramFolder(const QString& folder, const QString& shipped);

}  // namespace quorva
