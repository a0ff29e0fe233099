#include "sim/StateDir.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace kvtsim {

bool StateDir::ensure(QString* error) const {
    if (!enabled() || QDir().mkpath(m_dir)) return true;
    if (error) *error = u"cannot create the state folder %1"_s.arg(m_dir);
    return false;
}

std::optional<QByteArray> StateDir::read(const QString& name) const {
    if (!enabled()) return std::nullopt;
    QFile f(QDir(m_dir).filePath(name));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    // No state file of this device comes near this size.
    if (f.size() > 64 * 1024 * 1024) return std::nullopt;
    return f.readAll();
}

bool StateDir::write(const QString& name, const QByteArray& bytes) const {
    if (!enabled()) return true;
    QSaveFile f(QDir(m_dir).filePath(name));
    if (!f.open(QIODevice::WriteOnly)) return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

}  // namespace kvtsim
