/*
 * Declares the logging category that all of the live code logs through.
 */
#pragma once

#include <QLoggingCategory>

namespace quorva::live {
Q_DECLARE_LOGGING_CATEGORY(lcLive)
}
