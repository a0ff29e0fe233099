#pragma once
// Every timer interval of the program, in milliseconds. The defaults are the
// device's and the operator's expectations; tests shrink them so that nothing
// waits for real durations.

namespace quorva {

struct Timings {
    // Device link
    int replyTimeoutMs = 6000;  // no data after a framed request
    // A request's whole deadline is its reply time-out plus what its bytes
    // take at this rate, that of the slowest link a device is reached over
    // (64 kbit/s, a leased line or a mobile modem): a device that answers
    // every block just in time, or trickles, cannot stretch it further.
    int slowestLinkBytesPerSecond = 8000;
    int keepAlivePeriodMs = 10000;  // between keep-alive exchanges on an idle link
    int keepAliveReplyMs = 2000;    // wait for the keep-alive reply
    // Reconnecting after a dropped connection: the first wait, doubled after
    // every failed attempt up to the longest.
    int reconnectFirstMs = 1000;
    int reconnectMaxMs = 30000;
    // Transfer dialog
    int dialogCloseMs = 1000;          // close after a successful request
    int resultWaitMs = 6000;           // programming result after the acknowledgement
    int firmwareResultWaitMs = 20000;  // the same after a firmware upload
    int notConnectedCloseMs = 100;     // close after the "not connected" message
    // Main window and others
    int counterExportMs = 1500;
    int logSilenceMs = 5000;  // event log: a read that stops sending is abandoned
    int polygonFinishMs = 1500;
    int liveSilenceMs = 2000;
    int liveRateTickMs = 1000;
    int discoveryAnswersMs = 5000;
    int addressChangeMs = 2000;
    int dvrStartDelayMs = 1000;
    int dvrPictureGapMs = 200;
    int dvrSilenceMs = 5000;  // no byte of the SD table or picture asked for: give up
    int temperatureDelayMs = 2000;
    int copyDoneMs = 1500;
    int cameraScanFirstMs = 3000;
    int cameraScanRunMs = 15000;
    int cameraScanLastMs = 3000;
};

}  // namespace quorva
