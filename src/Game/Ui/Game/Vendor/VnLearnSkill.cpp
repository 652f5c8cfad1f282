// The skill trainer page.
#include "Game/Ui/Game/Vendor/VnLearnSkill.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Game/Vendor/VnBuy.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "Game/Ui/Game/Vendor/VnUnlockSkill.h"

namespace {

constexpr uint32_t BUTTON_STYLE = 0x440000;
constexpr uint32_t TEXT_ACCEPT = 1039, TEXT_CANCEL = 967, TEXT_COST = 1047, TEXT_HEADER_ONE = 58901,
                   TEXT_HEADER_TWO = 58900;
constexpr uint32_t TEXT_LITERAL = 8, TEXT_SEPARATOR = 9, TEXT_SKILL_POINTS = 2507;
constexpr uint32_t COST_COLOR = 0xFFF0F0F0;
constexpr uint32_t LIST_FILTER = (uint32_t)-3, LIST_PREF_TYPE = 3;
constexpr uint32_t LIST_MSG_SET_FILTER = 93;
// Highest index Price passes to ReadSkillPrice. The 21st skill bought and every later one cost the
// same.
constexpr uint32_t PRICE_INDEX_MAX = 20;
// Base of the dialogue choice that asks for a skill. The skill id fills the low 24 bits, so skill
// 0x123 is sent as 0x0A000123.
constexpr uint32_t CHOICE_LEARN = 0x0A000000;
constexpr uint32_t SKILL_NO_ANNOUNCE = 3;
// Fill never marks a skill with SKILLFLAG_RELEARN as known, so having it already does not block
// Accept. SKILLFLAG_PVP_VERSION tells which side of a linkedSkill pair a row is on, because the
// link alone does not show its direction.
constexpr uint32_t SKILLFLAG_RELEARN = 0x10, SKILLFLAG_PVP_VERSION = 0x400000;
// Tests bit 1 of an entry's flags. Known (3) and known with the offer's flag (7) have it, and the
// offer's flag alone (4) does not.
constexpr uint32_t KNOWN_BIT = 0x2;

// Used for the list child when VnGetSkillListProc returns null, so the child code still names a
// frame and the form and later sends have something to address.
void NoListProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

// Both tags hang on the same condition, so the colour markup is closed whenever it was opened.
void AppendWarning(Array<char16_t>* text, const char16_t* coded, bool warn) {
    if (warn) TextAppendFormat(text, TEXT_LITERAL, TEXT_PARAM_STR1, u"<c=@Warning>", TEXT_PARAM_END);
    TextAppendCoded(text, coded);
    if (warn) TextAppendFormat(text, TEXT_LITERAL, TEXT_PARAM_STR1, u"</c>", TEXT_PARAM_END);
}

// A skill id from the server, checked before the skill table reads it.
bool ValidSkill(uint32_t skillId) {
    // Zero means no skill, and SKILLS is an exclusive bound. Callers skip a rejected id and carry
    // on with the rest.
    if (skillId && skillId < SKILLS) return true;
    LogMsg(LOG_ERROR, u"VnLearnSkill: skill %u from the server; left out", skillId);
    return false;
}

// What the list shows of a skill: its PvP version in a PvP map, where it has one.
uint32_t Shown(uint32_t skillId, bool pvp) {
    if (!pvp) return skillId;
    const ConstSkill* row = ConstSkillGet(skillId);
    // A linkedSkill of SKILLS or more means there is no counterpart. A row that is already the PvP
    // version is returned unchanged, since following its link would lead back to the normal skill.
    return row->linkedSkill < SKILLS && !(row->flags & SKILLFLAG_PVP_VERSION) ? row->linkedSkill : skillId;
}

// What a learn asks for: the normal skill of a PvP version.
uint32_t Requested(uint32_t skillId) {
    // The row is read without a range check here, so the id has to be below SKILLS already. Learn
    // tests that before it calls.
    const ConstSkill* row = ConstSkillGet(skillId);
    return row->linkedSkill < SKILLS && (row->flags & SKILLFLAG_PVP_VERSION) ? row->linkedSkill : skillId;
}

// Fills the skill list from the offer once, then keeps the Accept button and the cost text in step
// with the selection, the gold and the skill points. A click on Accept sends a dialogue choice and
// stores the requested skill in m_pending, which blocks further learning. Either the skill-added
// message for that same skill or a failed learn transaction clears it. The list frame holds the
// entries and the selection, and the page asks it each time instead of keeping a copy.
class CVnLearnSkill {
public:
    // The offer is borrowed, not copied. Create has to run while the notification that carries it
    // is still alive.
    CVnLearnSkill(uint32_t frameId, const CharCliNoteCombat* offer) : m_frameId(frameId), m_offer(offer) {
        ASSERT_TEXT(offer && offer->kind == CHAR_TRANSACTION_LEARN_SKILL,
                    "createParam.service == CHAR_TRANSACTION_LEARN_SKILL");
    }

