#pragma once
// The folder that keeps the device's state across restarts: one file per
// part, each replaced whole (temporary file, then rename) when it changes.

#include <optional>

#include <QByteArray>
#include <QString>

namespace kvtsim {

class StateDir {
public:
    explicit StateDir(QString dir = {}) : m_dir(std::move(dir)) {}
    bool enabled() const { return !m_dir.isEmpty(); }
    bool ensure(QString* error) const;
    std::optional<QByteArray> read(const QString& name) const;
    bool write(const QString& name, const QByteArray& bytes) const;

private:
    QString m_dir;
};

}  // namespace kvtsim
