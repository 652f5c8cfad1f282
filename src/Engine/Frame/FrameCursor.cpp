// The pointer's cursor.

#include "Engine/Frame/FrameCursor.h"

#include "Engine/Frame/FrameInput.h"

void FrameSetSystemCursor(uint32_t, const char16_t*, const FrameCursorHotspot*) {}
void FrameSetCursor(uint32_t, uint32_t) {}
void FrameSetCursorTexture(uint32_t, HGrTexture) {}
void FrameSetCursorArt(uint32_t, const char16_t*) {}
void FrameSetCursorFile(uint32_t, const char16_t*, const FrameCursorHotspot*) {}
void FrameClearCursor(uint32_t) {}
int32_t FrameShowCursor(bool) { return 0; }
bool FrameIsCursorShown() { return true; }
uint32_t FrameCreateDragFrame(uint32_t, FrameProc, void*, const MathVec2*, const MathVec2*) { return 0; }
void FrameDestroyDragFrame() {}
void FrCursorShowRequest(bool) {}
void FrCursorOnScreenSize() {}
void FrCursorUpdate() {}
void FrCursorDraw(float) {}
void FrCursorOnPointerMove(const MathVec2*) {}
void FrCursorSelect(Frame*) {}
