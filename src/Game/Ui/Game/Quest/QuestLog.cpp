/*
 * Lays out the quest log window and keeps its list, detail pane and abandon button in step.
 * Notices reach Quest, which hands them to the window object; that object changes the list by
 * message, and the list reports picks and clearings back through OnNotify. Both paths end in Show,
 * which swaps the pane if its tag differs and then works out the button again. The selection and
 * the displayed tag are not stored here: the child frames are asked for them each time. The list
 * must therefore be its view's page before anything is added or selected.
 */
#include "Game/Ui/Game/Quest/QuestLog.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Controls/UiTip.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Game/Quest/QuestInternal.h"
#include "Game/Ui/Game/Quest/QuestList.h"
#include "Game/Ui/Game/Quest/QuestPane.h"

namespace {

constexpr uint32_t BUTTON_STYLE = 0x40100, VIEW_STYLE = 0x20100, HEADING_STYLE = 0x90100, HEADING_STYLE_MOBILE = 0xC0100;
constexpr uint32_t CONFIRM_STYLE = 0x89000;
constexpr uint32_t HEADING_TEXT_STYLE = 8, HEADING_COLOR = 0xFFFFEAB8;
constexpr uint32_t TEXT_ABANDON = 1117, TEXT_CONFIRM = 1118, TEXT_NOT_HERE = 1119, TEXT_LIST = 1120, TEXT_DESC = 1128;
constexpr uint32_t TEXT_NO_ABANDON = 73947, TEXT_CONFIRM_YES = 23, TEXT_CONFIRM_NO = 24;
constexpr uint32_t TIP_PLACEMENT = 4, TIP_ALIGN = 2;
constexpr float BUTTON_MIN_WIDTH = 100.0f, LIST_MIN_HEIGHT = 80.0f, LIST_BAND = 0.4f, GAP = 5.0f;

class CQuestLog : public UiCtl {
public:
    // The order matters: the list becomes its view's page before List() asks for it, and the
    // entries are added before one is selected. The notices are subscribed to last, when there is
    // a complete window for them to change.
    void OnCreate(void*, uint32_t) override {
        const uint32_t f = m_frameId;
        const bool mobile = IQuest::ReadMobileHud();
        FrameCreate(f, BUTTON_STYLE, QUEST_LOG_CHILD_ABANDON, UiCtlBtnProc, (void*)TextCode(TEXT_ABANDON), u"Abandon");
        const uint32_t listView = FrameCreate(f, VIEW_STYLE, QUEST_LOG_CHILD_LIST, UiCtlViewProc, nullptr, u"List");
        CtlViewSetPage(listView, 0, QuestListProc, nullptr);
        FramePushClass(listView, UiCtlFrameArtProc, 0);
        Heading(QUEST_LOG_CHILD_LIST_HEADING, TEXT_LIST, mobile ? HEADING_STYLE_MOBILE : HEADING_STYLE);
        Heading(QUEST_LOG_CHILD_DESC_HEADING, TEXT_DESC, HEADING_STYLE);
        const uint32_t descView = FrameCreate(f, VIEW_STYLE, QUEST_LOG_CHILD_DESC, UiCtlViewProc, nullptr, u"Description");
        if (mobile) FramePushClass(descView, UiCtlFrameArtProc, 0);

        const uint32_t list = List();
        uint32_t cursor = 0;
        // The cursor starts at 0 and carries the walk's position between calls; 0xFFFFFFFF ends
        // the walk and is no quest id.
        for (uint32_t id = IQuest::ReadQuestNext(&cursor); id != 0xFFFFFFFF; id = IQuest::ReadQuestNext(&cursor)) {
            const QuestTag tag = {QUEST_TYPE_CHALLENGE, id};
            FrameSendMsg(list, QUEST_LIST_MSG_ADD, (void*)&tag, nullptr);
        }
        cursor = 0;
        // One read is enough: the mission gets a single entry however many objectives it has.
        const bool mission = IQuest::ReadObjectiveNext(&cursor) != 0xFFFFFFFF;
        // The mission has no quest id, so its tag carries 0xFFFFFFFF. The mission pane answers
        // with the same pair, which lets Show recognise it as already on display.
        const QuestTag missionTag = {QUEST_TYPE_MISSION, 0xFFFFFFFF};
        if (mission) FrameSendMsg(list, QUEST_LIST_MSG_ADD, (void*)&missionTag, nullptr);

        uint32_t active = 0;
        bool marker = false;
        const bool hasActive = IQuest::ReadActiveQuest(&active, &marker);
        const QuestTag activeTag = {QUEST_TYPE_CHALLENGE, active};
        // An active quest with a valid marker wins over the mission; without a marker it wins only
        // if there are no objectives. With quest 12 active, no marker and one objective, the
        // mission is shown. With neither a quest nor an objective, nothing is selected.
        if (hasActive && (marker || !mission)) Show(activeTag, true);
        else if (mission) Show(missionTag, true);
        // Show already does this, but neither branch above may have run, and the button still
        // needs its state then.
        UpdateAbandon();
        FrameSubscribeMsg(f, QUEST_UI_ADDED);
        FrameSubscribeMsg(f, QUEST_UI_REMOVED);
        FrameSubscribeMsg(f, QUEST_UI_ACTIVATED);
        FrameSubscribeMsg(f, QUEST_UI_OBJECTIVE_ADDED);
    }

