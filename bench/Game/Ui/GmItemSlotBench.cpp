// The item slot pictures rebuilt after the rarity preference changes: 100 and 500 slots in a
// grid on a 1024 x 768 screen, each an item of the item client with its stack count shown
// (1 to 250, so none, one, two or three digits), every fourth with a hotkey label and the
// items' flag words spread over the four rarity colours. One iteration turns the preference
// over, invalidates every slot (what a window does when told of the change), rebuilds their
// content, gathers and replays the draw cache into a back-end entry that only counts, and
// ends the device frame.
//
// The peer: Dear ImGui building the same grid in one window, each slot a background image,
// the icon image over it and the count's digits as text, coloured by the same preference;
// its figure stops at its draw data. The item client, the icon cache and the preference store
// are stand-ins here: the slots' art and one icon come from the test archive.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Base/Os/Win32/Exe/Nt/Nt.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCache.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Item/ItemData.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "BenchSupport/BenchGrDevice.h"
#include "BenchSupport/BenchImGui.h"

namespace {

constexpr uint32_t COLUMNS = 20;
constexpr float SIDE = 40.0f, STEP = 44.0f;
constexpr uint32_t ICON_FILE = 0x1101;  // an archive texture: the slots show no placeholder
constexpr uint32_t FIRST_ITEM = 100;
// The four rarity words (red, green, purple, gold) and none.
constexpr uint32_t RARITY_FLAGS[] = {0x10 | 0x10000000, 0x10, 0x400000, 0x20000, 0};

uint64_t s_bytes;
uint32_t s_rarity;
std::vector<ItemCliData> s_items;
HGrTexture s_icon;

uint32_t Count(uint32_t index) { return 1 + (index * 37) % 250; }

HGrDevice Device() {
    static HGrDevice s_device = [] {
        NtRegister();  // the executive's I/O, which the archive reads through
        return BenchGrDevice();
    }();
    return s_device;
}

// The test archive as the default archive (of the default context) for one run.
void SetDefaultArchive(HArchive archive) {
    PropContext* context = PropContextGet();
    PropContextSet(nullptr);
    ArchiveSetDefault(archive);
    PropContextSet(context);
}

struct Slots {
    HArchive archive = nullptr;
    uint32_t parent = 0;
    std::vector<uint32_t> ids;

