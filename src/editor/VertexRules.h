#pragma once
// Editing the vertices of a stored polygon: hit tests, snapping to the picture
// border, and the edits themselves. An edit that breaks a rule changes nothing
// and says so, so that the window pushes no undo step for it.
//
// Rules: every vertex lies in the picture (0..799, 0..599); a vertex dragged
// or inserted within 4 px of the border lands on it; an area keeps at least
// three vertices and at most kMaxPoints.

#include <QPoint>

#include "setup/SetupData.h"

namespace quorva::editor {

inline constexpr int kVertexGrip = 6;  // a press within this many px takes a vertex
inline constexpr int kEdgeGrip = 4;    // a double-click within this many px is on an edge
inline constexpr int kBorderSnap = 4;
inline constexpr int kMinVertices = 3;
inline constexpr int kPictureRight = kImageWidth - 1;
inline constexpr int kPictureBottom = kImageHeight - 1;

bool insidePicture(QPoint p);
// A coordinate within kBorderSnap px of a border (inside or out) moves onto it.
QPoint snapToBorder(QPoint p);

// The vertex within kVertexGrip px of `p` (the nearest), or -1.
int vertexAt(const SlotRecord& rec, QPoint p);
// The edge (from vertex i to vertex i + 1, the last one closing the polygon)
// within kEdgeGrip px of `p`, or -1.
int edgeAt(const SlotRecord& rec, QPoint p);

QPoint vertex(const SlotRecord& rec, int index);

// Moves vertex `index` to `to` after snapping (a drag). False if the point is
// outside the picture or the index is none.
bool moveVertex(const SlotRecord& rec, int index, QPoint to);
// Moves vertex `index` by (dx, dy) without snapping (the arrow keys). False
// if it would leave the picture.
bool nudgeVertex(const SlotRecord& rec, int index, int dx, int dy);
// Inserts a vertex after vertex `edge` at `at` (snapped); returns its index,
// or -1 when the area is full or the point is outside the picture.
int insertVertex(const SlotRecord& rec, int edge, QPoint at);
// Removes vertex `index`; false when the area would keep fewer than three.
bool deleteVertex(const SlotRecord& rec, int index);

}  // namespace quorva::editor