    void OnNotify(void* p1) override {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n) return;
        switch (n->childCode) {
            case QUEST_LOG_CHILD_ABANDON:
                if (n->notifyId == CTL_BTN_NOTIFY_CLICK) OpenConfirm();
                break;
            case QUEST_LOG_CHILD_CONFIRM:
                if (n->notifyId == DLG_MSG_NOTIFY_OK) {
                    // The tag was saved when the box opened, so a selection changed since then
                    // does not redirect the request. The list entry stays until the removal notice
                    // reaches Removed.
                    ASSERT_TEXT(m_confirmTag.questType == QUEST_TYPE_CHALLENGE, "QUEST_TYPE_CHALLENGE == questTag.questType");
                    IQuest::AbandonQuest(m_confirmTag.challengeCode);
                }
                break;
            case QUEST_LOG_CHILD_LIST:
                if (n->notifyId == QUEST_LIST_NOTIFY_CLEARED) {
                    Show(QUEST_TAG_NONE, false);
                } else if (n->notifyId == QUEST_LIST_NOTIFY_PICKED && n->p1) {
                    // Copied first, so that nothing below reads through the notification's pointer
                    // after Show has changed frames.
                    const QuestTag tag = *(const QuestTag*)n->p1;
                    Show(tag, false);
                    // Only the player's own pick changes the active quest; the log's own
                    // selection follows what the client already holds.
                    if (m_selecting) break;
                    if (tag.questType == QUEST_TYPE_CHALLENGE) {
                        uint32_t active = 0;
                        bool marker = false;
                        // Picking the quest that is already active sends nothing: with 12 active,
                        // a pick of 12 stops here and a pick of 15 makes 15 active. The value of
                        // active counts only if the read succeeds.
                        if (!IQuest::ReadActiveQuest(&active, &marker) || active != tag.challengeCode)
                            IQuest::SetActiveQuest(tag.challengeCode);
                    } else if (tag.questType == QUEST_TYPE_MISSION) {
                        IQuest::ClearActiveQuest();
                    }
                }
                break;
            default: break;
        }
    }

