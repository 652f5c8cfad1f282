// The upkeep icon and the three special icons of the effects monitor (mission status,
// counter, morale).
#include <cmath>
#include <cstdio>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Handle.h"
#include "Engine/Controls/CtlImageList.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtlProgress.h"
#include "Game/Ui/Game/GmEffectFloater.h"
#include "Game/Ui/Game/GmEffectIcon.h"
#include "Game/Ui/Game/GmEffectInternal.h"
#include "Game/Ui/Game/GmUpkeepInfo.h"

using namespace IGmEffect;

namespace {

// Runs the frames of four icons: one for an upkeep, and three special ones that share a procedure
// and differ by kind. The create message allocates a small object and stores its address in the
// frame's param slot; destroy deletes it and zeroes the slot. Special icons draw from class-wide
// image lists, so the class load message has to come before any create. Client notifications make
// a special icon read its value afresh and update its children and tooltip, while the upkeep icon
// just reports its removal to the parent. During a pop-in a floater child stands in for hidden
// content until its end notification arrives.
constexpr int32_t FLOATER_DEPTH = 1, MISSION_FLOATER_DEPTH = 3;
// SpecialClick picks one of these through a table indexed by SpecialKind; upkeep announcements
// take a separate call and have no kind here.
constexpr uint32_t ANNOUNCE_KIND_MISSION = 4, ANNOUNCE_KIND_COUNTER = 6, ANNOUNCE_KIND_MORALE = 7;

// --- Upkeep icon ------------------------------------------------------------------------------

struct CUpkeepIcon {
    // The object is owned by its frame: UpkeepCreate allocates it and the destroy message deletes
    // it. The creation record is held by value, so clicks and removal checks don't depend on the
    // creator's record staying alive.
    uint32_t m_frameId;
    GmEffectIconUpkeep m_source;
};

// hdr->param points at the frame's own storage slot, which holds the object's address as an
// integer. The assert fires for a message that needs the object before create has filled the slot
// or after destroy has zeroed it.
CUpkeepIcon* GetUpkeep(const FrameMsgHdr* hdr) {
    CUpkeepIcon* icon = hdr->param ? (CUpkeepIcon*)*hdr->param : nullptr;
    ASSERT_TEXT(icon, "obj");
    return icon;
}

// Needs an empty slot and nonzero source agent and buff ids. The target agent is not checked here,
// because UpkeepClick tests it for a view before selecting it.
void UpkeepCreate(const FrameMsgHdr* hdr, const GmEffectIconUpkeep* record) {
    ASSERT_TEXT(record, "msg.createParam");
    ASSERT_TEXT(!*hdr->param, "!obj");
    ASSERT_TEXT(record->sourceAgentId, "m_sourceAgentId");
    ASSERT_TEXT(record->buffId, "m_sourceBuff.buffId");
    CUpkeepIcon* icon = new CUpkeepIcon{hdr->frameId, *record};
    *hdr->param = (uintptr_t)icon;
    const uint32_t image =
        FrameCreate(hdr->frameId, FRAME_STYLE_FILL, GM_EFFECT_UPKEEP_ICON_CHILD_IMAGE, GmCtlSkImageProc, nullptr, nullptr);
    FrameSetDepthLayer(image, 0);
    // The skill id travels by value inside the pointer argument; it is not an address and must not
    // be dereferenced.
    FrameSendMsg(image, GM_CTL_SK_IMAGE_MSG_SET_SKILL, (void*)(uintptr_t)record->skillId, nullptr);
    FrameSetMouseFlags(image, 0, 0xFFFFFFFF);
    const GmUpkeepInfoCreate tip = {record->buffId, record->skillId, record->targetAgentId};
    FrameSetTip(hdr->frameId, 0, GmUpkeepInfoProc, &tip, sizeof(tip));
    // Subscribed last, when the object is already in the slot: the handler for this message reads
    // the buff id from it.
    FrameSubscribeMsg(hdr->frameId, UI_MSG_UPKEEP_REMOVED);
}

// A left double click drops the upkeep and does nothing else. Any other left press may do two
// things: select the target if it has a view, and also announce the upkeep if the announce key is
// held.
void UpkeepClick(const CUpkeepIcon* icon, const FrameMouseMsg* m) {
    if (!m || m->button != FRAME_BUTTON_LEFT) return;
    if (m->source & FRAME_POINTER_DOUBLE_CLICK) {
        // The icon is not removed here. It stays until UI_MSG_UPKEEP_REMOVED names its buff id and
        // the parent is told.
        DropUpkeep(icon->m_source.buffId);
        return;
    }
    if (ReadAgentHasView(icon->m_source.targetAgentId)) SelectManual(icon->m_source.targetAgentId);
    if (ReadAnnounceKeyHeld()) AnnounceUpkeep(icon->m_source.sourceAgentId, icon->m_source.buffId);
}

// The skill image's icon pops in over the hidden image.
void PopInImage(uint32_t frame, uint32_t imageCode, uint32_t floaterCode) {
    // One floater at a time: a second request during a running pop-in is ignored, so the animation
    // is not restarted.
    if (FrameGetChild(frame, floaterCode)) return;
    const uint32_t image = FrameGetChild(frame, imageCode);
    GmCtlSkImageIconModel art = {};
    FrameSendMsg(image, GM_CTL_SK_IMAGE_MSG_GET_ICON_MODEL, nullptr, &art);
    // Leaving before anything is hidden keeps the image visible when the skill image has no icon
    // model to give.
    if (!art.model) return;
    const float rect[4] = {art.left, art.top, art.right, art.bottom};
    PopIn(frame, floaterCode, FLOATER_DEPTH, art.model, rect);
    // The model handle received from the image is this function's to close, whatever PopIn did
    // with it.
    HandleClose(HandleOf(art.model));
    FrameShow(image, false);
}

// The floater ended: the content shows again and the floater goes.
bool EndPopIn(uint32_t frame, const FrameNotifyMsg* n, uint32_t floaterCode, uint32_t imageCode) {
    // Both the child and the notification must match. False sends the message on to the default
    // procedure, so notifications from other children are not swallowed.
    if (n->childCode != floaterCode || n->notifyId != GM_EFFECT_FLOATER_NOTIFY_ENDED) return false;
    FrameShow(FrameGetChild(frame, imageCode), true);
    FrameDestroy(n->frameId);
    return true;
}

// --- Special icons ----------------------------------------------------------------------------

enum SpecialKind : uint32_t { SPECIAL_MISSION, SPECIAL_COUNTER, SPECIAL_MORALE, SPECIAL_KINDS };

constexpr uint32_t COUNTER_TEXT_STYLE = 0x94080;
constexpr uint32_t COUNTER_FONT = 8;
constexpr uint32_t TEXT_NUMBER = 4;
// The own variants are for the controlled agent and take no name; the other variants get the
// agent's name as a string parameter.
constexpr uint32_t TIP_COUNTER_OWN = 50499, TIP_COUNTER_OTHER = 50498;
constexpr uint32_t TIP_MORALE_LOW_OWN = 50503, TIP_MORALE_LOW_OTHER = 50502;
constexpr uint32_t TIP_MORALE_HIGH_OWN = 50501, TIP_MORALE_HIGH_OTHER = 50500;
constexpr uint32_t TIP_MISSION_NOT_COMPLETABLE = 64878, TIP_MISSION_COMPLETE = 64875,
                   TIP_MISSION_MEDALS_MISSING = 64876, TIP_MISSION_NOT_COMPLETE = 64877;
constexpr uint32_t TIP_MISSION_COUNTED_PENDING = 64880, TIP_MISSION_COUNTED = 64879;
constexpr uint32_t MISSION_TEXT_STYLE = 0x100, MISSION_TEXT_FLAGS = 8, MISSION_TEXT_COLOUR = 0xFFFFFFFF;
// Together with MISSION_FLOATER_DEPTH these give the mission icon text at 1, bar at 2 and floater
// at 3; keep the floater's number the highest of them.
constexpr int32_t MISSION_PROGRESS_DEPTH = 2, MISSION_TEXT_DEPTH = 1;
constexpr uint32_t MISSION_DONE_COLOUR = 0xFFCCAA00, MISSION_OPEN_COLOUR = 0xFFCC0000;
constexpr uint32_t ART_MISSION = 293028, ART_COUNTER = 193167, ART_MORALE_HIGH = 32745, ART_MORALE_LOW = 32746;

// The class image lists, made on the class load and closed on its unload.
HFrameImageList s_lists[SPECIAL_KINDS];

// Each list's order is a contract with the code that picks an index. Morale uses 0 for high and 1
// for low, as Refresh does. The mission art is entered twice because RefreshMission asks for index
// 0 or 1, and both must exist.
void LoadList(SpecialKind kind) {
    ASSERT_TEXT(!s_lists[kind], "!sm_imageList");
    static constexpr uint32_t MISSION[] = {ART_MISSION, ART_MISSION};
    static constexpr uint32_t COUNTER[] = {ART_COUNTER};
    static constexpr uint32_t MORALE[] = {ART_MORALE_HIGH, ART_MORALE_LOW};
    switch (kind) {
    case SPECIAL_MISSION: s_lists[kind] = MakeArtList(MISSION, 2); return;
    case SPECIAL_COUNTER: s_lists[kind] = MakeArtList(COUNTER, 1); return;
    case SPECIAL_MORALE: s_lists[kind] = MakeArtList(MORALE, 2); return;
    default: ASSERT_TEXT(false, "kind");
    }
}

// Clearing the entry lets a later class load pass the assert in LoadList. A list that was never
// made is skipped.
void UnloadList(SpecialKind kind) {
    if (s_lists[kind]) HandleClose(HandleOf(s_lists[kind]));
    s_lists[kind] = nullptr;
}

// Owned by the frame in the same way as CUpkeepIcon. The agent id and kind are set at creation and
// not changed afterwards.
struct CSpecialIcon {
    uint32_t m_frameId;
    uint32_t m_agentId;
    SpecialKind m_kind;
    // Starting from 0 means that the first refresh, made during creation, already counts as a rise
    // if the mission has progress.
    uint32_t m_lastValueB = 0;  // the mission's progress last shown: a rise flashes the bar
};

CSpecialIcon* GetSpecial(const FrameMsgHdr* hdr) {
    CSpecialIcon* icon = hdr->param ? (CSpecialIcon*)*hdr->param : nullptr;
    ASSERT_TEXT(icon, "obj");
    return icon;
}

uint32_t Child(const CSpecialIcon* icon, uint32_t code) { return FrameGetChild(icon->m_frameId, code); }

void ShowImage(const CSpecialIcon* icon, uint32_t index) {
    FrameSendMsg(Child(icon, GM_EFFECT_SPECIAL_ICON_CHILD_IMAGE), CTL_IMAGE_LIST_MSG_SET_INDEX, (void*)(uintptr_t)index,
                 nullptr);
}

// The preference is read on each refresh and an existing tip is cleared when it is set, which is
// why a change of that preference has to run Refresh again.
void Tip(const CSpecialIcon* icon, const char16_t* coded) {
    if (ReadPrefFlag(GM_EFFECT_PREF_FLAG_NO_TIPS)) FrameClearTip(icon->m_frameId);
    else SetTextTip(icon->m_frameId, coded);
}

// The counter's tips carry its value; the other agent's tips its name as a literal parameter.
const char16_t* CounterTip(const CSpecialIcon* icon, uint32_t value) {
    if (icon->m_agentId == ReadControlledAgent())
        return TextCodeFormat(TIP_COUNTER_OWN, TEXT_PARAM_NUM1, value, TEXT_PARAM_END);
    return TextCodeFormat(TIP_COUNTER_OTHER, TEXT_PARAM_NUM1, value, TEXT_PARAM_STR1, ReadAgentName(icon->m_agentId),
                          TEXT_PARAM_END);
}

// The caller chooses the low or high pair of text ids; this method only chooses within the pair,
// by whether the icon's agent is the controlled one.
const char16_t* MoraleTip(const CSpecialIcon* icon, uint32_t own, uint32_t other) {
    if (icon->m_agentId == ReadControlledAgent()) return TextCode(own);
    return TextCodeFormat(other, TEXT_PARAM_STR1, ReadAgentName(icon->m_agentId), TEXT_PARAM_END);
}

// The floater child is itself the state: it exists from PopIn until SpecialEndPopIn destroys it,
// so no separate flag can fall out of step.
bool PoppingIn(const CSpecialIcon* icon) { return Child(icon, GM_EFFECT_SPECIAL_ICON_CHILD_FLOATER) != 0; }

// The image says done, the text counts what the server counts, the bar shows B of A + B and
// flashes when B rose; the tooltip tells how the mission stands.
void RefreshMission(CSpecialIcon* icon) {
    IGmEffect::MissionStatus st;
    ReadMissionStatus(&st);
    // The conditional covers the whole expression: a counted mission with A left is never done.
    // Otherwise a mission that cannot be completed counts as done, as does a completed one.
    const bool done = st.counted && st.valueA ? false : (!st.completable || st.complete);
    ShowImage(icon, done ? 1 : 0);
    const bool popping = PoppingIn(icon);
    const uint32_t text = Child(icon, GM_EFFECT_MISSION_ICON_CHILD_TEXT);
    if (st.valueA) CtlTextSetCodedText(text, TextCodeFormat(TEXT_NUMBER, TEXT_PARAM_NUM1, st.valueB, TEXT_PARAM_END));
    // With A = 0 the text is hidden and keeps its old string. While a floater is up both text and
    // bar stay hidden, and the refresh in SpecialEndPopIn decides their visibility again.
    FrameShow(text, st.valueA && !popping);
    const uint32_t bar = Child(icon, GM_EFFECT_MISSION_ICON_CHILD_PROGRESS);
    // With A = 3 and B = 2 the bar's maximum is 5 and its current value 2, while the text reads 2.
    // With A = 0 and B = 5 the bar is full and the text hidden. When both are 0 there is no bar.
    const uint32_t total = st.valueA + st.valueB;
    FrameShow(bar, total && !popping);
    if (total) {
        FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_MAX, (void*)(uintptr_t)total, nullptr);
        FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_CURRENT, (void*)(uintptr_t)st.valueB, nullptr);
        // Must be compared before m_lastValueB is overwritten below.
        if (st.valueB > icon->m_lastValueB) FrameSendMsg(bar, UI_CTL_PROGRESS_MSG_95, nullptr, nullptr);
        const uint32_t colour = done ? MISSION_DONE_COLOUR : MISSION_OPEN_COLOUR;
        FrameSendMsg(bar, UI_CTL_PROGRESS_MSG_96, (void*)&colour, nullptr);
    }
    // Stored on every refresh, falls included: after 4, then 0, a value of 1 is again a rise.
    icon->m_lastValueB = st.valueB;
    uint32_t tip = TIP_MISSION_NOT_COMPLETABLE;
    // Counting takes precedence over completion in the tip. Only the counted texts take a number,
    // so the tip call below passes B for them and a bare code for the rest.
    if (st.counted) tip = st.valueA ? TIP_MISSION_COUNTED_PENDING : TIP_MISSION_COUNTED;
    else if (st.completable) tip = st.complete ? TIP_MISSION_COMPLETE
                                   : st.usesMedals ? TIP_MISSION_MEDALS_MISSING : TIP_MISSION_NOT_COMPLETE;
    Tip(icon, st.counted ? TextCodeFormat(tip, TEXT_PARAM_NUM1, st.valueB, TEXT_PARAM_END) : TextCode(tip));
}

