// The score and team tables' messages and getters.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Time.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Mission/Cli/MissionCliInt.h"

using namespace IMissionCli;

namespace {

constexpr uint32_t MS_SCORE_TEXT_UNITS = 122;
constexpr uint32_t MS_TEAM_NAME_UNITS = 20;
constexpr uint32_t MS_GUILD_NAME_UNITS = 32;
constexpr uint32_t MS_GUILD_TAG_UNITS = 6;

// Texts of the party display names.
constexpr uint32_t TEXT_PARTY_UNKNOWN = 3;
constexpr uint32_t TEXT_PARTY_ACCOUNT = 8;
constexpr uint32_t TEXT_PARTY_GUILD = 2654;
constexpr uint32_t TEXT_PARTY_NAMED = 2656;

// The getters below come through here and so require the game map. The message handlers use Get()
// directly and can fill the tables without that condition.
MissionCliContext* MsCliGame() {
    MissionCliContext* context = Get();
    ASSERT_TEXT(context->map == MISSION_MAP_GAME, "context->map == MISSION_MAP_GAME");
    return context;
}

MsnTeamParty* MsCliParty(uint32_t partyId) { return MsCliGame()->team.Find(partyId); }

// `second` picks the info's value in place of its rating. The account flag is looked at first, so
// a party with both flags rates by its account and does not fall back to the guild while the
// account info is absent.
uint32_t MsCliRating(uint32_t partyId, bool second) {
    const MsnTeamParty* party = MsCliParty(partyId);
    if (!party) return 0;
    // A party whose info message has not come (the server may never send it) rates 0.
    if (party->flags & TEAM_PARTY_FLAG_ACCOUNT)
        return party->accountInfo ? (second ? party->accountInfo->value : party->accountInfo->rating) : 0;
    if (party->flags & TEAM_PARTY_FLAG_GUILD)
        return party->guildInfo ? (second ? party->guildInfo->value : party->guildInfo->rating) : 0;
    return 0;
}

// The record of party info messages 0x1ac and 0x1ae: the party must have come with 0x1ad and
// say it stands for an account or a guild.
MsnTeamParty* MsCliInfoParty(const char* operation, uint32_t partyId, uint32_t flag) {
    // A null result has already been reported through Refuse, with flags 0 for an unknown party,
    // so the callers just return false.
    MsnTeamParty* party = Get()->team.Find(partyId);
    if (!party || !(party->flags & flag)) {
        Refuse(operation, "party %u flags %#x", partyId, party ? party->flags : 0);
        return nullptr;
    }
    return party;
}

}  // namespace

// --- Score ---------------------------------------------------------------------------------

bool IMissionCli::OnScoreSet(const void* record) {
    // The reads follow the wire order, and each moves the reader on; swapping two lines would put
    // values in the wrong fields.
    CMsCliIn in(record);
    uint32_t index = in.U32();
    MsnScoreEntry entry = {};
    entry.flags = in.U32();
    entry.duration = in.U32();
    entry.text1 = in.Str(MS_SCORE_TEXT_UNITS);
    entry.value1 = in.U32();
    entry.text2 = in.Str(MS_SCORE_TEXT_UNITS);
    entry.value2 = in.U32();
    entry.value3 = in.U32();
    entry.value4 = in.U32();
    // The entry is moved into the table here and must not be read afterwards. What Set returns
    // travels to the listeners beside the index.
    MissionCliScoreNote note = {index, Get()->score.Set(index, std::move(entry), TimeGetMs())};
    // The note lives on this stack frame, so a listener that needs it later has to copy it.
    FrameBroadcastMsg(MISSION_NOTIFY_SCORE_SET, &note, nullptr);
    return true;
}

bool IMissionCli::OnScoreRemove(const void* record) {
    uint32_t index = CMsCliIn(record).U32();
    // The entry is gone before the broadcast, so listeners must work from the index and not look
    // for the old entry.
    Get()->score.Remove(index);
    FrameBroadcastMsg(MISSION_NOTIFY_SCORE_REMOVED, &index, nullptr);
    return true;
}

bool IMissionCli::OnScoreStart(const void* record) {
    // The start is stamped with the same local clock that MissionCliScoreGetTimer passes in.
    // Nothing is broadcast, so a display has to poll the timer.
    Get()->score.Start(CMsCliIn(record).U32(), TimeGetMs());
    return true;
}

bool IMissionCli::OnScoreStop(const void* record) {
    CMsCliIn in(record);
    // The index is read in a statement of its own. Two reads among the arguments of one call could
    // run in either order.
    uint32_t index = in.U32();
    Get()->score.Stop(index, in.U32());
    return true;
}

uint32_t MissionCliScoreGetTimer(uint32_t index) { return Get()->score.GetTimer(index, TimeGetMs()); }

// --- Team ----------------------------------------------------------------------------------

bool IMissionCli::OnTeamParty(const void* record) {
    CMsCliIn in(record);
    auto party = std::make_unique<MsnTeamParty>();
    party->partyId = in.U32();
    party->teamToken = in.U32();
    party->flags = in.U32();
    party->teamColor = in.U32();
    party->value = in.U32();
    party->name = in.Str(MS_TEAM_NAME_UNITS);
    // Kept aside because the move below leaves `party` null, and the refusal still needs the id.
    uint32_t partyId = party->partyId;
    if (!Get()->team.Add(std::move(party))) return Refuse("MissionCliRecv1AD", "party %u is known already", partyId);
    return true;
}

