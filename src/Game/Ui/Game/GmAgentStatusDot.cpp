/*
 * Shows up to five small icons for one agent, a combo marker and four flag dots, and keeps them in
 * step with the agent view. Creation makes all five children hidden, then SetAgent fills them by
 * polling; after that the two subscribed notifications carry the changes, matched against the
 * agent held in CStatusDot. Changes made after creation end in Relayout, because measuring and
 * placing both count only the shown children. The two image lists are shared by the controls of
 * the class, so class load must come before the first create.
 */
#include "Game/Ui/Game/GmAgentStatusDot.h"

#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/AgentView/AgentView.h"

namespace {

constexpr uint32_t CHILD_COMBO = 0;
constexpr uint32_t DOTS = 4;
// The status bits of dots 1 to 4, in child order.
constexpr uint32_t DOT_FLAGS[DOTS] = {0x80, 0x2, 0x800, 0x8000};
// The four DOT_FLAGS joined: 0x80 | 0x2 | 0x800 | 0x8000 = 0x8882. The two must change together,
// or a change to the new bit alone would be ignored.
constexpr uint32_t DOT_FLAGS_ANY = 0x8882;
constexpr uint32_t AGENT_TYPE_CHAR = 219;
constexpr float SIDE = 16.0f;
constexpr uint32_t DOT_ART = 143004, COMBO_ART = 164481;

HFrameImageList s_dotImageList;
HFrameImageList s_comboImageList;

struct CStatusDot {
    uint32_t frameId = 0;
    uint32_t agent = 0;
};

// Usable only between create and destroy: the slot is filled in OnCreate and zeroed again on
// destroy.
CStatusDot* Get(const FrameMsgHdr* hdr) {
    ASSERT_TEXT(hdr->param && *hdr->param, "*hdr.param");
    return (CStatusDot*)*hdr->param;
}

HFrameImageList CutList(uint32_t format, uint32_t file, uint32_t images) {
    char16_t path[3];
    MakeArchiveFilePath(file, path);
    return FrameImageListCreate(format, 7, 18, {16, 16}, {32, 32}, path, images);
}

// Showing or hiding a child changes both the width this control asks for and the places of its
// other icons, so callers run this after SetDots or SetCombo.
void Relayout(uint32_t frame) {
    FrameRequestLayout(frame);
    FrameInvalidateLayout(frame);
}

// Dot i is child 1 + i, as child 0 is the combo marker. Flags 0x802 show children 2 and 3 and hide
// 1 and 4.
void SetDots(const CStatusDot* dot, uint32_t flags) {
    for (uint32_t i = 0; i < DOTS; ++i) FrameShow(FrameGetChild(dot->frameId, 1 + i), (flags & DOT_FLAGS[i]) != 0);
}

void SetCombo(const CStatusDot* dot, uint32_t state) {
    const uint32_t combo = FrameGetChild(dot->frameId, CHILD_COMBO);
    // State 0 has no image, so states 1 to 3 select images 0 to 2. For state 0 the old index stays
    // and the marker is only hidden.
    if (state) FrameSendMsg(combo, CTL_IMAGE_LIST_MSG_SET_INDEX, (void*)(uintptr_t)(state - 1), nullptr);
    FrameShow(combo, state != 0);
}

void SetAgent(CStatusDot* dot, uint32_t agent) {
    // Kept even when the agent fails the test below, so that later notifications for it still
    // match.
    dot->agent = agent;
    if (agent && AvValidate(agent) && AvGetType(agent) == AGENT_TYPE_CHAR) {
        SetDots(dot, AvCharGetFlags(agent));
        // The view keeps the server's byte as it came: a state past the last is not shown.
        const uint32_t state = AvCharGetMarker(agent);
        SetCombo(dot, state < CHAR_COMBO_STATES ? state : 0);
    } else {
        SetDots(dot, 0);
        SetCombo(dot, 0);
    }
    Relayout(dot->frameId);
}

void OnCombo(CStatusDot* dot, const uint32_t* words) {
    // Tested before the range of the state, so even an unknown state posted for another agent
    // hides this marker.
    if (words[0] != dot->agent) {
        FrameShow(FrameGetChild(dot->frameId, CHILD_COMBO), false);
        Relayout(dot->frameId);
        return;
    }
    if (words[1] >= CHAR_COMBO_STATES) {
        // The state comes from the server: one past the last is logged and leaves the marker.
        LogMsg(LOG_ERROR, u"GmAgentStatusDot: combo state %u of agent %u is not known; dropped", words[1], words[0]);
        return;
    }
    SetCombo(dot, words[1]);
    Relayout(dot->frameId);
}

void OnCreate(const FrameMsgHdr* hdr, const uint32_t* agent) {
    ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
    CStatusDot* dot = new CStatusDot;
    dot->frameId = hdr->frameId;
    *hdr->param = (uintptr_t)dot;
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
    for (uint32_t child = 0; child <= DOTS; ++child) {
        CtlImageListImage image = {child == CHILD_COMBO ? s_comboImageList : s_dotImageList,
                                   child == CHILD_COMBO ? 0u : child - 1};
        const uint32_t frame = FrameCreate(hdr->frameId, 0, child, CtlImageListProc, &image, nullptr);
        FrameShow(frame, false);
    }
    // Must follow the loop, since SetAgent shows and hides the children made there.
    if (agent && *agent) SetAgent(dot, *agent);
    FrameSubscribeMsg(hdr->frameId, GM_AGENT_STATUS_DOT_UI_MSG_CHAR_CHANGED);
    FrameSubscribeMsg(hdr->frameId, GM_AGENT_STATUS_DOT_UI_MSG_COMBO_STATE);
}

// Caps the icon side at 16 and treats a height of zero or less as no limit: 12 gives 12, 20 gives
// 16, 0 gives 16.
float Side(float h) { return h > 0.0f && h < SIDE ? h : SIDE; }

template <typename F>
void ForShown(uint32_t frame, F f) {
    for (uint32_t child = FrameGetRelated(frame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(frame, FRAME_RELATION_CHILD_NEXT, child))
        if (FrameIsShown(child)) f(child);
}

void OnLayout(const FrameMsgHdr* hdr, const FrameSizedMsg* msg) {
    const float s = std::fmin(msg->clientH, SIDE);
    const MathVec2 size = {s, s};
    // The first shown child takes the right edge and hidden ones leave no gap. In an area 80 by 20
    // the side is 16, so the icons stand at x 64, 48, 32 and so on, at y 2.
    MathVec2 pos = {msg->clientW - s, (msg->clientH - s) / 2.0f};
    ForShown(hdr->frameId, [&](uint32_t child) {
        FrameSetRect(child, &pos, &size);
        pos.x -= s;
    });
}

void OnMeasure(const FrameMsgHdr* hdr, const FrameMeasureMsg* msg) {
    const float s = Side(msg->availH);
    uint32_t shown = 0;
    // Three shown icons at an available height of 12 ask for 36 by 12; with none shown the width
    // is 0 but the height stays.
    ForShown(hdr->frameId, [&](uint32_t) { ++shown; });
    *msg->result = {s * (float)shown, s};
}

}  // namespace

void GmAgentStatusDotProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_LOAD:
        ASSERT_TEXT(!s_dotImageList, "!s_dotImageList");
        s_dotImageList = CutList(2, DOT_ART, DOTS);
        ASSERT_TEXT(!s_comboImageList, "!s_comboImageList");
        // One image fewer than there are states, because state 0 is shown by hiding the marker.
        s_comboImageList = CutList(15, COMBO_ART, CHAR_COMBO_STATES - 1);
        return;
    case FRAME_MSG_CLASS_UNLOAD:
        for (HFrameImageList* list : {&s_dotImageList, &s_comboImageList}) {
            if (*list) HandleClose(HandleOf(*list));
            *list = nullptr;
        }
        return;
    case FRAME_MSG_CREATE: OnCreate(hdr, p1 ? *(const uint32_t* const*)p1 : nullptr); return;
    case FRAME_MSG_DESTROY:
        delete Get(hdr);
        *hdr->param = 0;
        return;
    case FRAME_MSG_SIZED: OnLayout(hdr, (const FrameSizedMsg*)p1); return;
    case FRAME_MSG_MEASURE: OnMeasure(hdr, (const FrameMeasureMsg*)p1); return;
    case GM_AGENT_STATUS_DOT_MSG_SET_AGENT: SetAgent(Get(hdr), (uint32_t)(uintptr_t)p1); return;
    case GM_AGENT_STATUS_DOT_UI_MSG_CHAR_CHANGED: {
        CStatusDot* dot = Get(hdr);
        const uint32_t* words = (const uint32_t*)p1;
        // The mask in words[2] only decides whether a dot's bit is concerned; the dots are then
        // set from the whole new word in words[1].
        if (words[0] != dot->agent || !(words[2] & DOT_FLAGS_ANY)) return;
        SetDots(dot, words[1]);
        Relayout(hdr->frameId);
        return;
    }
    case GM_AGENT_STATUS_DOT_UI_MSG_COMBO_STATE: OnCombo(Get(hdr), (const uint32_t*)p1); return;
    default: FrameDefProc(hdr, p1, p2); return;
    }
}
