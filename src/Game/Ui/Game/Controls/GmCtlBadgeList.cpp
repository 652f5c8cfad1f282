/*
 * Shows a row of overlapping badge icons chosen by a bit mask and scales them down to fit the
 * space given. A CBadgeList in the frame's parameter slot holds the state, and the set messages
 * change it. Mask, value and tip changes go through Rebuild, which replaces the child frames,
 * while the compact switch only asks for a new layout. Measuring and layout both start from
 * GmCtlBadgeListDesiredSize.
 */
#include "Game/Ui/Game/Controls/GmCtlBadgeList.h"

#include <bit>
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Ui/Controls/UiCtlModeIcon.h"
#include "Game/Ui/Controls/UiTip.h"

namespace {

constexpr float BADGE_SIZE = 64.0f;
// Distance between the left edges of neighbours at full scale. With badges 64 wide they overlap by
// 16, or by 48 when compact.
constexpr float STEP = 48.0f, STEP_COMPACT = 16.0f;
// The mode icon each badge shows.
constexpr uint32_t BADGE_ICON[CHAR_BADGES] = {0, 1, 3};
constexpr uint32_t BADGE_MSG_SET_VALUE = 86;
constexpr uint32_t TIP_STYLE = 0;

struct CBadgeList {
    uint32_t frameId = 0;
    uint32_t mask = 0;
    // Heap copies owned by the list, by badge index; null where a badge has no tip.
    char16_t* tips[CHAR_BADGES] = {};
    uint32_t value = 0;
    bool compact = false;
};

// Valid only between create and destroy, as it asserts that the slot is filled.
CBadgeList* Get(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "*hdr.param");
    return (CBadgeList*)*hdr->param;
}

// Size including the terminator: two characters give 6 bytes, an empty text 2. The text must not
// be null.
uint32_t TextBytes(const char16_t* text) {
    uint32_t n = 0;
    while (text[n]) ++n;
    return (n + 1) * (uint32_t)sizeof(char16_t);
}

// Starts afresh each time, so the tips and the value are kept in the list and handed to the new
// badges again.
void Rebuild(CBadgeList* list) {
    FrameDestroyChildren(list->frameId);
    for (uint32_t i = 0; i < CHAR_BADGES; ++i) {
        // The shift binds tighter than the &, so this tests bit i.
        if (!(list->mask & 1u << i)) continue;
        const uint32_t icon = BADGE_ICON[i];
        const uint32_t badge = FrameCreate(list->frameId, 0, i, UiCtlModeIconProc, (void*)(uintptr_t)icon, nullptr);
        // Later badges lie under earlier ones.
        FrameSetDepthLayer(badge, -(int32_t)i);
        // A badge gets either its tip or the shared value, not both.
        if (list->tips[i]) FrameSetTip(badge, TIP_STYLE, UiTipProc, list->tips[i], TextBytes(list->tips[i]));
        else FrameSendMsg(badge, BADGE_MSG_SET_VALUE, (void*)(uintptr_t)list->value, nullptr);
    }
    FrameInvalidateLayout(list->frameId);
}

void OnMeasure(const CBadgeList* list, const FrameMeasureMsg* msg) {
    float w, h;
    GmCtlBadgeListDesiredSize(list->mask, list->compact, &w, &h);
    float scale = 1.0f;
    // An available size of 0 means no limit on that axis. Two badges want 128 by 64; with 64 by 0
    // available the scale is 0.5 and the result 64 by 32. The scale never exceeds 1.
    if (msg->availW != 0.0f || msg->availH != 0.0f) {
        const float sx = msg->availW != 0.0f && w > 0.0f ? msg->availW / w : 1.0f;
        const float sy = msg->availH != 0.0f ? msg->availH / h : 1.0f;
        scale = std::fmin(std::fmin(sx, sy), 1.0f);
    }
    *msg->result = {w * scale, h * scale};
}

