// The draw cache with the graphics engine: draw order and groups, gathering the layers into
// batches, replaying the commands.

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameCacheInternal.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameDriver.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTreePart.h"
#include "Engine/Gr/Gr.h"

namespace {

using namespace IFrame;

constexpr uint32_t FRAME_STYLE_ROOT_OF_OWN = FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY;
constexpr uint32_t FRAME_LAYER_GROUPS = 3;
// Layer groups: 0 to 3 and 9 in the parent-imposed clip (they may reach outside the frame:
// borders, shadows, glow), 4 to 8 cut at the frame's own clip.
constexpr uint32_t s_groupFirst[FRAME_LAYER_GROUPS] = {0, 4, 9};
constexpr uint32_t s_groupEnd[FRAME_LAYER_GROUPS] = {4, 9, 10};

FrameCacheState& Cache() { return FrameCacheGetState(); }

void BuildSubtree(Frame* frame, uint32_t group, uint32_t* maxGroup) {
    if (frame->state.Test(FRAME_STATE_INVISIBLE_MASK)) return;
    if (!(frame->state.Test(FRAME_STATE_HIDEABLE) && !FrameAreHideablesShown())) {
        Cache().drawList.Add(frame);
        frame->draw.m_group = group;
    }
    // Siblings of one depth layer share a group; a new depth layer starts above everything
    // drawn so far under this frame.
    uint32_t local = group;
    uint32_t childGroup = group + 1;
    bool first = true;
    int32_t lastLayer = 0;
    List<CRelation>& depth = frame->relation.m_depthList;
    for (CRelation* rel = depth.Head(); rel; rel = depth.Next(rel)) {
        Frame* child = rel->m_frame;
        if (!child) continue;  // a walk's marker
        if (!first && rel->m_depthLayer != lastLayer) childGroup = local + 1;
        first = false;
        lastLayer = rel->m_depthLayer;
        if (child->style & FRAME_STYLE_ROOT_OF_OWN) continue;
        BuildSubtree(child, childGroup, &local);
    }
    *maxGroup = std::max(*maxGroup, local);
}

void RebuildOrder() {
    Cache().drawList.SetCount(0);
    Cache().popups.SetCount(0);
    Cache().overlays.SetCount(0);
    FrameGetPopups(&Cache().popups);
    FrameGetOverlays(&Cache().overlays);
    uint32_t maxGroup = 0;
    BuildSubtree(FrameGetRoot(), 0, &maxGroup);
    for (uint32_t i = 0; i < Cache().popups.Count(); ++i)
        if (FrameIsVisibleRecord(Cache().popups[i])) BuildSubtree(Cache().popups[i], maxGroup + 1, &maxGroup);
    std::stable_sort(Cache().overlays.Ptr(), Cache().overlays.Term(),
                     [](Frame* a, Frame* b) { return FrameGetDepthLayer(a) < FrameGetDepthLayer(b); });
    for (uint32_t i = 0; i < Cache().overlays.Count(); ++i)
        if (FrameIsVisibleRecord(Cache().overlays[i])) BuildSubtree(Cache().overlays[i], maxGroup + 1, &maxGroup);
    std::stable_sort(Cache().drawList.Ptr(), Cache().drawList.Term(),
                     [](Frame* a, Frame* b) { return a->draw.m_group < b->draw.m_group; });
    Cache().orderRebuilt = true;
}

void Flush() {
    for (uint32_t k = 0; k < Cache().batches.Count(); ++k) {
        Array<HGrModel>& batch = Cache().batches[k];
        if (!batch.Count()) continue;
        Cache().commands.Add({FRAME_CACHE_CMD_DRAW, Cache().models.Count(), batch.Count()});
        Cache().models.AddN(batch.Ptr(), batch.Count());
        GrModelsAddCacheRef(batch.Count(), batch.Ptr());
        Cache().releaseRefs = GrModelsReleaseCacheRef;
        batch.SetCount(0);
    }
}

// The viewport rect of a command kind for a frame, in frame units; false when the frame's
// clip is not a rect (it then has no viewport of its own).
bool ViewportRect(MathRect* out, const Frame* frame, uint32_t kind) {
    if (kind == FRAME_CACHE_CMD_FRAME_VIEWPORT) {
        FrameGetParentClip(out, frame);
        return true;
    }
    const MathRect& clip = frame->rect.m_clip;
    if (clip.x0 > clip.x1 || clip.y0 > clip.y1) return false;
    FrameSnapRectOutward(out, &clip);
    return true;
}

void AddToBatch(uint32_t k, uint32_t count, const HGrModel* models) {
    if (Cache().batches.Count() <= k) Cache().batches.SetCount(k + 1);
    Cache().batches[k].AddN(models, count);
}

struct GatherState {
    MathRect viewport;
    bool hasViewport = false;
    bool viewportVisible = false;
    MathVec2 screen;
};

void GatherFrame(GatherState& g, Frame* frame) {
    uint32_t k = 0;
    bool render3dDue = frame->style & FRAME_STYLE_RENDER_3D;
    uint32_t layerCount = FrameContentLayerCount(frame);
    for (uint32_t group = 0; group < FRAME_LAYER_GROUPS; ++group) {
        uint32_t kind = group == 1 ? FRAME_CACHE_CMD_CLIENT_VIEWPORT : FRAME_CACHE_CMD_FRAME_VIEWPORT;
        MathRect rect;
        bool visible = ViewportRect(&rect, frame, kind);
        if (visible) {
            rect.x0 = std::max(rect.x0, 0.0f);
            rect.y0 = std::max(rect.y0, 0.0f);
            rect.x1 = std::min(rect.x1, g.screen.x);
            rect.y1 = std::min(rect.y1, g.screen.y);
            visible = rect.x0 < rect.x1 && rect.y0 < rect.y1;
        }
        bool same = g.hasViewport && rect.x0 == g.viewport.x0 && rect.y0 == g.viewport.y0 &&
                    rect.x1 == g.viewport.x1 && rect.y1 == g.viewport.y1;
        if (same) {
            if (!g.viewportVisible) continue;
        } else {
            g.viewport = rect;
            g.hasViewport = true;
            g.viewportVisible = visible;
            if (!visible) continue;
            Flush();
            Cache().commands.Add({kind, Cache().frameTable.Count(), 0});
            Cache().frameTable.Add(frame->msg.m_id);
        }
        if (group == 1 && render3dDue) {
            Cache().commands.Add({FRAME_CACHE_CMD_RENDER_3D, Cache().frameTable.Count(), 0});
            Cache().frameTable.Add(frame->msg.m_id);
            render3dDue = false;
        }
        for (uint32_t layer = s_groupFirst[group]; layer < s_groupEnd[group]; ++layer) {
            bool added = false;
            if (layer == 0) {
                if (HGrModel shade = FrameContentShadeModel(frame)) {
                    AddToBatch(k, 1, &shade);
                    added = true;
                }
            }
            if (layer >= layerCount) {
                if (added) ++k;
                // The rest of the frame has nothing, unless its 3-D view is still to come.
                if (render3dDue) break;
                return;
            }
            const Array<HGrModel>& models = FrameContentLayer(frame, layer);
            if (models.Count()) {
                AddToBatch(k, models.Count(), models.Ptr());
                added = true;
            }
            if (added) ++k;
        }
    }
}

void Gather() {
    GatherState g;
    FrameGetScreenSize(&g.screen);
    bool first = true;
    uint32_t lastGroup = 0;
    for (uint32_t i = 0; i < Cache().drawList.Count(); ++i) {
        Frame* frame = Cache().drawList[i];
        if (!first && frame->draw.m_group != lastGroup) Flush();
        first = false;
        lastGroup = frame->draw.m_group;
        GatherFrame(g, frame);
    }
    Flush();
}

// The first draw command at or after `from`; the count when there is none.
uint32_t NextDraw(uint32_t from) {
    const Array<FrameCacheCmd>& commands = Cache().commands;
    while (from < commands.Count() && commands[from].kind != FRAME_CACHE_CMD_DRAW) ++from;
    return from;
}

void Prefetch(uint32_t index, uint32_t what) {
    if (index >= Cache().commands.Count()) return;
    const FrameCacheCmd& cmd = Cache().commands[index];
    GrModelsPrefetch(cmd.b, Cache().models.Ptr() + cmd.a, what);
}

void Execute(float elapsed) {
    MathVec2 screen;
    FrameGetScreenSize(&screen);
    GrViewport last = {0.0f, 0.0f, 1.0f, 1.0f};
    // The draws are a model or two each and the device waits on memory for every model: the
    // models of the second draw ahead are fetched, and the parts of those of the next one.
    uint32_t ahead1 = 0, ahead2 = 0;
    // A 3-D view's handler may change content, which drops the commands: the count is read
    // again at every step, and what was dropped is not drawn this time.
    for (uint32_t i = 0; i < Cache().commands.Count(); ++i) {
        FrameCacheCmd cmd = Cache().commands[i];
        if (cmd.kind == FRAME_CACHE_CMD_DRAW) {
            ahead1 = NextDraw(std::max(ahead1, i + 1));
            ahead2 = NextDraw(std::max(ahead2, ahead1 + 1));
            Prefetch(ahead2, GR_PREFETCH_MODELS);
            Prefetch(ahead1, GR_PREFETCH_PARTS);
            GrDeviceDrawModels(nullptr, cmd.b, Cache().models.Ptr() + cmd.a, 0);
            continue;
        }
        Frame* frame = FrameFromIdOrNull(Cache().frameTable[cmd.a]);
        if (!frame) continue;
        if (cmd.kind == FRAME_CACHE_CMD_RENDER_3D) {
            if (frame->state.Test(FRAME_STATE_NO_RENDER_3D)) continue;
            FrameRender3dMsg msg = {std::min(elapsed, 1.0f), last.x0, last.y0, last.x1, last.y1};
            FrameSendRecord(frame, FRAME_MSG_RENDER_3D, &msg, nullptr);
            continue;
        }
        MathRect rect = {1.0f, 1.0f, 0.0f, 0.0f};  // invalid unless the frame has a viewport
        if (ViewportRect(&rect, frame, cmd.kind)) {
            rect.x0 /= screen.x;
            rect.y0 /= screen.y;
            rect.x1 /= screen.x;
            rect.y1 /= screen.y;
        }
        GrViewport v = {std::max(rect.x0, 0.0f), std::max(rect.y0, 0.0f), std::min(rect.x1, 1.0f),
                        std::min(rect.y1, 1.0f)};
        if (v.x1 < v.x0 || v.y1 < v.y0) {
            LogMsgA(1,
                    cmd.kind == FRAME_CACHE_CMD_CLIENT_VIEWPORT
                        ? "FrCache: ignored invalid client viewport rect (%0.6f,%0.6f,%0.6f,%0.6f)"
                        : "FrCache: ignored invalid frame viewport rect (%0.6f,%0.6f,%0.6f,%0.6f)",
                    (double)v.x0, (double)v.y0, (double)v.x1, (double)v.y1);
            continue;
        }
        GrDeviceSetViewport(nullptr, v);
        last = v;
    }
    GrDeviceSetViewport(nullptr, {0.0f, 0.0f, 1.0f, 1.0f});
}

}  // namespace

namespace IFrame {

Frame* const* FrameCacheGetDrawList(uint32_t* count) {
    ASSERT_TEXT(count, "count");
    if (!Cache().drawList.Count()) RebuildOrder();
    *count = Cache().drawList.Count();
    return Cache().drawList.Ptr();
}

uint32_t FrameCacheGetGroup(Frame* frame) {
    if (!Cache().drawList.Count()) RebuildOrder();
    return frame->draw.m_group;
}

const FrameCacheCmd* FrameCacheGetCommands(uint32_t* count) {
    *count = Cache().commands.Count();
    return Cache().commands.Ptr();
}

}  // namespace IFrame

void FrameCacheDraw(float elapsed) {
    if (!Cache().drawList.Count()) RebuildOrder();
    if (Cache().orderRebuilt || !Cache().commands.Count()) {
        FrameCacheInvalidateContent();
        Gather();
        Cache().orderRebuilt = false;
    }
    Execute(elapsed);
}
