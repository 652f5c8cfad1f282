#include "Engine/Gr/Gles3/GlBuffer.h"

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Gles3/GlInternal.h"

namespace IGles3 {

GlBufferAlloc* IGlBufferAllocate(GlContext*, uint32_t, uint32_t, uint32_t, bool) { return nullptr; }
uint8_t* IGlBufferGetShadow(GlBufferAlloc*) { return nullptr; }
void IGlBufferUpload(GlBufferAlloc*) {}
void IGlBufferGetRange(const GlBufferAlloc* alloc, uint32_t* first, uint32_t* count) {
    DdiBufferGetRange(alloc, first, count);
}
void IGlBufferTouch(GlContext*, GlBufferAlloc*) {}
void IGlBufferReleaseLater(GlContext*, GlBufferAlloc*) {}
void IGlBufferPrepareGeoset(GlContext*, uint32_t, const DdiCmdDraw&, GlBufferDraw* out) { *out = {}; }
void IGlBufferPrepareDynaset(GlContext*, const DdiCmdDraw&, GlBufferDraw* out) { *out = {}; }
void IGlBufferBindArrays(GlContext*, const DdiCmdDraw&, GlBufferAlloc*, GlBufferAlloc*) {}
void IGlBufferReleaseGeoset(GlContext*, uint32_t) {}
void IGlBufferEndFrame(GlContext*) {}
void IGlBufferDestroyAll(GlContext*) {}

}  // namespace IGles3
