// The layout queue as far as the geometry and the driver need it. In this form frames are
// queued but no pass places them: their rects stay as they are.
#pragma once

struct Frame;

// Appends the frame's rect part to the queue (moving it to the end when queued already).
namespace IFrame {
void FrameLayoutQueue(Frame* frame);
}
// The layout pass: once per frame run, before frames prepare.
void FrameLayoutRun();
// Invalidates every frame's layout (DPI, interface scale, window size changed).
void FrameInvalidateTree();
