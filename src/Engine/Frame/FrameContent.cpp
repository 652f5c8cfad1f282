// Content layers: the part's lifecycle, the dirty list and the rebuild cycle, the reactions
// to layout and state changes, the focus blink and the modal shade.

#include "Engine/Frame/FrameContent.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Frame/FrameContentInternal.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Frame/FrameTreePart.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrTexture.h"

namespace {

using namespace IFrame;

// Graphics-engine values of the shade material.
constexpr uint32_t FRAME_SHADE_COLOR = 0xFF000000;
constexpr uint32_t FRAME_SHADE_TEX_OP = 7;
constexpr uint32_t FRAME_SHADE_LAYER_FLAGS = 0x12;
constexpr uint32_t FRAME_SHADE_MATERIAL_FLAGS = 0x20003E0;
constexpr uint32_t FRAME_SHADE_SORT = 10;
constexpr float FRAME_SHADE_SECONDS = 0.25f;  // the shade's fade-in
constexpr float FRAME_BLINK_SECONDS = 0.5f;   // each phase of the focus blink
// A part is built at most this often in one update; queued again after that, it waits for
// the next update, so a frame that invalidates itself on every build cannot stall one.
constexpr uint32_t FRAME_BUILDS_PER_UPDATE = 2;

uint32_t s_layerInvalid;
List<CContent> s_dirtyList(LINK_OFFSET(CContent, m_dirtyLink));
List<FrameShade> s_shadeList(LINK_OFFSET(FrameShade, link));
HGrMaterial s_shadeMaterial;
uint32_t s_shadeUses;
Frame* s_blinkFrame;
bool s_blinkVisible = true;
float s_blinkTimer;
uint32_t s_updateSerial;

Frame* FrameOfContent(CContent* part) { return FRAME_OF_PART(part, content); }

bool FrameIsVisibleInTree(Frame* frame) {
    for (; frame; frame = FrameGetParentRecord(frame))
        if (frame->state.Test(FRAME_STATE_INVISIBLE_MASK)) return false;
    return true;
}

// The draw cache's commands hold the models: they go first, then the models.
void ReleaseLayers(Frame* frame, uint32_t mask) {
    Array<Array<HGrModel>>& layers = frame->content.m_layers;
    bool any = false;
    for (uint32_t n = 0; n < layers.Count(); ++n) any |= (mask >> n & 1) && layers[n].Count();
    if (!any) return;
    FrameCacheInvalidateContent();
    for (uint32_t n = 0; n < layers.Count(); ++n) {
        if (!(mask >> n & 1)) continue;
        for (uint32_t i = 0; i < layers[n].Count(); ++i) HandleClose(HandleOf(layers[n][i]));
        layers[n].SetCount(0);
    }
}

void SetLayerVisible(Frame* frame, uint32_t layer, bool visible) {
    if (frame->content.m_layers.Count() <= layer) return;
    const Array<HGrModel>& models = frame->content.m_layers[layer];
    for (uint32_t i = 0; i < models.Count(); ++i) GrModelSetVisible(models[i], visible);
}

uint32_t ShadeAlpha(float t) {
    float f = std::fmax((FRAME_SHADE_SECONDS - t) * 4.0f, 0.0f);
    return (uint32_t)std::lround((0.2f - 0.2f * f * f) * 255.0f);
}

// Layers 0 to 3 and 9 are drawn in the parent-imposed clip, 4 to 8 in the frame's own.
constexpr uint32_t FRAME_LAYERS_PARENT_CLIP = 0x20F;

void SetFrusta(Frame* frame, uint32_t mask) {
    Array<Array<HGrModel>>& layers = frame->content.m_layers;
    for (uint32_t pass = 0; pass < 2; ++pass) {
        uint32_t which = pass ? FRAME_LAYERS_PARENT_CLIP : FRAME_LAYERS_ALL & ~FRAME_LAYERS_PARENT_CLIP;
        bool begun = false;
        for (uint32_t n = 0; n < layers.Count(); ++n) {
            if (!((mask & which) >> n & 1) || !layers[n].Count()) continue;
            if (!begun) FrameBeginDraw(frame, pass ? FRAME_DRAW_PARENT_CLIP : FRAME_DRAW_OWN_CLIP);
            begun = true;
            GrModelsSetFrustum(layers[n].Count(), layers[n].Ptr());
        }
    }
}

void ShadeCreate(Frame* frame) {
    if (!s_shadeUses++) {
        HGrTexture texture = GrTextureCreateColor(&FRAME_SHADE_COLOR);
        uint32_t op = FRAME_SHADE_TEX_OP, layerFlags = FRAME_SHADE_LAYER_FLAGS;
        s_shadeMaterial = GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr,
                                           FRAME_SHADE_MATERIAL_FLAGS, FRAME_SHADE_SORT);
        HandleClose(HandleOf(texture));
    }
    frame->content.m_shade = new FrameShade;
    s_shadeList.Link(frame->content.m_shade, LIST_LINK_BEFORE, nullptr);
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
    ASSERT(s_shadeUses);
    if (!--s_shadeUses) {
        HandleClose(HandleOf(s_shadeMaterial));
        s_shadeMaterial = nullptr;
    }
}