    explicit Slots(uint32_t count) {
        Device();
        const std::string name = TV_CONTENT_ARCHIVE;
        const std::u16string name16(name.begin(), name.end());
        uint32_t error = 0;
        archive = ArchiveOpen(name16.c_str(), FILE_OPEN_READ | FILE_OPEN_READ_ONLY, &error, nullptr);
        SetDefaultArchive(archive);
        FrameTestCoreStart();
        FrameSetScreenMetrics(1024, 768, 1.0f);
        Frame* root = IFrame::FrameFromId(1);
        root->rect.m_outer = root->rect.m_client = root->rect.m_clip = {0, 0, 1024, 768};
        s_icon = GrTextureCreateFromFile(UiArtPath(ICON_FILE).path, 0);
        s_items.assign(count, ItemCliData{});
        for (uint32_t i = 0; i < count; ++i) {
            s_items[i].fileId = ICON_FILE;
            s_items[i].flags = RARITY_FLAGS[i % 5];
            GmCtlItemImageParams params = {GM_CTL_ITEM_FLAG_SHOW_COUNT, 0, FIRST_ITEM + i, GM_CTL_ITEM_TYPE_ITEM};
            const uint32_t id = FrameCreate(0, 0, i, GmCtlItemImageProc, &params, nullptr);
            const float x = (float)(i % COLUMNS) * STEP, y = (float)(i / COLUMNS) * STEP;
            Frame* frame = IFrame::FrameFromId(id);
            frame->rect.m_outer = frame->rect.m_client = frame->rect.m_clip = {x, y, x + SIDE, y + SIDE};
            if (i % 4 == 0) FrameSendMsg(id, GM_CTL_ITEM_MSG_SET_HOTKEY, (void*)(uintptr_t)(0x31 + i % 9), nullptr);
            ids.push_back(id);
        }
        for (int i = 0; i < 3; ++i) {
            Run();
            GrTextureTestFinishFiles();
        }
    }
    ~Slots() {
        FrameTestCoreStop();
        FrameArtCacheFlush();
        HandleClose(HandleOf(s_icon));
        s_icon = nullptr;
        GrDeviceEndFrame(Device());
        SetDefaultArchive(nullptr);
        if (archive) HandleClose(HandleOf(archive));
    }
    static void Run() {
        FrameContentUpdate(0.016f);
        FrameCacheDraw(0.016f);
        GrDeviceEndFrame(Device());
    }
};

void BM_ItemSlotRebuild(benchmark::State& state) {
    Slots slots((uint32_t)state.range(0));
    for (auto _ : state) {
        s_rarity ^= 1;
        for (uint32_t id : slots.ids) FrameInvalidate(id);
        Slots::Run();
    }
    benchmark::DoNotOptimize(s_bytes);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ItemSlotRebuild)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

ImU32 RarityColor(uint32_t flags) {
    if (flags & 0x10) return (flags & 0x10000000) ? IM_COL32(0xED, 0x1C, 0x24, 0xFF) : IM_COL32(0, 0xFF, 0, 0xFF);
    if (flags & 0x400000) return IM_COL32(0xAF, 0x78, 0xFF, 0xFF);
    if (flags & 0x20000) return IM_COL32(0xFF, 0xD2, 0x32, 0xFF);
    return IM_COL32_WHITE;
}

void BM_ImGuiSlotGrid(benchmark::State& state) {
    const uint32_t count = (uint32_t)state.range(0);
    CBenchImGui imgui;
    const ImTextureID background = (ImTextureID)(intptr_t)1, icon = (ImTextureID)(intptr_t)2;
    size_t vertices = 0;
    bool rarity = false;
    for (auto _ : state) {
        rarity = !rarity;
        imgui.Begin("Slots", ImVec2(0, 0), ImVec2(1024, 768));
        ImDrawList* list = ImGui::GetWindowDrawList();
        for (uint32_t i = 0; i < count; ++i) {
            const ImVec2 at((float)(i % COLUMNS) * STEP, (float)(i / COLUMNS) * STEP);
            ImGui::SetCursorPos(at);
            const ImVec4 tint =
                ImGui::ColorConvertU32ToFloat4(rarity ? RarityColor(RARITY_FLAGS[i % 5]) : IM_COL32_WHITE);
            ImGui::Image(background, ImVec2(SIDE, SIDE), ImVec2(0, 0), ImVec2(0.25f, 0.25f), tint);
            const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
            list->AddImage(icon, min, max);
            if (i % 4 == 0) list->AddText(ImVec2(min.x + 2, min.y + 2), IM_COL32_WHITE, "1");
            char digits[8];
            const uint32_t n = Count(i);
            if (n > 1) {
                snprintf(digits, sizeof digits, "%u", n);
                const ImVec2 size = ImGui::CalcTextSize(digits);
                list->AddText(ImVec2(max.x - size.x - 2, max.y - size.y - 1), IM_COL32_WHITE, digits);
            }
        }
        vertices += imgui.End();
    }
    benchmark::DoNotOptimize(vertices);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ImGuiSlotGrid)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace

// The back-end entries: record sizes only.
uint32_t GlDdiEntry(uint32_t, uint32_t bytes, const uint8_t*) {
    s_bytes += bytes;
    return DDI_RESULT_OK;
}
uint32_t Dx9DdiEntry(uint32_t, uint32_t bytes, const uint8_t*) {
    s_bytes += bytes;
    return DDI_RESULT_OK;
}

// The neighbours the slots read: items FIRST_ITEM onward with their counts, one icon for all,
// the rarity preference turned by the benchmark.
bool ItemCliValidate(uint32_t itemId) { return itemId >= FIRST_ITEM && itemId - FIRST_ITEM < s_items.size(); }
const ItemCliData* ItemCliGetData(uint32_t itemId) { return &s_items[itemId - FIRST_ITEM]; }
uint32_t ItemCliGetQuantity(uint32_t itemId) { return Count(itemId - FIRST_ITEM); }
uint32_t PrGetFlag(uint32_t) { return s_rarity; }
uint32_t CpsGetGeometry(uint32_t compositeId) { return compositeId; }
HGrTexture UiIconGetItem(uint32_t) { return (HGrTexture)HandleDup(HandleOf(s_icon)); }
HGrTexture UiIconGetPvpItem(uint32_t, uint32_t) { return nullptr; }
HGrTexture UiIconGetUnlock(uint32_t) { return nullptr; }
void GmTipItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
void GmTipItemCountProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
