// The attribute window's experience pane and account page.
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlProgress.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTitle.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Controls/UiCtlProgress.h"
#include "Game/Ui/Controls/UiCtlStat.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Game/Attributes/AttribFrame.h"
#include "Game/Ui/Game/GmAttribPageReads.h"
#include "Game/Ui/Game/GmCharAttribReads.h"
#include "Game/Ui/Game/GmCharStat.h"

namespace {

// Marks the end bound of a level that has no next one.
constexpr uint32_t LEVEL_LAST = 0xFFFFFFFF;
constexpr uint32_t BAR_SKIN = 4;
constexpr uint32_t BAR_MOUSE_FLAGS = 17;
constexpr uint32_t HIGH_LEVEL = 19;
constexpr uint32_t GREETING_TEXT = 59946, ACCOUNT_NAME_TEXT = 59947, GROUP_LABEL = 68600;
// A hero added to the account, the missions' list changed, a mission unlocked (only the
// greeting's mission counts).
constexpr uint32_t UI_MSG_HERO_ADDED = 0x10000039, UI_MSG_MISSIONS_CHANGED = 0x100000c7,
                   UI_MSG_MISSION_UNLOCKED = 0x100000c2;
constexpr uint32_t GREETING_MSGS[] = {UI_MSG_HERO_ADDED, UI_MSG_MISSIONS_CHANGED, UI_MSG_MISSION_UNLOCKED};
constexpr uint32_t GREETING_MISSION = 549;
// For this type a count of 0 is shown as a text instead of a number.
constexpr uint32_t ZERO_TYPE = 3, ZERO_TEXT = 63456;
// The one account value the account page creates a row for, although the table describes six.
constexpr uint32_t ACCOUNT_GROUP_TYPE = 2;

// Indexed by type. The third number is a position counted from 1 in the account record, so type 2
// with word 6 reads words[5].
constexpr AttribAccountType TYPES[ATTRIB_ACCOUNT_TYPES] = {
    {68595, 68596, 5}, {61663, 63127, 2}, {68598, 68599, 6}, {59949, 63129, 4}, {59950, 63130, 3}, {61664, 63131, 1},
};

// Stat 0 is the experience. The bar's maximum, value, text and tip are all derived from it and its
// level's bounds. If the bounds do not contain the experience, nothing is sent and the bar keeps
// its previous state.
void RefreshStats(uint32_t pane) {
    const uint32_t bar = FrameGetChild(pane, ATTRIB_STATS_CHILD_BAR);
    if (!bar) return;
    const uint32_t experience = IGmCharAttrib::ReadStat(0);
    uint32_t start = 0, end = 0;
    IGmAttribPage::ReadLevelBounds(experience, &start, &end);
    const AttribExperienceBar fill = AttribStatsGetBar(experience, start, end);
    if (!fill.valid) return;
    FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_MAX, (void*)(uintptr_t)fill.maximum, nullptr);
    FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_CURRENT, (void*)(uintptr_t)fill.value, nullptr);
    FrameSendMsg(bar, CTL_PROGRESS_MSG_SET_TEXT,
                 (void*)TextCodeFormat(ATTRIB_TEXT_EXPERIENCE, TEXT_PARAM_NUM1, experience, TEXT_PARAM_END), nullptr);
    // Stat 9 is compared as the level: 19 still takes text 774, 20 takes text 775.
    const uint32_t tipText = IGmCharAttrib::ReadStat(9) > HIGH_LEVEL ? ATTRIB_TEXT_TO_LEVEL_HIGH : ATTRIB_TEXT_TO_LEVEL;
    const char16_t* tip = TextCodeFormat(tipText, TEXT_PARAM_NUM1, end - experience, TEXT_PARAM_END);
    // The tip's size is given in bytes and includes the terminator, so a tip of 10 characters
    // passes 22.
    FrameSetTip(bar, 0, UiTipProc, tip, (StrLen(tip) + 1) * sizeof(char16_t));
}

