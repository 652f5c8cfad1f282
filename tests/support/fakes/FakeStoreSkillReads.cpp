#include "support/fakes/FakeStoreSkillReads.h"

#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Ui/UiIcon.h"

std::map<std::pair<uint32_t, uint32_t>, std::vector<uint32_t>> g_fakeStoreSkills;

uint32_t CharCliSkillTableFindNext(uint32_t chapter, uint32_t profession, uint32_t* index, uint32_t* out) {
    auto it = g_fakeStoreSkills.find({chapter, profession});
    if (it == g_fakeStoreSkills.end()) return 0;
    for (uint32_t skill : it->second) {
        if (skill > *index) {
            *index = *out = skill;
            return 1;
        }
    }
    return 0;
}

uint32_t UiSkillGetIconFileId(uint32_t skillId, bool) { return FAKE_STORE_SKILL_ICON_BASE + skillId; }

// The icon module's empty list of 56 x 56 icons with an overlay layer, as the store's skill
// rows ask for one per slot.
HFrameImageList UiIconCreateList(uint32_t, uint32_t) {
    HFrameImageList list = FrameImageListCreateEmpty(21, 0, 0x100000, {56, 56});
    FrameImageListAddLayer(list, 0, 7, 0);
    return list;
}
