#include "support/fakes/FakeUiIcon.h"

#include "Engine/Frame/FrameImageList.h"
#include "Game/Ui/UiIcon.h"

std::map<uint32_t, uint32_t> g_fakeUiIconSkills;

HFrameImageList UiIconCreateList(uint32_t, uint32_t) {
    HFrameImageList list = FrameImageListCreateEmpty(15, 7, 18, {56, 56});
    FrameImageListAddLayer(list, 0, 7, 18);
    return list;
}

void UiIconSetSkill(HFrameImageList, uint32_t index, uint32_t skillId, uint32_t) { g_fakeUiIconSkills[index] = skillId; }
