// A quest of the character: its row of the quest list.
#include "Base/Rtl/Err.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Game/Quest/QuestEntry.h"
#include "Game/Ui/Game/Quest/QuestInternal.h"

namespace {

constexpr uint32_t TEXT_NAME_FORMAT = 1121;

class CQuestChallengeEntry : public CQuestEntry {
public:
    void OnCreate(void* p1, uint32_t classFlags) override {
        const QuestTag* tag = p1 ? *(const QuestTag* const*)p1 : nullptr;
        ASSERT_TEXT(tag, "msg.createParam");
        ASSERT_TEXT(QUEST_TYPE_CHALLENGE == tag->questType, "QUEST_TYPE_CHALLENGE == questTag.questType");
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
        out->SetCount(0);
        if (info.flags & QUEST_FLAG_NAME_FORMAT)
            TextCodeFormatToBuffer(out, TEXT_NAME_FORMAT, TEXT_PARAM_CODED1, info.name, TEXT_PARAM_END);
        else
            TextAppendCoded(out, info.name);
    }
    uint32_t IsGuide() const override {
        IQuest::QuestInfo info = {};
        IQuest::ReadQuestInfo(m_id, &info);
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
    if (hdr->msgId == QUEST_UI_NAME_FORMAT) {
        // The note starts with the quest id.
        if (p1 && *(const uint32_t*)p1 == entry->Id()) entry->HandleMsg(QUEST_ENTRY_MSG_REFRESH, nullptr, nullptr);
        return;
    }
    entry->HandleMsg(hdr->msgId, p1, p2);
}