MathVec2 Desired(uint32_t frame, float w, float h) {
    MathVec2 offer = {w, h}, size = {0.0f, 0.0f};
    if (frame) FrameGetDesiredSize(&size, frame, &offer);
    return size;
}

// The bar across the top, the two stats side by side below it.
MathVec2 StackStats(uint32_t pane, float w, float h, bool place) {
    const uint32_t bar = FrameGetChild(pane, ATTRIB_STATS_CHILD_BAR);
    const uint32_t a = FrameGetChild(pane, ATTRIB_STATS_CHILD_STAT9), b = FrameGetChild(pane, ATTRIB_STATS_CHILD_STAT13);
    const MathVec2 barSize = Desired(bar, w, h), aSize = Desired(a, w / 2, h), bSize = Desired(b, w / 2, h);
    // Both stats get the taller one's height, which keeps them aligned.
    const float row = aSize.y > bSize.y ? aSize.y : bSize.y;
    if (place) {
        MathVec2 at = {0.0f, h - barSize.y}, dims = {w, barSize.y};
        if (bar) FrameSetRect(bar, &at, &dims);
        at = {0.0f, h - barSize.y - row}, dims = {w / 2, row};
        if (a) FrameSetRect(a, &at, &dims);
        at.x = w / 2;
        if (b) FrameSetRect(b, &at, &dims);
    }
    return {w, barSize.y + row};
}

// --- The account page ----------------------------------------------------------------------------

void RefreshAccountName(uint32_t page) {
    const uint32_t line = FrameGetChild(page, ATTRIB_ACCOUNT_CHILD_NAME);
    if (!line) return;
    IGmAttribPage::Account account = {};
    const bool named = IGmAttribPage::ReadAccount(&account) && account.name && account.name[0];
    if (named)
        CtlTextMlSetCodedText(line,
                              TextCodeFormat(ACCOUNT_NAME_TEXT, TEXT_PARAM_STR1, account.name, TEXT_PARAM_END));
    FrameShow(line, named);
}

// The greeting's text speaks of the heroes and missions the account holds: it is read again
// when those change.
void RefreshGreeting(uint32_t page) {
    if (const uint32_t line = FrameGetChild(page, ATTRIB_ACCOUNT_CHILD_GREETING)) {
        CtlTextMlSetCodedText(line, TextCode(GREETING_TEXT));
        // The text keeps its id, but its resolved length may differ, so the page has to be stacked
        // again.
        FrameInvalidateLayout(page);
    }
}

// Shows the record's word for the row's type, or 0 if the account cannot be read. The row frame
// itself is passed, and the stat line is its child 0.
void RefreshValue(uint32_t row, uint32_t type) {
    const uint32_t line = FrameGetChild(row, 0);
    if (!line) return;
    IGmAttribPage::Account account = {};
    const uint32_t value = IGmAttribPage::ReadAccount(&account) ? account.words[TYPES[type].word - 1] : 0;
    if (type == ZERO_TYPE && !value)
        FrameSendMsg(line, UI_CTL_STAT_MSG_SET_VALUE, (void*)TextCode(ZERO_TEXT), nullptr);
    else
        FrameSendMsg(line, UI_CTL_STAT_MSG_SET_NUMBER, (void*)(intptr_t)(int32_t)value, nullptr);
}

