// Character stats and faction maximums, and the sounds the server places in the world: the
// parts of the record that the reset treats apart (the fourth maximum survives it, the
// sounds are stopped by it).
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Map/MapPath.h"
#include "Engine/Sound/SndPlay.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInt.h"

namespace {

enum CharFactionMax : uint32_t {
    CHAR_FACTION_MAX_STAT1 = 0,
    CHAR_FACTION_MAX_STAT3 = 1,
    CHAR_FACTION_MAX_STAT11 = 2,
    CHAR_FACTION_MAX_STAT5 = 3,
};

constexpr uint32_t CHAR_SOUND_PLAY_ONCE = 1;

bool CharCliSetFactionMax(uint32_t index, uint32_t value) {
    CharCliGetContext()->factionMax[index] = value;
    return true;
}

}  // namespace

uint32_t CharCliStatGet(uint32_t stat) {
    CharCliContext* context = CharCliGetContext();
    ASSERT_TEXT(stat < arrsize(context->stat), "stat < arrsize(context->stat)");
    return context->stat[stat].committed;
}

uint32_t CharCliGetFactionMax1() { return CharCliGetContext()->factionMax[CHAR_FACTION_MAX_STAT1]; }
uint32_t CharCliGetFactionMax3() { return CharCliGetContext()->factionMax[CHAR_FACTION_MAX_STAT3]; }
uint32_t CharCliGetFactionMax11() { return CharCliGetContext()->factionMax[CHAR_FACTION_MAX_STAT11]; }
uint32_t CharCliGetFactionMax5() { return CharCliGetContext()->factionMax[CHAR_FACTION_MAX_STAT5]; }
uint32_t CharCliGetVisibilityFlags() { return CharCliGetContext()->visibilityFlags; }

bool CharCliRecvEA(uint32_t value) { return CharCliSetFactionMax(CHAR_FACTION_MAX_STAT1, value); }
bool CharCliRecvEB(uint32_t value) { return CharCliSetFactionMax(CHAR_FACTION_MAX_STAT3, value); }
bool CharCliRecvEC(uint32_t value) { return CharCliSetFactionMax(CHAR_FACTION_MAX_STAT11, value); }
bool CharCliRecvED(uint32_t value) { return CharCliSetFactionMax(CHAR_FACTION_MAX_STAT5, value); }

// A sound played once where the server says, on the ground there.
bool CharCliRecvA8(const AgentPoint* point, uint32_t fileId) {
    if (!fileId) {  // names no file
        LogMsgA(LOG_ERROR, "CharCliRecvA8: file id 0 at (%f, %f)", (double)point->x, (double)point->y);
        return false;
    }
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    const MapPoint ground = {point->x, point->y, 0, 0};
    const float position[3] = {point->x, point->y, MapQueryAltitudeAt(ground, 1.0f)};
    HSound sound = SndPlay3d(path, CHAR_SOUND_PLAY_ONCE, position, 0.0f);
    if (sound) CharCliGetContext()->sounds.Add(sound);
    return true;
}
