// Content layers with the graphics engine: adding models, their frusta and visibility, the
// rebuild cycle, the focus blink and the modal shade, and the per-frame update.

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameContentInternal.h"
#include "Engine/Frame/FrameModel.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Gr/GrFrustumShare.h"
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
// Layers 0 to 3 and 9 are drawn in the parent-imposed clip, 4 to 8 in the frame's own.
constexpr uint32_t FRAME_LAYERS_PARENT_CLIP = 0x20F;

void SetLayerVisible(Frame* frame, uint32_t layer, bool visible) {
    if (frame->content.m_layers.Count() <= layer) return;
    const Array<HGrModel>& models = frame->content.m_layers[layer];
    for (uint32_t i = 0; i < models.Count(); ++i) GrModelSetVisible(models[i], visible);
}

void SetFrusta(Frame* frame, uint32_t mask) {
    Array<Array<HGrModel>>& layers = frame->content.m_layers;
    for (uint32_t pass = 0; pass < 2; ++pass) {
        uint32_t which = pass ? FRAME_LAYERS_PARENT_CLIP : FRAME_LAYERS_ALL & ~FRAME_LAYERS_PARENT_CLIP;
        bool begun = false;
        for (uint32_t n = 0; n < layers.Count(); ++n) {
            if (!((mask & which) >> n & 1) || !layers[n].Count()) continue;
            if (!begun) FrameBeginDraw(frame, pass ? FRAME_DRAW_PARENT_CLIP : FRAME_DRAW_OWN_CLIP);
            begun = true;
            // Shared by value: a frame built again where it was keeps its frusta.
            GrModelsSetSharedFrustum(layers[n].Count(), layers[n].Ptr());
        }
    }
}

uint32_t ShadeAlpha(float t) {
    float f = std::fmax((FRAME_SHADE_SECONDS - t) * 4.0f, 0.0f);
    return (uint32_t)std::lround((0.2f - 0.2f * f * f) * 255.0f);
}

// The shade spans the whole screen in the root's client space, under the root's own clip.
void ShadeRebuild(Frame* frame) {
    FrameContentState& s = FrameContentGetState();
    if (!s.shadeMaterial) {
        HGrTexture texture = GrTextureCreateColor(&FRAME_SHADE_COLOR);
        uint32_t op = FRAME_SHADE_TEX_OP, layerFlags = FRAME_SHADE_LAYER_FLAGS;
        s.shadeMaterial = GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr,
                                           FRAME_SHADE_MATERIAL_FLAGS, FRAME_SHADE_SORT);
        HandleClose(HandleOf(texture));
    }
    FrameShade* shade = frame->content.m_shade;
    if (shade->m_model) {
        FrameCacheInvalidateContent();
        HandleClose(HandleOf(shade->m_model));
    }
    Frame* root = FrameGetRoot();
    const MathRect& outer = root->rect.m_outer;
    const MathRect& client = root->rect.m_client;
    MathRect rect = {outer.x0 - client.x0, outer.y0 - client.y0, outer.x1 - client.x0, outer.y1 - client.y0};
    shade->m_model = FrameQuadModel(&rect, {0.0f, 0.0f}, {1.0f, 1.0f}, s.shadeMaterial);
    FrameBeginDraw(root, FRAME_DRAW_OWN_CLIP);
    GrModelSetFrustum(shade->m_model);
    GrModelSetAlpha(shade->m_model, ShadeAlpha(shade->time));
}

