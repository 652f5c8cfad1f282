// Character stats and faction maximums, and the sounds the server places in the world: the
// parts of the record that the reset treats apart (the fourth maximum survives it, the
// sounds are stopped by it).
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Map/MapPath.h"
#include "Engine/Sound/SndPlay.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliMission.h"
#include "Game/Char/Cli/CharCliNotice.h"

namespace {

enum CharFactionMax : uint32_t {
    CHAR_FACTION_MAX_STAT1 = 0,
    CHAR_FACTION_MAX_STAT3 = 1,
    CHAR_FACTION_MAX_STAT11 = 2,
    CHAR_FACTION_MAX_STAT5 = 3,
};

constexpr uint32_t CHAR_SOUND_PLAY_ONCE = 1;

constexpr uint32_t CHAR_NOTIFY_STAT = 0x10000066;
constexpr uint32_t CHAR_NOTIFY_FACTION_MAX[CHAR_FACTION_MAXIMUMS] = {0x10000068, 0x10000069, 0x1000006a, 0x1000006b};

constexpr uint32_t CHAR_STAT_EXPERIENCE = 0;
// The stat whose rise is announced in the chat, with its tier.
constexpr uint32_t CHAR_STAT_ANNOUNCED = 9;
constexpr uint32_t CHAR_TEXT_STAT_ANNOUNCED = 84410;
constexpr uint32_t CHAR_COMM_TYPE_STAT = 10;

bool CharCliSetFactionMax(uint32_t index, uint32_t value) {
    CharCliGetContext()->factionMax[index] = value;
    FrameBroadcastMsg(CHAR_NOTIFY_FACTION_MAX[index], nullptr, nullptr);
    return true;
}

// The colour kind of a faction stat's floating number, or -1 for a stat that shows none.
int32_t CharCliStatFloatKind(uint32_t stat) {
    switch (stat) {
    case 1: return 0;
    case 3: return 1;
    case 11: return 2;
    case 5: return 3;
    default: return -1;
    }
}

// Deltas of one frame are published together, once, from the agent views' update. A reset in
// between drops the pending call's work (the stats it would publish are gone), and so does a
// context destroyed meanwhile.
void CharCliStatPublish() {
    CharCliContext* context = (CharCliContext*)PropGetSlot(PROP_SLOT_CHARACTER);
    if (!context || !context->pendingStat) return;
    --context->pendingStat;
    ASSERT_TEXT(!context->pendingStat, "!context->pendingStat");
    bool changed[CHAR_STATS] = {};
    for (uint32_t i = 0; i < CHAR_STATS; ++i) {
        CharCliStat& stat = context->stat[i];
        changed[i] = stat.incoming != stat.committed;
        stat.committed = stat.incoming;
    }
    for (uint32_t i = 0; i < CHAR_STATS; ++i) {
        if (!changed[i]) continue;
        FrameBroadcastMsg(CHAR_NOTIFY_STAT, (void*)(uintptr_t)i, nullptr);
        if (i != CHAR_STAT_ANNOUNCED) continue;
        const uint32_t value = context->stat[i].committed;
        const uint32_t tier = value >= 16 ? 15 : value >= 11 ? 10 : 5;
        CommCliShowCodedMessage(CHAR_COMM_TYPE_STAT, TextCodeFormat(CHAR_TEXT_STAT_ANNOUNCED, TEXT_PARAM_NUM1, value,
                                                                    TEXT_PARAM_NUM2, tier, TEXT_PARAM_END));
    }
}

}  // namespace

uint32_t CharCliStatGet(uint32_t stat) {
    CharCliContext* context = CharCliGetContext();
    ASSERT_TEXT(stat < arrsize(context->stat), "stat < arrsize(context->stat)");
    return context->stat[stat].committed;
}

uint32_t CharCliGetFactionLeaning() {
    const uint32_t first = CharCliStatGet(1), second = CharCliStatGet(3);
    return first > second ? 0 : second > first ? 1 : CHAR_FACTION_LEANING_BOTH;
}

