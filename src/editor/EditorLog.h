#pragma once

#include <QLoggingCategory>

namespace quorva::editor {
Q_DECLARE_LOGGING_CATEGORY(lcEditor)
}