// Works from the client size in the message. The bar takes 85% of the width and is centred; the
// text is placed by its right edge, at 89% of the width, so that a longer number grows to the
// left.
void MissionSized(const CSpecialIcon* icon, const FrameSizedMsg* s) {
    const float w = s->clientW, h = s->clientH, px = FrameGetPixelUnit();
    const uint32_t bar = Child(icon, GM_EFFECT_MISSION_ICON_CHILD_PROGRESS);
    MathVec2 want = {0.0f, 0.0f};
    const MathVec2 barLimit = {w * 0.85f, 0.0f};
    FrameGetDesiredSize(&want, bar, &barLimit);
    // The top edge is rounded down to a whole pixel unit: with a height of 56 and a unit of 1,
    // 2.24 becomes 2. At a width of 100 the bar is 85 wide and starts at 7.5.
    const MathVec2 barAt = {(w - barLimit.x) * 0.5f, std::floor(h * 0.04f / px) * px}, barSize = {barLimit.x, want.y};
    FrameSetRect(bar, &barAt, &barSize);
    const uint32_t text = Child(icon, GM_EFFECT_MISSION_ICON_CHILD_TEXT);
    const MathVec2 textLimit = {w, h};
    FrameGetDesiredSize(&want, text, &textLimit);
    const MathVec2 textAt = {w * 0.89f - want.x, h / 8.0f};
    FrameSetRect(text, &textAt, &want);
}

