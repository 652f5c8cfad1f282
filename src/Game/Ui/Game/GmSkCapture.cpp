/*
 * Builds the capture dialog once from its create parameter, then reacts to selections, clicks,
 * learned skills and the end of the capture. The skill list holds the working state: which skill
 * is selected and, through its grey flag, whether it is known. The capture button's state is
 * therefore worked out again from the list after each change instead of being stored. The two
 * buttons send their answer and then destroy the frame, while the end message destroys it without
 * sending one.
 */
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstChar.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Game/GmCtlSkList.h"
#include "Game/Ui/Game/GmSkDlg.h"
#include "Game/Ui/Game/GmSkDlgReads.h"

// The capture dialog: the bosses whose skills are offered, the offered skills (those the
// character knows greyed), and the capture button, which only a new skill enables. The game
// server waits for an answer: every way out of the dialog but the capture button declines.

namespace {

constexpr uint32_t TEXT_CAPTURE = 863, TEXT_CANCEL = 864, TEXT_INTRO = 861;
constexpr uint32_t TEXT_HEADER_TWO = 868, TEXT_HEADER_ONE = 869;
constexpr uint32_t BUTTON_STYLE = 0x440000, BOSS_STYLE = 0x80000, INTRO_TEXT_STYLE = 8;
// Entries for known skills carry both flags; the grey one is what UpdateCaptureButton tests.
constexpr uint32_t KNOWN = GM_CTL_SK_LIST_ENTRY_FLAG_GREY | GM_CTL_SK_LIST_ENTRY_FLAG_TAG_A;
constexpr float BUTTON_MIN_WIDTH = 120.0f, BOSS_INDENT = 20.0f;
constexpr uint32_t PLACE_TOP_LEFT = FRAME_PLACE_TOP | FRAME_PLACE_LEFT | FRAME_PLACE_CONSUME_HEIGHT;
constexpr uint32_t PLACE_BUTTON = FRAME_PLACE_BOTTOM | FRAME_PLACE_RIGHT | FRAME_PLACE_CONSUME_WIDTH;
constexpr uint32_t PLACE_FILL = FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT;

// Its pointer in the frame's param marks the dialog as live, and the message handlers check it
// before acting.
struct Capture {
    uint32_t frame;
};

uint32_t Child(uint32_t frame, uint32_t code) { return FrameGetChild(frame, code); }

GmCtlSkListEntryRec Selection(uint32_t frame) {
    // Starts at zero so that a list which fills in nothing reads as no selection (skill 0).
    GmCtlSkListEntryRec rec = {0, 0};
    FrameSendMsg(Child(frame, GM_SK_CAPTURE_CHILD_LIST), GM_CTL_SKILL_LIST_MSG_GET_SELECTION, nullptr, &rec);
    return rec;
}

// A skill the character already knows cannot be captured again.
void UpdateCaptureButton(uint32_t frame) {
    const GmCtlSkListEntryRec rec = Selection(frame);
    // Skill 0 means nothing is selected, so the button needs both a skill and a clear grey flag.
    FrameEnable(Child(frame, GM_SK_CAPTURE_CHILD_CAPTURE),
                rec.skillId && !(rec.flags & GM_CTL_SK_LIST_ENTRY_FLAG_GREY));
}

void AddEntry(uint32_t list, uint32_t skill, uint32_t flags) {
    const GmCtlSkListEntryRec rec = {skill, flags};
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_ADD, (void*)&rec, nullptr);
}

const char16_t* ProfessionName(uint32_t profession) {
    // A profession outside the table falls back to entry 0 instead of reaching the name lookup.
    return TextCode(ConstCharGetProfessionName(profession < CHAR_PROFESSIONS ? profession : 0));
}

