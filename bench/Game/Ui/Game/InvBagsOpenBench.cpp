// Opening the player's five carried bags, every position full: five bag panes of 20 positions
// in one continuous grid (as the window that shows them all lays them out), each pane creating
// its item slots from the item client's contents and pushing item and flags to each, then one
// layout pass placing the panes and their 100 slots. One iteration creates the panes, lays
// them out and destroys them again; nothing is drawn.
//
// The peer: Dear ImGui laying out the same five grids in one window, each position a
// background image with the icon over it and the stack count as text, up to its draw data.
// The item client and the slots' other neighbours are stand-ins here.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTestHooks.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Ddi/GrDdi.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Composite/Composite.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Item/ItemData.h"
#include "Game/Pref/Pref.h"
#include "Game/Trade/Cli/TradeCli.h"
#include "Game/Ui/Controls/UiCtlCaption.h"
#include "Game/Ui/Game/GmDye.h"
#include "Game/Ui/Game/GmTipItem.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/InvBag.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiIcon.h"
#include "BenchSupport/BenchImGui.h"

namespace {

constexpr uint32_t BAGS = 5, POSITIONS = 20, COLUMNS = 5;
constexpr uint32_t FIRST_ITEM = 100;
constexpr float CELL_W = 41.0f, CELL_H = 50.0f, SLOT_W = 39.0f, SLOT_H = 48.0f;

std::vector<ItemCliData> s_items(BAGS * POSITIONS);

uint32_t Count(uint32_t index) { return 1 + (index * 37) % 250; }

// The panes stacked in a column, each measured at the window's width.
void PaneWindowProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_SIZED) {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        MathRect r = {0.0f, 0.0f, m->clientW, m->clientH};
        for (uint32_t bag = 0; bag < BAGS; ++bag)
            if (const uint32_t pane = FrameGetChild(hdr->frameId, bag))
                FrameSetMargins(pane, FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_CONSUME_HEIGHT, &r, nullptr);
    }
    FrameDefProc(hdr, p1, p2);
}

struct Window {
    uint32_t frame = 0;
    Window() {
        FrameTestCoreStart();
        FrameSetScreenMetrics(1024, 768, 1.0f);
        for (uint32_t i = 0; i < s_items.size(); ++i) {
            s_items[i] = {};
            s_items[i].type = 11;
            s_items[i].flags = 0x10;  // stacked
        }
        frame = FrameCreate(0, 0, 1, PaneWindowProc, nullptr, nullptr);
        const MathVec2 at = {600.0f, 0.0f}, size = {CELL_W * COLUMNS + 6.0f, 760.0f};
        FrameSetRect(frame, &at, &size);
        FrameLayoutRun();
    }
    ~Window() { FrameTestCoreStop(); }
    void Open() const {
        for (uint32_t bag = 0; bag < BAGS; ++bag)
            FrameCreate(frame, INV_BAG_STYLE_NO_CAPTION | INV_BAG_STYLE_CONTINUOUS, bag, InvBagProc, (void*)(uintptr_t)bag,
                        nullptr);
        FrameInvalidateLayout(frame);
        FrameLayoutRun();
    }
    void Close() const {
        for (uint32_t bag = 0; bag < BAGS; ++bag) FrameDestroy(FrameGetChild(frame, bag));
    }
};

// Untimed: every pane holds its 20 slots, each placed at the slot size.
bool Placed(const Window& window) {
    for (uint32_t bag = 0; bag < BAGS; ++bag)
        for (uint32_t i = 0; i < POSITIONS; ++i) {
            const uint32_t slot = FrameGetChild(FrameGetChild(window.frame, bag), INV_BAG_CHILD_FIRST + i);
            MathVec2 size = {};
            if (slot) FrameGetPlacement(slot, nullptr, &size, nullptr, nullptr);
            if (!slot || size.x != SLOT_W || size.y != SLOT_H) return false;
        }
    return true;
}

void BM_InvBagsOpen(benchmark::State& state) {
    Window window;
    window.Open();
    const bool placed = Placed(window);
    window.Close();
    if (!placed) {
        state.SkipWithError("the panes' slots were not laid out");
        return;
    }
    for (auto _ : state) {
        window.Open();
        state.PauseTiming();
        window.Close();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * BAGS * POSITIONS);
}
BENCHMARK(BM_InvBagsOpen)->Unit(benchmark::kMicrosecond);