uint32_t CharCliGetFactionMax1() { return CharCliGetContext()->factionMax[CHAR_FACTION_MAX_STAT1]; }
uint32_t CharCliGetFactionMax3() { return CharCliGetContext()->factionMax[CHAR_FACTION_MAX_STAT3]; }
uint32_t CharCliGetFactionMax11() { return CharCliGetContext()->factionMax[CHAR_FACTION_MAX_STAT11]; }
uint32_t CharCliGetFactionMax5() { return CharCliGetContext()->factionMax[CHAR_FACTION_MAX_STAT5]; }
uint32_t CharCliGetVisibilityFlags() { return CharCliGetContext()->visibilityFlags; }

uint32_t CharCliStatIsVisible(uint32_t vis) {
    ASSERT_TEXT(vis < CHAR_STATS_VIS, "vis < CHAR_STATS_VIS");
    return CharCliGetContext()->visibilityFlags >> vis & 1;
}

uint32_t CharCliCompareStats1And3() {
    const uint32_t stat1 = CharCliStatGet(1), stat3 = CharCliStatGet(3);
    return stat1 == stat3 ? 4 : stat3 > stat1 ? 1 : 0;
}

// Absolute values: a change of a stat already known is announced at once; the first values
// after a reset (all 0) come silently.
bool CharCliRecvE9(const uint32_t* values) {
    CharCliContext* context = CharCliGetContext();
    for (uint32_t i = 0; i < CHAR_STATS; ++i) {
        CharCliStat& stat = context->stat[i];
        const bool announce = stat.committed && stat.committed != values[i];
        stat.incoming = stat.committed = values[i];
        if (announce) FrameBroadcastMsg(CHAR_NOTIFY_STAT, (void*)(uintptr_t)i, nullptr);
    }
    return true;
}

bool CharCliRecvEE(uint32_t statIndex, uint32_t delta) {
    CharCliContext* context = CharCliGetContext();
    if (statIndex >= CHAR_STATS) {
        LogMsgA(LOG_ERROR, "CharCliRecvEE: stat %u is past %u", statIndex, CHAR_STATS);
        return false;
    }
    context->stat[statIndex].incoming += delta;
    const CharCliChar* controlled = context->playerControlledChar;
    if (controlled && (int32_t)delta >= 0) {
        const uint32_t agent = controlled->Agent();
        if (statIndex == CHAR_STAT_EXPERIENCE) AvCharFloatText(agent, (int32_t)delta);
        else if (int32_t kind = CharCliStatFloatKind(statIndex); kind >= 0)
            AvCharFloatTextColored(agent, (uint32_t)kind, (int32_t)delta);
    }
    if (!context->pendingStat) {
        context->pendingStat = 1;
        AvCharDeferred(CharCliStatPublish);
    }
    return true;
}

bool CharCliRecvEF(uint32_t set, uint32_t mask) {
    CharCliContext* context = CharCliGetContext();
    context->visibilityFlags = set | (context->visibilityFlags & ~mask);
    CharCliPostWords(UI_MSG_VISIBILITY_CHANGED, {mask, context->visibilityFlags});
    return true;
}

void CharCliSetVisibilityFlags(uint32_t value, uint32_t mask) {
    LogMsgA(LOG_DEBUG, "CharCliSetVisibilityFlags (value %#x, mask %#x): not sent", value, mask);
}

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
    // A sound that ended needs no stop at the reset: its handle goes now, so the store holds
    // only what still plays.
    Array<HSound>& sounds = CharCliGetContext()->sounds;
    for (uint32_t i = sounds.Count(); i-- > 0;) {
        if (SndIsPlaying(sounds[i])) continue;
        HandleClose(HandleOf(sounds[i]));
        sounds.RemoveSwap(i);
    }
    if (sounds.Count() >= CHAR_CLI_SOUND_LIMIT) {
        LogMsgA(LOG_ERROR, "CharCliRecvA8: %u placed sounds still play; file %u refused", sounds.Count(), fileId);
        return false;
    }
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    const MapPoint ground = {point->x, point->y, 0, 0};
    const float position[3] = {point->x, point->y, MapQueryAltitudeAt(ground, 1.0f)};
    HSound sound = SndPlay3d(path, CHAR_SOUND_PLAY_ONCE, position, 0.0f);
    if (sound) sounds.Add(sound);
    return true;
}
