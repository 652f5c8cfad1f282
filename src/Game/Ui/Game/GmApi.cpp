/*
 * Answers small questions for other windows from constant tables and the client modules: how long
 * a line stays, which text names an item type, what state a mission has on the map and who may be
 * watched. It also passes the names of players met to the friend list. Nothing is cached here, so
 * an answer can differ between two calls as the client state changes. The two observe checks share
 * ControlledIsDead, and the agent check hands agents that have a player id to the player check.
 */
#include "Game/Ui/Game/GmApi.h"

#include "Base/Rtl/BitArray.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliQuest.h"
#include "Game/Const/ConstMission.h"
#include "Game/Friend/Friend.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"

namespace {

constexpr float GM_API_LINE_SECONDS = 1.0f;
constexpr float GM_API_CHAR_SECONDS = 0.075f;

// The type texts of the item windows: unique, identified, neither.
struct GmApiTypeRow {
    uint32_t unique;
    uint32_t identified;
    uint32_t plain;
};
struct GmApiTypeCase {
    uint32_t type;
    GmApiTypeRow texts;
};
// The identified and plain texts are the same, so identification makes no difference for these
// types. The later rows of the table have no plain text and name the type only once the item is
// unique or identified.
constexpr GmApiTypeRow GM_API_TYPE_MISC = {53717, 8629, 8629};
constexpr GmApiTypeCase GM_API_TYPE_TEXTS[] = {
    {0, GM_API_TYPE_MISC},  {4, GM_API_TYPE_MISC},  {7, GM_API_TYPE_MISC},
    {13, GM_API_TYPE_MISC}, {16, GM_API_TYPE_MISC}, {19, GM_API_TYPE_MISC},
    {2, {8624, 8636, GM_API_TEXT_NONE}},    {5, {8625, 8637, GM_API_TEXT_NONE}},
    {15, {8626, 8638, GM_API_TEXT_NONE}},   {26, {8627, 8639, GM_API_TEXT_NONE}},
    {27, {8628, 8640, GM_API_TEXT_NONE}},   {32, {21694, 21697, GM_API_TEXT_NONE}},
    {35, {39535, 39539, GM_API_TEXT_NONE}}, {36, {39536, 39540, GM_API_TEXT_NONE}},
};
// Types whose text needs only the identified flag.
struct GmApiIdentifiedCase {
    uint32_t type;
    uint32_t text;
};
constexpr GmApiIdentifiedCase GM_API_IDENTIFIED_TEXTS[] = {{12, 39659}, {22, 39660}, {24, 39661}};
constexpr uint32_t GM_API_TEXT_PVP = 39906;

// Map states and the client data that picks them.
constexpr uint32_t GM_API_STATE_LOCKED = 10;
constexpr uint32_t GM_API_STATE_STORY_DONE = 5;
constexpr uint32_t GM_API_MISSION_FLAG_LOCKABLE = 0x100;
constexpr uint32_t GM_API_NO_UNLOCK_BIT = 1453;  // a mission number that names no unlock bit
constexpr uint32_t GM_API_STORY_BITS[] = {116, 117, 118};

bool LockableRegion(uint32_t region) { return region == 4 || region == 5; }

// Without a vital record for the controlled agent the answer is false, so the party members do not
// become watchable.
bool ControlledIsDead() {
    const CharCliVital* vital = CharCliVitalGet(CharCliAgentGetControlled());
    return vital && (vital->status & CHAR_STATUS_DEAD);
}

}  // namespace

bool GmApiBitsTest(const BitArray* bits, uint32_t bit) { return bits && bits->Test(bit); }

float GmApiTextDuration(const char16_t* text) {
    ASSERT_TEXT(text, "text");
    // A line of 20 characters stays 1 + 20 * 0.075 = 2.5 seconds, an empty one 1 second.
    return GM_API_LINE_SECONDS + GM_API_CHAR_SECONDS * (float)StrLen(text);
}