void Build(uint32_t frame, const GmSkCaptureCreate& create) {
    const uint32_t capture = FrameCreate(frame, BUTTON_STYLE, GM_SK_CAPTURE_CHILD_CAPTURE, UiCtlBtnProc,
                                         (void*)TextCode(TEXT_CAPTURE), nullptr);
    FrameCreate(frame, BUTTON_STYLE, GM_SK_CAPTURE_CHILD_CANCEL, UiCtlBtnProc, (void*)TextCode(TEXT_CANCEL), nullptr);
    // Nothing can be selected before the list exists; the UpdateCaptureButton call at the end of
    // this function sets the real state.
    FrameEnable(capture, false);

    // Boss names come from the server: a static text shows them as the text they are, where a
    // marked-up one would read them as markup.
    const uint32_t bosses = FrameCreate(frame, 0, GM_SK_CAPTURE_CHILD_BOSSES, CtlFrameListProc, nullptr, nullptr);
    // The boss's index serves as its item number in the list, so two bosses with the same name
    // remain separate items.
    for (uint32_t i = 0; i < create.bossCount; ++i) {
        const CtlFrameListAddMsg add = {BOSS_STYLE, i, CtlTextProc, (void*)IGmSkDlg::ReadAgentName(create.bosses[i])};
        uint32_t item = 0;
        FrameSendMsg(bosses, CTL_FRAME_LIST_MSG_ADD_ITEM, (void*)&add, &item);
    }

    const uint32_t list = FrameCreate(frame, 0, GM_SK_CAPTURE_CHILD_LIST, GmCtlSkListProc, nullptr, nullptr);
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_FILTER, nullptr, nullptr);
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_USER, (void*)(uintptr_t)IGmSkDlg::ReadControlledAgent(), nullptr);
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE, nullptr, nullptr);
    const uint32_t primary = IGmSkDlg::ReadPlayerPrimary(), secondary = IGmSkDlg::ReadPlayerSecondary();
    // A secondary profession of 0 means the character has none, which selects the header with a
    // single name.
    const char16_t* header =
        secondary ? TextCodeFormat(TEXT_HEADER_TWO, TEXT_PARAM_CODED1, ProfessionName(primary), TEXT_PARAM_CODED2,
                                   ProfessionName(secondary), TEXT_PARAM_END)
                  : TextCodeFormat(TEXT_HEADER_ONE, TEXT_PARAM_CODED1, ProfessionName(primary), TEXT_PARAM_END);
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_HEADER, (void*)header, nullptr);

    // Counts the offered skills the character lacks, to choose the status text. Three offered with
    // two known leaves 1 and gives the "new" text.
    uint32_t fresh = 0;
    for (uint32_t i = 0; i < create.skillCount; ++i) {
        const bool known = IGmSkDlg::ReadSkillKnown(create.skills[i]);
        AddEntry(list, create.skills[i], known ? KNOWN : 0);
        if (!known) ++fresh;
    }
    // The empty offer is tested first because fresh is 0 there too and would otherwise read as
    // "all known".
    const uint32_t status = !create.skillCount ? GM_SK_CAPTURE_TEXT_NONE_OFFERED
                            : !fresh           ? GM_SK_CAPTURE_TEXT_ALL_KNOWN
                                               : GM_SK_CAPTURE_TEXT_NEW;
    FrameCreate(frame, 0, GM_SK_CAPTURE_CHILD_STATUS, CtlTextMlProc, (void*)TextCode(status), nullptr);
    const uint32_t intro =
        FrameCreate(frame, 0, GM_SK_CAPTURE_CHILD_TEXT, CtlTextMlProc, (void*)TextCode(TEXT_INTRO), nullptr);
    FrameSetTextStyle(intro, INTRO_TEXT_STYLE);
    // Runs after the list is filled, so it sees whatever selection the list holds by then.
    UpdateCaptureButton(frame);
}

// Greys a skill that was learned while the dialog is open. The entry is replaced rather than
// edited: the plain record is removed and one with the known flags is added.
void OnLearned(uint32_t frame, uint32_t skill) {
    const uint32_t list = Child(frame, GM_SK_CAPTURE_CHILD_LIST);
    uint32_t copies = 0;
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT, (void*)(uintptr_t)skill, &copies);
    // A learned skill that was not on offer must stop here, or the code below would add it to the
    // list.
    if (!copies) return;
    // Flags of 0 match the way Build adds a skill that is not yet known.
    const GmCtlSkListEntryRec rec = {skill, 0};
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_REMOVE, (void*)&rec, nullptr);
    AddEntry(list, skill, KNOWN);
    // The learned skill may have been the selected one, in which case the button has to go off.
    UpdateCaptureButton(frame);
}

void OnNotify(uint32_t frame, const FrameNotifyMsg& n) {
    if (n.childCode == GM_SK_CAPTURE_CHILD_CAPTURE && n.notifyId == CTL_BTN_NOTIFY_CLICK) {
        // The selection lives in a child of this frame, so it has to be read before the frame is
        // destroyed. The assert relies on the button being enabled only while a skill is selected.
        const GmCtlSkListEntryRec rec = Selection(frame);
        ASSERT_TEXT(rec.skillId, "selection.skillId");
        IGmSkDlg::SendSkillCapture(rec.skillId);
        FrameDestroy(frame);
    } else if (n.childCode == GM_SK_CAPTURE_CHILD_CANCEL && n.notifyId == CTL_BTN_NOTIFY_CLICK) {
        IGmSkDlg::SendSkillCaptureCancel();
        FrameDestroy(frame);
    } else if (n.childCode == GM_SK_CAPTURE_CHILD_LIST && n.notifyId == GM_CTL_SKILL_LIST_NOTIFY_SELECTION) {
        UpdateCaptureButton(frame);
    }
}

