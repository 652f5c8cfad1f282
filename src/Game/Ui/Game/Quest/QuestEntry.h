// One selectable row of a quest-list group: the name, coloured by the selection, which the
// row's kind (a quest, or the mission entry) supplies. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Game/Ui/Controls/UiCtl.h"
#include "Game/Ui/Game/Quest/QuestTypes.h"

constexpr uint32_t QUEST_ENTRY_CHILD_NAME = 1;

class CQuestEntry : public UiCtl {
public:
    void OnCreate(void* p1, uint32_t classFlags) override;
    void OnMouseDown(void* p1) override;
    void OnNotify(void* p1) override;

    // The entry's own messages (QUEST_ENTRY_MSG_*); true when handled.
    bool HandleMsg(uint32_t msgId, void* p1, void* p2);

protected:
    // Answered by the kind; the base has none ("Must be handled by a subclass.").
    virtual QuestTag Tag() const;
    virtual void CodedName(Array<char16_t>* out) const;
    virtual uint32_t IsGuide() const;
    void Refresh();
};

// The kinds: a quest of the character (create parameter: const QuestTag* of type 0) and
// the entry of the current mission's objectives.
void QuestChallengeEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void QuestMissionEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The group of the list (create parameter: const QuestGroupCreate*).
struct QuestGroupCreate {
    const char16_t* heading;
    uint32_t sortCode;
};
void QuestEntryGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Whether a group with this coded heading is open; a heading met first is.
bool QuestGroupIsOpen(const char16_t* heading);