void OnLayout(const CBadgeList* list, const FrameSizedMsg* msg) {
    float w, h;
    GmCtlBadgeListDesiredSize(list->mask, list->compact, &w, &h);
    float scale = std::fmin(msg->clientH / BADGE_SIZE, 1.0f);
    // An empty mask has no width, and the check avoids dividing by it.
    if (w > 0.0f) scale = std::fmin(scale, msg->clientW / w);
    // Side and step are rounded separately to whole units. Two badges in a 64 by 64 client get
    // scale 0.5, side 32 and step 24, so they sit at x 0 and 24, with y 16 centring them.
    const float side = std::round(scale * BADGE_SIZE);
    const float step = std::round(scale * (list->compact ? STEP_COMPACT : STEP));
    MathVec2 pos = {0.0f, (msg->clientH - side) / 2.0f};
    const MathVec2 size = {side, side};
    // Walks the badges that exist, not the mask's bits, so a missing badge leaves no gap: with
    // mask 0b101, badge 2 stands one step from the left.
    for (uint32_t child = FrameGetRelated(list->frameId, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(list->frameId, FRAME_RELATION_CHILD_NEXT, child)) {
        FrameSetRect(child, &pos, &size);
        pos.x += step;
    }
}

void SetTip(CBadgeList* list, const GmCtlBadgeListTip* tip) {
    ASSERT_TEXT(tip && tip->badge < CHAR_BADGES, "badgeIndex < CHAR_BADGES");
    // The old copy goes first and the entry is nulled, so a null text simply removes the tip.
    MemFree(list->tips[tip->badge]);
    list->tips[tip->badge] = nullptr;
    if (tip->text) {
        const uint32_t bytes = TextBytes(tip->text);
        list->tips[tip->badge] = (char16_t*)MEM_DUP(tip->text, bytes);
    }
}

}  // namespace

void GmCtlBadgeListDesiredSize(uint32_t mask, bool compact, float* width, float* height) {
    // Three badges take 2 * 16 + 64 = 96 when compact and 192 otherwise. No badges give width 0
    // but still the full height.
    const uint32_t n = (uint32_t)std::popcount(mask);
    *width = n && compact ? (float)(n - 1) * STEP_COMPACT + BADGE_SIZE : (float)n * BADGE_SIZE;
    *height = BADGE_SIZE;
}

void GmCtlBadgeListProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
        CBadgeList* list = new CBadgeList;
        list->frameId = hdr->frameId;
        const GmCtlBadgeListParam* param = p1 ? *(const GmCtlBadgeListParam* const*)p1 : nullptr;
        // Without a parameter the mask stays 0 and the list starts empty.
        if (param) list->mask = param->mask;
        *hdr->param = (uintptr_t)list;
        Rebuild(list);
        return;
    }
    case FRAME_MSG_DESTROY: {
        CBadgeList* list = Get(hdr);
        // The tips are raw pointers, so deleting the list alone would leak them.
        for (char16_t* tip : list->tips) MemFree(tip);
        delete list;
        *hdr->param = 0;
        return;
    }
    case FRAME_MSG_MEASURE: OnMeasure(Get(hdr), (const FrameMeasureMsg*)p1); return;
    case FRAME_MSG_SIZED: OnLayout(Get(hdr), (const FrameSizedMsg*)p1); return;
    case GM_CTL_BADGE_LIST_MSG_SET_MASK:
        Get(hdr)->mask = (uint32_t)(uintptr_t)p1;
        Rebuild(Get(hdr));
        return;
    case GM_CTL_BADGE_LIST_MSG_SET_VALUE:
        Get(hdr)->value = (uint32_t)(uintptr_t)p1;
        Rebuild(Get(hdr));
        return;
    case GM_CTL_BADGE_LIST_MSG_SET_TIP:
        SetTip(Get(hdr), (const GmCtlBadgeListTip*)p1);
        // A stored tip reaches its badge only through a rebuild.
        Rebuild(Get(hdr));
        return;
    case GM_CTL_BADGE_LIST_MSG_SET_COMPACT:
        Get(hdr)->compact = p1 != nullptr;
        // Compactness affects spacing alone, so the existing badges are kept and just placed
        // again.
        FrameInvalidateLayout(hdr->frameId);
        return;
    default: FrameDefProc(hdr, p1, p2); return;
    }
}
