// The visibility toggles: their state table, the drop menu they sit on and its pictures.
#include "Game/Ui/Game/Inventory/InvVisibilityStatus.h"

#include <iterator>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Controls/UiCtlDropMenu.h"
#include "Game/Ui/Controls/UiTip.h"

namespace {

// Translates between two-bit fields of the visibility word and the states of a drop menu. TOGGLES
// drives both directions: InvVisibilityStatusGetState turns the word into a state, and Choose
// turns a picked state into bits to send. Choose leaves the icon alone; Follow updates icon and
// tip when the change message arrives. The pictures come from image lists shared by the frames and
// made at class load, so that must precede any drawing.
constexpr uint32_t DROP_MENU_STYLE = 0x280;
constexpr uint32_t TIP_PLACEMENT = 10, TIP_ALIGN = 5;
constexpr uint32_t STATES_PER_TOGGLE = 4;
// It is cut down by the mask before use: under mask 0x0C it becomes 0x0C, both bits set.
constexpr uint32_t ALL_BITS = 0xFFFFFFFF;  // a state that stands for the toggle's whole mask
constexpr float PICTURE_SIDE = 24.0f;

struct ToggleState {
    uint32_t state;
    uint32_t value;
};
// The masks are separate bit pairs, and each list holds the four values its pair can take: both
// bits, the low one, the high one and none. A lookup in this table therefore finds a state for
// whatever word it is given; a changed row must keep that.
struct Toggle {
    uint32_t mask;
    uint32_t title;
    ToggleState states[STATES_PER_TOGGLE];
};
// For the word 0x24 the toggles read 0x00, 0x04, 0x20 and 0x00 under their masks, which gives the
// states 6, 2, 4 and 3.
constexpr Toggle TOGGLES[INV_VISIBILITY_TOGGLES] = {
    {0x03, 810, {{0, ALL_BITS}, {2, 0x01}, {5, 0x02}, {6, 0}}},
    {0x0C, 811, {{0, ALL_BITS}, {2, 0x04}, {4, 0x08}, {3, 0}}},
    {0x30, 89052, {{1, ALL_BITS}, {2, 0x10}, {4, 0x20}, {3, 0}}},
    {0xC0, 89053, {{1, ALL_BITS}, {2, 0x40}, {4, 0x80}, {3, 0}}},
};
// Indexed by state number, like STATE_PAIRS, so the order of the entries must follow the state
// numbers used in TOGGLES.
constexpr uint32_t STATE_TEXTS[INV_VISIBILITY_STATE_NONE] = {812, 89054, 813, 816, 814, 815, 817};
constexpr uint32_t TEXT_STATE_NONE = 100298;
// The icon pair of each state; a pair e holds the pictures 2e (plain) and 2e + 1 (active).
constexpr uint32_t STATE_PAIRS[INV_VISIBILITY_STATE_NONE] = {0, 0, 1, 3, 2, 2, 3};
// The menu reads the icon parameter through a pointer at creation: one word per state.
constexpr uint32_t STATE_WORDS[INV_VISIBILITY_STATE_NONE + 1] = {0, 1, 2, 3, 4, 5, 6, 7};

HFrameImageList s_iconImageList;
HFrameImageList s_backgroundImageList;
HFrameImageList s_highlightImageList;

// The toggle is checked once, at creation; the helpers below index TOGGLES with it unchecked.
struct Status {
    uint32_t frameId;
    uint32_t toggle;
};

Status* GetStatus(const FrameMsgHdr* hdr) { return hdr->param ? (Status*)*hdr->param : nullptr; }

uint32_t StateText(uint32_t state) { return state < INV_VISIBILITY_STATE_NONE ? STATE_TEXTS[state] : TEXT_STATE_NONE; }

uint32_t Menu(const Status& status) { return FrameGetChild(status.frameId, INV_VISIBILITY_CHILD_MENU); }

// The tip goes on the menu's button, not on this frame, so the menu must exist first. Its text is
// the toggle's title with the current state's text put in as a parameter.
void SetTip(const Status& status) {
    uint32_t button = 0;
    FrameSendMsg(Menu(status), UI_CTL_DROP_MENU_MSG_GET_BUTTON, nullptr, &button);
    if (!button) return;
    const uint32_t state = InvVisibilityStatusGetState(status.toggle, CharCliGetVisibilityFlags());
    const char16_t* coded =
        TextCodeFormat(TOGGLES[status.toggle].title, TEXT_PARAM_CODED1, TextCode(StateText(state)), TEXT_PARAM_END);
    uint32_t length = 0;
    while (coded[length]) ++length;
    // The size is in bytes and includes the terminator: 5 code units give (5 + 1) * 2 = 12.
    FrameSetTip(button, 0, UiTipProc, coded, (length + 1) * sizeof(char16_t));
    FrameSetTipPlacement(button, TIP_PLACEMENT, TIP_ALIGN, nullptr);
}

// Each state goes in twice: as the entry's value, which Choose later expects back, and as a
// pointer to its word, from which the picture is chosen.
void Fill(const Status& status) {
    for (const ToggleState& s : TOGGLES[status.toggle].states) {
        UiCtlDropMenuEntryRecord record = {
            s.state, {nullptr, InvVisibilityStatusDrawEntry, (void*)&STATE_WORDS[s.state], TextCode(StateText(s.state))}};
        FrameSendMsg(Menu(status), UI_CTL_DROP_MENU_MSG_ADD, &record, nullptr);
    }
}

void Choose(const Status& status, uint32_t state) {
    const Toggle& toggle = TOGGLES[status.toggle];
    // Picking the state already shown sends nothing.
    if (state == InvVisibilityStatusGetState(status.toggle, CharCliGetVisibilityFlags())) return;
    // Value and mask go out together so that the other toggles' bits stay out of the request:
    // state 0 of toggle 1 sends 0x0C under 0x0C, state 4 sends 0x08 under 0x0C. A state not in the
    // list sends nothing.
    for (const ToggleState& s : toggle.states)
        if (s.state == state) CharCliSetVisibilityFlags(s.value & toggle.mask, toggle.mask);
}

void Follow(const Status& status, const uint32_t* words) {
    // The first word is tested as a set of visibility bits; 0x10 concerns toggle 2 alone. The new
    // state is then read from the character client, not from the message.
    if (!words || !(words[0] & TOGGLES[status.toggle].mask)) return;
    const uint32_t state = InvVisibilityStatusGetState(status.toggle, CharCliGetVisibilityFlags());
    FrameSendMsg(Menu(status), UI_CTL_DROP_MENU_MSG_SET_ICON, (void*)(uintptr_t)state, nullptr);
    SetTip(status);
}

void Draw(uint32_t frameId, const FrameContentRequestMsg& request) {
    HFrameImageList list = nullptr;
    uint32_t image = 0;
    // The fallback to pair 0 merely keeps the index in range; the check after the switch stops an
    // icon from being drawn for such a state. Backgrounds and glow are still drawn, as they don't
    // depend on the state.
    const uint32_t pair = request.param < INV_VISIBILITY_STATE_NONE ? STATE_PAIRS[request.param] : 0;
    switch (request.kind) {
    case UI_CTL_DROP_MENU_ART_BACK_ACTIVE: list = s_backgroundImageList, image = 1; break;
    case UI_CTL_DROP_MENU_ART_BACK: list = s_backgroundImageList, image = 0; break;
    case UI_CTL_DROP_MENU_ART_GLOW: list = s_highlightImageList, image = 0; break;
    // State 4 has pair 2, so its plain picture is 4 and its active one 5.
    case UI_CTL_DROP_MENU_ART_ICON_ACTIVE: list = s_iconImageList, image = 2 * pair + 1; break;
    case UI_CTL_DROP_MENU_ART_ICON: list = s_iconImageList, image = 2 * pair; break;
    default: return;
    }
    // A state outside the table has no picture.
    if (request.param >= INV_VISIBILITY_STATE_NONE && list == s_iconImageList) return;
    ASSERT_TEXT(list, "imageList");
    FrameContentAddImage(frameId, &request.rect, list, image, request.layer, request.outModel);
}

}  // namespace

