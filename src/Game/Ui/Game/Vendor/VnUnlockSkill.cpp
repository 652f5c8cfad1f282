// The skill unlock page: the profession buttons, the list of the chosen profession, the price
// of the selection and the unlock's round trip.
#include "Game/Ui/Game/Vendor/VnUnlockSkill.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlInstance.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Game/Vendor/VnProfessionButton.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnRewardPoints.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"

namespace {

constexpr uint32_t BUTTON_STYLE = 0x40100, LIST_STYLE = 0x100, HELP_STYLE = 0x100;
constexpr uint32_t POINTS_STYLE = 0x2100, PRICE_STYLE = 0x1100;
constexpr uint32_t PROFESSION_STYLE = 0x80100, PROFESSION_GROUP_STYLE = 0x180100;
constexpr uint32_t TEXT_UNLOCK = 1078, TEXT_LEAVE = 967, TEXT_HELP = 1079, TEXT_HEADER = 58902;
constexpr uint32_t LIST_DISPLAY_MODE = 4;
constexpr uint32_t PRICE_ELITE = 3000, PRICE_NORMAL = 1000, KIND_ELITE = 3, KIND_NORMAL = 2;
// Both choices have the same base and differ in where the value sits: a profession in bits 16 to
// 23, a skill in the low 16 bits.
constexpr uint32_t CHOICE_PROFESSION = 0x10000000, CHOICE_UNLOCK = 0x10000000;

// By child code 8 to 17.
constexpr uint32_t PROFESSION_OF_CHILD[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 9};

// Read when a page is created; a page already open keeps the list it was made with.
FrameProc s_skillListProc = nullptr;

// Stands in when no list procedure is set, so the list child still exists. Its questions go
// unanswered, the zeroed results read as no selection, and the unlock button stays disabled.
void NoListProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

// Choosing a profession empties the list and asks the server, whose answer fills it. A selection
// sets the price, and the price decides whether the unlock button is enabled. An unlock sets the
// pending flag, which holds the button disabled until a result arrives. Most changes end in
// RefreshUnlock, which works the button's state out afresh from the list, the price and the flag.
class CVnUnlockSkill {
public:
    CVnUnlockSkill(uint32_t frameId, void* createParam) : m_frameId(frameId) {
        const VnServiceRecord* record = (const VnServiceRecord*)createParam;
        ASSERT_TEXT(record && record->kind == CHAR_TRANSACTION_UNLOCK_SKILL,
                    "CHAR_TRANSACTION_UNLOCK_SKILL == createParam.service");
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_CREATE: Create(); break;
            case FRAME_MSG_NOTIFY:
                if (p1) OnNotify(*(const FrameNotifyMsg*)p1);
                return;
            case UI_MSG_CHAR_STAT_CHANGED:
                // A change in points can make the selected skill affordable or too dear; other
                // stats do not matter to the button.
                if ((uint32_t)(uintptr_t)p1 == IVnReads::VN_STAT_UNLOCK_POINTS) RefreshUnlock();
                return;
            case UI_MSG_VENDOR_SKILL_LISTS: OnLists((const CharCliNoteValueLists*)p1); return;
            case UI_MSG_VENDOR_SKILL_UNLOCKED:
                if (p1) OnUnlocked(*(const uint32_t*)p1);
                return;
            case UI_MSG_VENDOR_TRANSACTION_FAILED:
                // VnTakeResult gets the pending flag's address and says whether the result is this
                // page's. RefreshUnlock has to come after it, since a flag still set would keep
                // the button disabled.
                if (!VnTakeResult(p1, CHAR_TRANSACTION_UNLOCK_SKILL, &m_transactionPending)) return;
                VnShowTransactionError(m_frameId, VN_UNLOCK_CHILD_ERROR, p1);
                RefreshUnlock();
                return;
            case UI_MSG_VENDOR_TRANSACTION_DONE:
                if (!VnTakeResult(p1, CHAR_TRANSACTION_UNLOCK_SKILL, &m_transactionPending)) return;
                IVnReads::PlaySound(IVnReads::VN_SOUND_DONE);
                RefreshUnlock();
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    uint32_t List() const { return Child(VN_UNLOCK_CHILD_LIST); }

    void Create() {
        FrameCreate(m_frameId, BUTTON_STYLE, VN_UNLOCK_CHILD_UNLOCK, UiCtlBtnProc, (void*)TextCode(TEXT_UNLOCK),
                    nullptr);
        FrameCreate(m_frameId, BUTTON_STYLE, VN_UNLOCK_CHILD_LEAVE, UiCtlBtnProc, (void*)TextCode(TEXT_LEAVE), nullptr);
        const uint32_t list = FrameCreate(m_frameId, LIST_STYLE, VN_UNLOCK_CHILD_LIST,
                                          s_skillListProc ? s_skillListProc : NoListProc, nullptr, nullptr);
        // The user and the display mode are set while the list is still empty, before any skill is
        // added.
        FrameSendMsg(list, VN_SKILL_LIST_MSG_SET_USER, (void*)(uintptr_t)IVnReads::ReadControlledAgent(), nullptr);
        FrameSendMsg(list, VN_SKILL_LIST_MSG_SET_PREF_TYPE, (void*)(uintptr_t)LIST_DISPLAY_MODE, nullptr);
        FrameCreate(m_frameId, POINTS_STYLE, VN_UNLOCK_CHILD_POINTS, VnRewardPointsProc, nullptr, nullptr);
        const uint32_t price =
            FrameCreate(m_frameId, PRICE_STYLE, VN_UNLOCK_CHILD_PRICE, VnRewardPointsProc, nullptr, nullptr);
        // Hidden until an unlockable skill is selected; ShowPrice switches it.
        FrameShow(price, false);
        FrameCreate(m_frameId, HELP_STYLE, VN_UNLOCK_CHILD_HELP, CtlTextMlProc, (void*)TextCode(TEXT_HELP), nullptr);
        // The buttons are created from the last code down to the first. The decrement sits in the
        // condition so that the unsigned counter is compared before it drops: the body runs with
        // 17 first and 8 last.
        for (uint32_t code = VN_UNLOCK_CHILD_PROFESSION_LAST + 1; code-- > VN_UNLOCK_CHILD_PROFESSION_FIRST;) {
            // The last code is created first, and it alone gets the group style.
            const uint32_t style = code == VN_UNLOCK_CHILD_PROFESSION_LAST ? PROFESSION_GROUP_STYLE : PROFESSION_STYLE;
            const uint32_t button = FrameCreate(m_frameId, style, code, VnProfessionButtonProc, nullptr, nullptr);
            // The table is not in numeric order at its end: child 16 is profession 10 and child 17
            // is profession 9.
            const uint32_t profession = PROFESSION_OF_CHILD[code - VN_UNLOCK_CHILD_PROFESSION_FIRST];
            FrameSendMsg(button, VN_PROFESSION_BUTTON_MSG_SET, (void*)(uintptr_t)profession, nullptr);
        }
        // The player's own profession starts checked; without one (0, or 11 for none) no button is.
        m_profession = IVnReads::ReadPrimaryProfession();
        for (uint32_t i = 0; i < sizeof(PROFESSION_OF_CHILD) / sizeof(PROFESSION_OF_CHILD[0]); ++i)
            if (PROFESSION_OF_CHILD[i] == m_profession)
                FrameSendMsg(Child(VN_UNLOCK_CHILD_PROFESSION_FIRST + i), CTL_BTN_MSG_SET_CHECKED, (void*)1, nullptr);
        // Nothing is selected yet, so this leaves the unlock button disabled.
        RefreshUnlock();
        Header();
        // The handlers send to the child frames, so the subscriptions come after all of them are
        // created.
        FrameSubscribeMsg(m_frameId, UI_MSG_CHAR_STAT_CHANGED);
        FrameSubscribeMsg(m_frameId, UI_MSG_VENDOR_TRANSACTION_FAILED);
        FrameSubscribeMsg(m_frameId, UI_MSG_VENDOR_SKILL_LISTS);
        FrameSubscribeMsg(m_frameId, UI_MSG_VENDOR_TRANSACTION_DONE);
        FrameSubscribeMsg(m_frameId, UI_MSG_VENDOR_SKILL_UNLOCKED);
    }

    // The list's header names the profession; a profession with no name (0, none) has none.
    void Header() {
        // The upper bound keeps the name lookup within the professions. On an early return the
        // list keeps the header it had.
        if (!m_profession || m_profession >= CHAR_PROFESSIONS) return;
        Array<char16_t> name;
        TextCodeToBuffer(&name, ConstCharGetProfessionName(m_profession));
        FrameSendMsg(List(), VN_SKILL_LIST_MSG_SET_HEADER,
                     (void*)TextCodeFormat(TEXT_HEADER, TEXT_PARAM_CODED1, name.Ptr(), TEXT_PARAM_END), nullptr);
    }

    // The entry starts zeroed, so a skillId of 0 means no selection, also when the list does not
    // answer.
    VnSkillEntry Selection() const {
        VnSkillEntry entry = {};
        FrameSendMsg(List(), VN_SKILL_LIST_MSG_GET_SELECTION, nullptr, &entry);
        return entry;
    }

    void RefreshUnlock() {
        const VnSkillEntry selection = Selection();
        uint32_t payable = 0;
        // The price child compares its own price with the points, so the price must be set before
        // this is asked. When the condition fails nothing is asked, and payable stays 0.
        if (!m_transactionPending && selection.skillId && !(selection.flags & 1))
            FrameSendMsg(Child(VN_UNLOCK_CHILD_PRICE), REWARD_POINTS_MSG_CAN_AFFORD, nullptr, &payable);
        FrameEnable(Child(VN_UNLOCK_CHILD_UNLOCK), payable != 0);
    }

    // Accepts null for no selection. The range check on the skill id comes before the price is
    // looked up, because that reads the skill table by id.
    void ShowPrice(const VnSkillEntry* entry) {
        const uint32_t price = Child(VN_UNLOCK_CHILD_PRICE);
        if (!entry || !entry->skillId || (entry->flags & 1) || entry->skillId >= SKILLS) {
            FrameSendMsg(price, REWARD_POINTS_MSG_SET_KIND, (void*)(uintptr_t)REWARD_POINTS_KIND_NONE, nullptr);
            FrameShow(price, false);
        } else {
            uint32_t kind = 0;
            const uint32_t points = VnUnlockSkillPrice(entry->skillId, &kind);
            FrameSendMsg(price, REWARD_POINTS_MSG_SET_KIND, (void*)(uintptr_t)kind, nullptr);
            FrameSendMsg(price, REWARD_POINTS_MSG_SET_PRICE, (void*)(uintptr_t)points, nullptr);
            FrameShow(price, true);
        }
        // Last, because the button depends on the price just set.
        RefreshUnlock();
    }

    void ChooseProfession(uint32_t button) {
        // The button writes its profession straight into m_profession, which the request and the
        // header below then use.
        FrameSendMsg(button, VN_PROFESSION_BUTTON_MSG_GET, nullptr, &m_profession);
        // The old profession's skills go at once, so none of them can be selected and unlocked
        // while the server's answer is on its way.
        FrameSendMsg(List(), VN_SKILL_LIST_MSG_CLEAR, nullptr, nullptr);
        ShowPrice(nullptr);
        // Profession 3 gives 0x10000000 | 3 << 16 = 0x10030000.
        IVnReads::SendDialogChoice(CHOICE_PROFESSION | (m_profession & 0xFF) << 16);
        Header();
    }

    void Unlock() {
        // The list may have changed under an enabled button (a new list from the server):
        // without a locked selection nothing is sent.
        const VnSkillEntry selection = Selection();
        if (m_transactionPending || !selection.skillId || selection.skillId >= SKILLS || (selection.flags & 1)) {
            RefreshUnlock();
            return;
        }
        // The list holds the ids as shown, so the selection is mapped back to the id the server
        // expects. Skill 5, if it has no link, is sent as 0x10000005.
        IVnReads::SendDialogChoice(CHOICE_UNLOCK + (VnUnlockSkillRequested(selection.skillId) & 0xFFFF));
        // From here until the result a second click sends nothing, and neither a new selection nor
        // a change in points can enable the button again.
        m_transactionPending = true;
        FrameEnable(Child(VN_UNLOCK_CHILD_UNLOCK), false);
    }

    void OnNotify(const FrameNotifyMsg& n) {
        if (n.childCode == VN_UNLOCK_CHILD_UNLOCK && n.notifyId == CTL_BTN_NOTIFY_CLICK) {
            Unlock();
        } else if (n.childCode == VN_UNLOCK_CHILD_LEAVE && n.notifyId == CTL_BTN_NOTIFY_CLICK) {
            FrameNotifyParent(m_frameId, VN_PAGE_NOTIFY_CLOSE, nullptr, nullptr);
        } else if (n.childCode == VN_UNLOCK_CHILD_LIST && n.notifyId == VN_SKILL_LIST_NOTIFY_SELECTED) {
            ShowPrice((const VnSkillEntry*)n.p1);
        } else if (n.childCode >= VN_UNLOCK_CHILD_PROFESSION_FIRST && n.childCode <= VN_UNLOCK_CHILD_PROFESSION_LAST &&
                   n.notifyId == CTL_BTN_NOTIFY_CHECKED) {
            // The notification's frame id is the button that became checked; its profession is
            // asked from it and not worked out from the child code.
            ChooseProfession(n.frameId);
        }
    }

    // Skill ids come from the server: one past the table is logged and left out.
    static bool Valid(uint32_t skillId) {
        // 0 is refused as well as ids past the end. Callers check this first because the mappings
        // below read the skill table without a check of their own.
        if (skillId && skillId < SKILLS) return true;
        LogMsg(LOG_ERROR, u"VnUnlockSkill: skill %u from the server; left out", skillId);
        return false;
    }

    void Add(uint32_t skillId, uint32_t flags) {
        // The list is keyed by the shown id, so the mapping is done here and callers pass the
        // server's id.
        const VnSkillEntry entry = {VnUnlockSkillShown(skillId), flags};
        FrameSendMsg(List(), VN_SKILL_LIST_MSG_ADD, (void*)&entry, nullptr);
    }

    // {kind, unlocked skills, locked skills}.
    void OnLists(const CharCliNoteValueLists* note) {
        if (!note || note->a != CHAR_TRANSACTION_UNLOCK_SKILL) return;
        // The answer replaces the whole list, so entries from an earlier answer are not doubled.
        FrameSendMsg(List(), VN_SKILL_LIST_MSG_CLEAR, nullptr, nullptr);
        for (uint32_t i = 0; i < note->lists.countA; ++i)
            if (Valid(note->lists.listA[i])) Add(note->lists.listA[i], VN_SKILL_ENTRY_UNLOCKED);
        for (uint32_t i = 0; i < note->lists.countB; ++i)
            if (Valid(note->lists.listB[i])) Add(note->lists.listB[i], VN_SKILL_ENTRY_LOCKED);
        // The new list may have lost the selection, so the button has to be worked out again.
        RefreshUnlock();
    }

    void OnUnlocked(uint32_t skillId) {
        if (!Valid(skillId)) return;
        const uint32_t shown = VnUnlockSkillShown(skillId);
        uint32_t copies = 0;
        FrameSendMsg(List(), VN_SKILL_LIST_MSG_GET_COPY_COUNT, (void*)(uintptr_t)shown, &copies);
        // No copy under the shown id means the current list does not have the skill, for instance
        // because another profession is chosen; then nothing is added.
        if (!copies) return;
        // The entry to remove is described by both id and flags, so it is the locked one that is
        // meant.
        const VnSkillEntry locked = {shown, VN_SKILL_ENTRY_LOCKED};
        FrameSendMsg(List(), VN_SKILL_LIST_MSG_REMOVE, (void*)&locked, nullptr);
        Add(skillId, VN_SKILL_ENTRY_UNLOCKED);
        RefreshUnlock();
    }

    uint32_t m_frameId;
    // Set when an unlock is sent; its address goes to VnTakeResult when a result arrives.
    bool m_transactionPending = false;
    uint32_t m_profession = 0;
};

}  // namespace

void VnSetSkillListProc(FrameProc proc) { s_skillListProc = proc; }

FrameProc VnGetSkillListProc() { return s_skillListProc; }

// If skill 100 links to 200 and 200 carries SKILLFLAG_LINKED and links back to 100, then 100 and
// 200 are both shown as 200. A linkedSkill of SKILLS or more means no link, and the id stays as it
// is. The id must be within the table.
uint32_t VnUnlockSkillShown(uint32_t skillId) {
    const ConstSkill* row = ConstSkillGet(skillId);
    return row->linkedSkill < SKILLS && !(row->flags & SKILLFLAG_LINKED) ? row->linkedSkill : skillId;
}

// The reverse of VnUnlockSkillShown, with the flag test turned round: in the same example 200 is
// requested as 100, and 100 stays 100.
uint32_t VnUnlockSkillRequested(uint32_t skillId) {
    const ConstSkill* row = ConstSkillGet(skillId);
    return row->linkedSkill < SKILLS && (row->flags & SKILLFLAG_LINKED) ? row->linkedSkill : skillId;
}

// The price depends on the elite flag alone: 3000 points of kind 3 for an elite skill, 1000 of
// kind 2 for any other. kind is written without a check, so it must not be null.
uint32_t VnUnlockSkillPrice(uint32_t skillId, uint32_t* kind) {
    const bool elite = (ConstSkillGet(skillId)->flags & SKILLFLAG_ELITE) != 0;
    *kind = elite ? KIND_ELITE : KIND_NORMAL;
    return elite ? PRICE_ELITE : PRICE_NORMAL;
}

void VnUnlockSkillProc(const FrameMsgHdr* hdr, void* p1, void* p2) { CtlInstance<CVnUnlockSkill>::Proc(hdr, p1, p2); }
