// The mercenary roster window: the slot chosen in the picker decides what the window offers.
// An occupied slot may be cleared (after its name is typed); an empty one may take the
// current character's look, unless that character already is a mercenary in some slot.
#include "Game/Ui/Game/GmMercenaryRoster.h"

#include <algorithm>
#include <iterator>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Controls/CtlScroll.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Const/ConstChar.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/GmMercenaryReads.h"
#include "Game/Ui/Pregame/UiChDialog.h"

namespace {

constexpr uint32_t BUTTON_STYLE = 0x40000, SPINNER_STYLE = 0x8000, PREVIEW_STYLE = 0x1040;
constexpr uint32_t TEXT_APPLY = 93651, TEXT_CANCEL = 24, TEXT_RANDOM = 93650;
constexpr uint32_t SPINNER_MAX = 10;
constexpr uint32_t SPINNER_UP = CTL_SCROLL_NOTIFY_LINE_DEC, SPINNER_DOWN = CTL_SCROLL_NOTIFY_LINE_INC;
// The buttons' click. The picker reports its own click as GM_MERCENARY_NOTIFY_CLICK, which is 9.
constexpr uint32_t NOTIFY_CLICK = 7;

// Indexed by chatter, and that index is also what SendSet passes on, so reordering the entries
// would pair a chatter with another text. The ids do not rise throughout: index 11 is 93943 and
// index 12 is 93895.
constexpr uint32_t CHATTER_TEXTS[GM_MERCENARY_CHATTERS] = {
    93735, 93751, 93767, 93783, 93799, 93815, 93831, 93847, 93863, 93879, 93927, 93943, 93895, 93911,
};

// One window's state, allocated on FRAME_MSG_CREATE, kept through the frame's param word and
// deleted on FRAME_MSG_DESTROY.
struct Roster {
    uint32_t frame;
    uint32_t selected = 0;
    uint32_t chatter = 0;
    uint32_t slotCount = 0;
    // Filled by Select alone, so Confirm and Notify judge the slot as it was last selected or
    // refreshed.
    IGmMercenary::Look look = {};  // of the selected slot
};

// Null while the frame's param word is still zero, before creation has stored the roster, and
// again once destruction has cleared it.
Roster* GetRoster(const FrameMsgHdr* hdr) { return hdr->param ? (Roster*)*hdr->param : nullptr; }

uint32_t Child(const Roster& r, uint32_t code) { return FrameGetChild(r.frame, code); }
uint32_t Hero(uint32_t slot) { return ConstCharGetMercenaryHeroId(slot); }

// Whether some mercenary already wears the current character's look.
bool OwnLookTaken() {
    const char16_t* own = IGmMercenary::ReadOwnName();
    // ReadOwnName turns a missing name into an empty string, which must not match a record whose
    // name is empty too.
    if (!own[0]) return false;
    for (uint32_t slot = 0; slot < CHAR_MERCENARY_HEROES; ++slot) {
        IGmMercenary::Look look;
        // ReadLook also succeeds for a record with appearance 0, so the appearance is tested
        // before the name counts. The scan covers every mercenary hero, including slots beyond
        // those the account owns.
        if (IGmMercenary::ReadLook(Hero(slot), &look) && look.appearance && !StrCmp(look.name, own)) return true;
    }
    return false;
}

void SetChatter(Roster& r, int32_t d) {
    // A step of 0 keeps the chatter and just shows its text, which is how Create fills the line
    // the first time.
    r.chatter = GmMercenaryChatterStep(r.chatter, d);
    CtlTextMlSetCodedText(Child(r, GM_MERCENARY_CHILD_COST), TextCode(GmMercenaryChatterText(r.chatter)));
}

void Select(Roster& r, uint32_t slot) {
    // The picker reports at most the index one past its last icon, which stands for the first.
    slot = std::min(slot, r.slotCount);
    // With 3 slots, a reported 2 stays 2, while 3 or 7 is cut to 3 and becomes 0. With no slots
    // everything becomes 0.
    r.selected = slot == r.slotCount ? 0 : slot;
    FrameSendMsg(Child(r, GM_MERCENARY_CHILD_PREVIEW), GM_MERCENARY_PREVIEW_MSG_SLOT, (void*)(uintptr_t)r.selected,
                 nullptr);
    FrameSendMsg(Child(r, GM_MERCENARY_CHILD_PICKER), GM_MERCENARY_PICKER_MSG_SELECT, (void*)(uintptr_t)r.selected,
                 nullptr);
    // The result can be ignored: ReadLook empties the look before it looks for the record, so the
    // previous slot's look never lingers here.
    IGmMercenary::ReadLook(Hero(r.selected), &r.look);
    const uint32_t info = Child(r, GM_MERCENARY_CHILD_INFO);
    // False only when the account has no slots, since the selection is otherwise below slotCount.
    const bool owned = r.selected < r.slotCount;
    if (r.look.appearance) {
        // The name is a parameter of the text: shown as it stands, never as markup.
        CtlTextMlSetCodedText(info,
                              TextCodeFormat(GM_MERCENARY_TEXT_OCCUPIED, TEXT_PARAM_STR1, r.look.name, TEXT_PARAM_END));
        FrameShow(Child(r, GM_MERCENARY_CHILD_SPINNER), false);
        FrameShow(Child(r, GM_MERCENARY_CHILD_COST), false);
        FrameEnable(Child(r, GM_MERCENARY_CHILD_RANDOM), false);
        FrameEnable(Child(r, GM_MERCENARY_CHILD_APPLY), owned);
        return;
    }
    // Searched afresh on each selection of an empty slot, so a look just given or cleared is taken
    // into account.
    const bool free = !OwnLookTaken();
    CtlTextMlSetCodedText(info, TextCode(free ? GM_MERCENARY_TEXT_FREE : GM_MERCENARY_TEXT_TAKEN));
    FrameShow(Child(r, GM_MERCENARY_CHILD_SPINNER), free);
    FrameShow(Child(r, GM_MERCENARY_CHILD_COST), free);
    // An account without slots is shown the first one but may not fill it.
    FrameEnable(Child(r, GM_MERCENARY_CHILD_RANDOM), free && owned);
    FrameEnable(Child(r, GM_MERCENARY_CHILD_APPLY), false);
}

// Run after a change has been sent. The change is already recorded locally, so Select reads the
// new look and sets texts and buttons to match without waiting for the server.
void Refresh(Roster& r) {
    FrameSendMsg(Child(r, GM_MERCENARY_CHILD_PREVIEW), GM_MERCENARY_PREVIEW_MSG_SLOT, (void*)(uintptr_t)r.selected,
                 nullptr);
    FrameSendMsg(Child(r, GM_MERCENARY_CHILD_PICKER), GM_MERCENARY_PICKER_MSG_REFRESH, (void*)(uintptr_t)r.selected,
                 nullptr);
    Select(r, r.selected);
}

void Confirm(Roster& r) {
    // One dialog at a time, and none for an empty slot, which has nothing to clear.
    if (Child(r, GM_MERCENARY_CHILD_CONFIRM) || !r.look.appearance) return;
    const char16_t* name = r.look.name;
    const uint32_t dialog =
        FrameCreate(r.frame, UI_CH_DIALOG_STYLE, GM_MERCENARY_CHILD_CONFIRM, UiChDeleteProc, (void*)name, nullptr);
    FramePushClass(dialog, UiCtlDlgProc, 0);
    // The text child exists only once the dialog has been created, so the mercenary wording is set
    // afterwards, with the name as a literal parameter.
    CtlTextSetCodedText(FrameGetChild(dialog, UI_CH_DELETE_TEXT),
                        TextCodeFormat(GM_MERCENARY_TEXT_CONFIRM, TEXT_PARAM_STR1, name, TEXT_PARAM_END));
}

// The order matters: the children must exist before the form is applied and messages are sent to
// them, and slotCount must be known before Select, which limits the slot by it.
void Create(Roster& r) {
    const uint32_t f = r.frame;
    FrameCreate(f, BUTTON_STYLE, GM_MERCENARY_CHILD_APPLY, UiCtlBtnProc, (void*)TextCode(TEXT_APPLY), u"Apply");
    FrameCreate(f, BUTTON_STYLE, GM_MERCENARY_CHILD_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL), u"Cancel");
    const uint32_t spinner =
        FrameCreate(f, SPINNER_STYLE, GM_MERCENARY_CHILD_SPINNER, UiCtlScrollProc, nullptr, u"SpinnerChatter");
    // The window never reads the spinner's position. It follows the line up and down
    // notifications, so this range need not match the number of chatters.
    CtlScrollSetRange(spinner, 0, SPINNER_MAX);
    FrameCreate(f, BUTTON_STYLE, GM_MERCENARY_CHILD_RANDOM, UiCtlBtnProc, (void*)TextCode(TEXT_RANDOM), u"Random");
    FrameCreate(f, PREVIEW_STYLE, GM_MERCENARY_CHILD_PREVIEW, GmMercenaryPreviewProc, nullptr, u"Preview");
    FrameCreate(f, 0, GM_MERCENARY_CHILD_INFO, CtlTextMlProc, nullptr, u"InfoText");
    FrameCreate(f, 0, GM_MERCENARY_CHILD_COST, CtlTextMlProc, nullptr, u"CostText");
    FrameCreate(f, 0, GM_MERCENARY_CHILD_PICKER, GmMercenaryPickerProc, nullptr, u"RosterPicker");
    FrameApplyForm(f, u"GmView-MercenaryRoster");
    r.slotCount = GmMercenarySlotCount();
    FrameSendMsg(Child(r, GM_MERCENARY_CHILD_PICKER), GM_MERCENARY_PICKER_MSG_SET_COUNT, (void*)(uintptr_t)r.slotCount,
                 nullptr);
    Select(r, 0);
    SetChatter(r, 0);
    FrameSendMsg(Child(r, GM_MERCENARY_CHILD_PICKER), GM_MERCENARY_PICKER_MSG_REFRESH, nullptr, nullptr);
}

