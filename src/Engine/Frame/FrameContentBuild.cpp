// Content layers with the graphics engine: adding models, their frusta and visibility, the
// rebuild cycle, the focus blink and the modal shade, and the per-frame update.

#include <cmath>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameContentInternal.h"
#include "Engine/Frame/FrameCoord.h"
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

void SetFrustaOf(Frame* frame, uint32_t mask) {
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

// What the layers' frusta and the draw cache's gather read of a frame's placement.
CContent::Place PlaceOf(const Frame* frame) {
    CContent::Place place;
    memset(&place, 0, sizeof(place));  // compared as bytes
    place.clip = frame->rect.m_clip;
    const Frame* parent = FrameGetParentRecord((Frame*)frame);
    if (parent && !(frame->style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY))) {
        place.parentClip = parent->rect.m_clip;
        place.screenClipped = 0;
    } else {
        place.screenClipped = 1;
    }
    FrameGetScreenSize(&place.screen);
    place.clientX = frame->rect.m_client.x0;
    place.clientY = frame->rect.m_client.y0;
    place.unit = FrameGetPixelUnit();
    place.render3d = frame->style & FRAME_STYLE_RENDER_3D;
    return place;
}

bool SamePlace(const CContent::Place& a, const CContent::Place& b) { return memcmp(&a, &b, sizeof(a)) == 0; }

// Frusta set from outside a rebuild (the frame moved): the next rebuild places every layer
// again and drops the draw cache's commands, as the gather may have read the old place.
void SetFrusta(Frame* frame, uint32_t mask) {
    memset(&frame->content.m_place, 0xFF, sizeof(frame->content.m_place));
    frame->content.m_placedLayers = 0;
    SetFrustaOf(frame, mask);
}

// A rebuild starts: the layers in mask keep their models aside, to be matched in order by what
// the build adds, so that a model that comes back in its place keeps its handle, its frustum
// and the draw cache's commands. A layer holding a registered model is released as before:
// its builder looks that model up in the recycler.
void BeginLayers(Frame* frame, uint32_t mask) {
    FrameContentState& s = FrameContentGetState();
    ASSERT(!s.rebuildFrame);
    Array<Array<HGrModel>>& layers = frame->content.m_layers;
    bool registered = false;
    for (uint32_t n = 0; n < layers.Count() && !registered; ++n) {
        if (!(mask >> n & 1)) continue;
        for (uint32_t i = 0; i < layers[n].Count() && !registered; ++i) registered = FrameModelIsRegistered(layers[n][i]);
    }
    s.layersChanged = 0;
    if (registered) {
        FrameContentReleaseLayers(frame, mask);
        s.layersChanged = mask;
    }
    s.rebuildFrame = frame;
    for (uint32_t n = 0; n < FRAME_CONTENT_LAYERS; ++n) {
        s.previous[n].SetCount(0);
        s.previousNext[n] = 0;
        if (n >= layers.Count() || !(mask >> n & 1) || !layers[n].Count()) continue;
        s.previous[n].AddN(layers[n].Ptr(), layers[n].Count());
        layers[n].SetCount(0);
    }
}

// The rebuild's end (frame: null when the build destroyed it): what the build did not take
// back goes, after the draw cache's commands when they may name it or the frame moved, and
// the layers that changed or moved get their frusta.
void EndLayers(Frame* frame, uint32_t mask) {
    FrameContentState& s = FrameContentGetState();
    s.rebuildFrame = nullptr;
    uint32_t changed = s.layersChanged;
    // What was taken back is null; the rest (passed over or never reached) goes.
    for (uint32_t n = 0; n < FRAME_CONTENT_LAYERS; ++n)
        for (uint32_t i = 0; i < s.previous[n].Count(); ++i)
            if (s.previous[n][i]) changed |= 1u << n;
    bool moved = false;
    CContent::Place place;
    if (frame) {
        place = PlaceOf(frame);
        moved = !SamePlace(place, frame->content.m_place);
    }
    bool drawn = false;
    if (frame && moved) {
        const Array<Array<HGrModel>>& layers = frame->content.m_layers;
        for (uint32_t n = 0; n < layers.Count() && !drawn; ++n) drawn = (mask >> n & 1) && layers[n].Count();
    }
    if (changed || drawn) FrameCacheInvalidateContent();
    for (uint32_t n = 0; n < FRAME_CONTENT_LAYERS; ++n) {
        for (uint32_t i = 0; i < s.previous[n].Count(); ++i) {
            HGrModel model = s.previous[n][i];
            if (!model) continue;
            if (s.releaseModel) s.releaseModel(model);
            else HandleClose(HandleOf(model));
        }
        s.previous[n].SetCount(0);
        s.previousNext[n] = 0;
    }
    s.layersChanged = 0;
    if (!frame) return;
    CContent& part = frame->content;
    uint32_t need = mask;
    if (moved) {
        part.m_place = place;
        part.m_placedLayers = 0;
    } else {
        need = mask & (changed | ~part.m_placedLayers);
    }
    if (need) SetFrustaOf(frame, need);
    part.m_placedLayers |= mask;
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
    BeginLayers(frame, mask);
    s.layerInvalid = mask;
    part->m_invalid = 0;
    if (mask & 1) {
        if (part->m_shade) ShadeRebuild(frame);
        FrameContentRequestMsg request = {0, 0, msg.outer, FRAME_LAYER_BACKGROUND, nullptr};
        FrameSendRecord(frame, FRAME_MSG_CONTENT_REQUEST, &request, nullptr);
        if (FrameFromIdOrNull(id) != frame) {
            s.layerInvalid = 0;
            EndLayers(nullptr, mask);
            return;
        }
    }
    FrameSendRecord(frame, FRAME_MSG_CONTENT_BUILD, &msg, nullptr);
    if (FrameFromIdOrNull(id) != frame) {
        s.layerInvalid = 0;
        EndLayers(nullptr, mask);
        return;
    }
    EndLayers(frame, mask);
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
    const bool rebuilt = s.rebuildFrame == frame;
    Array<HGrModel>& previous = s.previous[layer];
    uint32_t& next = s.previousNext[layer];
    bool changed = !rebuilt;
    for (uint32_t i = 0; i < count; ++i) {
        // A caller's model that comes back in the place it had keeps the layer's handle.
        if (rebuilt && !transfer && next < previous.Count() &&
            HandleOf(previous[next])->object == HandleOf(models[i])->object) {
            dest.Add(previous[next]);
            previous[next++] = nullptr;
            continue;
        }
        if (rebuilt && next < previous.Count()) ++next;  // the model there goes at the end
        changed = true;
        HGrModel model = transfer ? models[i] : (HGrModel)(void*)HandleDup(HandleOf(models[i]));
        dest.Add(model);
    }
    if (!frame->state.Test(FRAME_STATE_OWN_OPACITY)) {
        uint32_t alpha = (uint32_t)std::lround(FrameGetEffectiveOpacity(frame) * 255.0f);
        if (alpha != 255)
            for (uint32_t i = first; i < dest.Count(); ++i) GrModelSetAlpha(dest[i], alpha);
    }
    if (changed) {
        if (rebuilt) s.layersChanged |= 1u << layer;
        else FrameCacheInvalidateContent();
    }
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
