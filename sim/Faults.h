#pragma once
// Failure modes of the stand-in device. Each is switched on by a text of the
// form NAME[:ARG] and stays on until cleared; every connection sees them.

#include <cstdint>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace kvtsim {

class FaultSet {
public:
    // Parses and adds one fault; false and *error for an unknown name or bad ARG.
    bool add(const QString& text, QString* error = nullptr);
    void clear();
    bool empty() const;

    bool noReply(int cmd) const { return m_noReply.contains(cmd); }
    bool refuse(int cmd) const { return m_refuse.contains(cmd); }
    bool wrongEcho(int cmd) const { return m_wrongEcho.contains(cmd); }
    bool garbage(int cmd) const { return m_garbage.contains(cmd); }
    bool trickle(int cmd) const { return m_trickle.contains(cmd); }
    // The programming result character: '0' unless a result fault is set.
    char result() const { return m_result; }
    int delayMs() const { return m_delayMs; }
    int splitBytes() const { return m_split; }
    // Blocks of one transfer after which the connection is dropped; -1 = never.
    int dropAfter() const { return m_dropAfter; }
    bool noKeepAlive() const { return m_noKeepAlive; }
    bool badPicLength() const { return m_badPicLength; }
    bool shortLog() const { return m_shortLog; }
    bool noTimeSync() const { return m_noTimeSync; }
    bool shortSdTable() const { return m_shortSdTable; }
    bool shortSdPicture() const { return m_shortSdPicture; }
    // The chaos seed, if chaos is on; it applies to connections made after it
    // was set, the first of them ordinal 0.
    std::optional<std::uint64_t> chaosSeed() const { return m_chaosSeed; }
    std::uint64_t nextConnection() { return m_connections++; }
    bool videoLost() const { return m_videoLost; }
    bool sdFailed() const { return m_sdFailed; }

    // The faults as NAME[:ARG] texts, for the banner and the request lines.
    QStringList describe() const;
    // Name, argument and meaning of every fault, for --help.
    static QString helpText();

private:
    QSet<int> m_noReply, m_refuse, m_wrongEcho, m_garbage, m_trickle;
    char m_result = '0';
    int m_delayMs = 0;
    int m_split = 0;
    int m_dropAfter = -1;
    bool m_noKeepAlive = false;
    bool m_badPicLength = false;
    bool m_shortLog = false;
    bool m_noTimeSync = false;
    bool m_shortSdTable = false;
    bool m_shortSdPicture = false;
    std::optional<std::uint64_t> m_chaosSeed;
    std::uint64_t m_connections = 0;
    bool m_videoLost = false;
    bool m_sdFailed = false;
    QStringList m_specs;
};

}  // namespace kvtsim
