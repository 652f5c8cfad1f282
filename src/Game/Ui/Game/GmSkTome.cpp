/*
 * Offers the skills a tome can teach and sends the chosen one to the game together with the tome's
 * item id. Creation copies the create parameter into a heap record held in the frame's parameter
 * slot, builds and fills the child controls, and then subscribes to game messages. After that,
 * button clicks and selection changes come in as notifications, while game messages either close
 * the dialog or rebuild the list. The selection lives in the list control alone, so the code asks
 * the list for it whenever it is needed.
 */
#include <algorithm>
#include <iterator>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Game/GmCtlSkList.h"
#include "Game/Ui/Game/GmSkDlg.h"
#include "Game/Ui/Game/GmSkDlgReads.h"

// The tome dialog: the account's unlocked skills of the tome's profession and kind (elite or
// not), the ones the character knows greyed; the chosen one is what the tome teaches. The
// dialog goes away by itself once the tome or the profession it needs is gone.

namespace {

constexpr uint32_t TEXT_USE = 58763, TEXT_CANCEL = 24, TEXT_INTRO = 58764;
constexpr uint32_t TEXT_HEADER_ELITE = 58898, TEXT_HEADER_NORMAL = 58899;
constexpr uint32_t BUTTON_STYLE = 0x40100, TEXT_STYLE = 0x100;
constexpr uint32_t LIST_FILTER = (uint32_t)-3, LIST_PREF_TYPE = 2;
// The tag half of this pair is what UpdateUseButton tests. An entry that was only greyed would
// still enable the use button.
constexpr uint32_t KNOWN = GM_CTL_SK_LIST_ENTRY_FLAG_GREY | GM_CTL_SK_LIST_ENTRY_FLAG_TAG_A;
constexpr float BUTTON_MIN_WIDTH = 100.0f;
constexpr uint32_t PLACE_BUTTON = FRAME_PLACE_BOTTOM | FRAME_PLACE_RIGHT | FRAME_PLACE_CONSUME_WIDTH;
constexpr uint32_t PLACE_ROW = FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_CONSUME_HEIGHT;
constexpr uint32_t PLACE_FILL = FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT;

// Filled once at creation and passed on as const, so the tome cannot change while the dialog is
// open. The frame's parameter slot owns it. Any nonzero elite value counts as elite.
struct Tome {
    uint32_t frame;
    uint32_t m_tomeItemId;
    uint32_t m_tomeProfession;
    uint32_t elite;
};

uint32_t Child(uint32_t frame, uint32_t code) { return FrameGetChild(frame, code); }

GmCtlSkListEntryRec Selection(uint32_t frame) {
    // Starting from zeros makes skill 0 the answer when the list writes nothing back, and callers
    // read skill 0 as no selection.
    GmCtlSkListEntryRec rec = {0, 0};
    FrameSendMsg(Child(frame, GM_SK_TOME_CHILD_LIST), GM_CTL_SKILL_LIST_MSG_GET_SELECTION, nullptr, &rec);
    return rec;
}

// A skill the character knows already is no lesson.
void UpdateUseButton(uint32_t frame) {
    const GmCtlSkListEntryRec rec = Selection(frame);
    FrameEnable(Child(frame, GM_SK_TOME_CHILD_USE), rec.skillId && !(rec.flags & GM_CTL_SK_LIST_ENTRY_FLAG_TAG_A));
}

// Rebuilds the list from scratch, so it can serve any message that changes what is unlocked or
// known. The selection has to be read before the clear, which would lose it.
void Fill(const Tome& t) {
    const uint32_t list = Child(t.frame, GM_SK_TOME_CHILD_LIST);
    const uint32_t selected = Selection(t.frame).skillId;
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_CLEAR, nullptr, nullptr);
    // Skill 0 means no selection elsewhere in the dialog, so the walk starts at 1.
    for (uint32_t skill = 1; skill < SKILLS; ++skill) {
        const ConstSkill& row = *ConstSkillGet(skill);
        // Both sides are reduced to true or false before they are compared, because the masked
        // flag keeps its bit value and elite may be any nonzero number. With elite 1 and a skill
        // without the flag, false differs from true and the skill is skipped.
        if (row.profession != t.m_tomeProfession || ((row.flags & SKILLFLAG_ELITE) != 0) != (t.elite != 0)) continue;
        if (!IGmSkDlg::ReadSkillUnlocked(skill)) continue;
        const GmCtlSkListEntryRec rec = {skill, IGmSkDlg::ReadSkillKnown(skill) ? KNOWN : 0};
        FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_ADD, (void*)&rec, nullptr);
    }
    if (selected) FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SELECT, (void*)(uintptr_t)selected, nullptr);
    // The button follows what the list reports now, since the selected skill may have become known
    // or dropped out since the last fill.
    UpdateUseButton(t.frame);
}

