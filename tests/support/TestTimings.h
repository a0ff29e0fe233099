#pragma once
// Timings for tests: generous where a time-out is not the point (a loaded
// machine must not fail a test), short where waiting is; the keep-alive is
// off unless a test turns it on.

#include "core/Timings.h"

namespace quorva::test {

inline Timings generousTimings() {
    Timings t;
    t.replyTimeoutMs = 5000;
    t.keepAlivePeriodMs = 3600 * 1000;
    t.keepAliveReplyMs = 5000;
    t.dialogCloseMs = 10;
    t.resultWaitMs = 5000;
    t.firmwareResultWaitMs = 5000;
    t.notConnectedCloseMs = 10;
    return t;
}

}  // namespace quorva::test
