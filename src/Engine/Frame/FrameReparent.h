// Moving a frame to another parent. Interactive thread only.
#pragma once

#include <cstdint>

// Moves a created frame with its whole subtree under another parent (0: the root), with a
// new child code: last in the new parent's child order and within its depth layer there. The
// frame keeps its id, classes, content, timers and subscriptions; the old parent is told as
// at a child's death, the frame is laid out again in its new place and takes the new
// parent's opacity. Fatal: the root ("parent"), a popup or overlay ("style"), a parent inside
// the frame's own subtree ("!FrameIsAncestor(frameId, parentId)"), a frame or parent being
// destroyed ("destroying").
void FrameSetParent(uint32_t frameId, uint32_t parentId, uint32_t childCode);
