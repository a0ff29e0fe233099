// Any bytes as an event log reply: the first byte sets the size of the data
// events the rest arrives in; the receiver adds them up and the decoder
// turns what it holds into log lines. Every record is also decoded alone.
#include <cstdint>
#include <span>

#include "records/EventLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = std::size_t(data[0]) + 1;
    const std::span<const std::uint8_t> stream(data + 1, size - 1);
    static quorva::LogReceiver receiver;
    receiver.start();
    for (std::size_t at = 0; at < stream.size(); at += piece) {
        const auto n = std::min(piece, stream.size() - at);
        if (receiver.add(stream.subspan(at, n)) != quorva::LogReceiver::State::Waiting) break;
    }
    (void)quorva::logText(receiver.stream());
    (void)quorva::logText(stream);
    for (std::size_t at = 0; at + quorva::kLogRecordSize <= stream.size();
         at += quorva::kLogRecordSize) {
        bool written = false;
        (void)quorva::logLine(stream.subspan(at).first<quorva::kLogRecordSize>(), &written);
    }
    return 0;
}
