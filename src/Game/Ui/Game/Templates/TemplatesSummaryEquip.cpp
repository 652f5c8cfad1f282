// The equipment summary: the profession line and, per entry, the PvP item with its upgrades.
#include <algorithm>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Const/ConstItem.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/Templates/TemplatesHelpers.h"
#include "Game/Ui/Game/Templates/TemplatesReads.h"
#include "Game/Ui/Game/Templates/TemplatesSummary.h"

using namespace ITemplatesReads;

namespace {

// Draws an equipment template as a profession line above one row per item, the item image first
// and its upgrades to the right. All images are created hidden at the start, and new data only
// shows, hides or refills them. The data message stores a copy, then updates the profession line
// and the entries and asks for a new layout. Measuring and placing read which frames are shown,
// not the data, so both updates must have run before the layout. A change of agent affects the
// profession line alone.
constexpr uint32_t UPGRADE_ROWS = 3;  // upgrade image codes: entry + 11, + 21, + 31
constexpr uint32_t SLOT_SKIPPED_FIRST = 7;  // slots 7 and 8 have no place in the summary
constexpr float CELL = 36.0f, LINE_GAP = 2.0f;

// hasData tells the zeroed record of a new frame from one that was really sent, even if that one
// is all zero as well.
struct Equip {
    explicit Equip(uint32_t frame) : frameId(frame) {}
    uint32_t frameId;
    AccountTemplateDataEquip data = {};
    uint32_t agentId = 0;
    bool hasData = false;
};

Equip* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Equip*)*hdr->param : nullptr; }

// Code 0 is the profession line, so item images start at 1.
uint32_t ItemImage(uint32_t frame, uint32_t entry) { return FrameGetChild(frame, entry + 1); }
uint32_t UpgradeImage(uint32_t frame, uint32_t entry, uint32_t upgrade) {
    // Each upgrade position has its own band of ten codes: entry 2, upgrade 1 gives 2 + 11 + 10 =
    // 23. The bands stay apart only while there are at most ten entries.
    return FrameGetChild(frame, entry + 11 + 10 * upgrade);
}

// Shows the profession the equipment calls for, or hides the line when it calls for none in
// particular.
void UpdateProfession(const Equip& e) {
    const uint32_t line = FrameGetChild(e.frameId, TEMPLATES_EQUIP_CHILD_PROFESSION);
    // Without a set agent the controlled one is the measure. If there is none either, profession
    // keeps its start value and the line is hidden.
    const uint32_t target = e.agentId ? e.agentId : ReadControlledAgent();
    uint32_t flags = 0, profession = ITEM_PVP_PROFESSION_ANY;
    if (target) {
        const uint32_t canApply = TemplatesEquipmentCanApply(target, e.data, &flags, &profession);
        ASSERT_TEXT(!(canApply && flags), "!(canApply && canApplyErrorFlags)");
    }
    if (profession == ITEM_PVP_PROFESSION_ANY) {
        FrameShow(line, false);
        return;
    }
    const char16_t* name = TemplatesProfessionName(profession);
    // Only the profession flag turns the name to the warning colour; other reasons why the set
    // cannot be applied leave it plain.
    CtlTextMlSetCodedText(line, flags & TEMPLATES_ERROR_PROFESSION ? TemplatesSummaryWarnText(name) : name);
    FrameShow(line, true);
}

// The variant carries the item's colour; upgrades pass 0.
void ShowImage(uint32_t image, uint32_t variant, uint32_t id, uint32_t kind) {
    GmCtlItemSetMsg item = {variant, id, kind};
    FrameSendMsg(image, GM_CTL_ITEM_MSG_SET_ITEM, &item, nullptr);
    FrameShow(image, true);
}

void UpdateEntries(const Equip& e) {
    // Goes through every entry, not just itemCount of them, so that images left from a longer
    // template are hidden again.
    for (uint32_t entry = 0; entry < ACCOUNT_TEMPLATE_ITEMS; ++entry) {
        const AccountTemplateEquipItem& item = e.data.items[entry];
        // An entry needs a slot below 7 and a non-zero item index. A skipped entry hides its
        // upgrades too, or they would stay behind without their item.
        const bool shown = entry < e.data.itemCount && item.equipSlot < SLOT_SKIPPED_FIRST && item.pvpItemIndex;
        if (!shown) {
            FrameShow(ItemImage(e.frameId, entry), false);
            for (uint32_t upgrade = 0; upgrade < UPGRADE_ROWS; ++upgrade)
                FrameShow(UpgradeImage(e.frameId, entry, upgrade), false);
            continue;
        }
        ShowImage(ItemImage(e.frameId, entry), item.color, item.pvpItemIndex, GM_CTL_ITEM_TYPE_PVP_ITEM);
        for (uint32_t upgrade = 0; upgrade < UPGRADE_ROWS; ++upgrade) {
            // Positions from unlockCount on hold no upgrade of this item, so their images are
            // hidden.
            if (upgrade < item.unlockCount)
                ShowImage(UpgradeImage(e.frameId, entry, upgrade), 0, item.unlockId[upgrade], GM_CTL_ITEM_TYPE_PVP_UNLOCK);
            else FrameShow(UpgradeImage(e.frameId, entry, upgrade), false);
        }
    }
}

