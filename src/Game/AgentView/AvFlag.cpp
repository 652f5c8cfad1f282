// Command flags: the flags the player plants on the ground for the characters under the
// party's AI control (one for all of them and one per character), each shown as a flag model
// standing on the ground, a ghost without an agent. Game thread only.
#include "Game/AgentView/AgentView.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Game/AgentView/AvGhost.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvMap.h"

using IAgentView::CGhost;

namespace {

constexpr uint32_t AV_FLAGS = 8;
// The flag models by flag number: the one for all characters, and those of single ones.
constexpr uint32_t FLAG_MODELS[AV_FLAGS] = {254690, 254695, 254696, 254697, 254695, 254695, 254695, 254695};
constexpr float ENDLESS = __builtin_inff();

Array<CGhost*> s_flagGhostArray;

void ForgetEnded(CGhost* ghost) {
    uint32_t index = 0, count = s_flagGhostArray.Count();
    while (index != count && s_flagGhostArray[index] != ghost) ++index;
    ASSERT_TEXT(index != count, "index != count");
    s_flagGhostArray[index] = nullptr;
}

}  // namespace

void AvFlagSet(uint32_t flag, const AvPosition* point) {
    ASSERT_TEXT(flag < AV_FLAGS, "flag < AV_FLAGS");
    AvFlagClear(flag);
    if (!AvManagerIsActive()) return;
    while (s_flagGhostArray.Count() <= flag) s_flagGhostArray.Add(nullptr);
    float mapPoint[2] = {point->x, point->y}, ground[3];
    AvMapGroundPoint(ground, mapPoint, point->plane);
    char16_t file[3];
    MakeArchiveFilePath(FLAG_MODELS[flag], file);
    s_flagGhostArray[flag] = AvGhostCreateFromFile(file, 0, ENDLESS, ground, GHOST_FLAG_NO_PRELOAD_WAIT);
    ASSERT_TEXT(s_flagGhostArray[flag], "s_flagGhostArray[flag]");
    AvGhostSetDestroyCallback(s_flagGhostArray[flag], ForgetEnded);
}

void AvFlagClear(uint32_t flag) {
    if (flag >= s_flagGhostArray.Count() || !s_flagGhostArray[flag]) return;
    AvGhostDestroy(s_flagGhostArray[flag]);
    s_flagGhostArray[flag] = nullptr;
}

void AvFlagShutdown() { s_flagGhostArray.Free(); }
