#pragma once
// The camera scan: the device searches its network for cameras and lists up
// to ten. It runs on the link's socket without the transfer dialog, in three
// timed phases: wait for the start answer, let the device scan, wait for the
// result table.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include "network/DeviceSettings.h"

namespace quorva {
class DeviceLink;
}

namespace quorva::network {

struct ScanEntry {
    int number = 0;
    Ipv4 camera{};
    Mac mac{};
    Ipv4 second{};
    int protocol = 0;
};

inline constexpr int kScanEntries = 10;
inline constexpr int kScanEntrySize = 18;
inline constexpr int kScanReplyLength = 6 + kScanEntries * kScanEntrySize;  // 186

QByteArray scanStartMessage();       // "B", "F", 0, 129, "START"
QByteArray scanStopMessage();        // "B", "F", 0, 129, "STOP"
QString protocolText(int protocol);  // "UDP", "HTTP", "TCP" or "---"
// The stop answer: "KVT" in bytes 0-2 and 13 in byte 5, then the table; the
// table ends at the first entry whose byte 0 is 0 or whose byte 17 is not 13.
// Nothing when the answer is not a result.
std::optional<QList<ScanEntry>> parseScanResult(std::span<const std::uint8_t> reply);
// One grid row: number, camera IP, MAC (":"), second IP, protocol text.
std::array<QString, 5> scanCells(const ScanEntry& e);

class CameraScan : public QObject {
    Q_OBJECT
public:
    enum class Phase { Idle, StartWait, Scanning, ResultWait };

    struct Durations {
        int startWaitMs = 3000;
        int scanMs = 15000;
        int resultWaitMs = 3000;
    };

    // Registers itself as the link's camera scan handler.
    CameraScan(DeviceLink& link, Durations durations, QObject* parent = nullptr);
    // Takes itself off the link, which must still exist.
    ~CameraScan() override;

    void setScanMs(int ms) { m_durations.scanMs = ms; }
    Phase phase() const { return m_phase; }
    // Sends the start message. False, with the pending requests reset and
    // nothing sent, when the link is not connected.
    bool start();

Q_SIGNALS:
    // A text of the settings window's message table (9 while scanning; 1, 2,
    // 10 or 11 when the scan failed), or -1 to clear the status line.
    void statusEntry(int entry);
    // The running text "Scanne Netzwerk" during the scanning phase.
    void tickerVisible(bool visible);
    void finished(const QList<quorva::network::ScanEntry>& entries);
    void failed(int entry);

private:
    void onReply(std::span<const std::uint8_t> reply);
    void onTimeout();
    void fail(int entry);
    void setPhase(Phase p) { m_phase = p; }

    DeviceLink& m_link;
    Durations m_durations;
    Phase m_phase = Phase::Idle;
    QTimer m_timer;
};

}  // namespace quorva::network