// Fill comes last because it sends to the list and enables or disables the use button, so both
// must exist by then.
void Build(const Tome& t) {
    const uint32_t frame = t.frame;
    FrameCreate(frame, BUTTON_STYLE, GM_SK_TOME_CHILD_USE, UiCtlBtnProc, (void*)TextCode(TEXT_USE), nullptr);
    FrameCreate(frame, BUTTON_STYLE, GM_SK_TOME_CHILD_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL), nullptr);
    const uint32_t list = FrameCreate(frame, 0, GM_SK_TOME_CHILD_LIST, GmCtlSkListProc, nullptr, nullptr);
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_FILTER, (void*)(uintptr_t)LIST_FILTER, nullptr);
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_USER, (void*)(uintptr_t)IGmSkDlg::ReadControlledAgent(), nullptr);
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE, (void*)(uintptr_t)LIST_PREF_TYPE, nullptr);
    const char16_t* header = TextCodeFormat(t.elite ? TEXT_HEADER_ELITE : TEXT_HEADER_NORMAL, TEXT_PARAM_CODED1,
                                            TextCode(ConstCharGetProfessionName(t.m_tomeProfession)), TEXT_PARAM_END);
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_HEADER, (void*)header, nullptr);
    FrameCreate(frame, TEXT_STYLE, GM_SK_TOME_CHILD_TEXT, CtlTextMlProc, (void*)TextCode(TEXT_INTRO), nullptr);
    Fill(t);
}

void OnNotify(const Tome& t, const FrameNotifyMsg& n) {
    if (n.childCode == GM_SK_TOME_CHILD_USE && n.notifyId == CTL_BTN_NOTIFY_CLICK) {
        const GmCtlSkListEntryRec rec = Selection(t.frame);
        // The use button is disabled while nothing is selected, so a click with skill 0 means the
        // button and the list have got out of step.
        ASSERT_TEXT(rec.skillId, "selection.skillId");
        IGmSkDlg::SendUseTome(t.m_tomeItemId, rec.skillId);
        // Destroying the frame leads to the record behind t being deleted, so nothing may read t
        // after this.
        FrameDestroy(t.frame);
    } else if (n.childCode == GM_SK_TOME_CHILD_CANCEL && n.notifyId == CTL_BTN_NOTIFY_CLICK) {
        FrameDestroy(t.frame);
    } else if (n.childCode == GM_SK_TOME_CHILD_LIST && n.notifyId == GM_CTL_SKILL_LIST_NOTIFY_SELECTION) {
        UpdateUseButton(t.frame);
    }
}

void Layout(uint32_t frame, const FrameSizedMsg& m) {
    if (m.clientW <= 0.0f || m.clientH <= 0.0f) return;
    MathRect rect = {0.0f, 0.0f, m.clientW, m.clientH};
    // The buttons take their width from this copy. The full rectangle stays whole for the text and
    // the list, which lie above the button row and span the full width.
    MathRect row = rect;
    FrameMarginsParams cancel = {FrameMarginsParams::INPUT_MIN_WIDTH, BUTTON_MIN_WIDTH, 0, 0, 0, 0, 0};
    // Copied before the first placement, because FrameSetMargins also writes its result into the
    // parameters, and the heights are read from there below.
    FrameMarginsParams use = cancel;
    FrameSetMargins(Child(frame, GM_SK_TOME_CHILD_CANCEL), PLACE_BUTTON, &row, &cancel);
    FrameSetMargins(Child(frame, GM_SK_TOME_CHILD_USE), PLACE_BUTTON, &row, &use);
    // The taller button decides how much is cut from the bottom, so neither button overlaps the
    // list.
    FrameInsetMargins(std::max(cancel.h, use.h), FRAME_PLACE_BOTTOM, &rect);
    FrameSetMargins(Child(frame, GM_SK_TOME_CHILD_TEXT), PLACE_ROW, &rect, nullptr);
    // Leaves half a text line free above and below the list: with a font height of 16, that is 8
    // on each side.
    FrameInsetMargins(FrameGetFontHeight(frame) * 0.5f, FRAME_PLACE_TOP | FRAME_PLACE_BOTTOM, &rect);
    FrameSetMargins(Child(frame, GM_SK_TOME_CHILD_LIST), PLACE_FILL, &rect, nullptr);
}

