// The pointer's cursor: which image shows (a frame's own while it holds the mouse focus,
// else one of the shared images), whether it is the device's hardware cursor or a textured
// quad the frame system draws, the counted show and hide requests, and the floating frame
// that follows the pointer during drag and drop. Interactive thread only; frame ids are
// checked as everywhere (0 is fatal "frameId", an id of no live frame "Validate(id)").
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Frame/FrameTypes.h"
#include "Engine/Gr/GrTexture.h"

// Shared images: 0 is the default arrow; the title bars pick the others for their elements.
constexpr uint32_t FRAME_CURSORS = 6;
// Cursor images are this many pixels square.
constexpr uint32_t FRAME_CURSOR_SIZE = 32;

// The pixel of a cursor image that marks the pointer, counted from its top-left corner.
struct FrameCursorHotspot {
    uint32_t x;
    uint32_t y;
};

// Shared image `cursor` (< FRAME_CURSORS, else fatal) takes the image of the file (loaded
// once per name, names compared without regard to ASCII case) and the hotspot. A file that
// gives no texture is fatal ("texture"): cursor files ship with the program.
void FrameSetSystemCursor(uint32_t cursor, const char16_t* filename, const FrameCursorHotspot* hotspot);
// A frame's own image, shown while the frame holds the mouse focus. FrameSetCursor copies
// shared image `cursor` (< FRAME_CURSORS); the default arrow (0) lets the gamepad cursor
// keep its own picture. FrameSetCursorTexture and FrameSetCursorArt take a picture (the
// hotspot stays); FrameSetCursorFile takes a picture and a hotspot and shows it at once,
// whether or not the pointer is over the frame (the next mouse focus change selects again).
void FrameSetCursor(uint32_t frameId, uint32_t cursor);
void FrameSetCursorTexture(uint32_t frameId, HGrTexture texture);
void FrameSetCursorArt(uint32_t frameId, const char16_t* filename);
void FrameSetCursorFile(uint32_t frameId, const char16_t* filename, const FrameCursorHotspot* hotspot);
// Drops the frame's own image; a frame that shows it falls back to the default arrow.
void FrameClearCursor(uint32_t frameId);

// Counted show (true) and hide requests: the cursor is visible while shows minus hides
// is >= 0 (it starts at 0). A request that changes the visibility of the hardware cursor
// broadcasts FRAME_MSG_CURSOR_SHOWN with p1 = show. Returns the count after the request.
int32_t FrameShowCursor(bool show);
bool FrameIsCursorShown();

// The floating frame that follows the pointer during a drag: a popup child of the root
// (child code FRAME_CHILD_CODE_DRAG) with style | FRAME_STYLE_POPUP, the procedure and
// parameter, `size` (frame units), placed at the pointer minus grabOffset and found by no
// pointer search. Fatal ("frameProc && !s_dragFrame") without a procedure or while one
// exists. The end of every drag closes it; FrameDestroyDragFrame closes it earlier (no
// frame: nothing).
uint32_t FrameCreateDragFrame(uint32_t style, FrameProc frameProc, void* param, const MathVec2* size,
                              const MathVec2* grabOffset);
void FrameDestroyDragFrame();