// Fills in the account behind a party that is already known. Until it arrives the party rates 0
// and shows its own name.
bool IMissionCli::OnTeamAccount(const void* record) {
    CMsCliIn in(record);
    uint32_t partyId = in.U32();
    MsnTeamParty* party = MsCliInfoParty("MissionCliRecv1AC", partyId, TEAM_PARTY_FLAG_ACCOUNT);
    if (!party) return false;
    // A repeated message refreshes the same object and does not build a second one.
    if (!party->accountInfo) party->accountInfo = std::make_unique<MsnTeamAccountInfo>();
    party->accountInfo->rating = in.U32();
    party->accountInfo->value = in.U32();
    party->accountInfo->accountName = in.Str(MS_TEAM_NAME_UNITS);
    return true;
}

bool IMissionCli::OnTeamGuild(const void* record) {
    CMsCliIn in(record);
    uint32_t partyId = in.U32();
    MsnTeamParty* party = MsCliInfoParty("MissionCliRecv1AE", partyId, TEAM_PARTY_FLAG_GUILD);
    if (!party) return false;
    // Reusing the object keeps a pointer from MissionCliGetPartyGuildCape valid across a repeated
    // message; it then shows the new words.
    if (!party->guildInfo) party->guildInfo = std::make_unique<MsnTeamGuildInfo>();
    MsnTeamGuildInfo* info = party->guildInfo.get();
    // The loop takes as many words as the cape array has, so resizing that array would also shift
    // every field read after it.
    for (uint32_t& word : info->cape) word = in.U32();
    info->rating = in.U32();
    info->value = in.U32();
    info->guildName = in.Str(MS_GUILD_NAME_UNITS);
    info->tag = in.Str(MS_GUILD_TAG_UNITS);
    return true;
}

uint32_t MissionCliGetTeamCount() { return MsCliGame()->team.Count(); }

bool MissionCliValidateTeam(uint32_t teamToken) { return MsCliGame()->team.HasTeam(teamToken); }

uint32_t MissionCliFindTeamParty(uint32_t teamToken, uint32_t n) { return MsCliGame()->team.FindParty(teamToken, n); }

// Writes one team token per party, so a team with several parties appears several times: tokens 7,
// 7, 9 with capacity 2 give 7, 7 and return 2.
uint32_t MissionCliEnumTeamParties(uint32_t* keys, uint32_t capacity) {
    uint32_t count = 0;
    for (const MsnTeamParty* party : MsCliGame()->team.Parties()) {
        // Tested before the write, so a capacity of 0 touches nothing.
        if (count == capacity) break;
        keys[count++] = party->teamToken;
    }
    return count;
}

uint32_t MissionCliGetPartyTeamColor(uint32_t partyId) {
    const MsnTeamParty* party = MsCliParty(partyId);
    return party ? party->teamColor : 0;
}

// An unknown party gives TEAM_PARTY_VALUE_NONE, where the colour and rating getters give 0.
uint32_t MissionCliGetPartyValue(uint32_t partyId) {
    const MsnTeamParty* party = MsCliParty(partyId);
    return party ? party->value : TEAM_PARTY_VALUE_NONE;
}

uint32_t MissionCliGetPartyRating(uint32_t partyId) { return MsCliRating(partyId, false); }
uint32_t MissionCliGetPartyRating2(uint32_t partyId) { return MsCliRating(partyId, true); }

// Null when the party is unknown, has no cape flag or has no guild info yet. Otherwise the pointer
// leads into the party's own record, which the caller does not own.
const uint32_t* MissionCliGetPartyGuildCape(uint32_t partyId) {
    const MsnTeamParty* party = MsCliParty(partyId);
    if (!party || !(party->flags & TEAM_PARTY_FLAG_CAPE) || !party->guildInfo) return nullptr;
    return party->guildInfo->cape;
}

// Goes from the most specific name to the least: account, guild with tag, then the name the party
// came with. The result can change once an info message arrives, so a caller should ask again and
// not keep the first answer.
const char16_t* MissionCliGetPartyDisplayName(uint32_t partyId) {
    const MsnTeamParty* party = MsCliParty(partyId);
    if (!party) return TextCode(TEXT_PARTY_UNKNOWN);
    // Both flag and info are needed. Unlike the rating, a missing account info lets the guild be
    // tried next.
    if ((party->flags & TEAM_PARTY_FLAG_ACCOUNT) && party->accountInfo)
        return TextCodeFormat(TEXT_PARTY_ACCOUNT, TEXT_PARAM_STR1, party->accountInfo->accountName.c_str(),
                              TEXT_PARAM_END);
    if ((party->flags & TEAM_PARTY_FLAG_GUILD) && party->guildInfo)
        return TextCodeFormat(TEXT_PARTY_GUILD, TEXT_PARAM_STR1, party->guildInfo->guildName.c_str(),
                              TEXT_PARAM_STR2, party->guildInfo->tag.c_str(), TEXT_PARAM_END);
    return TextCodeFormat(TEXT_PARTY_NAMED, TEXT_PARAM_STR1, party->name.c_str(), TEXT_PARAM_END);
}