    // Margins run {left, top, right, bottom} as the placement helpers take them.
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        const float w = m->clientW, h = m->clientH;
        const bool mobile = IQuest::ReadMobileHud();
        const uint32_t f = m_frameId;
        const uint32_t button = FrameGetChild(f, QUEST_LOG_CHILD_ABANDON);
        // On the mobile layout the list has the left half and the pane the right; otherwise the
        // two share the full width, one above the other.
        MathRect margins = {0.0f, 0.0f, mobile ? w * 0.5f : w, h};
        MathVec2 natural{};
        FrameGetNaturalSize(&natural, button);
        // Used on the mobile layout only: the list heading becomes at least as tall as the button
        // plus GAP, matching the row the other half reserves. A button 20 high gives 25.
        FrameMarginsParams headingParams = {FrameMarginsParams::INPUT_MIN_HEIGHT, 0.0f, natural.y + GAP, 0, 0, 0, 0};
        FrameSetMargins(FrameGetChild(f, QUEST_LOG_CHILD_LIST_HEADING), 0x130, &margins, mobile ? &headingParams : nullptr);
        FrameInsetMargins(4.0f, FRAME_PLACE_TOP, &margins);
        // Kept because the side insets and the band below are meant for the list alone; the pane
        // starts again from these edges.
        const MathRect remembered = margins;
        FrameInsetMargins(2.0f, FRAME_PLACE_LEFT | FRAME_PLACE_RIGHT, &margins);
        // The band is measured back from y1: with y0 at 0 and y1 at 500, y0 becomes 300 and the
        // list gets 200.
        if (!mobile) margins.y0 = margins.y1 - LIST_BAND * (margins.y1 - margins.y0);
        FrameMarginsParams listParams = {FrameMarginsParams::INPUT_MIN_HEIGHT, 0.0f, LIST_MIN_HEIGHT, 0, 0, 0, 0};
        FrameSetMargins(FrameGetChild(f, QUEST_LOG_CHILD_LIST), mobile ? 0x60 : 0x130, &margins, &listParams);
        // Takes the remembered edges except y1, which is read from margins after the list's
        // placement was handed that rectangle by pointer. Keep it below that call.
        MathRect rest = {remembered.x0, remembered.y0, remembered.x1, margins.y1};
        if (mobile) {
            // The same width as the list's column, moved to the middle: with w at 800 it runs from
            // 400 to 800 before the inset.
            rest = {w * 0.5f, 0.0f, w * 0.5f + (remembered.x1 - remembered.x0), h};
            FrameInsetMargins(8.0f, FRAME_PLACE_LEFT, &rest);
        }
        FrameInsetMargins(4.0f, FRAME_PLACE_TOP, &rest);
        // The button and the description heading share one row, and the taller sets where the
        // description begins: 24 and 18 give 24 plus GAP, so 29. A hidden button adds nothing.
        float rowHeight = 0.0f;
        if (FrameIsShown(button)) {
            // A copy, because the placement takes the rectangle by pointer; the button and the
            // heading must both start from an unchanged rest.
            MathRect r = rest;
            FrameMarginsParams buttonParams = {FrameMarginsParams::INPUT_MIN_WIDTH, BUTTON_MIN_WIDTH, 0.0f, 0, 0, 0, 0};
            FrameSetMargins(button, 0x98, &r, &buttonParams);
            rowHeight = buttonParams.h;
        }
        MathRect r = rest;
        FrameMarginsParams headParams = {};
        FrameSetMargins(FrameGetChild(f, QUEST_LOG_CHILD_DESC_HEADING), 0x94, &r, &headParams);
        if (headParams.h > rowHeight) rowHeight = headParams.h;
        FrameInsetMargins(rowHeight + GAP, FRAME_PLACE_TOP, &rest);
        if (mobile) rest.y0 = 0.0f;
        FrameSetMargins(FrameGetChild(f, QUEST_LOG_CHILD_DESC), 0x60, &rest, nullptr);
    }

    // Selects the tag's entry (with updateList) and puts its pane on display.
    void Show(const QuestTag& tag, bool updateList) {
        if (updateList) {
            // The list may report the pick while this message is still being handled. OnNotify
            // then calls Show without updateList, which can already set the pane, and the flag
            // stops it from changing the active quest.
            m_selecting = true;
            FrameSendMsg(List(), QUEST_LIST_MSG_SELECT, (void*)&tag, nullptr);
            m_selecting = false;
        }
        // Setting the page makes a new pane, so a tag already on display is left alone.
        if (!QuestTagEqual(PaneTag(), tag)) {
            // The pane receives a pointer to this local and must read it while it is being
            // created, as the mission pane does. A tag that is neither a quest nor the mission
            // leaves the procedure null, so no pane is made.
            QuestTag param = tag;
            const FrameProc proc = tag.questType == QUEST_TYPE_CHALLENGE ? QuestChallengeProc
                                   : tag.questType == QUEST_TYPE_MISSION ? QuestMissionProc
                                                                          : nullptr;
            // The pane is the view's page: the view lays out and scrolls only its page.
            CtlViewSetPage(FrameGetChild(m_frameId, QUEST_LOG_CHILD_DESC), 0, proc, &param);
        }
        UpdateAbandon();
    }

    // Asks the view for its page and the page for its tag. Without a page the answer stays
    // QUEST_TAG_NONE, which Show compares like any other tag.
    QuestTag PaneTag() const {
        QuestTag tag = QUEST_TAG_NONE;
        uint32_t pane = 0;
        FrameSendMsg(FrameGetChild(m_frameId, QUEST_LOG_CHILD_DESC), CTL_VIEW_MSG_GET_PAGE, nullptr, &pane);
        if (pane) FrameSendMsg(pane, QUEST_PANE_MSG_GET_TAG, nullptr, &tag);
        return tag;
    }

    // The entry has to be in the list before Show can select it. Since Show selects under
    // m_selecting, a new quest is displayed without being made active from here.
    void Added(const QuestTag& tag) {
        FrameSendMsg(List(), QUEST_LIST_MSG_ADD, (void*)&tag, nullptr);
        Show(tag, true);
    }
    // The pane is not touched directly: it follows if the list reports a new pick or a cleared
    // selection.
    void Removed(uint32_t id) {
        const QuestTag tag = {QUEST_TYPE_CHALLENGE, id};
        FrameSendMsg(List(), QUEST_LIST_MSG_REMOVE, (void*)&tag, nullptr);
        const uint32_t confirm = FrameGetChild(m_frameId, QUEST_LOG_CHILD_CONFIRM);
        // Closes the question only if it is about the removed quest. A box asking about quest 7
        // stays open when 9 goes.
        if (confirm && QuestTagEqual(m_confirmTag, tag)) FrameDestroy(confirm);
        UpdateAbandon();
    }
    // Runs for each new objective with the same tag, so the list is asked again for an entry it
    // may already hold. The mission is put on display only if nothing is selected, leaving a quest
    // being read in place.
    void ObjectiveAdded() {
        const QuestTag tag = {QUEST_TYPE_MISSION, 0xFFFFFFFF};
        FrameSendMsg(List(), QUEST_LIST_MSG_ADD, (void*)&tag, nullptr);
        if (Selected().questType == QUEST_TYPES) Show(tag, true);
    }

    uint32_t List() const {
        uint32_t list = 0;
        FrameSendMsg(FrameGetChild(m_frameId, QUEST_LOG_CHILD_LIST), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
        return list;
    }

private:
    void Heading(uint32_t code, uint32_t text, uint32_t style) {
        const uint32_t frame = FrameCreate(m_frameId, style, code, CtlTextProc, (void*)TextCode(text), nullptr);
        FrameSetTextStyle(frame, HEADING_TEXT_STYLE);
        FrameSendMsg(frame, CTL_TEXT_MSG_SET_COLOR, (void*)&HEADING_COLOR, nullptr);
    }

    QuestTag Selected() const {
        QuestTag tag = QUEST_TAG_NONE;
        FrameSendMsg(List(), QUEST_LIST_MSG_GET_SELECTED, nullptr, &tag);
        return tag;
    }

    // Hidden for the mission entry, for no selection and for quests flagged as the mission's.
    // Otherwise it is shown, but enabled only in an outpost and without the no-abandon flag. That
    // flag is tested before the map, so such a quest stays disabled even in an outpost, with its
    // own tip.
    void UpdateAbandon() {
        const uint32_t button = FrameGetChild(m_frameId, QUEST_LOG_CHILD_ABANDON);
        const QuestTag tag = Selected();
        uint32_t tip = 0;
        bool shown = false, enabled = false;
        if (tag.questType == QUEST_TYPE_CHALLENGE) {
            IQuest::QuestInfo info = {};
            IQuest::ReadQuestInfo(tag.challengeCode, &info);
            if (info.flags & QUEST_FLAG_MISSION) {
            } else if (info.flags & QUEST_FLAG_NO_ABANDON) {
                shown = true;
                tip = TEXT_NO_ABANDON;
            } else if (IQuest::ReadMapType() == QUEST_MAP_OUTPOST) {
                shown = enabled = true;
            } else {
                shown = true;
                tip = TEXT_NOT_HERE;
            }
        }
        FrameShow(button, shown);
        FrameEnable(button, enabled);
        if (tip) {
            const char16_t* coded = TextCode(tip);
            // The size is in bytes and includes the terminator: 5 code units give 12.
            FrameSetTip(button, 0, UiTipProc, coded, (StrLenCoded(coded) + 1) * sizeof(char16_t));
            FrameSetTipPlacement(button, TIP_PLACEMENT, TIP_ALIGN, nullptr);
        } else {
            // Removes the reason left by an earlier selection once the button is enabled or
            // hidden.
            FrameClearTip(button);
        }
    }

    void OpenConfirm() {
        // UpdateAbandon enables the button only in an outpost, so a click is expected nowhere
        // else.
        ASSERT_TEXT(QUEST_MAP_OUTPOST == IQuest::ReadMapType(), "MISSION_MAP_OUTPOST == MissionCliGetMap()");
        // A second click leaves the open box and the tag it asks about as they are.
        if (FrameGetChild(m_frameId, QUEST_LOG_CHILD_CONFIRM)) return;
        m_confirmTag = Selected();
        const uint32_t box = FrameCreate(m_frameId, CONFIRM_STYLE, QUEST_LOG_CHILD_CONFIRM, UiCtlMsgBoxProc,
                                         (void*)TextCode(TEXT_CONFIRM), nullptr);
        FramePushClass(box, UiCtlDlgProc, 0);
        FrameSendMsg(box, DLG_MSG_SET_OK_TEXT, (void*)TextCode(TEXT_CONFIRM_YES), nullptr);
        FrameSendMsg(box, DLG_MSG_SET_CANCEL_TEXT, (void*)TextCode(TEXT_CONFIRM_NO), nullptr);
    }

    static uint32_t StrLenCoded(const char16_t* s) {
        uint32_t n = 0;
        while (s[n]) ++n;
        return n;
    }

private:
    // Meaningful only while the confirmation is open. It is not reset afterwards, which is why
    // Removed checks for the box before comparing.
    QuestTag m_confirmTag = QUEST_TAG_NONE;
    bool m_selecting = false;
};

}  // namespace

