// The performance overlay on Direct3D 9: its views by graph id, samples, selection, toggle
// keys and drawing.
#include "Engine/Gr/Dx9/Dx9PerfHud.h"

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Ddi/GrDdiEntry.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"

using namespace IDx9;

namespace {

// Sample records reach IDxPerfHudSamples, which makes a graph's view on its first record and hands
// the values to IDxPerfGraphViewAddSample. A view has no plot points until IDxPerfHudDraw has
// shown it and DrawView has laid it out, so samples for a graph not yet shown leave no trace. The
// hud owns its views and the views own their label textures; IDxPerfHudRelease and IDxPerfHudFree
// give them back. A current of 0 stands for no selection, and Select keeps current on a slot that
// holds a view or on 0.
void ReleaseLabel(DxPerfLabel* label) {
    if (label->texture) label->texture->Release();
    label->texture = nullptr;
}

// The next slot holding a view after (or, backwards, before) the current one, wrapping
// round; 0 when no slot holds one.
void Select(DxPerfHud* hud, bool backwards) {
    // With views in slots 1 and 3 of 4 and current at 3, going forwards tries 0, which is empty,
    // and stops at 1; going backwards from 1 tries 0, then stops at 3. A lone view is found again
    // when the search comes back to its own slot.
    const uint32_t count = static_cast<uint32_t>(hud->views.size());
    if (!count) return;
    const uint32_t start = hud->current < count ? hud->current : 0;
    uint32_t index = start;
    do {
        index = backwards ? (index ? index - 1 : count - 1) : (index + 1) % count;
    } while (!hud->views[index] && index != start);
    // Back at the start with no view anywhere (the current one was just released): none.
    hud->current = hud->views[index] ? index : 0;
}

// Guards the division by max - min in IDxPerfGraphViewAddSample as well as the drawing.
bool RangeUsable(const DxPerfGraphView* view) { return view->max > view->min; }  // false for NaN too

void DrawLabel(D9Device* device, const DxPerfLabel& label) {
    device->SetFVF(DX_PERF_FVF_TEXT);
    device->SetTexture(0, label.texture);
    // The call takes a count of triangles, not vertices: the ten scale rows hold 60 vertices, so
    // 20 triangles.
    device->DrawPrimitiveUP(D9_PT_TRIANGLELIST, static_cast<uint32_t>(label.quads.size() / 3), label.quads.data(),
                            sizeof(DxTextVertex));
}

void DrawView(DxPerfGraphView* view, D9Device* device) {
    D9Surface* backBuffer = nullptr;
    if (D9Failed(device->GetBackBuffer(0, 0, D9_BACKBUFFER_TYPE_MONO, &backBuffer))) return;
    D9SurfaceDesc desc{};
    backBuffer->GetDesc(&desc);
    // GetBackBuffer added a reference, and one still held would make a later device Reset fail.
    // The description is a copy, so it outlives the surface.
    backBuffer->Release();
    // Too narrow for the plot, or a graph whose range is empty: nothing to show.
    if (desc.width < DX_PERF_MIN_WIDTH || !RangeUsable(view)) return;
    // laidWidth is 0 in a new view and the width here is at least DX_PERF_MIN_WIDTH, so the first
    // draw lays the view out before anything reads its geometry.
    if (desc.width != view->laidWidth || desc.height != view->laidHeight || view->relayout)
        IDxPerfGraphViewLayout(view, device, desc.width, desc.height);
    if (D9Failed(device->BeginScene())) return;
    device->SetFVF(DX_PERF_FVF_LINE);
    device->DrawPrimitiveUP(D9_PT_LINELIST, static_cast<uint32_t>(view->lines.size() / 2), view->lines.data(),
                            sizeof(DxLineVertex));
    device->SetFVF(DX_PERF_FVF_LINE);
    for (const std::vector<DxLineVertex>& points : view->points) {
        // Also keeps the unsigned size() - 1 below from wrapping: a back buffer exactly
        // DX_PERF_MIN_WIDTH wide gives a series no points at all.
        if (points.size() < 2) continue;  // no line to draw
        device->DrawPrimitiveUP(D9_PT_LINESTRIP, static_cast<uint32_t>(points.size() - 1), points.data(),
                                sizeof(DxLineVertex));
    }
    DrawLabel(device, view->scale);
    DrawLabel(device, view->title);
    DrawLabel(device, view->names);
    // The layout leaves these quads empty when there is no toggle texture.
    if (!view->toggles.quads.empty()) DrawLabel(device, view->toggles);
    device->EndScene();
}

}  // namespace

DxPerfGraphView* IDx9::IDxPerfGraphViewCreate(D9Device* device, uint32_t graphId) {
    const char16_t* title = nullptr;
    uint32_t seriesCount = 0, toggleCount = 0, toggleMask = 0;
    const char16_t* const* seriesNames = nullptr;
    const char16_t* const* toggleNames = nullptr;
    const uint32_t* colors = nullptr;
    const float* range = nullptr;
    g_query.DdiPerfGraphGet(graphId, &title, &seriesCount, &seriesNames, &colors, &range, &toggleCount, &toggleNames,
                            &toggleMask);
    if (!seriesCount) return nullptr;
    ASSERT_TEXT(toggleCount <= 32, "toggleCount <= 32");
    // The braces zero the plain members. The first layout relies on that: it makes the scale label
    // only while its texture and height are both 0.
    DxPerfGraphView* view = new DxPerfGraphView{};
    view->graphId = graphId;
    // The layout picks these lines by row number (0 title, 1 legend, 2 toggles), so their order
    // must match it.
    const char16_t* titleLines[3] = {title, u"Legend", u"Toggles"};
    view->title.texture = IDxPerfLabelTexture(device, 3, titleLines, &view->title.height);
    view->names.texture = IDxPerfLabelTexture(device, seriesCount, seriesNames, &view->names.height);
    if (toggleCount) view->toggles.texture = IDxPerfLabelTexture(device, toggleCount, toggleNames, &view->toggles.height);
    view->colors.assign(colors, colors + seriesCount);
    view->min = range[0];
    view->max = range[1];
    view->seriesCount = seriesCount;
    view->toggleCount = toggleCount;
    view->toggleMask = toggleMask;
    // One empty list per series; the first layout gives them their points.
    view->points.resize(seriesCount);
    return view;
}

