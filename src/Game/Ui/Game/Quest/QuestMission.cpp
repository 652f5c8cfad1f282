// The current mission's objectives: their one row of the quest list and their detail pane.
#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Quest/QuestEntry.h"
#include "Game/Ui/Game/Quest/QuestInternal.h"
#include "Game/Ui/Game/Quest/QuestPane.h"
#include "Game/Ui/Game/Quest/QuestTask.h"

namespace {

constexpr uint32_t TEXT_MISSION_ENTRY = 1122;

// Supplies only what sets the mission's row apart; the message handling comes from CQuestEntry
// through HandleMsg.
class CQuestMissionEntry : public CQuestEntry {
protected:
    QuestTag Tag() const override { return {QUEST_TYPE_MISSION, 0xFFFFFFFF}; }
    void CodedName(Array<char16_t>* out) const override {
        out->SetCount(0);
        TextCodeToBuffer(out, TEXT_MISSION_ENTRY);
    }
    uint32_t IsGuide() const override { return 0; }
};

}  // namespace

// UiCtlInstance runs first, and HandleMsg is called only if an instance is in the slot. The base
// sees each such message, whatever its id.
void QuestMissionEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CQuestMissionEntry>(hdr, p1, p2);
    if (!hdr->param || !*hdr->param) return;
    static_cast<CQuestMissionEntry*>((UiCtl*)*hdr->param)->HandleMsg(hdr->msgId, p1, p2);
}

// --- The pane ---------------------------------------------------------------------------------

namespace {

constexpr uint32_t VIEW_STYLE = 768;
constexpr uint32_t PLACE_VIEW = 0x114;
constexpr uint32_t OBJECTIVE_BULLET = 0x1, OBJECTIVE_DONE = 0x2;

// Keeps no copy of the objectives: the rows sit in a frame list, itself the page of a view, and
// are found again by objective id.
class CQuestMissionPane : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        // p1 points at the slot holding the create parameter, hence the double dereference. The
        // tag is only checked, never kept, because the mission has just one possible tag.
        const QuestTag* tag = p1 ? *(const QuestTag* const*)p1 : nullptr;
        ASSERT_TEXT(tag, "msg.createParam");
        ASSERT_TEXT(QUEST_TYPE_MISSION == tag->questType, "QUEST_TYPE_MISSION == questTag.questType");
        const uint32_t view = FrameCreate(m_frameId, VIEW_STYLE, QUEST_MISSION_CHILD_VIEW, UiCtlViewProc, nullptr, u"View");
        // Must come before the first AddRow, which asks the view for this page.
        CtlViewSetPage(view, 0, CtlFrameListProc, nullptr);
        uint32_t cursor = 0;
        // Objectives already known are read here; later ones arrive by the notices subscribed to
        // below. The walk ends at 0xFFFFFFFF.
        for (uint32_t row = IQuest::ReadObjectiveNext(&cursor); row != 0xFFFFFFFF; row = IQuest::ReadObjectiveNext(&cursor)) {
            IQuest::ObjectiveInfo info = {};
            IQuest::ReadObjective(row, &info);
            AddRow(row, info.text, info.flags);
        }
        FrameSubscribeMsg(m_frameId, QUEST_UI_OBJECTIVE_ADDED);
        FrameSubscribeMsg(m_frameId, QUEST_UI_OBJECTIVE_DONE);
        FrameSubscribeMsg(m_frameId, QUEST_UI_OBJECTIVE_TEXT);
    }

    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        MathRect rect = {0.0f, 0.0f, m->clientW, m->clientH};
        FrameSetMargins(FrameGetChild(m_frameId, QUEST_MISSION_CHILD_VIEW), PLACE_VIEW, &rect, nullptr);
    }
    // Measures with the same placement as OnSized, so the size reported belongs to the layout that
    // will be used.
    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        MathRect rect = {0.0f, 0.0f, m->availW, m->availH};
        MathVec2 occupied = {0.0f, 0.0f};
        FrameMeasureMargins(FrameGetChild(m_frameId, QUEST_MISSION_CHILD_VIEW), PLACE_VIEW, &rect, &occupied, nullptr);
        *m->result = occupied;
    }

    uint32_t Rows() const {
        uint32_t list = 0;
        FrameSendMsg(FrameGetChild(m_frameId, QUEST_MISSION_CHILD_VIEW), CTL_VIEW_MSG_GET_PAGE, nullptr, &list);
        return list;
    }
    // Stays 0 if the list gives no frame for the id, and the callers take 0 as no row. That can
    // happen for a known objective, since AddRow skips one without text.
    uint32_t Row(uint32_t id) const {
        uint32_t row = 0;
        FrameSendMsg(Rows(), CTL_FRAME_LIST_MSG_GET_FRAME_ID, (void*)(uintptr_t)id, &row);
        return row;
    }
    void AddRow(uint32_t id, const char16_t* text, uint32_t flags) {
        // A row without text has nothing to show.
        if (!text || !text[0]) return;
        // The two flags are independent: 0x3 gives a finished row with a bullet, 0x2 a finished
        // row without one, 0x1 an open row with one. The struct is a local, so the row must use it
        // during its creation, as CQuestTask does.
        QuestTaskCreate create = {text, (flags & OBJECTIVE_DONE) ? 1u : 0u};
        CtlFrameListAddItem(Rows(), (flags & OBJECTIVE_BULLET) ? 0 : QUEST_TASK_STYLE_NO_BULLET, id, QuestTaskProc, &create);
    }
};

}  // namespace

void QuestMissionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CQuestMissionPane>(hdr, p1, p2);
    if (!hdr->param || !*hdr->param) return;
    CQuestMissionPane* pane = static_cast<CQuestMissionPane*>((UiCtl*)*hdr->param);
    switch (hdr->msgId) {
        case QUEST_PANE_MSG_GET_TAG:
            ASSERT_TEXT(p2, "questTag");
            *(QuestTag*)p2 = {QUEST_TYPE_MISSION, 0xFFFFFFFF};
            break;
        case QUEST_UI_OBJECTIVE_ADDED: {
            const CharCliNoteQuest* note = (const CharCliNoteQuest*)p1;
            // The note's value field carries the objective's flags, the same bits ReadObjective
            // returns.
            if (note) pane->AddRow(note->id, note->text, note->value);
            break;
        }
        case QUEST_UI_OBJECTIVE_DONE:
            // The notice carries only the objective's id. A null p1 or an id without a row ends as
            // 0, and nothing is sent.
            if (uint32_t row = p1 ? pane->Row(*(const uint32_t*)p1) : 0) FrameSendMsg(row, QUEST_TASK_MSG_SET_DONE, (void*)1, nullptr);
            break;
        case QUEST_UI_OBJECTIVE_TEXT: {
            const uint32_t id = p1 ? *(const uint32_t*)p1 : 0;
            const uint32_t row = p1 ? pane->Row(id) : 0;
            if (!row) break;
            // The notice brings only the id, so the new text is read from the client.
            IQuest::ObjectiveInfo info = {};
            IQuest::ReadObjective(id, &info);
            // An empty text must not be passed on: the row's SetText asserts that there is at
            // least one character.
            if (info.text && info.text[0]) FrameSendMsg(row, QUEST_TASK_MSG_SET_TEXT, (void*)info.text, nullptr);
            break;
        }
        default: break;
    }
}