// The shade spans the whole screen in the root's client space, under the root's own clip.
void ShadeRebuild(Frame* frame) {
    FrameShade* shade = frame->content.m_shade;
    if (shade->m_model) {
        FrameCacheInvalidateContent();
        HandleClose(HandleOf(shade->m_model));
    }
    Frame* root = FrameGetRoot();
    const MathRect& outer = root->rect.m_outer;
    const MathRect& client = root->rect.m_client;
    MathRect rect = {outer.x0 - client.x0, outer.y0 - client.y0, outer.x1 - client.x0, outer.y1 - client.y0};
    shade->m_model = FrameQuadModel(&rect, {0.0f, 0.0f}, {1.0f, 1.0f}, s_shadeMaterial);
    FrameBeginDraw(root, FRAME_DRAW_OWN_CLIP);
    GrModelSetFrustum(shade->m_model);
    GrModelSetAlpha(shade->m_model, ShadeAlpha(shade->time));
}

void Rebuild(CContent* part) {
    Frame* frame = FrameOfContent(part);
    uint32_t id = frame->msg.m_id;
    const MathRect& client = frame->rect.m_client;
    const MathRect& outer = frame->rect.m_outer;
    FrameContentBuildMsg msg = {};
    msg.layers = part->m_invalid;
    msg.clientW = client.x1 - client.x0;
    msg.clientH = client.y1 - client.y0;
    msg.client = {0.0f, 0.0f, msg.clientW, msg.clientH};
    msg.outer = {outer.x0 - client.x0, outer.y0 - client.y0, outer.x1 - client.x0, outer.y1 - client.y0};
    msg.outerAgain = msg.outer;
    if (!FrameIsVisibleInTree(frame) || outer.x0 >= outer.x1 || outer.y0 >= outer.y1) {
        // The mask stays: showing the frame again invalidates it anyway.
        ReleaseLayers(frame, FRAME_LAYERS_ALL);
        return;
    }
    uint32_t mask = part->m_invalid;
    ReleaseLayers(frame, mask);
    s_layerInvalid = mask;
    part->m_invalid = 0;
    if (mask & 1) {
        if (part->m_shade) ShadeRebuild(frame);
        FrameContentRequestMsg request = {0, 0, msg.outer, FRAME_LAYER_BACKGROUND, nullptr};
        FrameSendRecord(frame, FRAME_MSG_CONTENT_REQUEST, &request, nullptr);
        if (FrameFromIdOrNull(id) != frame) {
            s_layerInvalid = 0;
            return;
        }
    }
    FrameSendRecord(frame, FRAME_MSG_CONTENT_BUILD, &msg, nullptr);
    if (FrameFromIdOrNull(id) != frame) {
        s_layerInvalid = 0;
        return;
    }
    SetFrusta(frame, mask);
    if (part->m_invalid) LogMsgA(1, "Frame: Cyclical model invalidation detected (layers:%u)", part->m_invalid);
    s_layerInvalid = 0;
}

void BlinkStep(float seconds) {
    s_blinkTimer += seconds;
    if (s_blinkTimer <= FRAME_BLINK_SECONDS) return;
    if (s_blinkFrame) SetLayerVisible(s_blinkFrame, FRAME_LAYER_FOCUS, !s_blinkVisible);
    s_blinkVisible = !s_blinkVisible;
    s_blinkTimer = 0.0f;
}

void ShadesStep(float seconds) {
    for (FrameShade* shade = s_shadeList.Head(); shade;) {
        FrameShade* next = s_shadeList.Next(shade);
        shade->time += seconds;
        if (shade->m_model) GrModelSetAlpha(shade->m_model, ShadeAlpha(shade->time));
        if (shade->time > FRAME_SHADE_SECONDS) s_shadeList.Unlink(shade);
        shade = next;
    }
}

void InvalidateSubtree(Frame* frame) {
    FrameContentQueue(frame, FRAME_LAYERS_ALL);
    for (Frame* child = FrameGetRelatedRecord(frame, FRAME_RELATION_CHILD_FIRST, nullptr, nullptr); child;
         child = FrameGetRelatedRecord(frame, FRAME_RELATION_CHILD_NEXT, child, nullptr))
        InvalidateSubtree(child);
}

}  // namespace