uint32_t InvVisibilityStatusGetMask(uint32_t toggle) {
    ASSERT(toggle < INV_VISIBILITY_TOGGLES);
    return TOGGLES[toggle].mask;
}

// An unlisted state gives 0, which is also the value of each toggle's last state, so the result
// alone can't tell the two apart.
uint32_t InvVisibilityStatusStateValue(uint32_t toggle, uint32_t state) {
    ASSERT(toggle < INV_VISIBILITY_TOGGLES);
    for (const ToggleState& s : TOGGLES[toggle].states)
        if (s.state == state) return s.value & TOGGLES[toggle].mask;
    return 0;
}

uint32_t InvVisibilityStatusGetState(uint32_t toggle, uint32_t visibility) {
    ASSERT(toggle < INV_VISIBILITY_TOGGLES);
    const uint32_t mask = TOGGLES[toggle].mask;
    // Both sides are masked, so foreign bits don't matter and ALL_BITS matches a full pair: for
    // toggle 0 the word 0x0B gives 3, as does ALL_BITS, hence state 0.
    for (const ToggleState& s : TOGGLES[toggle].states)
        if ((s.value & mask) == (visibility & mask)) return s.state;
    return INV_VISIBILITY_STATE_NONE;
}

// Adds pictures and a fixed size to the drop menu's button procedure. Class load and unload are
// passed on as well, so that procedure sees them too.
void InvVisibilityStatusDrawEntry(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_LOAD:
        // The lists are per class, not per frame; the asserts catch a second load while one is
        // still held.
        ASSERT_TEXT(!s_iconImageList, "!s_iconImageList");
        // Pairs 0 to 3 use the images 0 to 7, hence the count of 8.
        s_iconImageList = UiArtCreateImageList(0, 0, INV_VISIBILITY_ART_ICONS, {24, 24}, {128, 64}, 8);
        ASSERT_TEXT(!s_backgroundImageList, "!s_backgroundImageList");
        s_backgroundImageList = UiArtCreateImageList(0, 0, INV_VISIBILITY_ART_BACKGROUNDS, {24, 24}, {64, 32}, 2);
        ASSERT_TEXT(!s_highlightImageList, "!s_highlightImageList");
        s_highlightImageList = UiArtCreateImageList(0, 0, INV_VISIBILITY_ART_HIGHLIGHT, {32, 32}, {32, 32}, 1);
        break;
    case FRAME_MSG_CLASS_UNLOAD:
        UiArtReleaseImageList(&s_iconImageList);
        UiArtReleaseImageList(&s_backgroundImageList);
        UiArtReleaseImageList(&s_highlightImageList);
        break;
    case FRAME_MSG_CONTENT_REQUEST:
        if (p1) {
            Draw(hdr->frameId, *(const FrameContentRequestMsg*)p1);
            return;
        }
        break;
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) {
            *m->result = {PICTURE_SIDE, PICTURE_SIDE};
            return;
        }
        break;
    }
    default: break;
    }
    UiCtlDropMenuBtnProc(hdr, p1, p2);
}

void InvVisibilityStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Status* status = GetStatus(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        ASSERT_TEXT(!status, "!*hdr.param");
        // The parameter is read through p1; a null p1 means toggle 0.
        const uint32_t toggle = p1 ? (uint32_t)*(const uintptr_t*)p1 : 0;
        ASSERT_TEXT(toggle < INV_VISIBILITY_TOGGLES, "toggle < arrsize(s_toggles)");
        status = new Status{hdr->frameId, toggle};
        *hdr->param = (uintptr_t)status;
        const uint32_t state = InvVisibilityStatusGetState(toggle, CharCliGetVisibilityFlags());
        // STATE_WORDS has one word more than there are real states, so INV_VISIBILITY_STATE_NONE
        // is a valid index here too.
        UiCtlDropMenuCreate create = {InvVisibilityStatusDrawEntry, (void*)&STATE_WORDS[state]};
        FrameCreate(hdr->frameId, DROP_MENU_STYLE, INV_VISIBILITY_CHILD_MENU, UiCtlDropMenuProc, &create, nullptr);
        FrameSubscribeMsg(hdr->frameId, UI_MSG_VISIBILITY_CHANGED);
        // Must follow the creation of the menu, which is asked for its button.
        SetTip(*status);
        return;
    }
    case FRAME_MSG_DESTROY:
        delete status;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // Notices from other children take the default path.
        if (!status || !n || n->childCode != INV_VISIBILITY_CHILD_MENU) break;
        if (n->notifyId == UI_CTL_DROP_MENU_NOTIFY_FILL) Fill(*status);
        if (n->notifyId == UI_CTL_DROP_MENU_NOTIFY_CHOSEN) Choose(*status, (uint32_t)(uintptr_t)n->p1);
        return;
    }
    case UI_MSG_VISIBILITY_CHANGED:
        if (status) Follow(*status, (const uint32_t*)p1);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
