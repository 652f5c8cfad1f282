// The draw cache: the order in which frames are drawn, and their content layers turned
// into a short list of commands (set a viewport, draw a batch of models, let a frame render
// its 3-D view). The order is rebuilt only when the tree or a frame's visibility changes,
// the commands only when some content changed; an unchanged interface costs one pass over
// the command list per frame run. The same order tells the pointer and the gamepad which
// frame is on top. Interactive thread only.
#pragma once

#include <cstdint>

struct Frame;

// The per-frame entry, after layout, FRAME_MSG_PREPARE and the content update: rebuilds
// the order when it was dropped, gathers the commands when they were, then draws them on
// the current device with the frame run's elapsed seconds.
void FrameCacheDraw(float elapsed);
// Drops the order (the tree's children or depth order changed).
void FrameCacheInvalidateOrder();
// Drops the commands and their hold on the models (a layer's models changed).
void FrameCacheInvalidateContent();

// p1 of FRAME_MSG_RENDER_3D: the frame run's elapsed seconds (at most 1) and the viewport,
// the frame's own clip, as fractions of the screen.
struct FrameRender3dMsg {
    float elapsed;
    float x0, y0, x1, y1;
};

// --- Inside the frame system -------------------------------------------------------------------

enum FrameCacheCmdKind : uint32_t {
    FRAME_CACHE_CMD_DRAW = 0,             // a: start in the model list, b: count
    FRAME_CACHE_CMD_RENDER_3D = 1,        // a: index in the frame table
    FRAME_CACHE_CMD_CLIENT_VIEWPORT = 2,  // a: index in the frame table; its own clip
    FRAME_CACHE_CMD_FRAME_VIEWPORT = 3,   // a: index in the frame table; the clip its parent imposes
    FRAME_CACHE_CMDS
};
struct FrameCacheCmd {
    uint32_t kind;
    uint32_t a;
    uint32_t b;
};

namespace IFrame {
// The draw order (rebuilt first when it was dropped): frames bottom first, and each one's
// draw group; frames of one group have no order among themselves.
Frame* const* FrameCacheGetDrawList(uint32_t* count);
uint32_t FrameCacheGetGroup(Frame* frame);
// The commands as gathered last (empty when dropped), for tests and diagnostics.
const FrameCacheCmd* FrameCacheGetCommands(uint32_t* count);
}  // namespace IFrame