void Quest(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CQuestLog>(hdr, p1, p2);
    // The instance is reached through the header's slot, which can be empty, so both levels are
    // tested before the cast.
    if (!hdr->param || !*hdr->param) return;
    CQuestLog* log = static_cast<CQuestLog*>((UiCtl*)*hdr->param);
    // Only the quest notices point p1 at a quest id; other messages carry other things there.
    const bool notice = hdr->msgId == QUEST_UI_ADDED || hdr->msgId == QUEST_UI_REMOVED || hdr->msgId == QUEST_UI_ACTIVATED;
    const uint32_t id = notice && p1 ? *(const uint32_t*)p1 : 0;
    switch (hdr->msgId) {
        case QUEST_LOG_MSG_GET_PANE_TAG:
            ASSERT_TEXT(p2, "questTag");
            *(QuestTag*)p2 = log->PaneTag();
            break;
        case QUEST_UI_ADDED:
            if (p1) log->Added({QUEST_TYPE_CHALLENGE, id});
            break;
        case QUEST_UI_REMOVED:
            if (p1) log->Removed(id);
            break;
        case QUEST_UI_ACTIVATED:
            // Selects under m_selecting, so following a change of the active quest does not
            // request that change again.
            if (p1) log->Show({QUEST_TYPE_CHALLENGE, id}, true);
            break;
        case QUEST_UI_OBJECTIVE_ADDED: log->ObjectiveAdded(); break;
        default: break;
    }
}