// Stacks the shown children from the top with one font height between them; the same pass serves
// measuring and placing. With h 300, a font of 12 and heights 14, 40 and 50, the name goes to y
// 286, the greeting to y 234, the group to y 172, and the answer is 128 high.
MathVec2 StackAccount(uint32_t page, float w, float h, bool place) {
    const uint32_t order[] = {ATTRIB_ACCOUNT_CHILD_NAME, ATTRIB_ACCOUNT_CHILD_GREETING, ATTRIB_ACCOUNT_CHILD_GROUP};
    const float gap = FrameGetFontHeight(page);
    float top = 0.0f;
    for (uint32_t code : order) {
        const uint32_t child = FrameGetChild(page, code);
        // A hidden name line costs neither its height nor its gap, so the greeting moves up to the
        // top.
        if (!child || !FrameIsShown(child)) continue;
        const MathVec2 size = Desired(child, w, h - top);
        if (place) {
            MathVec2 at = {0.0f, h - top - size.y}, dims = {w, size.y};
            FrameSetRect(child, &at, &dims);
        }
        top += size.y + (code == ATTRIB_ACCOUNT_CHILD_GROUP ? 0.0f : gap);
    }
    return {w, top};
}

}  // namespace

// Both bounds are inclusive. With start 2000, end 4600 and experience 3000 the bar is 1000 of
// 2600; at 4600 it is full.
AttribExperienceBar AttribStatsGetBar(uint32_t experience, uint32_t start, uint32_t end) {
    // This test has to precede the subtractions, which are unsigned and would wrap for an
    // experience below start. The lower bound also applies at the last level.
    if (experience < start || (end != LEVEL_LAST && experience > end)) return {false, 0, 0};
    if (end == LEVEL_LAST) return {true, 1, 1};
    return {true, end - start, experience - start};
}

// The reference points into the constant table, so it stays valid for the life of the program.
const AttribAccountType& AttribAccountGetType(uint32_t type) {
    ASSERT_TEXT(type < ATTRIB_ACCOUNT_TYPES, "type < ATTRIB_ACCOUNT_TYPES");
    return TYPES[type];
}

void AttribStatsProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const uint32_t bar = FrameCreate(hdr->frameId, 0, ATTRIB_STATS_CHILD_BAR, UiCtlProgressStatProc, nullptr, u"Bar");
        // The skin value goes to the bar by way of message 99.
        FrameSendMsg(bar, UI_CTL_PROGRESS_MSG_99, (void*)(uintptr_t)BAR_SKIN, nullptr);
        FrameSetMouseFlags(bar, BAR_MOUSE_FLAGS, 0);
        // The stat number itself travels in the parameter pointer; there is no object behind it.
        FrameCreate(hdr->frameId, 0, ATTRIB_STATS_CHILD_STAT9, GmCharStatProc, (void*)(uintptr_t)9, u"Stat9");
        FrameCreate(hdr->frameId, 0, ATTRIB_STATS_CHILD_STAT13, GmCharStatProc, (void*)(uintptr_t)13, u"Stat13");
        // Runs after the bar exists, because RefreshStats does nothing without it.
        RefreshStats(hdr->frameId);
        FrameSubscribeMsg(hdr->frameId, UI_MSG_CHAR_STAT_CHANGED);
        break;
    }
    case UI_MSG_CHAR_STAT_CHANGED:
        // Here p1 is the stat number and not a pointer, so stat 0 arrives as a null p1 and must
        // not be taken for a missing payload.
        if ((uint32_t)(uintptr_t)p1 == 0) RefreshStats(hdr->frameId);
        break;
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (m) StackStats(hdr->frameId, m->clientW, m->clientH, true);
        return;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) *m->result = StackStats(hdr->frameId, m->availW, m->availH, false);
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void AttribAccountPageProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        FrameCreate(hdr->frameId, 0, ATTRIB_ACCOUNT_CHILD_GREETING, CtlTextMlProc, nullptr, u"Greeting");
        // Filled as soon as its frame exists; creation order does not matter for the screen, where
        // StackAccount puts the name above the greeting.
        RefreshGreeting(hdr->frameId);
        FrameCreate(hdr->frameId, 0, ATTRIB_ACCOUNT_CHILD_NAME, CtlTextMlProc, nullptr, u"AccountName");
        const uint32_t group = FrameCreate(hdr->frameId, 0, ATTRIB_ACCOUNT_CHILD_GROUP, UiCtlTitledPanelProc, nullptr, u"Group");
        FrameSetHotkeyText(group, TextCode(GROUP_LABEL));
        // The value row is child 0 of the panel, and its type is passed in the pointer itself.
        FrameCreate(group, 0, 0, AttribAccountValueProc, (void*)(uintptr_t)ACCOUNT_GROUP_TYPE, u"Value");
        // Decides at creation whether the name line is shown, so an account without a name starts
        // with the line hidden.
        RefreshAccountName(hdr->frameId);
        FrameSubscribeMsg(hdr->frameId, ATTRIB_ACCOUNT_MSG_CHANGED);
        FrameSubscribeMsg(hdr->frameId, ATTRIB_ACCOUNT_MSG_CHANGED_B);
        for (uint32_t msg : GREETING_MSGS) FrameSubscribeMsg(hdr->frameId, msg);
        break;
    }
    case UI_MSG_HERO_ADDED:
    case UI_MSG_MISSIONS_CHANGED:
        RefreshGreeting(hdr->frameId);
        break;
    case UI_MSG_MISSION_UNLOCKED:
        // The payload points to the mission id; unlocking a different mission leaves the greeting
        // as it is.
        if (p1 && *(const uint32_t*)p1 == GREETING_MISSION) RefreshGreeting(hdr->frameId);
        break;
    case ATTRIB_ACCOUNT_MSG_CHANGED:
    case ATTRIB_ACCOUNT_MSG_CHANGED_B:
        RefreshAccountName(hdr->frameId);
        // RefreshAccountName may have shown or hidden the line, which shifts everything below it.
        FrameInvalidateLayout(hdr->frameId);
        break;
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (m) StackAccount(hdr->frameId, m->clientW, m->clientH, true);
        return;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) *m->result = StackAccount(hdr->frameId, m->availW, m->availH, false);
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void AttribAccountValueProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // p1 points to the slot with the type, so type 0 is a valid slot holding 0, while a null
        // p1 becomes 6 and fails the assertion in AttribAccountGetType.
        const uint32_t type = p1 ? (uint32_t) * (const uintptr_t*)p1 : ATTRIB_ACCOUNT_TYPES;
        const AttribAccountType& row = AttribAccountGetType(type);
        // The type is kept as the frame's user data, since the row has no record and later
        // refreshes need it.
        FrameSetUserData(hdr->frameId, type);
        const uint32_t line = FrameCreate(hdr->frameId, 0, 0, UiCtlStatProc, nullptr, u"Line");
        FrameSendMsg(line, UI_CTL_STAT_MSG_SET_NAME, (void*)TextCode(row.label), nullptr);
        const char16_t* tip = TextCode(row.tip);
        FrameSetTip(line, UI_TIP_STYLE_NARROW, UiTipProc, tip, (StrLen(tip) + 1) * sizeof(char16_t));
        RefreshValue(hdr->frameId, type);
        // Each row listens for itself, so the account page does not forward value changes to it.
        FrameSubscribeMsg(hdr->frameId, ATTRIB_ACCOUNT_MSG_CHANGED);
        FrameSubscribeMsg(hdr->frameId, ATTRIB_ACCOUNT_MSG_VALUES);
        break;
    }
    case ATTRIB_ACCOUNT_MSG_CHANGED:
    case ATTRIB_ACCOUNT_MSG_VALUES: RefreshValue(hdr->frameId, (uint32_t)FrameGetUserData(hdr->frameId)); break;
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        const uint32_t line = FrameGetChild(hdr->frameId, 0);
        // The row is as large as its stat line wants to be, and on sizing the line gets the row's
        // full area.
        if (m && m->result && line) *m->result = Desired(line, m->availW, m->availH);
        return;
    }
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        const uint32_t line = FrameGetChild(hdr->frameId, 0);
        if (m && line) {
            MathVec2 at = {0.0f, 0.0f}, dims = {m->clientW, m->clientH};
            FrameSetRect(line, &at, &dims);
        }
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
