#pragma once
// The area editor's only timer. Tests shrink it so that a held press takes
// milliseconds instead of the operator's one and a half seconds.

namespace quorva::editor {

struct EditorTimings {
    int polygonFinishMs = 1500;  // press held on the last point ends the polygon
};

}  // namespace quorva::editor