namespace IFrame {

CContent::CContent() = default;
CContent::~CContent() = default;

uint32_t FrameContentRebuildMask() { return s_layerInvalid; }

void FrameContentQueue(Frame* frame, uint32_t layers) {
    ASSERT_TEXT(layers, "layerFlags");
    frame->content.m_invalid |= layers;
    s_dirtyList.Link(&frame->content, LIST_LINK_BEFORE, nullptr);
}

void FrameContentAddModels(Frame* frame, uint32_t count, const HGrModel* models, uint32_t layer, bool transfer) {
    ASSERT_TEXT(count, "modelCount");
    ASSERT_TEXT(models, "models");
    ASSERT_TEXT(layer < FRAME_CONTENT_LAYERS, "layer < FRAME_CONTENT_LAYERS");
    ASSERT_TEXT(s_layerInvalid & 1u << layer, "s_layerInvalid & 1 << layer");
    CContent& part = frame->content;
    if (part.m_layers.Count() <= layer) part.m_layers.SetCount(layer + 1);
    Array<HGrModel>& dest = part.m_layers[layer];
    uint32_t first = dest.Count();
    for (uint32_t i = 0; i < count; ++i) {
        HGrModel model = transfer ? models[i] : (HGrModel)(void*)HandleDup(HandleOf(models[i]));
        dest.Add(model);
    }
    if (!frame->state.Test(FRAME_STATE_OWN_OPACITY)) {
        uint32_t alpha = (uint32_t)std::lround(FrameGetEffectiveOpacity(frame) * 255.0f);
        if (alpha != 255)
            for (uint32_t i = first; i < dest.Count(); ++i) GrModelSetAlpha(dest[i], alpha);
    }
    FrameCacheInvalidateContent();
    if (layer == FRAME_LAYER_FOCUS && !(s_blinkFrame == frame && s_blinkVisible) && part.m_layers.Count() >= 8)
        SetLayerVisible(frame, FRAME_LAYER_FOCUS, false);
}

void FrameContentOnLayout(Frame* frame, uint32_t event, uint32_t flags) {
    switch (event) {
    case 0:
    case 2: FrameContentQueue(frame, FRAME_LAYERS_ALL); break;
    case 1:
    case 3: SetFrusta(frame, FRAME_LAYERS_ALL); break;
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

void FrameContentConstruct(Frame* frame) { s_dirtyList.Link(&frame->content, LIST_LINK_BEFORE, nullptr); }

void FrameContentInit(Frame* frame) {
    if (frame->style & FRAME_STYLE_MODAL) ShadeCreate(frame);
}

void FrameContentStateChanged(Frame* frame, uint32_t state, uint32_t changed) {
    if (changed & FRAME_STATE_KEY_FOCUS) {
        bool focus = state & FRAME_STATE_KEY_FOCUS;
        if (frame->content.m_layers.Count() >= 8) SetLayerVisible(frame, FRAME_LAYER_FOCUS, focus);
        s_blinkVisible = true;
        s_blinkTimer = 0.0f;
        if (focus) s_blinkFrame = frame;
        else if (s_blinkFrame == frame) s_blinkFrame = nullptr;
    }
    bool invisible = state & FRAME_STATE_INVISIBLE_MASK;
    bool wasInvisible = (state ^ changed) & FRAME_STATE_INVISIBLE_MASK;
    if (invisible != wasInvisible) InvalidateSubtree(frame);
}

void FrameContentTeardown(Frame* frame) {
    ReleaseLayers(frame, FRAME_LAYERS_ALL);
    frame->content.m_layers.SetCapacity(0, 0);
    ShadeDestroy(frame);
    frame->content.m_dirtyLink.Unlink();
    FrameFadesTeardown(frame);
    if (s_blinkFrame == frame) s_blinkFrame = nullptr;
}

}  // namespace IFrame

using namespace IFrame;

void FrameInvalidate(uint32_t frameId) { FrameContentQueue(FrameFromId(frameId), FRAME_LAYERS_ALL); }

void FrameInvalidateFlags(uint32_t frameId, uint32_t flags) {
    Frame* frame = FrameFromId(frameId);
    ASSERT_TEXT(flags, "flags");
    FrameContentQueue(frame, flags);
}

void FrameContentUpdate(float seconds) {
    ++s_updateSerial;
    // Parts that were built as often as an update allows wait here for the next one.
    List<CContent> later(LINK_OFFSET(CContent, m_dirtyLink));
    while (CContent* part = s_dirtyList.Head()) {
        if (part->m_buildSerial != s_updateSerial) {
            part->m_buildSerial = s_updateSerial;
            part->m_buildCount = 0;
        }
        if (part->m_buildCount >= FRAME_BUILDS_PER_UPDATE) {
            later.Link(part, LIST_LINK_BEFORE, nullptr);
            continue;
        }
        ++part->m_buildCount;
        s_dirtyList.Unlink(part);
        Rebuild(part);
    }
    if (!later.IsEmpty()) {
        LogMsgA(1, "Frame: content rebuild left for the next update (frames keep invalidating themselves)");
        s_dirtyList.Splice(&later, nullptr, nullptr, LIST_LINK_BEFORE, nullptr);
    }
    FrameDeferredFree();
    BlinkStep(seconds);
    FrameFadesStep(seconds);
    ShadesStep(seconds);
}
