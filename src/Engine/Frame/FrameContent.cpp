// Content layers: the part's lifecycle, the dirty list, invalidation and the reactions to
// layout and state changes. No graphics-engine call here (FrameContentInternal.h says why).

#include "Engine/Frame/FrameContent.h"

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Frame/FrameContentInternal.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Frame/FrameTreePart.h"

namespace {

using namespace IFrame;

FrameContentState s_state;

void SetLayerVisible(Frame* frame, uint32_t layer, bool visible) {
    if (frame->content.m_layers.Count() > layer && s_state.setLayerVisible)
        s_state.setLayerVisible(frame, layer, visible);
}

void ShadeCreate(Frame* frame) {
    ++s_state.shadeUses;
    frame->content.m_shade = new FrameShade;
    s_state.shadeList.Link(frame->content.m_shade, LIST_LINK_BEFORE, nullptr);
}

void ShadeDestroy(Frame* frame) {
    FrameShade* shade = frame->content.m_shade;
    if (!shade) return;
    if (shade->m_model) {
        FrameCacheInvalidateContent();
        HandleClose(HandleOf(shade->m_model));
    }
    delete shade;
    frame->content.m_shade = nullptr;
    ASSERT(s_state.shadeUses);
    if (!--s_state.shadeUses && s_state.shadeMaterial) {
        HandleClose(HandleOf(s_state.shadeMaterial));
        s_state.shadeMaterial = nullptr;
    }
}

// The frame's visibility turned: its content and that of every descendant whose own state
// does not hide it is built again (or released, when hidden). A descendant hidden by its own
// state is passed over with its subtree: it stays hidden either way, and nothing of it can
// show again before its own state clears, which invalidates it then. Rows scrolled out of a
// view set their own clip state frame by frame, so walking into them again would visit each
// row's subtree once per level.
void InvalidateSubtree(Frame* frame) {
    FrameContentQueue(frame, FRAME_LAYERS_ALL);
    List<CRelation>& children = frame->relation.m_childList;
    for (CRelation* r = children.Head(); r; r = children.Next(r)) {
        Frame* child = r->m_frame;
        if (child && !child->state.Test(FRAME_STATE_INVISIBLE_MASK)) InvalidateSubtree(child);
    }
}

}  // namespace

namespace IFrame {

CContent::CContent() = default;
CContent::~CContent() = default;

FrameContentState& FrameContentGetState() { return s_state; }

uint32_t FrameContentRebuildMask() { return s_state.layerInvalid; }

void FrameContentQueue(Frame* frame, uint32_t layers) {
    ASSERT_TEXT(layers, "layerFlags");
    frame->content.m_invalid |= layers;
    s_state.dirtyList.Link(&frame->content, LIST_LINK_BEFORE, nullptr);
}

void FrameContentReleaseLayers(Frame* frame, uint32_t mask) {
    Array<Array<HGrModel>>& layers = frame->content.m_layers;
    bool any = false;
    for (uint32_t n = 0; n < layers.Count(); ++n) any |= (mask >> n & 1) && layers[n].Count();
    if (!any) return;
    FrameCacheInvalidateContent();
    for (uint32_t n = 0; n < layers.Count(); ++n) {
        if (!(mask >> n & 1)) continue;
        for (uint32_t i = 0; i < layers[n].Count(); ++i) {
            if (s_state.releaseModel) s_state.releaseModel(layers[n][i]);
            else HandleClose(HandleOf(layers[n][i]));
        }
        layers[n].SetCount(0);
    }
}

void FrameContentOnLayout(Frame* frame, uint32_t event, uint32_t flags) {
    switch (event) {
    case 0:
    case 2: FrameContentQueue(frame, FRAME_LAYERS_ALL); break;
    case 1:
    case 3:
        if (frame->content.m_layers.Count() && s_state.setFrusta) s_state.setFrusta(frame, FRAME_LAYERS_ALL);
        break;
    case 4: FrameContentQueue(frame, flags); break;
    default: ErrAssertFailed("No valid case for switch variable 'element'", __FILE__, __LINE__);
    }
}

uint32_t FrameContentLayerCount(const Frame* frame) { return frame->content.m_layers.Count(); }

const Array<HGrModel>& FrameContentLayer(const Frame* frame, uint32_t layer) { return frame->content.m_layers[layer]; }

HGrModel FrameContentShadeModel(const Frame* frame) {
    return frame->content.m_shade ? frame->content.m_shade->m_model : nullptr;
}

// --- The part's lifecycle (FrameInternal.h) -----------------------------------------------------

void FrameContentConstruct(Frame* frame) { s_state.dirtyList.Link(&frame->content, LIST_LINK_BEFORE, nullptr); }

void FrameContentInit(Frame* frame) {
    if (frame->style & FRAME_STYLE_MODAL) ShadeCreate(frame);
}

void FrameContentStateChanged(Frame* frame, uint32_t state, uint32_t changed) {
    if (changed & FRAME_STATE_KEY_FOCUS) {
        bool focus = state & FRAME_STATE_KEY_FOCUS;
        if (frame->content.m_layers.Count() >= 8) SetLayerVisible(frame, FRAME_LAYER_FOCUS, focus);
        s_state.blinkVisible = true;
        s_state.blinkTimer = 0.0f;
        if (focus) s_state.blinkFrame = frame;
        else if (s_state.blinkFrame == frame) s_state.blinkFrame = nullptr;
    }
    bool invisible = state & FRAME_STATE_INVISIBLE_MASK;
    bool wasInvisible = (state ^ changed) & FRAME_STATE_INVISIBLE_MASK;
    if (invisible != wasInvisible) InvalidateSubtree(frame);
}

void FrameContentTeardown(Frame* frame) {
    FrameContentReleaseLayers(frame, FRAME_LAYERS_ALL);
    frame->content.m_layers.SetCapacity(0, 0);
    ShadeDestroy(frame);
    frame->content.m_dirtyLink.Unlink();
    frame->content.m_fadeLink.Unlink();
    Array<uint32_t>& deferred = s_state.deferredFree;
    for (uint32_t i = 0; i < deferred.Count(); ++i)
        if (deferred[i] == frame->msg.m_id) deferred.RemoveSwap(i--);
    if (s_state.blinkFrame == frame) s_state.blinkFrame = nullptr;
    // A frame its own build destroys: the rebuild's end still releases what it kept aside.
    if (s_state.rebuildFrame == frame) s_state.rebuildFrame = nullptr;
}

}  // namespace IFrame

using namespace IFrame;

void FrameInvalidate(uint32_t frameId) { FrameContentQueue(FrameFromId(frameId), FRAME_LAYERS_ALL); }

void FrameInvalidateFlags(uint32_t frameId, uint32_t flags) {
    Frame* frame = FrameFromId(frameId);
    ASSERT_TEXT(flags, "flags");
    FrameContentQueue(frame, flags);
}