void Rebuild(CContent* part) {
    FrameContentState& s = FrameContentGetState();
    Frame* frame = FRAME_OF_PART(part, content);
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
    if (!FrameIsVisibleRecord(frame) || outer.x0 >= outer.x1 || outer.y0 >= outer.y1) {
        // The mask stays: showing the frame again invalidates it anyway.
        FrameContentReleaseLayers(frame, FRAME_LAYERS_ALL);
        return;
    }
    uint32_t mask = part->m_invalid;
    FrameContentReleaseLayers(frame, mask);
    s.layerInvalid = mask;
    part->m_invalid = 0;
    if (mask & 1) {
        if (part->m_shade) ShadeRebuild(frame);
        FrameContentRequestMsg request = {0, 0, msg.outer, FRAME_LAYER_BACKGROUND, nullptr};
        FrameSendRecord(frame, FRAME_MSG_CONTENT_REQUEST, &request, nullptr);
        if (FrameFromIdOrNull(id) != frame) {
            s.layerInvalid = 0;
            return;
        }
    }
    FrameSendRecord(frame, FRAME_MSG_CONTENT_BUILD, &msg, nullptr);
    if (FrameFromIdOrNull(id) != frame) {
        s.layerInvalid = 0;
        return;
    }
    SetFrusta(frame, mask);
    if (part->m_invalid) LogMsgA(1, "Frame: Cyclical model invalidation detected (layers:%u)", part->m_invalid);
    s.layerInvalid = 0;
}

void BlinkStep(float seconds) {
    FrameContentState& s = FrameContentGetState();
    s.blinkTimer += seconds;
    if (s.blinkTimer <= FRAME_BLINK_SECONDS) return;
    if (s.blinkFrame) SetLayerVisible(s.blinkFrame, FRAME_LAYER_FOCUS, !s.blinkVisible);
    s.blinkVisible = !s.blinkVisible;
    s.blinkTimer = 0.0f;
}

void ShadesStep(float seconds) {
    List<FrameShade>& shades = FrameContentGetState().shadeList;
    for (FrameShade* shade = shades.Head(); shade;) {
        FrameShade* next = shades.Next(shade);
        shade->time += seconds;
        if (shade->m_model) GrModelSetAlpha(shade->m_model, ShadeAlpha(shade->time));
        if (shade->time > FRAME_SHADE_SECONDS) shades.Unlink(shade);
        shade = next;
    }
}

}  // namespace

namespace IFrame {

void FrameContentAddModels(Frame* frame, uint32_t count, const HGrModel* models, uint32_t layer, bool transfer) {
    FrameContentState& s = FrameContentGetState();
    ASSERT_TEXT(count, "modelCount");
    ASSERT_TEXT(models, "models");
    ASSERT_TEXT(layer < FRAME_CONTENT_LAYERS, "layer < FRAME_CONTENT_LAYERS");
    ASSERT_TEXT(s.layerInvalid & 1u << layer, "s_layerInvalid & 1 << layer");
    s.setLayerVisible = SetLayerVisible;
    s.setFrusta = SetFrusta;
    s.releaseModel = FrameModelRelease;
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
    if (layer == FRAME_LAYER_FOCUS && !(s.blinkFrame == frame && s.blinkVisible) && part.m_layers.Count() >= 8)
        SetLayerVisible(frame, FRAME_LAYER_FOCUS, false);
}

}  // namespace IFrame

using namespace IFrame;

void FrameContentUpdate(float seconds) {
    FrameContentState& s = FrameContentGetState();
    ++s.updateSerial;
    // Parts that were built as often as an update allows wait here for the next one.
    List<CContent> later(LINK_OFFSET(CContent, m_dirtyLink));
    // Models released by one rebuild may serve the builds of this update.
    if (s.releaseModel) FrameModelRecycleBegin();
    while (CContent* part = s.dirtyList.Head()) {
        if (part->m_buildSerial != s.updateSerial) {
            part->m_buildSerial = s.updateSerial;
            part->m_buildCount = 0;
        }
        if (part->m_buildCount >= FRAME_BUILDS_PER_UPDATE) {
            later.Link(part, LIST_LINK_BEFORE, nullptr);
            continue;
        }
        ++part->m_buildCount;
        s.dirtyList.Unlink(part);
        Rebuild(part);
    }
    if (s.releaseModel) FrameModelRecycleEnd();
    if (!later.IsEmpty()) {
        LogMsgA(1, "Frame: content rebuild left for the next update (frames keep invalidating themselves)");
        s.dirtyList.Splice(&later, nullptr, nullptr, LIST_LINK_BEFORE, nullptr);
    }
    FrameDeferredFree();
    BlinkStep(seconds);
    FrameFadesStep(seconds);
    ShadesStep(seconds);
}