// One row per shown entry: the item, then its upgrades.
uint32_t ShownRows(const Equip& e, uint32_t* widest) {
    uint32_t rows = 0;
    *widest = 0;
    for (uint32_t entry = 0; entry < ACCOUNT_TEMPLATE_ITEMS; ++entry) {
        if (!FrameIsShown(ItemImage(e.frameId, entry))) continue;
        ++rows;
        // The item itself is the first cell, so a shown row is 1 to 4 cells wide.
        uint32_t cells = 1;
        for (uint32_t upgrade = 0; upgrade < UPGRADE_ROWS; ++upgrade)
            if (FrameIsShown(UpgradeImage(e.frameId, entry, upgrade))) ++cells;
        *widest = std::max(*widest, cells);
    }
    return rows;
}

float LineHeight(uint32_t line, float width) {
    // A hidden line has height 0, and the callers then leave out the gap below it as well.
    if (!FrameIsShown(line)) return 0.0f;
    MathVec2 size{};
    const MathVec2 limit = {width, 0.0f};
    FrameGetDesiredSize(&size, line, &limit);
    return size.y;
}

}  // namespace

void TemplatesSummaryEquipmentProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Equip* e = Get(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            e = new Equip(hdr->frameId);
            *hdr->param = (uintptr_t)e;
            FrameCreate(hdr->frameId, 0, TEMPLATES_EQUIP_CHILD_PROFESSION, CtlTextMlProc, nullptr, nullptr);
            // Created once for all entries, so later updates can rely on every image frame being
            // there.
            for (uint32_t entry = 0; entry < ACCOUNT_TEMPLATE_ITEMS; ++entry)
                for (uint32_t code : {entry + 1, entry + 11, entry + 21, entry + 31})
                    FrameShow(FrameCreate(hdr->frameId, 0, code, GmCtlItemImageProc, nullptr, nullptr), false);
            FrameShow(FrameGetChild(hdr->frameId, TEMPLATES_EQUIP_CHILD_PROFESSION), false);
            // In a sub-summary this 0x1000 bit means passive; the parent sets it through its style
            // 0x1300.
            if (hdr->style & TEMPLATES_SUMMARY_STYLE_CODE_BUTTON) {
                FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
                // Mouse input is turned off frame by frame, so this must come after the children
                // have been created.
                for (uint32_t child = FrameGetRelated(hdr->frameId, FRAME_RELATION_CHILD_FIRST, 0); child;
                     child = FrameGetRelated(hdr->frameId, FRAME_RELATION_CHILD_NEXT, child))
                    FrameSetMouseFlags(child, 0, 0xFFFFFFFF);
            }
            break;
        }
        case FRAME_MSG_DESTROY:
            delete e;
            if (hdr->param) *hdr->param = 0;
            break;
        case TEMPLATES_SUB_MSG_SET_AGENT:
            ASSERT_TEXT(e, "ptr");
            if (e->agentId == (uint32_t)(uintptr_t)p1) return;
            e->agentId = (uint32_t)(uintptr_t)p1;
            // Before any data there is no profession to judge; the data message does it later with
            // the agent stored here.
            if (e->hasData) UpdateProfession(*e);
            return;
        case TEMPLATES_SUB_MSG_SET_DATA: {
            ASSERT_TEXT(e && p1, "ptr");
            const AccountTemplateDataEquip& data = *(const AccountTemplateDataEquip*)p1;
            // Compares all bytes, unused entries included. A difference there costs only a
            // needless update, while equal records skip the work and the new layout.
            if (e->hasData && !std::memcmp(&data, &e->data, sizeof(data))) return;
            e->data = data;
            e->hasData = true;
            UpdateProfession(*e);
            UpdateEntries(*e);
            FrameInvalidateLayout(hdr->frameId);
            return;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* measure = (const FrameMeasureMsg*)p1;
            uint32_t widest = 0;
            const uint32_t rows = ShownRows(*e, &widest);
            const float line = LineHeight(FrameGetChild(hdr->frameId, TEMPLATES_EQUIP_CHILD_PROFESSION), measure->availW);
            *measure->result = {std::min(measure->availW, widest * CELL), line + (line ? LINE_GAP : 0.0f) + rows * CELL};
            return;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* sized = (const FrameSizedMsg*)p1;
            // Starts at the upper edge and counts down, as y grows upwards from the bottom.
            float top = sized->clientH;
            const uint32_t lineFrame = FrameGetChild(hdr->frameId, TEMPLATES_EQUIP_CHILD_PROFESSION);
            if (const float line = LineHeight(lineFrame, sized->clientW)) {
                top -= line;
                const MathVec2 at = {0.0f, std::max(top, 0.0f)}, size = {sized->clientW, line};
                FrameSetRect(lineFrame, &at, &size);
                top -= LINE_GAP;
            }
            const MathVec2 size = {CELL, CELL};
            for (uint32_t entry = 0; entry < ACCOUNT_TEMPLATE_ITEMS; ++entry) {
                // A skipped entry takes no row, so the shown ones close up.
                if (!FrameIsShown(ItemImage(hdr->frameId, entry))) continue;
                top -= CELL;
                float x = 0.0f;
                for (uint32_t image : {ItemImage(hdr->frameId, entry), UpgradeImage(hdr->frameId, entry, 0),
                                       UpgradeImage(hdr->frameId, entry, 1), UpgradeImage(hdr->frameId, entry, 2)}) {
                    if (!FrameIsShown(image)) continue;
                    // Rows that do not fit stop at the bottom edge instead of leaving the frame.
                    const MathVec2 at = {x, std::max(top, 0.0f)};
                    FrameSetRect(image, &at, &size);
                    x += CELL;
                }
            }
            break;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