void Layout(uint32_t frame, const FrameSizedMsg& m) {
    // An empty area leaves the children where they were.
    if (m.clientW <= 0.0f || m.clientH <= 0.0f) return;
    MathRect rect = {0.0f, 0.0f, m.clientW, m.clientH};
    // The buttons use up width from this copy, so the rows above them keep the full width of rect.
    MathRect row = rect;
    FrameMarginsParams cancel = {FrameMarginsParams::INPUT_MIN_WIDTH, BUTTON_MIN_WIDTH, 0, 0, 0, 0, 0};
    FrameMarginsParams capture = cancel;
    // Placed from the right, so cancel takes the corner and capture goes to its left; swapping the
    // two calls swaps the buttons.
    FrameSetMargins(Child(frame, GM_SK_CAPTURE_CHILD_CANCEL), PLACE_BUTTON, &row, &cancel);
    FrameSetMargins(Child(frame, GM_SK_CAPTURE_CHILD_CAPTURE), PLACE_BUTTON, &row, &capture);
    // Both parameter blocks are read back after placement and the taller button sets the height of
    // the row: 24 and 30 reserve 30.
    FrameInsetMargins(std::max(cancel.h, capture.h), FRAME_PLACE_BOTTOM, &rect);

    const float line = FrameGetFontHeight(frame);
    // Each top-left placement takes its height off the rectangle it is given, so the order of
    // these calls is the order down the dialog.
    FrameSetMargins(Child(frame, GM_SK_CAPTURE_CHILD_STATUS), PLACE_TOP_LEFT, &rect, nullptr);
    FrameInsetMargins(line, FRAME_PLACE_TOP, &rect);
    FrameSetMargins(Child(frame, GM_SK_CAPTURE_CHILD_TEXT), PLACE_TOP_LEFT, &rect, nullptr);
    MathRect indented = rect;
    FrameInsetMargins(BOSS_INDENT, FRAME_PLACE_LEFT, &indented);
    FrameSetMargins(Child(frame, GM_SK_CAPTURE_CHILD_BOSSES), PLACE_TOP_LEFT, &indented, nullptr);
    // Carries only the new top edge back, so the list starts below the bosses without their
    // indent. With rect.y1 at 300 and bosses 40 high, it becomes 260, and a line of 14 then leaves
    // 246.
    rect.y1 = indented.y1;
    FrameInsetMargins(line, FRAME_PLACE_TOP, &rect);
    // Comes last because it fills whatever the other rows have left.
    FrameSetMargins(Child(frame, GM_SK_CAPTURE_CHILD_LIST), PLACE_FILL, &rect, nullptr);
}

}  // namespace

void GmSkCaptureProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Capture* c = hdr->param ? (Capture*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(!c, "!*hdr.param");
            // The message data points to the create parameter, which is itself a pointer, hence
            // the double step; a null at either level ends in the assert below.
            const GmSkCaptureCreate* create = p1 ? *(const GmSkCaptureCreate* const*)p1 : nullptr;
            ASSERT_TEXT(create, "msg.createParam");
            // At least one boss is required, whereas an offer without skills is accepted and gets
            // its own status text.
            ASSERT_TEXT(create->bossCount, "createParam.bossCount");
            *hdr->param = (uintptr_t) new Capture{hdr->frameId};
            // The state is stored before this call so that a notification arriving while the list
            // is being filled finds a live dialog.
            Build(hdr->frameId, *create);
            // Subscribed after Build, so the handler for a learned skill finds the list already
            // made.
            FrameSubscribeMsg(hdr->frameId, UI_MSG_SKILL_LEARNED);
            FrameSubscribeMsg(hdr->frameId, UI_MSG_SKILL_CAPTURE_END);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete c;
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_CLOSE_QUERY:
            // Sends the decline and then leaves the query itself to the default handling.
            if (c) IGmSkDlg::SendSkillCaptureCancel();
            break;
        case FRAME_MSG_NOTIFY:
            if (c && p1) {
                OnNotify(hdr->frameId, *(const FrameNotifyMsg*)p1);
                // OnNotify may have destroyed the frame, so the message must not go on to
                // FrameDefProc.
                return;
            }
            break;
        case FRAME_MSG_SIZED:
            if (c && p1) Layout(hdr->frameId, *(const FrameSizedMsg*)p1);
            break;
        case UI_MSG_SKILL_LEARNED:
            if (c && p1) OnLearned(hdr->frameId, *(const uint32_t*)p1);
            return;
        case UI_MSG_SKILL_CAPTURE_END:
            if (c) FrameDestroy(hdr->frameId);
            return;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