void OnUiMsg(const Tome& t, uint32_t msg, const uint32_t* words) {
    switch (msg) {
        case UI_MSG_AGENT_PROFESSION_CHANGED:
            // The dialog stays open while either of the two professions in the message matches.
            // For tome profession 3, the pair 1 and 3 keeps it and the pair 1 and 5 closes it.
            // Changes to other agents are ignored.
            if (words && words[0] == IGmSkDlg::ReadControlledAgent() && words[1] != t.m_tomeProfession &&
                words[2] != t.m_tomeProfession)
                FrameDestroy(t.frame);
            break;
        case UI_MSG_ITEM_ICON_CHANGED:
            if (words && words[1] == t.m_tomeItemId) FrameDestroy(t.frame);
            break;
        // The other subscribed messages lead to a full refill whatever they carry, so their words
        // are not read and may be null.
        default: Fill(t); break;
    }
}

// Serves both as the list of subscriptions and as the filter for dispatch in GmSkTomeProc. A
// message added here without its own case in OnUiMsg refills the list.
constexpr uint32_t SUBSCRIBED[] = {UI_MSG_AGENT_PROFESSION_CHANGED,
                                   UI_MSG_SKILL_LEARNED,
                                   UI_MSG_SKILLS_RESET,
                                   UI_MSG_SKILL_REMOVED,
                                   UI_MSG_UNLOCK_OTHER,
                                   UI_MSG_UNLOCKS_RESET,
                                   UI_MSG_ITEM_ICON_CHANGED};

}  // namespace

void GmSkTomeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Tome* t = hdr->param ? (Tome*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(!t, "!*hdr.param");
            // The parameter is a pointer to a pointer. The fields are copied below, so the dialog
            // does not hold on to the caller's structure.
            const GmSkTomeCreate* create = p1 ? *(const GmSkTomeCreate* const*)p1 : nullptr;
            ASSERT_TEXT(create, "msg.createParam");
            ASSERT_TEXT(create->item, "m_tomeItemId");
            // The profession later selects the name shown in the list header, so an out-of-range
            // value is stopped here.
            ASSERT_TEXT(create->profession < CHAR_PROFESSIONS, "m_tomeProfession < CHAR_PROFESSIONS");
            t = new Tome{hdr->frameId, create->item, create->profession, create->elite};
            *hdr->param = (uintptr_t)t;
            // The record is already in the parameter slot at this point, so a message that reaches
            // the frame while its children are being built finds it.
            Build(*t);
            for (uint32_t msg : SUBSCRIBED) FrameSubscribeMsg(hdr->frameId, msg);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete t;
            // Clearing the slot makes later messages see no record, and the checks on t then pass
            // them to the default handling.
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_NOTIFY:
            if (t && p1) {
                OnNotify(*t, *(const FrameNotifyMsg*)p1);
                return;
            }
            break;
        case FRAME_MSG_SIZED:
            if (t && p1) Layout(hdr->frameId, *(const FrameSizedMsg*)p1);
            break;
        default:
            if (t && std::find(std::begin(SUBSCRIBED), std::end(SUBSCRIBED), hdr->msgId) != std::end(SUBSCRIBED)) {
                OnUiMsg(*t, hdr->msgId, (const uint32_t*)p1);
                return;
            }
            break;
    }
    FrameDefProc(hdr, p1, p2);
}
