#pragma once
// A command's facts, printed as its key=value lines or, with --json, as one
// JSON object under the same keys: numbers as numbers, flags as booleans,
// addresses and names as strings. One list, so the two forms cannot drift.

#include <utility>
#include <vector>

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include "cli/Cli.h"

namespace quorva::cli {

class Facts {
public:
    void text(const QString& key, const QString& value) { add(key, value, value); }
    void number(const QString& key, qint64 value) {
        add(key, QString::number(value), QJsonValue(value));
    }
    // Shown as 1 / 0, as the settings commands take them.
    void flag(const QString& key, bool value) {
        add(key, value ? QStringLiteral("1") : QStringLiteral("0"), value);
    }
    // `line` as the key=value output shows it, `json` as the document has it.
    void add(const QString& key, const QString& line, const QJsonValue& json) {
        m_lines.emplace_back(key, line);
        m_json.insert(key, json);
    }

    const QJsonObject& json() const { return m_json; }

    void print() const {
        if (jsonOutput()) {
            printJson(m_json);
            return;
        }
        for (const auto& [key, value] : m_lines) printOut(key + u'=' + value);
    }

private:
    std::vector<std::pair<QString, QString>> m_lines;
    QJsonObject m_json;
};

}  // namespace quorva::cli
