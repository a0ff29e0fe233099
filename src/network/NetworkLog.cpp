/*
 * Defines the quorva.network logging category, enabled from info messages upward.
 */
#include "network/NetworkLog.h"

Q_LOGGING_CATEGORY(lcNetwork, "quorva.network", QtInfoMsg)
