/*
 * Defines the quorva.live category; its debug messages are off by default.
 */
#include "live/LiveLog.h"

namespace quorva::live {
Q_LOGGING_CATEGORY(lcLive, "quorva.live", QtInfoMsg)
}