// Made anew, the icon tells the monitor nothing: the monitor sorts it itself.
void Refresh(const CSpecialIcon* icon, bool notify = true) {
    const uint32_t text = Child(icon, GM_EFFECT_SPECIAL_ICON_CHILD_TEXT);
    switch (icon->m_kind) {
    case SPECIAL_COUNTER: {
        const uint32_t value = ReadCounter(icon->m_agentId);
        if (!value) {
            if (notify) FrameNotifyParent(icon->m_frameId, GM_EFFECT_ICON_NOTIFY_REMOVE, nullptr, nullptr);
            return;
        }
        CtlTextSetCodedText(text, TextCodeFormat(TEXT_NUMBER, TEXT_PARAM_NUM1, value, TEXT_PARAM_END));
        Tip(icon, CounterTip(icon, value));
        break;
    }
    case SPECIAL_MORALE: {
        const int32_t morale = ReadMorale(icon->m_agentId);
        if (morale == 100) {
            if (notify) FrameNotifyParent(icon->m_frameId, GM_EFFECT_ICON_NOTIFY_REMOVE, nullptr, nullptr);
            return;
        }
        // Index 1 is the low image and 0 the high one, matching the order in LoadList.
        ShowImage(icon, morale < 100 ? 1 : 0);
        char narrow[16];
        // The text is the signed distance from 100: morale 85 gives -15% and 110 gives +10%.
        std::snprintf(narrow, sizeof(narrow), "%+i%%", (int)(morale - 100));
        char16_t wide[16] = {};
        // The characters are plain ASCII, so widening each one is enough. The bound leaves the
        // last element of the zeroed buffer as the terminator.
        for (uint32_t i = 0; narrow[i] && i + 1 < 16; ++i) wide[i] = (char16_t)narrow[i];
        CtlTextSetText(text, wide);
        Tip(icon, morale <= 100 ? MoraleTip(icon, TIP_MORALE_LOW_OWN, TIP_MORALE_LOW_OTHER)
                                : MoraleTip(icon, TIP_MORALE_HIGH_OWN, TIP_MORALE_HIGH_OTHER));
        break;
    }
    // The cast is needed because RefreshMission records the last value of B; the object itself was
    // created non-const.
    case SPECIAL_MISSION: RefreshMission(const_cast<CSpecialIcon*>(icon)); return;
    default: return;
    }
    if (notify) FrameNotifyParent(icon->m_frameId, GM_EFFECT_ICON_NOTIFY_CHANGED, nullptr, nullptr);
}

