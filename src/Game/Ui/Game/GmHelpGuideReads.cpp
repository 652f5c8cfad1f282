/*
 * Thin reads over the character, agent, guild and mission clients, so that the groups depend on
 * this small set of functions alone. Nothing is cached: each call asks the client again, which
 * lets a refill see the current state. Most functions forward a single call, while ReadGuildNames
 * joins two sources into one list.
 */
#include "Game/Ui/Game/GmHelpGuideReads.h"

#include "Base/Rtl/Log.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliQuest.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Mission/Cli/MissionCli.h"

namespace IGmHelpGuide {

uint32_t ReadQuestNext(uint32_t* cursor) { return CharCliQuestEnumEntries(cursor); }

const char16_t* ReadQuestName(uint32_t quest) {
    // Zeroed first, so the name is null if the client fills nothing in.
    CharCliQuestInfo info = {};
    CharCliQuestGetInfo(quest, &info);
    return info.name;
}

bool ReadHasObjectives() {
    uint32_t cursor = 0;
    // A fresh cursor and one step are enough: anything but the end mark means there is a row.
    return CharCliQuestEnum(&cursor) != CHAR_ENUM_END;
}

uint32_t ReadMission() { return MissionCliGetMissionId(); }

uint32_t ReadMissionMap() { return MissionCliGetMap(); }

std::vector<std::u16string> ReadGuildNames() {
    std::vector<std::u16string> names;
    for (const GuildCliAllianceEntry* e = GuildCliAllianceEnum(nullptr); e; e = GuildCliAllianceEnum(e)) {
        if (!e->guildId) continue;
        const char16_t* name = GuildCliGetGuildName(e->guildId);
        if (!name || !name[0]) {
            LogMsgA(LOG_ERROR, "HelpGuide: alliance guild %u has no name; left out", e->guildId);
            continue;
        }
        names.emplace_back(name);
    }
    uint32_t iterator = 0;
    for (const GuildCliInvite* invite = GuildCliEnumInvites(&iterator); invite; invite = GuildCliEnumInvites(&iterator))
    {
        // The record's name field need not hold a terminator.
        uint32_t chars = 0;
        while (chars < GUILD_NAME_CHARS && invite->guildName[chars]) ++chars;
        // The length is passed because a name that fills all GUILD_NAME_CHARS has no terminator to
        // stop at.
        if (chars) names.emplace_back(invite->guildName, chars);
    }
    return names;
}

uint32_t ReadControlledAgent() { return CharCliAgentGetControlled(); }

void ReadProfessions(uint32_t agent, uint32_t* primary, uint32_t* secondary) {
    AvCharGetProfessions(agent, primary, secondary);
}

uint32_t ReadSkillBarSkill(uint32_t agent, uint32_t slot) {
    uint32_t skill = 0, copy = 0;
    CharCliSkillBarGetSlot(agent, slot, &skill, &copy);
    return skill;
}

}  // namespace IGmHelpGuide