    void Create() {
        const uint32_t f = m_frameId;
        FrameCreate(f, BUTTON_STYLE, VN_LEARN_CHILD_ACCEPT, UiCtlBtnProc, (void*)TextCode(TEXT_ACCEPT), u"BtnAccept");
        FrameCreate(f, BUTTON_STYLE, VN_LEARN_CHILD_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL), u"BtnCancel");
        const FrameProc listProc = VnGetSkillListProc();
        const uint32_t list =
            FrameCreate(f, 0, VN_LEARN_CHILD_LIST, listProc ? listProc : NoListProc, nullptr, u"ListStock");
        FrameSendMsg(list, LIST_MSG_SET_FILTER, (void*)(uintptr_t)LIST_FILTER, nullptr);
        FrameSendMsg(list, VN_SKILL_LIST_MSG_SET_USER, (void*)(uintptr_t)IVnReads::ReadControlledAgent(), nullptr);
        FrameSendMsg(list, VN_SKILL_LIST_MSG_SET_PREF_TYPE, (void*)(uintptr_t)LIST_PREF_TYPE, nullptr);
        const uint32_t cost = FrameCreate(f, 0, VN_LEARN_CHILD_COST, CtlTextMlProc, nullptr, u"TxtCost");
        const uint32_t color = COST_COLOR;
        FrameSendMsg(cost, CTL_TEXTML_MSG_SET_COLOR, (void*)&color, nullptr);
        // Fill reads m_offer, so it has to come before the pointer is cleared below. UpdateCost
        // follows because it asks the list for its selection, and both need the children created
        // above.
        Fill();
        UpdateCost();
        Header();
        for (uint32_t msg : {UI_MSG_AGENT_PROFESSIONS, UI_MSG_VENDOR_SKILL_ADDED, UI_MSG_CHAR_STAT_CHANGED,
                             UI_MSG_VENDOR_TRANSACTION_FAILED, UI_MSG_VENDOR_GOLD_CHANGED})
            FrameSubscribeMsg(f, msg);
        FrameApplyForm(f, u"VnLearnSkill");
        m_offer = nullptr;  // the offer lives no longer than its notification
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        const uint32_t* words = (const uint32_t*)p1;
        switch (hdr->msgId) {
            case FRAME_MSG_NOTIFY:
                if (p1) OnNotify(*(const FrameNotifyMsg*)p1);
                return;
            case UI_MSG_AGENT_PROFESSIONS:
                // The entries and the header are built once, in Create, from the professions held
                // at that time. A change for the controlled agent closes the page instead of
                // rebuilding it, and other agents' changes are ignored.
                if (words && words[0] == IVnReads::ReadControlledAgent())
                    FrameNotifyParent(m_frameId, VN_PAGE_NOTIFY_CLOSE, nullptr, nullptr);
                return;
            case UI_MSG_VENDOR_SKILL_ADDED:
                if (words) OnAdded(words[0]);
                return;
            case UI_MSG_CHAR_STAT_CHANGED:
                // Here p1 is the stat number itself and not a pointer, so words must not be read
                // in this case.
                if ((uint32_t)(uintptr_t)p1 == IVnReads::VN_STAT_SKILL_POINTS) UpdateCost();
                return;
            case UI_MSG_VENDOR_GOLD_CHANGED: UpdateCost(); return;
            case UI_MSG_VENDOR_TRANSACTION_FAILED:
                if (!words || words[0] != CHAR_TRANSACTION_LEARN_SKILL) return;
                // m_pending has to be zero before UpdateCost runs, or Accept would stay disabled
                // and the player could not try again.
                if (m_pending) {
                    m_pending = 0;
                    UpdateCost();
                }
                VnShowTransactionError(m_frameId, VN_LEARN_CHILD_ERROR, p1);
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    uint32_t List() const { return Child(VN_LEARN_CHILD_LIST); }

    void Fill() {
        const bool pvp = IVnReads::ReadPvpContext();
        // The list is flat, two words for each skill: with words[0] = 3 the loop reads indices 0
        // to 5. A null list adds nothing.
        const uint32_t* pairs = (const uint32_t*)m_offer->list;
        for (uint32_t i = 0; pairs && i < m_offer->words[0]; ++i) {
            const uint32_t skill = pairs[2 * i], flag = pairs[2 * i + 1];
            if (!ValidSkill(skill)) continue;
            // The two values share no bits, so adding them gives 0, 3, 4 or 7 and each can still
            // be tested alone. Knowledge is looked up under the offered id, before Shown may swap
            // it for the PvP version.
            uint32_t flags = flag ? VN_LEARN_ENTRY_FLAGGED : 0;
            if (!(ConstSkillGet(skill)->flags & SKILLFLAG_RELEARN) && IVnReads::ReadSkillKnown(skill))
                flags += VN_LEARN_ENTRY_KNOWN;
            const VnSkillEntry entry = {Shown(skill, pvp), flags};
            FrameSendMsg(List(), VN_SKILL_LIST_MSG_ADD, (void*)&entry, nullptr);
        }
    }

    void Header() {
        const uint32_t primary = IVnReads::ReadPrimaryProfession(), secondary = IVnReads::ReadSecondaryProfession();
        // Without a valid primary profession no header is sent. An invalid or absent secondary one
        // only selects the one-name text.
        if (!primary || primary >= CHAR_PROFESSIONS) return;
        Array<char16_t> first, second;
        TextCodeToBuffer(&first, ConstCharGetProfessionName(primary));
        const char16_t* header;
        if (secondary && secondary < CHAR_PROFESSIONS) {
            TextCodeToBuffer(&second, ConstCharGetProfessionName(secondary));
            header = TextCodeFormat(TEXT_HEADER_TWO, TEXT_PARAM_CODED1, first.Ptr(), TEXT_PARAM_CODED2, second.Ptr(),
                                    TEXT_PARAM_END);
        } else {
            header = TextCodeFormat(TEXT_HEADER_ONE, TEXT_PARAM_CODED1, first.Ptr(), TEXT_PARAM_END);
        }
        FrameSendMsg(List(), VN_SKILL_LIST_MSG_SET_HEADER, (void*)header, nullptr);
    }

    VnSkillEntry Selection() const {
        // The entry starts zeroed, so a list that writes no answer yields skillId 0, which
        // UpdateCost and Learn both take as nothing selected.
        VnSkillEntry entry = {};
        FrameSendMsg(List(), VN_SKILL_LIST_MSG_GET_SELECTION, nullptr, &entry);
        return entry;
    }

    uint32_t Price() const {
        const uint32_t earned = IVnReads::ReadStat(IVnReads::VN_STAT_SKILL_POINTS_EARNED);
        const uint32_t unspent = IVnReads::ReadStat(IVnReads::VN_STAT_SKILL_POINTS);
        // Points earned minus points unspent gives the number of skills bought so far. With 12
        // earned and 5 unspent the index is 7, and with 30 and 5 it is 25, capped to 20. The
        // comparison keeps the unsigned subtraction from wrapping when unspent is the larger.
        const uint32_t bought = earned > unspent ? earned - unspent : 0;
        return IVnReads::ReadSkillPrice(bought < PRICE_INDEX_MAX ? bought : PRICE_INDEX_MAX);
    }

    void UpdateCost() {
        const VnSkillEntry selection = Selection();
        const uint32_t price = Price();
        // Accept needs a selection not yet known, no learn under way, enough gold and at least one
        // skill point. Each handler that changes one of these calls this method again.
        const bool enable = selection.skillId && !m_pending && !(selection.flags & KNOWN_BIT) &&
                            IVnReads::ReadGold() >= price && IVnReads::ReadStat(IVnReads::VN_STAT_SKILL_POINTS);
        FrameEnable(Child(VN_LEARN_CHILD_ACCEPT), enable);
        Array<char16_t> cost;
        // A learn costs one skill point besides the gold. The returned affordability is not used,
        // because the button state above also depends on the selection and the pending learn.
        VnAppendCostText(&cost, price, 1, true);
        CtlTextMlSetCodedText(Child(VN_LEARN_CHILD_COST),
                              TextCodeFormat(TEXT_COST, TEXT_PARAM_CODED1, cost.Ptr(), TEXT_PARAM_END));
    }

    void Learn() {
        const VnSkillEntry selection = Selection();
        // The range test protects the table read in Requested. The pending test keeps a second
        // click from sending another choice before the first is answered.
        if (m_pending || !selection.skillId || selection.skillId >= SKILLS) return;
        const uint32_t skill = Requested(selection.skillId);
        // The mask keeps the id out of the top byte, which marks the choice as a learn.
        IVnReads::SendDialogChoice(CHOICE_LEARN + (skill & 0xFFFFFF));
        // This stores the requested id and not the shown one, because OnAdded compares it with the
        // id the server reports. In a PvP map the two can differ.
        m_pending = skill;
        FrameEnable(Child(VN_LEARN_CHILD_ACCEPT), false);
    }

    void OnAdded(uint32_t skillId) {
        if (skillId == SKILL_NO_ANNOUNCE || !ValidSkill(skillId)) return;
        const uint32_t shown = Shown(skillId, IVnReads::ReadPvpContext());
        uint32_t copies = 0;
        FrameSendMsg(List(), VN_SKILL_LIST_MSG_GET_COPY_COUNT, (void*)(uintptr_t)shown, &copies);
        // The page changes an entry's flags by removing it and adding it again. The new entry
        // carries only the known flags, and a skill the trainer does not list is not added.
        if (copies) {
            const VnSkillEntry old = {shown, 0};
            FrameSendMsg(List(), VN_SKILL_LIST_MSG_REMOVE, (void*)&old, nullptr);
            const VnSkillEntry known = {shown, VN_LEARN_ENTRY_KNOWN};
            FrameSendMsg(List(), VN_SKILL_LIST_MSG_ADD, (void*)&known, nullptr);
        }
        // A skill gained in some other way leaves the pending learn alone and plays no sound.
        if (skillId == m_pending) {
            m_pending = 0;
            IVnReads::PlaySound(IVnReads::VN_SOUND_DONE);
        }
        // This runs for unlisted skills too, since a cleared m_pending affects the button whether
        // or not an entry was replaced.
        UpdateCost();
    }

    void OnNotify(const FrameNotifyMsg& n) {
        if (n.childCode == VN_LEARN_CHILD_ACCEPT && n.notifyId == CTL_BTN_NOTIFY_CLICK) Learn();
        else if (n.childCode == VN_LEARN_CHILD_CANCEL && n.notifyId == CTL_BTN_NOTIFY_CLICK)
            FrameNotifyParent(m_frameId, VN_PAGE_NOTIFY_CLOSE, nullptr, nullptr);
        else if (n.childCode == VN_LEARN_CHILD_LIST && n.notifyId == VN_SKILL_LIST_NOTIFY_SELECTED) UpdateCost();
    }

    uint32_t m_frameId;
    // Null once Create has finished, so no message handler may read it.
    const CharCliNoteCombat* m_offer;
    uint32_t m_pending = 0;  // the skill a learn was sent for
};

}  // namespace

// With skillPoints 0 both the points and the separator are left out. With warn false nothing is
// coloured and the result is true whatever the character owns. With warn set, 0 points held, 1
// needed and enough gold, only the points are coloured and the result is false.
bool VnAppendCostText(Array<char16_t>* text, uint32_t gold, uint32_t skillPoints, bool warn) {
    bool affordable = true;
    if (skillPoints) {
        const bool short_ = warn && IVnReads::ReadStat(IVnReads::VN_STAT_SKILL_POINTS) < skillPoints;
        Array<char16_t> points;
        TextAppendFormat(&points, TEXT_SKILL_POINTS, TEXT_PARAM_NUM1, skillPoints, TEXT_PARAM_END);
        AppendWarning(text, points.Ptr(), short_);
        TextAppend(text, TEXT_SEPARATOR);
        affordable = !short_;
    }
    const bool poor = warn && IVnReads::ReadGold() < gold;
    Array<char16_t> amount;
    // The gold text is copied into a buffer of its own, so it stays intact while AppendWarning
    // builds more text around it.
    VnCopyCodedText(&amount, IVnReads::ReadGoldText(gold));
    AppendWarning(text, amount.Ptr(), poor);
    return affordable && !poor;
}

void VnLearnSkillProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The frame's parameter slot owns the page. It is null before FRAME_MSG_CREATE and again after
    // FRAME_MSG_DESTROY, and messages that arrive then go to the default handling.
    CVnLearnSkill* page = hdr->param ? (CVnLearnSkill*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(!page, "!*hdr.param");
            // p1 is the address of the create parameter, hence the extra dereference. A null offer
            // fails the constructor's assertion.
            page = new CVnLearnSkill(hdr->frameId, p1 ? *(const CharCliNoteCombat* const*)p1 : nullptr);
            *hdr->param = (uintptr_t)page;
            // The page is stored in the slot before Create runs, so a message reaching this frame
            // while its children are being built finds it.
            page->Create();
            break;
        case FRAME_MSG_DESTROY:
            delete page;
            if (hdr->param) *hdr->param = 0;
            break;
        default:
            if (page) {
                page->Msg(hdr, p1, p2);
                return;
            }
            break;
    }
    FrameDefProc(hdr, p1, p2);
}

// Fill takes words[0] as a count and list as pairs, which holds only for this form. The page's
// constructor asserts the kind but not the form, so this test is what tells the forms apart. The
// record must not be null.
bool VnLearnSkillOfferValid(const void* record) {
    const CharCliNoteCombat* offer = (const CharCliNoteCombat*)record;
    if (offer->form == CHAR_COMBAT_FORM_PAIRS) return true;
    // Messages 0xC5, 0xC7 and 0xCA may carry kind 10 too, but their words are no skill pairs.
    LogMsg(LOG_ERROR, u"VnLearnSkill: a kind %u offer without skill pairs (words %u, %u); dropped", offer->kind,
           offer->words[0], offer->words[1]);
    return false;
}
