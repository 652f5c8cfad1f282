// The celebration of a completed quest or mission over the game view: a short 3-D animation
// chosen by the kind of completion, the medal won, the mission's region and hard mode; the
// completion notes and the rewards as two tip boxes that fade in and, 7 s later, out; and
// the same lines in the chat. The game view makes it (its child 8) on the first of the five
// notifications and passes that one on; the window hears the later ones itself and ends once
// the animation, the notes and the rewards are all gone. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Frame/Frame.h"

void GmQuestCompleteProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The character client's completion notifications. The medal one carries
// CharCliNoteEvents (notes, rewards of eight words, the medal), the others
// CharCliNoteItemList (for the non-medal mission also the flags held and gained).
enum : uint32_t {
    UI_MSG_QUEST_COMPLETE_CHALLENGE = 0x10000155,
    UI_MSG_QUEST_COMPLETE_QUEST = 0x10000156,
    UI_MSG_QUEST_COMPLETE_MISSION_MEDAL = 0x10000157,
    UI_MSG_QUEST_COMPLETE_MISSION_NON_MEDAL = 0x10000158,
    UI_MSG_QUEST_COMPLETE_MISSION_VALUES = 0x10000159,
};
inline bool GmQuestCompleteIsNotice(uint32_t msgId) {
    return msgId >= UI_MSG_QUEST_COMPLETE_CHALLENGE && msgId <= UI_MSG_QUEST_COMPLETE_MISSION_VALUES;
}

constexpr uint32_t GM_QUEST_COMPLETE_CHILD_NOTES = 0, GM_QUEST_COMPLETE_CHILD_REWARDS = 1;
constexpr uint32_t GM_QUEST_COMPLETE_STYLE = 128;
constexpr int32_t GM_QUEST_COMPLETE_DEPTH = 6;
constexpr float GM_QUEST_COMPLETE_SHOWN_SECONDS = 7.0f;

constexpr uint32_t COMPLETION_FLAG_PRIMARY = 1, COMPLETION_FLAG_SECONDARY = 2;
constexpr uint32_t GM_QUEST_COMPLETE_PLAIN_FILE = 301107, GM_QUEST_COMPLETE_PLAIN_SEQUENCE = 0x35E6AE29;

// The animation of a completion: the model's archive file and the sequence it plays.
struct GmQuestCompleteAnim {
    uint32_t fileId;
    uint32_t sequence;
};
// medal: the medal notification's; held, gained: the non-medal mission's flags. A case the
// table has no animation for (a region, medal or flags the server should never send) gives
// the plain quest animation with *fallback set.
GmQuestCompleteAnim GmQuestCompleteChoose(uint32_t msgId, uint32_t medal, uint32_t region, bool hardMode,
                                          uint32_t held, uint32_t gained, bool* fallback);

// One reward: a mission medal 1 to 3, or GM_QUEST_COMPLETE_REWARD_SIMPLE; three numbers.
constexpr uint32_t GM_QUEST_COMPLETE_REWARD_SIMPLE = 4;
struct GmQuestCompleteReward {
    uint32_t kind;
    uint32_t a, b, c;
};
// The rewards' blurb (coded) into out, empty for none. A list the display cannot show (a
// simple reward that is not alone, a kind outside 1-4) is false with out empty.
bool GmQuestCompleteRewardsBlurb(const GmQuestCompleteReward* rewards, uint32_t count, Array<char16_t>* out);

// The reads of the clients below (GmQuestCompleteReads.cpp; tests put knobs in its place).
namespace IGmQuestComplete {
uint32_t ReadMissionRegion();    // the current mission's client record's region value
uint32_t ReadMissionNameText();  // its name text
bool ReadHardMode();             // the party plays in hard mode
float ReadBarHeight(float w, float h);  // the game view's cinematic bar on a w x h screen
}  // namespace IGmQuestComplete
