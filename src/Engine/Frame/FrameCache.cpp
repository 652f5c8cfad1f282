// The draw cache's nodes and invalidation. No graphics-engine call here
// (FrameCacheInternal.h says why).

#include "Engine/Frame/FrameCache.h"

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameCacheInternal.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"

namespace {

// An empty drawList or an empty commands list is itself the sign that it must be rebuilt, so
// dropping one means setting its count to 0.
IFrame::FrameCacheState s_cache;

void ReleaseCommands() {
    // releaseRefs is null until a gather has listed models, so the count test also keeps a null
    // pointer from being called.
    if (s_cache.models.Count()) s_cache.releaseRefs(s_cache.models.Count(), s_cache.models.Ptr());
    s_cache.models.SetCount(0);
    s_cache.frameTable.SetCount(0);
    s_cache.commands.SetCount(0);
}

}  // namespace

namespace IFrame {

FrameCacheState& FrameCacheGetState() { return s_cache; }

void FrameDrawConstruct(Frame* frame) {
    frame->draw.m_group = 0;
    ++s_cache.cacheCount;
    s_cache.drawList.SetCount(0);
}

void FrameDrawStateChanged(Frame*, uint32_t state, uint32_t changed) {
    bool invisible = state & FRAME_STATE_INVISIBLE_MASK;
    // Flipping the changed bits back gives the state before. A frame hidden by two mask bits that
    // loses one was and stays invisible, so the order is kept.
    bool wasInvisible = (state ^ changed) & FRAME_STATE_INVISIBLE_MASK;
    if (invisible != wasInvisible) FrameCacheInvalidateOrder();
}

void FrameDrawTeardown(Frame*) {
    // The list holds raw frame pointers, so it is emptied before the frame goes away.
    s_cache.drawList.SetCount(0);
    ASSERT_TEXT(s_cache.cacheCount, "s_cacheCount");
    if (--s_cache.cacheCount) return;
    // The references go back while the model list still exists; only then is the memory freed.
    ReleaseCommands();
    s_cache.drawList.SetCapacity(0, 0);
    s_cache.popups.SetCapacity(0, 0);
    s_cache.overlays.SetCapacity(0, 0);
    s_cache.frameTable.SetCapacity(0, 0);
    s_cache.models.SetCapacity(0, 0);
    s_cache.batches.SetCapacity(0, 0);
    s_cache.commands.SetCapacity(0, 0);
}

}  // namespace IFrame

// The pointer part finds its frame again on its next per-frame check.
void FrameCacheInvalidateOrder() {
    s_cache.drawList.SetCount(0);
    FrMouseOrderChanged();
}

void FrameCacheInvalidateContent() { ReleaseCommands(); }
