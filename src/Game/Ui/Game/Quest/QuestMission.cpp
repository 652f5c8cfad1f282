// The current mission's objectives: their one row of the quest list.
#include "Engine/Text/Text.h"
#include "Game/Ui/Game/Quest/QuestEntry.h"

namespace {

constexpr uint32_t TEXT_MISSION_ENTRY = 1122;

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

void QuestMissionEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    UiCtlInstance<CQuestMissionEntry>(hdr, p1, p2);
    if (!hdr->param || !*hdr->param) return;
    static_cast<CQuestMissionEntry*>((UiCtl*)*hdr->param)->HandleMsg(hdr->msgId, p1, p2);
}
