#include <cstring>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Log.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Composite/Composite.h"
#include "Game/Const/ConstMission.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/UiChSummary.h"
#include "Game/Ui/UiGame.h"

// The authentication server shows the account's characters from the summaries it keeps; the
// game root sends the played character's whenever the live character differs from what the
// server was last told (or what the character list held when the player entered).

namespace {

constexpr uint32_t UI_PROFESSIONS_MAX = 10;
constexpr uint32_t UI_MISSION_KIND_GUILD_HALL = 4;
constexpr uint32_t UI_STATS_VISIBLE_SUMMARY = 3;
constexpr uint32_t UI_APPEARANCE_PROFESSION = 3;  // the packed appearance's slot

UiChSummary s_summary = [] {
    UiChSummary s;
    s.Init();
    return s;
}();

// The composites' summary comes from the server's item and appearance values: one the tables
// do not take is not sent.
bool Valid(const CpsSummary& live) {
    uint32_t profession = CharCliAppearanceUnpack(UI_APPEARANCE_PROFESSION, live.appearance);
    if (profession > UI_PROFESSIONS_MAX) {
        LogMsgA(LOG_ERROR, "Character summary profession invalid (%u); not sent", profession);
        return false;
    }
    for (uint32_t i = 0; i < live.count; ++i) {
        if (!CpsIsItem(live.ids[i])) {
            LogMsgA(LOG_ERROR, "Character summary item invalid (%u); not sent", live.ids[i]);
            return false;
        }
    }
    return true;
}

// A guild hall's summary carries the hall's guild when it is one with a hall of its own.
void GuildKey(uint32_t location[4]) {
    uint32_t guild = GuildCliGetOwnGuildId();
    if (guild && GuildCliGetGuildRank(guild) >= GUILD_RANK_HALL && !GuildCliGuildHasFlag4(guild))
        memcpy(location, GuildCliGetOwnGuildGuid(), 16);
}

}  // namespace

UiChSummary& UiGameGetSummary() { return s_summary; }

void UiGameSendSummary(uint32_t mission, uint32_t value) {
    CpsSummary live = {};
    CpsPlayerGetSummary(nullptr, &live);
    if (live.count > UI_CH_SUMMARY_ITEMS) live.count = UI_CH_SUMMARY_ITEMS;
    if (!Valid(live)) return;
    uint32_t location[4] = {};
    bool withMission = true;
    if (mission == MISSIONS) {
        mission = MissionCliGetMissionId();
        if (mission == MISSIONS) return;
        uint32_t kind = MissionCliGetMissionKind();
        withMission = kind != 0 && MissionCliGetMap() != MISSION_MAP_GAME;
        value = MissionCliGetCreateParam();
        if (kind == UI_MISSION_KIND_GUILD_HALL) GuildKey(location);
    }
    uint32_t secondary = s_summary.secondary, level = s_summary.level, statsShown = 0, badges = 0;
    uint32_t pvp = 0;
    if (uint32_t agent = CharCliAgentGetControlled()) {
        secondary = CharCliAgentGetSecondaryProfession(agent);
        level = CharCliAgentGetLevel(agent);
        statsShown = CharCliStatIsVisible(UI_STATS_VISIBLE_SUMMARY);
        badges = CharCliPlayerGetBadge(MissionCliGetPlayerId());
        pvp = CharCliIsPvpCharacter();
    }
    if (!s_summary.Update(pvp, withMission, mission, value, location, live.appearance, s_summary.campaign, live.count,
                          live.ids, live.colors, live.colorExtras, secondary, level, statsShown, badges & 1,
                          (badges >> 2) & 1, (badges >> 1) & 1))
        return;
    Array<uint8_t> bytes;
    s_summary.Encode(&bytes);
    NetGameClientCharacterCreate(MissionCliGetCharacterName(), MissionCliGetCharacterAppearance(), bytes.Count(),
                                 bytes.Ptr());
}