void BM_ImGuiBagGrids(benchmark::State& state) {
    CBenchImGui imgui;
    const ImTextureID background = (ImTextureID)(intptr_t)1, icon = (ImTextureID)(intptr_t)2;
    size_t vertices = 0;
    for (auto _ : state) {
        imgui.Begin("Bags", ImVec2(600, 0), ImVec2(CELL_W * COLUMNS + 6.0f, 760.0f));
        ImDrawList* list = ImGui::GetWindowDrawList();
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(CELL_W - SLOT_W, CELL_H - SLOT_H));
        for (uint32_t i = 0; i < BAGS * POSITIONS; ++i) {
            ImGui::PushID((int)i);
            if (i % COLUMNS) ImGui::SameLine();
            ImGui::Image(background, ImVec2(SLOT_W, SLOT_H));
            const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
            list->AddImage(icon, min, max);
            char digits[8];
            const uint32_t n = Count(i);
            if (n > 1) {
                snprintf(digits, sizeof digits, "%u", n);
                const ImVec2 size = ImGui::CalcTextSize(digits);
                list->AddText(ImVec2(max.x - size.x - 2, max.y - size.y - 1), IM_COL32_WHITE, digits);
            }
            ImGui::PopID();
        }
        ImGui::PopStyleVar();
        vertices += imgui.End();
    }
    benchmark::DoNotOptimize(vertices);
    state.SetItemsProcessed(state.iterations() * BAGS * POSITIONS);
}
BENCHMARK(BM_ImGuiBagGrids)->Unit(benchmark::kMicrosecond);

}  // namespace

// The item client as the panes and slots read it: bags 0-4 of 20 positions, every one full.
bool ItemCliValidate(uint32_t itemId) { return itemId >= FIRST_ITEM && itemId - FIRST_ITEM < s_items.size(); }
const ItemCliData* ItemCliGetData(uint32_t itemId) { return &s_items[itemId - FIRST_ITEM]; }
uint32_t ItemCliGetQuantity(uint32_t itemId) { return Count(itemId - FIRST_ITEM); }
uint32_t ItemCliGetEquipSetMask(uint32_t) { return 0; }
uint32_t ItemCliInventoryGetBagSlotCount(uint32_t bagSlot) { return bagSlot < BAGS ? POSITIONS : 0; }
void ItemCliInventoryGetBagContents(uint32_t bagSlot, std::vector<uint32_t>* out) {
    out->clear();
    for (uint32_t i = 0; i < POSITIONS; ++i) out->push_back(FIRST_ITEM + bagSlot * POSITIONS + i);
}
uint32_t ItemCliGetFormula(uint32_t) { return 0; }
uint32_t ItemCliGetEquipSlot(uint32_t) { return ITEM_CLI_EQUIP_SLOT_NONE; }
uint32_t ItemCliIsEquippable(uint32_t) { return 0; }
bool ItemCliIsUsable(uint32_t) { return false; }
uint32_t ItemCliGetModifier603(uint32_t) { return 0; }
uint32_t ItemCliGetModifier606(uint32_t) { return 0; }
bool ItemCliCanUpgrade(uint32_t, uint32_t) { return false; }
void ItemCliGetBagItems(uint32_t, uint32_t* bagSlot, uint32_t* itemCount) {
    *bagSlot = ITEM_CLI_BAG_SLOT_NONE;
    *itemCount = 0;
}
// Requests: no drop or click happens while the benchmark runs.
void ItemCliMoveItem(uint32_t, uint32_t, int32_t, int32_t) {}
void ItemCliEquipBag(uint32_t, uint32_t) {}
void ItemCliUseItem(uint32_t) {}
uint32_t CharCliAgentGetControlled() { return 0; }
// The panes' captions (the carried bags' names and keys): the panes here have none.
uint32_t ItemCliInventoryGetBagItemId(uint32_t bagSlot) { return bagSlot < BAGS ? FIRST_ITEM + bagSlot : 0; }
const char16_t* ItemCliGetName(const ItemCliNameRef&) { return u""; }
void UiCtlCaptionProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
bool GmViewIsMobileHud() { return false; }
bool GmDyeIsDyeable(uint32_t) { return false; }
uint32_t PrGetFlag(uint32_t) { return 0; }
uint32_t CpsGetGeometry(uint32_t compositeId) { return compositeId; }
// The player's summary picks the slots' background art: the first art here.
uint32_t CpsPlayerGetSummary(HComposite, CpsSummary*) { return 0; }
uint32_t CharCliAppearanceUnpack(uint32_t, uint32_t) { return 0; }
// No device: the slots' pictures are built only when drawn, which the benchmark does not.
HGrTexture UiIconGetItem(uint32_t) { return nullptr; }
HGrTexture UiIconGetPvpItem(uint32_t, uint32_t) { return nullptr; }
HGrTexture UiIconGetUnlock(uint32_t) { return nullptr; }
void GmTipItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
void GmTipItemCountProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
uint32_t ItemCliGetItemBagOwner(uint32_t) { return 0; }
uint32_t ItemCliGetTypeEquipSlot(uint32_t) { return 0; }
void ItemCliMixDyes(uint32_t, uint32_t, const uint32_t*) {}
void ItemCliApplyItem(uint32_t, uint32_t) {}
void ItemCliApplyItemToInventory(uint32_t, uint32_t, uint32_t) {}
void UiPlaySound(const char16_t*, bool) {}
void TradeCliGetOwnOffer(uint32_t* amount, uint32_t* count, const TradeCliPair** pairs) {
    *amount = *count = 0;
    *pairs = nullptr;
}
// The device's back ends: never reached, nothing is drawn.
uint32_t GlDdiEntry(uint32_t, uint32_t, const uint8_t*) { return DDI_RESULT_OK; }
uint32_t Dx9DdiEntry(uint32_t, uint32_t, const uint8_t*) { return DDI_RESULT_OK; }