// Sorts by the child that speaks and then by its notification id, as the same number can mean
// different things from different children.
void Notify(Roster& r, const FrameNotifyMsg* n) {
    switch (n->childCode) {
        case GM_MERCENARY_CHILD_APPLY:
            if (n->notifyId == NOTIFY_CLICK) Confirm(r);
            return;
        case GM_MERCENARY_CHILD_CANCEL:
            // Destroying the window leads to FRAME_MSG_DESTROY, where r is deleted, so nothing may
            // touch r after this call.
            if (n->notifyId == NOTIFY_CLICK) FrameDestroy(r.frame);
            return;
        case GM_MERCENARY_CHILD_RANDOM:
            // The button is enabled only for an owned empty slot; a click that arrives otherwise
            // (the slot filled meanwhile) changes nothing.
            if (n->notifyId != NOTIFY_CLICK || r.look.appearance || r.selected >= r.slotCount) return;
            // The chatter goes out as its index, not as the text id shown in the window, and the
            // slot as its hero id.
            IGmMercenary::SendSet(Hero(r.selected), r.chatter);
            Refresh(r);
            return;
        case GM_MERCENARY_CHILD_SPINNER:
            if (n->notifyId == SPINNER_UP) SetChatter(r, 1);
            else if (n->notifyId == SPINNER_DOWN) SetChatter(r, -1);
            return;
        case GM_MERCENARY_CHILD_PICKER:
            // The index travels in the pointer value itself; p1 is not an address here, unlike the
            // confirmation below, where it points to the typed name.
            if (n->notifyId == GM_MERCENARY_NOTIFY_CLICK) Select(r, (uint32_t)(uintptr_t)n->p1);
            return;
        case GM_MERCENARY_CHILD_CONFIRM:
            // The name confirmed must still be the chosen slot's: another slot may have been
            // chosen while the dialog was open.
            if (n->notifyId != UI_CH_DIALOG_NOTIFY_DONE || !r.look.appearance || !n->p1 ||
                StrCmp((const char16_t*)n->p1, r.look.name)) {
                return;
            }
            IGmMercenary::SendClear(Hero(r.selected));
            Refresh(r);
            return;
        default: return;
    }
}

}  // namespace

