// The draw cache with 500 widgets (a background quad, an outline and a text label each, in
// layers 0, 2 and 6), side by side with Dear ImGui building the draw lists of 500 buttons
// (frame, border, label) in one window:
// - rebuild: every widget's content invalidated, rebuilt, the order and commands gathered
//   again and replayed (what a changed screen costs);
// - replay: nothing changed, the command list drawn again (what a still screen costs);
// - ImGui: an immediate-mode frame rebuilds its draw lists every time.
// Our figures include the graphics device's draw queue into a back-end entry that only
// counts bytes, and the end of the device frame; ImGui's stops at its draw data.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrFont.h"
#include "Engine/Gr/GrMat.h"
#include "BenchSupport/BenchGrDevice.h"
#include "BenchSupport/BenchImGui.h"

namespace {

constexpr uint32_t WIDGETS = 500;
constexpr uint32_t COLUMNS = 20;
constexpr float WIDGET_W = 48.0f, WIDGET_H = 28.0f;

uint64_t s_bytes;

uint32_t Record(uint32_t, uint32_t bytes, const uint8_t*) {
    s_bytes += bytes;
    return DDI_RESULT_OK;
}

HGrDevice Device() { return BenchGrDevice(); }

HGrMaterial s_background;
HGrFont s_font;

// A widget: its background, an outline and its label.
void WidgetProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId != FRAME_MSG_CONTENT_BUILD) {
        FrameDefProc(hdr, p1, p2);
        return;
    }
    const FrameContentBuildMsg* msg = (const FrameContentBuildMsg*)p1;
    uint32_t id = hdr->frameId;
    if (msg->layers & 0x1) FrameContentAddMaterial(id, &msg->client, s_background, {1, 1}, {0, 0}, 0, nullptr);
    if (msg->layers & 0x4) FrameContentAddPattern(id, &msg->client, 0xFFC0C0C0, 0xFFFFFFFF, 2, nullptr);
    if (msg->layers & 0x40) {
        char16_t label[16];
        uint32_t n = 0;
        for (const char* c = "Button"; *c; ++c) label[n++] = (char16_t)*c;
        for (uint32_t v = id; v; v /= 10) label[n++] = (char16_t)('0' + v % 10);
        const float origin[3] = {4, 8, 0};
        const float clip[4] = {0, 0, msg->clientW, msg->clientH};
        const uint32_t color = 0xFFFFFFFF;
        HGrModel text = GrFontBuildModel(s_font, label, n, 12, origin, clip, &color, 0);
        FrameContentSetModels(id, 1, &text, 6);
        HandleClose(HandleOf(text));
    }
}

// The frame core with WIDGETS widgets under the root, in rows on a 1024 x 768 screen, built
// once.
struct Widgets {
    std::vector<uint32_t> ids;
    Widgets() {
        Device();
        FrameTestCoreStart();
        FrameSetScreenMetrics(1024, 768, 1.0f);
        uint32_t background = 0xFF303040;
        s_background = GrMaterialCreateColorSimple(&background);
        s_font = GrFontCreateDefault();
        Frame* root = IFrame::FrameFromId(1);
        root->rect.m_outer = root->rect.m_client = root->rect.m_clip = {0, 0, 1024, 768};
        for (uint32_t i = 0; i < WIDGETS; ++i) {
            uint32_t id = FrameCreate(0, 0, i, WidgetProc, nullptr, nullptr);
            float x = (float)(i % COLUMNS) * (WIDGET_W + 2), y = (float)(i / COLUMNS) * (WIDGET_H + 2);
            Frame* frame = IFrame::FrameFromId(id);
            frame->rect.m_outer = frame->rect.m_client = frame->rect.m_clip = {x, y, x + WIDGET_W, y + WIDGET_H};
            ids.push_back(id);
        }
        Run(0.016f);
    }
    ~Widgets() {
        FrameTestCoreStop();
        FrameArtCacheFlush();
        HandleClose(HandleOf(s_background));
        HandleClose(HandleOf(s_font));
        GrDeviceEndFrame(Device());
    }
    static void Run(float seconds) {
        FrameContentUpdate(seconds);
        FrameCacheDraw(seconds);
        GrDeviceEndFrame(Device());
    }
};

void BM_FrameCacheRebuild(benchmark::State& state) {
    Widgets widgets;
    for (auto _ : state) {
        for (uint32_t id : widgets.ids) FrameInvalidate(id);
        Widgets::Run(0.016f);
    }
    benchmark::DoNotOptimize(s_bytes);
    state.SetItemsProcessed(state.iterations() * WIDGETS);
}
BENCHMARK(BM_FrameCacheRebuild)->Unit(benchmark::kMicrosecond);

void BM_FrameCacheReplay(benchmark::State& state) {
    Widgets widgets;
    for (auto _ : state) Widgets::Run(0.016f);
    benchmark::DoNotOptimize(s_bytes);
    state.SetItemsProcessed(state.iterations() * WIDGETS);
}
BENCHMARK(BM_FrameCacheReplay)->Unit(benchmark::kMicrosecond);

void BM_ImGuiDrawListBuild(benchmark::State& state) {
    CBenchImGui imgui;
    ImGui::GetStyle().FrameBorderSize = 1.0f;
    char labels[WIDGETS][16];
    for (uint32_t i = 0; i < WIDGETS; ++i) snprintf(labels[i], sizeof labels[i], "Button%u", i + 2);
    size_t vertices = 0;
    for (auto _ : state) {
        imgui.Begin("Widgets", ImVec2(0, 0), ImVec2(1024, 768));
        for (uint32_t i = 0; i < WIDGETS; ++i) {
            ImGui::SetCursorPos(ImVec2((float)(i % COLUMNS) * (WIDGET_W + 2), (float)(i / COLUMNS) * (WIDGET_H + 2)));
            ImGui::Button(labels[i], ImVec2(WIDGET_W, WIDGET_H));
        }
        vertices += imgui.End();
    }
    benchmark::DoNotOptimize(vertices);
    state.SetItemsProcessed(state.iterations() * WIDGETS);
}
BENCHMARK(BM_ImGuiDrawListBuild)->Unit(benchmark::kMicrosecond);

}  // namespace

uint32_t GlDdiEntry(uint32_t deviceIndex, uint32_t bytes, const uint8_t* records) {
    return Record(deviceIndex, bytes, records);
}
uint32_t Dx9DdiEntry(uint32_t deviceIndex, uint32_t bytes, const uint8_t* records) {
    return Record(deviceIndex, bytes, records);
}
