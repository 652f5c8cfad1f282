#include "Game/Ui/Game/GmStartMenu.h"

#include "Base/Rtl/Err.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"

void GmStartMenuBarProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

bool GmStartMenuItemIsShown(uint32_t) { return false; }

bool GmStartMenuItemHasButton(uint32_t) { return false; }

uint32_t GmStartMenuCreateButton(uint32_t, uint32_t parent, uint32_t code) {
    return FrameCreate(parent, 0, code, FrameDefProc, nullptr, nullptr);
}

namespace {

struct StartMenuItem {
    uint32_t key;    // key command
    uint32_t flags;  // when the item is shown and enabled
};
constexpr StartMenuItem START_MENU_ITEMS[GM_START_MENU_ITEMS] = {
    {184, 0x4048}, {138, 0x48}, {143, 0x40}, {135, 0}, {185, 0}, {186, 0}, {228, 0}, {139, 0x48}, {140, 0},
    {182, 0x4},    {194, 0x480}, {194, 0x100}, {141, 0}, {191, 0x10}, {191, 0x1200}, {142, 0x40}, {189, 0x2000},
};

constexpr uint32_t MISSION_FLAG_PVP_SCORE = 0x40000;
constexpr uint32_t MISSION_FLAG_NO_MENU = 0x80000;
constexpr uint32_t MISSION_KIND_NO_MAP = 4;

bool Shown(uint32_t flags) {
    const bool game = MissionCliGetMap() == MISSION_MAP_GAME;
    const bool observer = MissionCliIsObserver();
    if ((flags & 0x1) && !MissionCliIsDeveloper()) return false;
    if ((flags & 0x2) && !MissionCliIsDeveloper() && !MissionCliIsGameMaster()) return false;
    if ((flags & 0x10) && !game) return false;
    if ((flags & 0x200) && game) return false;
    if ((flags & 0x100) && !observer) return false;
    if ((flags & 0x80) && observer) return false;
    if ((flags & 0x4000) && GcPlatformIsSteamDeck()) return false;
    return true;
}

// The score chart's own rule (a named score entry) waits for the score table: until then the
// chart is enabled where the mission keeps a score.
bool Enabled(uint32_t flags) {
    const bool game = MissionCliGetMap() == MISSION_MAP_GAME;
    const uint32_t missionFlags = MissionCliGetMissionFlags();
    const bool pvpScore = game && (missionFlags & MISSION_FLAG_PVP_SCORE);
    if ((flags & 0x800) && !pvpScore) return false;
    if ((flags & 0x400) && game) return false;
    if ((flags & 0x40) && MissionCliIsObserver()) return false;
    if ((flags & 0x4) && MissionCliGetMissionKind() == MISSION_KIND_NO_MAP) return false;
    if ((flags & 0x1000) && (missionFlags & MISSION_FLAG_NO_MENU)) return false;
    if ((flags & 0x2000) && !pvpScore) return false;
    if ((flags & 0x8) && game && MissionCliIsChapterFive()) return false;
    return true;
}

}  // namespace

uint32_t GmStartMenuFindItemForKey(uint32_t key, uint32_t* n) {
    for (; *n < GM_START_MENU_ITEMS; ++*n)
        if (START_MENU_ITEMS[*n].key == key) return (*n)++;
    return GM_START_MENU_ITEMS;
}

bool GmStartMenuItemIsAvailable(uint32_t item) {
    ASSERT_TEXT(item < GM_START_MENU_ITEMS, "item < START_MENU_ITEMS");
    return Shown(START_MENU_ITEMS[item].flags) && Enabled(START_MENU_ITEMS[item].flags);
}