uint32_t GmMercenarySlotCount() {
    // Summed in 64 bits so that three large 32-bit totals cannot wrap before the cap. Totals of 4,
    // 3 and 2 give 9, which is cut to 8.
    uint64_t total = 0;
    for (uint32_t feature : GM_MERCENARY_FEATURES) total += AcctCliFeatureGetTotal(feature);
    return (uint32_t)std::min<uint64_t>(total, CHAR_MERCENARY_HEROES);
}

uint32_t GmMercenaryChatterStep(uint32_t chatter, int32_t d) {
    // Widened and signed, so stepping down from 0 gives -1 instead of a huge unsigned number. From
    // 13 a step of 1 reaches 14 and returns 0; from 0 a step of -1 returns 13. Overshoot is not
    // carried on: 12 and a step of 5 also give 0.
    const int64_t next = (int64_t)chatter + d;
    if (next < 0) return GM_MERCENARY_CHATTERS - 1;
    if (next >= GM_MERCENARY_CHATTERS) return 0;
    return (uint32_t)next;
}

uint32_t GmMercenaryChatterText(uint32_t chatter) {
    // Guards the table read below against an index past its end.
    ASSERT_TEXT(chatter < GM_MERCENARY_CHATTERS, "chatter < arrsize(s_chatterText)");
    return CHATTER_TEXTS[chatter];
}

void GmMercenaryRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Roster* r = GetRoster(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            // The frame must offer a param word, and it must still be empty, or an earlier roster
            // would be lost.
            ASSERT_TEXT(hdr->param && !r, "!*hdr.param");
            r = new Roster{hdr->frameId};
            *hdr->param = (uintptr_t)r;
            Create(*r);
            break;
        case FRAME_MSG_DESTROY:
            delete r;
            // Cleared so that a message arriving after the deletion finds no roster instead of a
            // dangling pointer.
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_NOTIFY:
            if (r && p1) {
                Notify(*r, (const FrameNotifyMsg*)p1);
                // Notifications end here and skip FrameDefProc. They also return without using r
                // again, which Cancel needs, while creation and destruction go on to the default
                // handling.
                return;
            }
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