// Order matters: the object goes into the slot, then the children are made, then Refresh fills
// them, and the subscriptions come last.
void SpecialCreate(const FrameMsgHdr* hdr, const GmEffectIconAgent* record, SpecialKind kind) {
    ASSERT_TEXT(record, "msg.createParam");
    ASSERT_TEXT(!*hdr->param, "!obj");
    ASSERT_TEXT(record->agentId, "m_agentId");
    CSpecialIcon* icon = new CSpecialIcon{hdr->frameId, record->agentId, kind};
    *hdr->param = (uintptr_t)icon;
    // Index 0 is only a starting image; Refresh replaces it for mission and morale, while the
    // counter's list holds nothing else.
    CtlImageListImage art = {s_lists[kind], 0};
    const uint32_t image =
        FrameCreate(hdr->frameId, FRAME_STYLE_FILL, GM_EFFECT_SPECIAL_ICON_CHILD_IMAGE, CtlImageListProc, &art, nullptr);
    FrameSetMouseFlags(image, 0, 0xFFFFFFFF);
    if (kind != SPECIAL_MISSION) {
        const uint32_t text = FrameCreate(hdr->frameId, COUNTER_TEXT_STYLE, GM_EFFECT_SPECIAL_ICON_CHILD_TEXT, CtlTextProc,
                                          nullptr, nullptr);
        FrameSetTextStyle(text, FrameTestStyles(hdr->frameId, GM_EFFECT_ICON_STYLE_COMPACT) ? 0 : COUNTER_FONT);
        FrameSetMouseFlags(text, 0, 0xFFFFFFFF);
    } else {
        const uint32_t bar = FrameCreate(hdr->frameId, 0, GM_EFFECT_MISSION_ICON_CHILD_PROGRESS, UiCtlProgressThinProc,
                                         nullptr, nullptr);
        FrameSetDepthLayer(bar, MISSION_PROGRESS_DEPTH);
        FrameSetMouseFlags(bar, 0, 0xFFFFFFFF);
        const uint32_t text = FrameCreate(hdr->frameId, MISSION_TEXT_STYLE, GM_EFFECT_MISSION_ICON_CHILD_TEXT, CtlTextProc,
                                          nullptr, nullptr);
        FrameSetDepthLayer(text, MISSION_TEXT_DEPTH);
        FrameSetTextStyle(text, 0);
        // This message takes the address of the colour, unlike the flags message below, which
        // carries its value in the pointer argument.
        FrameSendMsg(text, CTL_TEXT_MSG_SET_COLOR, (void*)&MISSION_TEXT_COLOUR, nullptr);
        FrameSendMsg(text, CTL_TEXT_MSG_SET_FLAGS, (void*)(uintptr_t)MISSION_TEXT_FLAGS, nullptr);
        FrameSetMouseFlags(text, 0, 0xFFFFFFFF);
    }
    // Called without notifying, so even a counter of 0 or a morale of 100 does not ask for removal
    // while the frame is still being created.
    Refresh(icon, false);
    if (kind == SPECIAL_COUNTER) FrameSubscribeMsg(hdr->frameId, UI_MSG_AGENT_COUNTER_CHANGED);
    if (kind == SPECIAL_MORALE) FrameSubscribeMsg(hdr->frameId, UI_MSG_AGENT_MORALE_CHANGED);
    if (kind == SPECIAL_MISSION) {
        FrameSubscribeMsg(hdr->frameId, UI_MSG_MISSION_VALUES);
        FrameSubscribeMsg(hdr->frameId, UI_MSG_MISSION_VALUES_EVENT);
    }
    FrameSubscribeMsg(hdr->frameId, UI_MSG_PREF_FLAG_CHANGED);
}