// The textures are raw pointers that deleting the view would not release, so each label lets go of
// its own first.
void IDx9::IDxPerfGraphViewDestroy(DxPerfGraphView* view) {
    ReleaseLabel(&view->title);
    ReleaseLabel(&view->scale);
    ReleaseLabel(&view->names);
    ReleaseLabel(&view->toggles);
    delete view;
}

void IDx9::IDxPerfGraphViewAddSample(DxPerfGraphView* view, const float* values) {
    if (view->points.empty() || view->points[0].empty() || !RangeUsable(view)) return;
    const uint32_t count = static_cast<uint32_t>(view->points[0].size());
    // A layout for a smaller buffer shortens the points but leaves writePos alone. Going from 800
    // to 400 pixels wide cuts 304 points to 104, so a writePos of 200 starts again at 0.
    if (view->writePos >= count) view->writePos = 0;
    for (uint32_t s = 0; s < view->seriesCount; ++s) {
        float d = (values[s] - view->min) / (view->max - view->min);
        d = d < 0.0f ? 0.0f : d > 1.0f ? 1.0f : d;
        // Only y changes; x and colour come from the layout. For a range of 0 to 100 and a plot
        // from y 120 down to 480, the value 25 gives d = 0.25 and y = 120 + 360 x 0.75 = 390.
        view->points[s][view->writePos].y = view->top + (view->bottom - view->top) * (1.0f - d);
    }
    if (++view->writePos == count) view->writePos = 0;
}

DxPerfHud* IDx9::IDxPerfHudCreate(D9Device* device) {
    DxPerfHud* hud = new DxPerfHud{};
    hud->device = device;
    hud->enabled = 1;
    return hud;
}

void IDx9::IDxPerfHudSetEnabled(DxPerfHud* hud, uint32_t on) { hud->enabled = on; }

// Fails only when the record can't be read; having no overlay, or a graph without series, counts
// as success.
uint32_t IDx9::IDxPerfHudSamples(DxContext* context, const uint8_t* record, uint32_t bytes) {
    DdiCmdPerfHud cmd;
    if (!DdiRecordRead(record, bytes, &cmd)) return DDI_RESULT_ERROR;
    DxPerfHud* hud = context->perfHud;
    if (!hud) return DDI_RESULT_OK;
    if (hud->views.size() < static_cast<size_t>(cmd.graphId) + 1) hud->views.resize(static_cast<size_t>(cmd.graphId) + 1);
    // Taken after the resize, which may move the array and would leave an earlier reference
    // dangling.
    DxPerfGraphView*& slot = hud->views[cmd.graphId];
    if (!slot) {
        slot = IDxPerfGraphViewCreate(hud->device, cmd.graphId);
        if (!slot) return DDI_RESULT_OK;  // the graph is gone
        g_query.DdiIdSetPending(context->deviceIndex, DDI_ID_PERF_GRAPH, cmd.graphId);
    }
    IDxPerfGraphViewAddSample(slot, cmd.values);
    return DDI_RESULT_OK;
}

void IDx9::IDxPerfHudRelease(DxContext* context, uint32_t graphId) {
    DxPerfHud* hud = context->perfHud;
    if (!hud || graphId >= hud->views.size() || !hud->views[graphId]) return;
    IDxPerfGraphViewDestroy(hud->views[graphId]);
    // Cleared before Select runs, so the search can't settle on the destroyed view. If 5 was shown
    // and 2 is the only other view, the search wraps round to 2; with no view left, current
    // becomes 0.
    hud->views[graphId] = nullptr;
    if (hud->current == graphId) Select(hud, false);
}

void IDx9::IDxPerfHudDraw(DxPerfHud* hud, D9Device* device) {
    if (!hud->enabled) return;
    // Nothing is picked when a view is made, so the first draw does it: searching forwards from
    // slot 0 finds the lowest graph id that has a view.
    if (!hud->current) Select(hud, false);
    if (!hud->current) return;
    DrawView(hud->views[hud->current], device);
}

void IDx9::IDxPerfHudCycle(DxPerfHud* hud, uint32_t backwards) { Select(hud, backwards != 0); }

void IDx9::IDxPerfHudKey(DxPerfHud* hud, uint32_t character) {
    if (hud->current >= hud->views.size() || !hud->views[hud->current]) return;
    uint32_t bit;
    // Digits give bits 0 to 9 and letters go on from 10, so 'a' is 10 and 'v' is 31. The remainder
    // keeps the shift below 32.
    if (character >= '0' && character <= '9')
        bit = character - '0';
    else if (character >= 'a' && character <= 'z')
        bit = (character - 'a' + 10) % 32;
    else
        return;
    DxPerfGraphView* view = hud->views[hud->current];
    view->toggleMask ^= 1u << bit;
    // The next draw rebuilds the check marks; as the buffer size is unchanged, the plotted samples
    // stay.
    view->relayout = 1;
    g_query.DdiPerfGraphSetToggles(view->graphId, view->toggleMask);
}

void IDx9::IDxPerfHudFree(DxPerfHud* hud) {
    for (DxPerfGraphView* view : hud->views)
        if (view) IDxPerfGraphViewDestroy(view);
    delete hud;
}