// The order decides between flags: PvP wins over the type, and the unique flag counts only for
// types in the second table. Type 2 that is both unique and identified gives 8624; type 12 that is
// unique but not identified gives GM_API_TEXT_NONE.
uint32_t GmApiItemTypeText(uint32_t itemType, uint32_t flags) {
    if (flags & GM_API_ITEM_FLAG_PVP) return GM_API_TEXT_PVP;
    for (const GmApiIdentifiedCase& c : GM_API_IDENTIFIED_TEXTS)
        if (c.type == itemType) return (flags & GM_API_ITEM_FLAG_IDENTIFIED) ? c.text : GM_API_TEXT_NONE;
    for (const GmApiTypeCase& c : GM_API_TYPE_TEXTS) {
        if (c.type != itemType) continue;
        if (flags & GM_API_ITEM_FLAG_UNIQUE) return c.texts.unique;
        return (flags & GM_API_ITEM_FLAG_IDENTIFIED) ? c.texts.identified : c.texts.plain;
    }
    return GM_API_TEXT_NONE;
}

uint32_t GmApiMissionMapState(uint32_t mission) {
    // The mission id comes from the server through the mission client: past the tables it
    // names no state, and a label or tag simply shows none.
    if (mission >= MISSIONS) {
        LogMsg(LOG_ERROR, u"GmApiMissionMapState: mission %u is past the tables", mission);
        return 0;
    }
    if (mission == GM_API_MISSION_STORY_BITS) {
        const BitArray* normal = CharCliGetMissionBitsNormal();
        const BitArray* hard = CharCliMissionGetCompletionBits();
        // Each bit may come from either set: 116 in the normal set with 117 and 118 in the hard
        // one gives the done state. A single bit missing from both locks the mission.
        for (uint32_t bit : GM_API_STORY_BITS)
            if (!GmApiBitsTest(normal, bit) && !GmApiBitsTest(hard, bit)) return GM_API_STATE_LOCKED;
        return GM_API_STATE_STORY_DONE;
    }
    const ConstMissionClientData* data = ConstMissionGetClientData(mission);
    // Locked only if all of this holds: the region is 4 or 5, the flag is set, the mission is not
    // completed and its number names an unlock bit that is not set. Otherwise the state is the
    // kind from the client data.
    if (LockableRegion(data->region) && (data->flags & GM_API_MISSION_FLAG_LOCKABLE) &&
        !CharCliMissionGetCompletion(mission) && data->number != GM_API_NO_UNLOCK_BIT &&
        !GmApiBitsTest(CharCliGetMissionBitsOther(), data->number))
        return GM_API_STATE_LOCKED;
    return data->kind;
}

// An observer passes before the user's own id is read, so he needs none. Others may watch
// themselves at any time and their party only while their controlled character is dead.
bool GmApiCanObservePlayer(uint32_t player) {
    if (!player) return false;
    if (MissionCliIsObserver()) return true;
    const uint32_t user = MissionCliGetPlayerId();
    if (!user) return false;
    if (player == user) return true;
    return ControlledIsDead() && PartyCliFindPlayer(PartyCliGetOwnPartyId(), player, nullptr);
}

bool GmApiCanObserveAgent(uint32_t agent) {
    if (!agent) return false;
    // An agent with a player id is judged by that player alone; the rest of this function concerns
    // agents without one, which are looked up as party members by agent id.
    if (const uint32_t player = AvCharGetPlayerId(agent)) return GmApiCanObservePlayer(player);
    if (MissionCliIsObserver()) return true;
    const uint32_t controlled = CharCliAgentGetControlled();
    if (!controlled) return false;
    if (agent == controlled) return true;
    return ControlledIsDead() && PartyCliFindAgentMember(PartyCliGetOwnPartyId(), agent) != nullptr;
}

void GmApiRememberPlayer(uint32_t player, uint32_t category) {
    // Player ids come from the server; the character client takes only ids of its table.
    if (player >= 0x10000) {
        LogMsg(LOG_ERROR, u"GmApiRememberPlayer: player %u is past the table", player);
        return;
    }
    const char16_t* name = CharCliPlayerGetPlainNameForChat(player);
    // A null and an empty name both count as unknown, so no nameless entry is added.
    if (!name || !*name) return;
    FriendAdd(name, name, category);
}