// The content under the pop-in: the image and the text (the mission's progress too).
void ShowContent(const CSpecialIcon* icon, bool show) {
    FrameShowOptional(Child(icon, GM_EFFECT_SPECIAL_ICON_CHILD_IMAGE), show);
    FrameShowOptional(Child(icon, GM_EFFECT_SPECIAL_ICON_CHILD_TEXT), show);
    if (icon->m_kind == SPECIAL_MISSION) FrameShowOptional(Child(icon, GM_EFFECT_MISSION_ICON_CHILD_TEXT), show);
}

// The class image the icon shows pops in while the content waits hidden; the mission's sits
// above its progress and text.
void SpecialPopIn(const CSpecialIcon* icon) {
    if (Child(icon, GM_EFFECT_SPECIAL_ICON_CHILD_FLOATER)) return;
    // The index is read from the image child, so the floater shows the very image it covers, for
    // example the low morale one.
    const uint32_t index = CtlImageListGetIndex(Child(icon, GM_EFFECT_SPECIAL_ICON_CHILD_IMAGE));
    if (index == CTL_IMAGE_LIST_NONE) return;
    HGrModel model = MakeImageModel(s_lists[icon->m_kind], index);
    if (!model) return;
    static constexpr float UNIT[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    PopIn(icon->m_frameId, GM_EFFECT_SPECIAL_ICON_CHILD_FLOATER,
          icon->m_kind == SPECIAL_MISSION ? MISSION_FLOATER_DEPTH : FLOATER_DEPTH, model, UNIT);
    HandleClose(HandleOf(model));
    // Hidden only after the floater is made; each early return above leaves the content visible.
    ShowContent(icon, false);
}

bool SpecialEndPopIn(const CSpecialIcon* icon, const FrameNotifyMsg* n) {
    if (n->childCode != GM_EFFECT_SPECIAL_ICON_CHILD_FLOATER || n->notifyId != GM_EFFECT_FLOATER_NOTIFY_ENDED)
        return false;
    // This shows the content regardless of values, so the refresh below has to follow: it hides a
    // mission text that has nothing to count. The floater is destroyed in between because
    // RefreshMission keeps text and bar hidden while that child exists.
    ShowContent(icon, true);
    FrameDestroy(n->frameId);
    Refresh(icon, false);
    return true;
}

// Unlike the upkeep icon, a click without the announce key does nothing at all.
void SpecialClick(const CSpecialIcon* icon, const FrameMouseMsg* m) {
    if (!m || m->button != FRAME_BUTTON_LEFT || !ReadAnnounceKeyHeld()) return;
    static constexpr uint32_t KINDS[SPECIAL_KINDS] = {ANNOUNCE_KIND_MISSION, ANNOUNCE_KIND_COUNTER, ANNOUNCE_KIND_MORALE};
    Announce(KINDS[icon->m_kind], icon->m_agentId);
}

// Shared by the three special classes. Class load and unload concern the shared list and arrive
// without an icon object, so they must not call GetSpecial. Cases that break, and notifications
// not from the floater, go on to the default procedure.
void SpecialProc(const FrameMsgHdr* hdr, void* p1, void* p2, SpecialKind kind) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_LOAD: LoadList(kind); return;
    case FRAME_MSG_CLASS_UNLOAD: UnloadList(kind); return;
    // For the create message p1 is the address of a pointer to the record, hence the double
    // indirection; a null p1 becomes a null record and trips the assert in SpecialCreate.
    case FRAME_MSG_CREATE: SpecialCreate(hdr, p1 ? *(const GmEffectIconAgent* const*)p1 : nullptr, kind); return;
    case FRAME_MSG_DESTROY:
        delete GetSpecial(hdr);
        *hdr->param = 0;
        return;
    case FRAME_MSG_MOUSE_DOWN: SpecialClick(GetSpecial(hdr), (const FrameMouseMsg*)p1); return;
    case GM_EFFECT_ICON_MSG_POP_IN: SpecialPopIn(GetSpecial(hdr)); return;
    case FRAME_MSG_NOTIFY:
        if (SpecialEndPopIn(GetSpecial(hdr), (const FrameNotifyMsg*)p1)) return;
        break;
    case GM_EFFECT_ICON_MSG_CORNERS: PlaceTip(hdr->frameId, (uint32_t)(uintptr_t)p1); return;
    case FRAME_MSG_SIZED:
        if (kind == SPECIAL_MISSION) MissionSized(GetSpecial(hdr), (const FrameSizedMsg*)p1);
        break;
    case UI_MSG_MISSION_VALUES:
    case UI_MSG_MISSION_VALUES_EVENT: {
        CSpecialIcon* icon = GetSpecial(hdr);
        // Refreshed first, so that a pop-in started below picks up the image index for the new
        // values.
        RefreshMission(icon);
        // New values where there were none: the icon pops in again.
        const uint32_t* words = (const uint32_t*)p1;
        if (hdr->msgId == UI_MSG_MISSION_VALUES && words && words[0] && !words[1]) SpecialPopIn(icon);
        return;
    }
    case UI_MSG_AGENT_COUNTER_CHANGED:
    case UI_MSG_AGENT_MORALE_CHANGED: {
        const CSpecialIcon* icon = GetSpecial(hdr);
        // The notification serves only to match the agent; the value is read again through the
        // readers. An icon for another agent ignores it.
        if (p1 && *(const uint32_t*)p1 == icon->m_agentId) Refresh(icon);
        return;
    }
    case UI_MSG_PREF_FLAG_CHANGED: {
        const PrNotify* note = (const PrNotify*)p1;
        // Refresh rebuilds or clears the tooltip. For counter and morale it also tells the parent,
        // as any other refresh with notification does.
        if (note && note->pref == GM_EFFECT_PREF_FLAG_NO_TIPS) Refresh(GetSpecial(hdr));
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

}  // namespace

// Follows the same message pattern as SpecialProc, but has no class image list, since the skill
// image child supplies the art.
void GmEffectUpkeepIconProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: UpkeepCreate(hdr, p1 ? *(const GmEffectIconUpkeep* const*)p1 : nullptr); return;
    case FRAME_MSG_DESTROY:
        delete GetUpkeep(hdr);
        *hdr->param = 0;
        return;
    case FRAME_MSG_MOUSE_DOWN: UpkeepClick(GetUpkeep(hdr), (const FrameMouseMsg*)p1); return;
    case FRAME_MSG_NOTIFY:
        if (EndPopIn(hdr->frameId, (const FrameNotifyMsg*)p1, GM_EFFECT_UPKEEP_ICON_CHILD_FLOATER,
                     GM_EFFECT_UPKEEP_ICON_CHILD_IMAGE))
            return;
        break;
    case GM_EFFECT_ICON_MSG_POP_IN:
        // Called only for its assert that the object exists; the pop-in itself works from the
        // frame id.
        GetUpkeep(hdr);
        PopInImage(hdr->frameId, GM_EFFECT_UPKEEP_ICON_CHILD_IMAGE, GM_EFFECT_UPKEEP_ICON_CHILD_FLOATER);
        return;
    case GM_EFFECT_ICON_MSG_CORNERS: PlaceTip(hdr->frameId, (uint32_t)(uintptr_t)p1); return;
    case UI_MSG_UPKEEP_REMOVED: {
        const uint32_t* words = (const uint32_t*)p1;
        // The payload is {agent, buff id}, and only the buff id is compared. The icon does not
        // destroy itself: the parent receives the request and decides.
        if (words && words[1] == GetUpkeep(hdr)->m_source.buffId)
            FrameNotifyParent(hdr->frameId, GM_EFFECT_ICON_NOTIFY_REMOVE, nullptr, nullptr);
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// These three differ only in the kind they pass, which selects the image list, the children, the
// subscriptions and the announcement.
void GmEffectMissionIconProc(const FrameMsgHdr* hdr, void* p1, void* p2) { SpecialProc(hdr, p1, p2, SPECIAL_MISSION); }
void GmEffectCounterIconProc(const FrameMsgHdr* hdr, void* p1, void* p2) { SpecialProc(hdr, p1, p2, SPECIAL_COUNTER); }
void GmEffectMoraleIconProc(const FrameMsgHdr* hdr, void* p1, void* p2) { SpecialProc(hdr, p1, p2, SPECIAL_MORALE); }
