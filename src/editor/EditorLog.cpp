#include "editor/EditorLog.h"

namespace quorva::editor {
Q_LOGGING_CATEGORY(lcEditor, "quorva.editor", QtInfoMsg)
}
