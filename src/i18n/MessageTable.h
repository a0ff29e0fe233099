#pragma once
// A window's fixed-size list of message texts. It starts empty and only the
// language file fills it; an entry that was never filled, or that lies
// outside the table, reads as an empty text.

#include <QList>
#include <QString>

namespace quorva::i18n {

class MessageTable {
public:
    MessageTable() = default;
    explicit MessageTable(int size) : m_entries(size) {}

    int size() const { return static_cast<int>(m_entries.size()); }
    QString at(int entry) const {
        return entry >= 0 && entry < size() ? m_entries.at(entry) : QString();
    }
    QString operator[](int entry) const { return at(entry); }
    // Writes outside the table are dropped: the size is fixed for the whole run.
    void set(int entry, const QString& text) {
        if (entry >= 0 && entry < size()) m_entries[entry] = text;
    }

private:
    QList<QString> m_entries;
};

}  // namespace quorva::i18n
