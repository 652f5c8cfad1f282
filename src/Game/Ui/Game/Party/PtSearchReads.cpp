/*
 * Adapts the character, mission, agent, chat and language modules to the plain values, ids and
 * texts the party search works with. Nothing is cached: each call asks the owning module again, so
 * answers follow the current state. The list readers drain a client enumerator into a vector, and
 * the single-record readers return false when the client has no record. Profession lines are built
 * in one place, which the agent variant reaches after reading the agent's professions and level.
 * The two hero requests at the end only send a message and return nothing.
 */
#include "Game/Ui/Game/Party/PtSearchReads.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Log.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Chat/ChatFilter.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstChar.h"
#include "Game/Const/ConstMission.h"
#include "Game/Lang/Lang.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Pref/Pref.h"

namespace {

constexpr uint32_t TEXT_ONE = 825, TEXT_TWO = 826, TEXT_LEVEL_ONLY = 705, TEXT_NONE = 1;
constexpr uint32_t NO_LEVEL = 0xFFFFFFFF;
constexpr uint32_t TEXT_NO_NAME = 100298;

// The name is carried over as a pointer, not as a copy of the text, so a Hero should not be kept
// longer than the client's own row.
IPtSearch::Hero Row(const CharCliHeroData& d) {
    // The pool row's first two words after the level are the professions.
    return {d.hero, d.valueA, d.valueB, d.level, d.agent != 0, d.name};
}

// Zero and ids from CHAR_PROFESSIONS up count as no profession, which keeps them out of the name
// lookup.
bool Known(uint32_t profession) { return profession && profession < CHAR_PROFESSIONS; }

}  // namespace

namespace IPtSearch {

int32_t ReadDistrict() { return MissionCliGetDistrict(); }
uint32_t ReadDistrictRegion() { return MissionCliGetDistrictRegion(); }
uint32_t ReadMissionFlags() { return MissionCliGetMissionFlags(); }

std::vector<Hero> ReadHeroes() {
    std::vector<Hero> heroes;
    // The cursor starts at zero and the enumerator moves it on; a null row ends the walk, so an
    // empty pool gives an empty vector.
    uint32_t cursor = 0;
    for (const CharCliHeroData* d = CharCliHeroDataEnum(&cursor); d; d = CharCliHeroDataEnum(&cursor))
        heroes.push_back(Row(*d));
    return heroes;
}

bool ReadHero(uint32_t hero, Hero* out) {
    const CharCliHeroData* d = CharCliHeroGet(hero);
    // An unknown hero leaves *out untouched, so callers must test the result before using it.
    if (d) *out = Row(*d);
    return d != nullptr;
}

bool ReadHeroDisabled(uint32_t hero) { return CharCliHeroIsDisabled(hero) != 0; }

std::vector<uint32_t> ReadPartyHeroes() {
    std::vector<uint32_t> heroes;
    uint32_t cursor = 0;
    for (const CharCliHeroActive* a = CharCliHeroEnum(&cursor); a; a = CharCliHeroEnum(&cursor))
        heroes.push_back(a->hero);
    return heroes;
}

const char16_t* ReadHeroNameText(uint32_t hero) {
    const ConstHeroClientData* row = ConstHeroGetClientData(hero);
    return TextCode(row ? row->nameText : TEXT_NONE);
}

std::vector<uint32_t> ReadHenchmen() {
    std::vector<uint32_t> agents;
    uint32_t cursor = 0;
    // Agent id 0 is the end marker here, where the hero enumerators use a null pointer.
    for (uint32_t agent = CharCliHenchmanEnum(&cursor); agent; agent = CharCliHenchmanEnum(&cursor))
        agents.push_back(agent);
    return agents;
}

const char16_t* ReadAgentName(uint32_t agent) { return CharCliAgentGetName(agent); }

// The known professions pick the text: 1 and 2 give text 826, 1 and 0 give 825. An unknown primary
// drops the secondary too and leaves the level alone (705), or text 1 when there is no level
// either.
const char16_t* ReadProfessionText(uint32_t primary, uint32_t secondary, uint32_t level) {
    const bool hasLevel = level != NO_LEVEL;
    if (Known(primary) && Known(secondary)) {
        // The first name gets its own buffer because the second is coded within the same format
        // call; the buffer has to live until that call returns.
        Array<char16_t> first;
        TextAppend(&first, ConstCharGetProfessionName(primary));
        return hasLevel ? TextCodeFormat(TEXT_TWO, TEXT_PARAM_CODED1, first.Ptr(), TEXT_PARAM_CODED2,
                                         TextCode(ConstCharGetProfessionName(secondary)), TEXT_PARAM_NUM1, level,
                                         TEXT_PARAM_END)
                        : TextCodeFormat(TEXT_TWO, TEXT_PARAM_CODED1, first.Ptr(), TEXT_PARAM_CODED2,
                                         TextCode(ConstCharGetProfessionName(secondary)), TEXT_PARAM_END);
    }
    if (Known(primary))
        return hasLevel ? TextCodeFormat(TEXT_ONE, TEXT_PARAM_CODED1, TextCode(ConstCharGetProfessionName(primary)),
                                         TEXT_PARAM_NUM1, level, TEXT_PARAM_END)
                        : TextCodeFormat(TEXT_ONE, TEXT_PARAM_CODED1, TextCode(ConstCharGetProfessionName(primary)),
                                         TEXT_PARAM_END);
    return hasLevel ? TextCodeFormat(TEXT_LEVEL_ONLY, TEXT_PARAM_NUM1, level, TEXT_PARAM_END) : TextCode(TEXT_NONE);
}

const char16_t* ReadAgentProfessionText(uint32_t agent) {
    uint32_t primary = 0, secondary = 0;
    AvCharGetProfessions(agent, &primary, &secondary);
    return ReadProfessionText(primary, secondary, AvCharGetLevel(agent));
}

uint32_t ReadRegionNameText(uint32_t region, bool shortName) {
    return shortName ? LangGetSecondNameTextId(region) : LangGetNameTextId(region);
}

void FilterText(char16_t* text) { ChatFilterApply(text, PrGetChatFilterLevel()); }

bool ReadTournament(uint32_t tournament, Tournament* out) {
    const MissionCliTourn* t = MissionCliTournGet(tournament);
    // Without a record *out keeps its old contents.
    if (!t) return false;
    // The words the tournament windows read the same counts from.
    *out = {t->nameTextId, t->values[2], t->value19, TEXT_NO_NAME, t->values[1]};
    // The record already holds TEXT_NO_NAME, so a ticket type past the table is logged and still
    // reported as a success.
    if (out->ticketType < TOURNAMENT_TICKET_TYPES) out->ticketNameText = ConstTournamentGetTicketName(out->ticketType);
    else
        LogMsgA(LOG_ERROR, "Battle guide: tournament %u has ticket type %u; shown without a name", tournament,
                out->ticketType);
    return true;
}

// Both requests take the hero id, not the id of the hero's agent.
void HeroAdd(uint32_t hero) { CharCliHeroSendMessage1e(hero); }
void HeroKick(uint32_t hero) { CharCliHeroSendMessage1f(hero); }

}  // namespace IPtSearch
