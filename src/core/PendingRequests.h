#pragma once
// One flag per kind of request the link can have outstanding. The reply
// dispatcher tests them in a fixed order; the first set flag takes a reply.

namespace quorva {

struct PendingRequests {
    bool pendingLogRead = false;
    bool pendingSetupSend = false;
    bool pendingFirmwareUpload = false;
    bool pendingSetupLoad = false;
    bool pendingReset = false;
    bool pendingCounterClear = false;
    bool pendingCounterRead = false;
    bool pendingLiveImage = false;
    bool pendingDvrPicture = false;
    bool pendingDvrDatabase = false;
    bool pendingClockSet = false;
    bool pendingNtpSend = false;
    bool pendingNetworkRead = false;
    bool pendingNtpRead = false;
    bool pendingSettingsRead = false;
    bool pendingFirmwareVersion = false;
    bool pendingNetworkSend = false;
    bool pendingPasswordChange = false;
    bool pendingSettingsSend = false;
    bool pendingTimeRead = false;
    bool awaitingResult = false;
    bool pendingLogin = false;
    bool pendingTemperature = false;
    bool pendingKeepAlive = false;
    bool pendingCameraScan = false;

    // Clears the requests that a failure of the link ends. The streams, the
    // keep-alive, the temperature, the counters, reset and clock keep their
    // flags: their own handlers clear them. The firmware version read is
    // cleared too: nothing else would ever clear it after a time-out, and a
    // flag left standing would take every later reply and stop the keep-alive.
    void resetPendingRequests() {
        pendingFirmwareVersion = false;
        pendingSetupLoad = false;
        pendingSetupSend = false;
        pendingLiveImage = false;
        pendingNtpSend = false;
        pendingSettingsRead = false;
        pendingNetworkRead = false;
        pendingNtpRead = false;
        pendingNetworkSend = false;
        pendingSettingsSend = false;
        pendingTimeRead = false;
        awaitingResult = false;
        pendingFirmwareUpload = false;
        pendingLogin = false;
        pendingPasswordChange = false;
        pendingCameraScan = false;
    }

    // A request whose reply a keep-alive exchange could be mistaken for: while
    // any of these is set the keep-alive tick sends nothing.
    bool blocksKeepAlive() const {
        return pendingSetupLoad || pendingSetupSend || pendingLiveImage || pendingDvrPicture ||
               pendingLogRead || pendingNtpSend || pendingSettingsRead || pendingNetworkRead ||
               pendingNtpRead || pendingNetworkSend || pendingSettingsSend || pendingTimeRead ||
               pendingFirmwareUpload || pendingFirmwareVersion || awaitingResult || pendingLogin ||
               pendingCameraScan || pendingCounterRead || pendingPasswordChange ||
               // A keep-alive reply in the middle of the SD table would be
               // taken for part of it.
               pendingDvrDatabase ||
               // Their frames wait in the send buffer until the transfer
               // dialog sends them; a keep-alive would overwrite them.
               pendingReset || pendingClockSet || pendingCounterClear;
    }

    bool operator==(const PendingRequests&) const = default;
};

}  // namespace quorva
