/*
 * Plays the character's quest log for the quest windows: reads come from tables in one shared
 * struct, and requests are noted there for the test to check. Most requests change nothing else,
 * but setting or clearing the active quest also updates what later reads report. Texts are
 * returned as pointers into the tables, so a row must outlive their use.
 */
#include "support/fakes/FakeQuestReads.h"

#include <new>

#include "Base/Rtl/Err.h"
#include "Game/Ui/Game/Quest/QuestInternal.h"

FakeQuestKnobs g_fakeQuest;

// Rebuilds the struct in place, which drops the rows and with them the texts that windows may
// still point to.
void FakeQuestReset() {
    g_fakeQuest.~FakeQuestKnobs();
    new (&g_fakeQuest) FakeQuestKnobs();
}

namespace {

// Asserts when the id has no row, so a window that asks about an unknown quest fails at once.
const FakeQuest& Quest(uint32_t id) {
    auto at = g_fakeQuest.quests.find(id);
    ASSERT_TEXT(at != g_fakeQuest.quests.end(), "ptr");
    return at->second;
}

template <typename Map>
uint32_t NextId(const Map& rows, uint32_t* cursor) {
    // The cursor is a position, not an id, and the walk starts over on each call. With quests 3
    // and 8 it gives 3, 8, then 0xFFFFFFFF. Erasing 3 after it was read shifts 8 to position 0, so
    // the next call misses it.
    auto at = rows.begin();
    for (uint32_t i = 0; i < *cursor && at != rows.end(); ++i) ++at;
    if (at == rows.end()) return 0xFFFFFFFF;
    ++*cursor;
    return at->first;
}

}  // namespace

namespace IQuest {

void ReadQuestInfo(uint32_t id, QuestInfo* out) {
    const FakeQuest& q = Quest(id);
    *out = {q.groupText.c_str(), q.name.c_str(), q.flags};
}
bool ReadQuestDesc(uint32_t id, QuestDesc* out) {
    const FakeQuest& q = Quest(id);
    // Until the test sets this flag the description counts as not arrived, even if its texts are
    // filled, and out is left untouched.
    if (!(q.flags & QUEST_FLAG_DESC_FILLED)) return false;
    *out = {q.description.c_str(), q.steps.c_str(), q.third.c_str(), q.mission};
    return true;
}
void RequestQuestDesc(uint32_t id) {
    // Called only for its assert on an unknown id.
    Quest(id);
    g_fakeQuest.descRequests.push_back(id);
}
uint32_t ReadQuestNext(uint32_t* cursor) { return NextId(g_fakeQuest.quests, cursor); }
uint32_t ReadObjectiveNext(uint32_t* cursor) { return NextId(g_fakeQuest.objectives, cursor); }
void ReadObjective(uint32_t row, ObjectiveInfo* out) {
    auto at = g_fakeQuest.objectives.find(row);
    ASSERT_TEXT(at != g_fakeQuest.objectives.end(), "ptr");
    *out = {at->second.text.c_str(), at->second.flags};
}
uint32_t ReadMissionNameText(uint32_t mission) {
    auto at = g_fakeQuest.missionNames.find(mission);
    return at == g_fakeQuest.missionNames.end() ? 0 : at->second;
}
uint32_t ReadCurrentMission() { return g_fakeQuest.mission; }
bool ReadActiveQuest(uint32_t* id, bool* hasMarker) {
    *id = g_fakeQuest.hasActive ? g_fakeQuest.activeId : 0;
    *hasMarker = g_fakeQuest.hasActive && g_fakeQuest.activeMarker;
    return g_fakeQuest.hasActive;
}
void SetActiveQuest(uint32_t id) {
    Quest(id);
    g_fakeQuest.setActive.push_back(id);
    // Takes effect at once, with no answer to wait for; activeMarker keeps whatever the test set.
    g_fakeQuest.hasActive = true;
    g_fakeQuest.activeId = id;
}
void ClearActiveQuest() {
    ++g_fakeQuest.clearActive;
    // activeId keeps its old value, but ReadActiveQuest reports 0 while hasActive is false.
    g_fakeQuest.hasActive = false;
}
void AbandonQuest(uint32_t id) {
    Quest(id);
    // The quest stays in the table, so HasQuest remains true until the test erases the row.
    g_fakeQuest.abandoned.push_back(id);
}
uint32_t ReadMapType() { return g_fakeQuest.mapType; }
bool ReadMobileHud() { return g_fakeQuest.mobile; }
bool HasQuest(uint32_t id) { return g_fakeQuest.quests.count(id) != 0; }
uint32_t ReadMissionIconFile(uint32_t mission) {
    auto at = g_fakeQuest.missionIcons.find(mission);
    return at == g_fakeQuest.missionIcons.end() ? 0 : at->second;
}
// Windows are visible unless listed as hidden, so an empty set shows them all.
bool ReadWindowVisible(uint32_t pref) { return !g_fakeQuest.hiddenWindows.count(pref); }
bool ReadGamepadFeature() { return g_fakeQuest.gamepad; }
HGrMaterial IconMaterial(uint32_t fileId) {
    // The file id is the only trace of the picture, since the material returned is null.
    g_fakeQuest.iconFiles.push_back(fileId);
    return nullptr;
}

}  // namespace IQuest
