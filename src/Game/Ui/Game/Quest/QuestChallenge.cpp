// A quest of the character: its row of the quest list and its detail pane.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlSend.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameText.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Game/Quest/QuestEntry.h"
#include "Game/Ui/Game/Quest/QuestInternal.h"
#include "Game/Ui/Game/Quest/QuestPane.h"
#include "Game/Ui/Game/Quest/QuestTask.h"

namespace {

// Text 1121 wraps the name of a quest that carries QUEST_FLAG_NAME_FORMAT; other quests show their
// name as it stands.
constexpr uint32_t TEXT_NAME_FORMAT = 1121;

// The list row of one quest. It keeps only the quest id and reads the name and flags from IQuest
// at each call, so a refresh is enough to show a changed record.
class CQuestChallengeEntry : public CQuestEntry {
public:
    void OnCreate(void* p1, uint32_t classFlags) override {
        // p1 points at the creator's pointer, not at the tag itself, hence the extra dereference.
        // A null p1 ends in the assert below.
        const QuestTag* tag = p1 ? *(const QuestTag* const*)p1 : nullptr;
        ASSERT_TEXT(tag, "msg.createParam");
        ASSERT_TEXT(QUEST_TYPE_CHALLENGE == tag->questType, "QUEST_TYPE_CHALLENGE == questTag.questType");
        // The id has to be set before the base OnCreate runs, because that calls Refresh, which
        // comes back to CodedName here. With m_id still 0 it would read the wrong record, and
        // ReadQuestInfo is fatal for an id the character does not have.
        m_id = tag->challengeCode;
        FrameSubscribeMsg(m_frameId, QUEST_UI_NAME_FORMAT);
        CQuestEntry::OnCreate(p1, classFlags);
    }
    uint32_t Id() const { return m_id; }

protected:
    QuestTag Tag() const override { return {QUEST_TYPE_CHALLENGE, m_id}; }
    void CodedName(Array<char16_t>* out) const override {
        IQuest::QuestInfo info = {};
        IQuest::ReadQuestInfo(m_id, &info);
        // Emptied first because the plain branch appends, and the caller's array may already hold
        // text.
        out->SetCount(0);
        if (info.flags & QUEST_FLAG_NAME_FORMAT)
            TextCodeFormatToBuffer(out, TEXT_NAME_FORMAT, TEXT_PARAM_CODED1, info.name, TEXT_PARAM_END);
        else
            TextAppendCoded(out, info.name);
    }
    uint32_t IsGuide() const override {
        IQuest::QuestInfo info = {};
        IQuest::ReadQuestInfo(m_id, &info);
        // Reduced to exactly 1 or 0: the list's sort compares the values of two entries directly,
        // so a raw flag bit would not do.
        return (info.flags & QUEST_FLAG_GUIDE) ? 1 : 0;
    }

private:
    uint32_t m_id = 0;
};

}  // namespace

void QuestChallengeEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CQuestChallengeEntry>(hdr, p1, p2);
    if (!hdr->param || !*hdr->param) return;
    CQuestChallengeEntry* entry = static_cast<CQuestChallengeEntry*>((UiCtl*)*hdr->param);
    // Every quest row subscribes to this message, so each compares the id in the note with its own
    // and only the row concerned refreshes. The message stops here and does not reach the shared
    // handler.
    if (hdr->msgId == QUEST_UI_NAME_FORMAT) {
        // The note starts with the quest id.
        if (p1 && *(const uint32_t*)p1 == entry->Id()) entry->HandleMsg(QUEST_ENTRY_MSG_REFRESH, nullptr, nullptr);
        return;
    }
    entry->HandleMsg(hdr->msgId, p1, p2);
}

// --- The pane ---------------------------------------------------------------------------------

