#include "core/ProgramModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <map>
#include <memory>
#include <mutex>

#include "QuorvaBuildInfo.h"

using namespace Qt::StringLiterals;

namespace quorva {
namespace {

QStringList programModuleFolders() {
    QStringList folders;
    const QString fromEnvironment = qEnvironmentVariable("QUORVA_MODULE_DIR");
    if (!fromEnvironment.isEmpty()) folders << fromEnvironment;
    if (QCoreApplication::instance()) {
        const QString program = QCoreApplication::applicationDirPath();
        folders << program;
#ifdef QUORVA_MODULE_DIR_FROM_PROGRAM
        folders << QDir::cleanPath(program + u'/' + QStringLiteral(QUORVA_MODULE_DIR_FROM_PROGRAM));
#endif
    }
#ifdef QUORVA_BUILD_MODULE_DIR
    folders << QStringLiteral(QUORVA_BUILD_MODULE_DIR);
#endif
    folders.removeDuplicates();
    return folders;
}

}  // namespace

QFunctionPointer programModuleFunction(const QString& name, const char* symbol, QString* error) {
    // Loaded modules, by name; never unloaded, as code of theirs may be on the stack.
    static std::mutex guard;
    static std::map<QString, std::unique_ptr<QLibrary>> loaded;
    const std::lock_guard lock(guard);
    auto found = loaded.find(name);
    if (found == loaded.end()) {
        const QString file = u"libquorva-%1.so"_s.arg(name);
        QStringList tried;
        QString refused;  // why a module that was found was not taken
        for (const QString& folder : programModuleFolders()) {
            const QString path = QDir(folder).filePath(file);
            tried << path;
            if (!QFileInfo::exists(path)) continue;
            auto library = std::make_unique<QLibrary>(path);
            if (!library->load()) {
                refused = library->errorString();
                continue;
            }
            // A module is handed the program's own structures: it must come
            // from the same build, or the two could read them differently.
            using Revision = const char* (*)();
            const auto revision =
                reinterpret_cast<Revision>(library->resolve(kModuleRevisionSymbol));
            const QString theirs = revision ? QString::fromUtf8(revision()) : QString();
            if (theirs != QStringLiteral(QUORVA_REVISION)) {
                refused = u"%1 is from another build (%2, the program is %3)"_s.arg(
                    path, theirs.isEmpty() ? u"no revision"_s : theirs,
                    QStringLiteral(QUORVA_REVISION));
                library->unload();
                continue;
            }
            found = loaded.emplace(name, std::move(library)).first;
            break;
        }
        if (found == loaded.end()) {
            if (error)
                *error = !refused.isEmpty()
                             ? refused
                             : u"%1 not found (looked for %2)"_s.arg(file, tried.join(u", "_s));
            return nullptr;
        }
    }
    QFunctionPointer f = found->second->resolve(symbol);
    if (!f && error)
        *error = u"%1 has no %2"_s.arg(found->second->fileName(), QString::fromLatin1(symbol));
    return f;
}

}  // namespace quorva