namespace {

constexpr uint32_t PANE_CHILD_STYLE = 768;
constexpr uint32_t HEADING_COLOR = 0xFFFFEAB8;
constexpr uint32_t TEXT_HEADING_MISSION = 1126, TEXT_HEADING_BOTH = 1127, TEXT_NO_DESCRIPTION = 1;

// The detail pane of one quest. OnCreate builds three children and Refresh fills them once the
// description is there. The steps take a detour: Refresh sets them as the text of the pane's own
// frame, and OnTextResolved gets the resolved text back and splits it into rows of the Steps list.
class CQuestChallengePane : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t) override {
        const QuestTag* tag = p1 ? *(const QuestTag* const*)p1 : nullptr;
        ASSERT_TEXT(tag, "msg.createParam");
        ASSERT_TEXT(QUEST_TYPE_CHALLENGE == tag->questType, "QUEST_TYPE_CHALLENGE == questTag.questType");
        m_id = tag->challengeCode;
        // Subscribed before the request at the end of OnCreate, so that the answer finds the pane
        // listening.
        FrameSubscribeMsg(m_frameId, QUEST_UI_DESC_FILLED);
        // The children must exist before Refresh, which finds them by their child codes.
        FrameCreate(m_frameId, PANE_CHILD_STYLE, QUEST_CHALLENGE_CHILD_STEPS, CtlFrameListProc, nullptr, u"Steps");
        const uint32_t heading =
            FrameCreate(m_frameId, PANE_CHILD_STYLE, QUEST_CHALLENGE_CHILD_HEADING, CtlTextProc, nullptr, u"Heading");
        FrameSendMsg(heading, CTL_TEXT_MSG_SET_COLOR, (void*)&HEADING_COLOR, nullptr);
        FrameCreate(m_frameId, PANE_CHILD_STYLE, QUEST_CHALLENGE_CHILD_DESCRIPTION, CtlTextMlProc, nullptr,
                    u"Description");
        // The server is asked only when the client has no description yet. The answer comes as
        // QUEST_UI_DESC_FILLED, on which QuestChallengeProc calls Refresh again.
        if (!Refresh()) IQuest::RequestQuestDesc(m_id);
    }

    // The ui-scale change lays the steps out anew.
    void OnUiScale(void*) override {
        IQuest::QuestDesc desc;
        // Setting the same text again brings a new OnTextResolved, which rebuilds the rows. With
        // no description or no steps there is nothing to rebuild.
        if (IQuest::ReadQuestDesc(m_id, &desc) && desc.steps[0]) FrameTextSetString(m_frameId, desc.steps, 0);
    }

    void OnTextResolved(void* p1) override {
        const FrameTextResolvedMsg* m = (const FrameTextResolvedMsg*)p1;
        if (!m) return;
        const uint32_t list = FrameGetChild(m_frameId, QUEST_CHALLENGE_CHILD_STEPS);
        // Sent before the new rows are added; Refresh sends the same message when a quest has no
        // steps.
        CtlSendMsg85(list);
        const char16_t* cursor = m->text;
        Array<char16_t> step(128), coded(128);
        bool completed = false;
        // Each call reads one step, moves the cursor past it and tells whether it is completed;
        // false ends the loop.
        while (QuestTaskReadStep(&cursor, &step, &completed)) {
            // The step is resolved text by now, so it goes in as a plain string parameter and is
            // made coded again for the row.
            TextCodeFormatToBuffer(&coded, QUEST_TASK_TEXT_STEP, TEXT_PARAM_STR1, step.Ptr(), TEXT_PARAM_END);
            // The struct points into a buffer that the next pass overwrites, so its text is good
            // only during the add call.
            QuestTaskCreate create = {coded.Ptr(), completed ? 1u : 0u};
            CtlFrameListAddItem(list, 0, 0, QuestTaskProc, &create);
        }
    }

    // Stacks the children from the top down with y growing upwards. For a height of 300, steps of
    // 80, a line of 16 and a heading of 20, the steps sit at y 220, the heading at 184, and the
    // description gets the 168 left below.
    void OnSized(void* p1) override {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) return;
        const float w = m->clientW, line = FrameGetFontHeight(m_frameId);
        const MathVec2 avail = {w, 0.0f};
        float top = m->clientH;
        auto place = [&](uint32_t child, float h) {
            const MathVec2 offset = {0.0f, top - h}, size = {w, h};
            FrameSetRect(child, &offset, &size);
            top -= h;
        };
        MathVec2 d{};
        const uint32_t steps = FrameGetChild(m_frameId, QUEST_CHALLENGE_CHILD_STEPS);
        FrameGetDesiredSize(&d, steps, &avail);
        place(steps, d.y);
        top -= line;
        const uint32_t heading = FrameGetChild(m_frameId, QUEST_CHALLENGE_CHILD_HEADING);
        // A hidden heading takes neither height nor gap; OnMeasure follows the same rule, and the
        // two must stay in step.
        if (FrameIsShown(heading)) {
            MathVec2 h{};
            FrameGetDesiredSize(&h, heading, &avail);
            place(heading, h.y);
            if (h.y > 0.0f) top -= line;
        }
        // The description takes what is left, held at zero when the other children already fill
        // the pane.
        place(FrameGetChild(m_frameId, QUEST_CHALLENGE_CHILD_DESCRIPTION), top > 0.0f ? top : 0.0f);
    }

    void OnMeasure(void* p1) override {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (!m || !m->result) return;
        const float line = FrameGetFontHeight(m_frameId);
        const MathVec2 avail = {m->availW, 0.0f};
        MathVec2 steps{}, heading{}, description{};
        FrameGetDesiredSize(&steps, FrameGetChild(m_frameId, QUEST_CHALLENGE_CHILD_STEPS), &avail);
        FrameGetDesiredSize(&description, FrameGetChild(m_frameId, QUEST_CHALLENGE_CHILD_DESCRIPTION), &avail);
        // Steps of 80, a line of 16 and a description of 100 make 196; a shown heading of 20 adds
        // itself and another line, giving 232.
        float h = steps.y + line + description.y;
        const uint32_t head = FrameGetChild(m_frameId, QUEST_CHALLENGE_CHILD_HEADING);
        if (FrameIsShown(head)) {
            FrameGetDesiredSize(&heading, head, &avail);
            h += heading.y + line;
        }
        *m->result = {m->availW, h};
    }

    // False, leaving the pane as it is, while the description has not arrived.
    bool Refresh() {
        IQuest::QuestDesc desc;
        if (!IQuest::ReadQuestDesc(m_id, &desc)) return false;
        const char16_t* mission =
            desc.mission < QUEST_MISSION_NONE ? TextCode(IQuest::ReadMissionNameText(desc.mission)) : nullptr;
        // With both a sub-heading and a mission name the heading uses text 1127, sub-heading
        // first. With just one of them it uses text 1126 with that one, and with neither it stays
        // empty and is hidden.
        Array<char16_t> heading(128), missionName(64);
        if (mission) TextAppendCoded(&missionName, mission);
        const char16_t* name = mission ? missionName.Ptr() : nullptr;
        if (desc.third[0]) {
            if (name)
                TextCodeFormatToBuffer(&heading, TEXT_HEADING_BOTH, TEXT_PARAM_CODED1, desc.third, TEXT_PARAM_CODED2, name,
                                       TEXT_PARAM_END);
            else
                TextCodeFormatToBuffer(&heading, TEXT_HEADING_MISSION, TEXT_PARAM_CODED1, desc.third, TEXT_PARAM_END);
        } else if (name) {
            TextCodeFormatToBuffer(&heading, TEXT_HEADING_MISSION, TEXT_PARAM_CODED1, name, TEXT_PARAM_END);
        }
        const uint32_t head = FrameGetChild(m_frameId, QUEST_CHALLENGE_CHILD_HEADING);
        // The count is tested before the first character is read, and a buffer holding only a
        // terminator also counts as no heading.
        const bool hasHeading = heading.Count() && heading[0];
        CtlTextSetCodedText(head, hasHeading ? heading.Ptr() : u"");
        FrameShow(head, hasHeading);
        if (desc.steps[0]) FrameTextSetString(m_frameId, desc.steps, 0);
        else CtlSendMsg85(FrameGetChild(m_frameId, QUEST_CHALLENGE_CHILD_STEPS));
        const uint32_t description = FrameGetChild(m_frameId, QUEST_CHALLENGE_CHILD_DESCRIPTION);
        if (desc.description[0]) {
            CtlTextMlSetCodedText(description, desc.description);
        } else {
            // A missing description shows a stock text instead of a blank, and is logged at each
            // refresh that meets it.
            CtlTextMlSetCodedText(description, TextCode(TEXT_NO_DESCRIPTION));
            LogMsgA(LOG_ERROR, "No description text found for challenge %u", m_id);
        }
        // New texts and a shown or hidden heading change the heights, so the pane has to be laid
        // out again.
        FrameRequestLayout(m_frameId);
        return true;
    }

    uint32_t Id() const { return m_id; }

private:
    uint32_t m_id = 0;
};

}  // namespace

void QuestChallengeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CQuestChallengePane>(hdr, p1, p2);
    if (!hdr->param || !*hdr->param) return;
    CQuestChallengePane* pane = static_cast<CQuestChallengePane*>((UiCtl*)*hdr->param);
    // Only the tag query and the description note need work here; UiCtlInstance has already had
    // every message.
    switch (hdr->msgId) {
        case QUEST_PANE_MSG_GET_TAG:
            ASSERT_TEXT(p2, "questTag");
            *(QuestTag*)p2 = {QUEST_TYPE_CHALLENGE, pane->Id()};
            break;
        case QUEST_UI_DESC_FILLED:
            // The server may announce a description the client has not taken: the pane keeps
            // what it shows and tries again at the next announcement.
            if (p1 && *(const uint32_t*)p1 == pane->Id()) pane->Refresh();
            break;
        default: break;
    }
}
