// What the game view reads and drives below the UI, for the UI tests that build it (the
// client features are FakeUiNeighbours.h's): the mission's flags and teams, the platform's
// handheld and its resume notice (logged "PlatformResume(n)"), the chat edit line
// ("ChatEditReset", "ChatEditGameViewOpened", "ChatEditGameViewClosed"), the download
// client's drive, and the world's frame with no map (the map, models and agent views are
// never asked for anything without one; the camera finds no agent and no map). The HUD
// frames that read the game clients stand as plain frames; every agent's name is the unknown
// agent's; the map's arrival label shows
// nothing; other labels and the flash overlay show nothing and are logged
// ("GmLabelShow(child, title)", "GmLabelClear", "GmOverlay(AARRGGBB)"). The post-processing
// overrides are logged with their values ("PostAmounts(a,z)", "PostTint(t,BBGGRR,s)",
// "PostWarp(a,f,s)", "PostFadeIn(s)", "PostFadeOut(s)"); the party client knows the one
// search entry of the knobs; every player below the table has the knobs' agent; players met
// are logged ("Remember(player,category)"); the selected target is the knobs'; chat commands
// are logged ("Send(text)"); the character client's pool holds the knobs' one hero; bag
// slot 6 holds the knobs' count of waiting items; every player's party is the knobs' group
// record; the quest of every id has the knobs' name; every agent has the knobs' unspent and
// total attribute points; the automatic target is logged ("AutoTarget(agent)"), the name
// mask, the agent views' display switches and their select mask kept in the knobs; the NPC
// dialogue's answers are logged ("DialogChoice(id)", "GadgetChoice(id)") and every gadget is
// named "Chest"; agents have the knobs' view type, level and professions, every player the
// knobs' name, and item agents no item.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct PartyCliSearchParty;
struct CharCliHeroData;
struct CharCliPlayerGroup;

struct FakeGmViewKnobs {
    uint32_t missionFlags = 0;  // MissionCliGetMissionFlags
    uint32_t teamCount = 0;     // MissionCliGetTeamCount
    bool steamDeck = false;     // GcPlatformIsSteamDeck
    uint32_t mapLabels = 0;     // calls of GmLabelShowMap
    uint32_t downloadUpdates = 0;  // calls of DownloadUpdate
    std::u16string agentName;      // CharCliAgentGetName's coded name (empty: text 3, the unknown agent)
    const PartyCliSearchParty* search = nullptr;  // PartyCliSearchGet's answer for its id
    uint32_t playerAgent = 0;                     // CharCliPlayerGetAgentId
    std::map<uint32_t, uint32_t> appearances;     // CharCliAgentGetAppearance: agent -> word (else 0)
    uint32_t target = 0;                          // AvSelectGetTarget
    const CharCliHeroData* hero = nullptr;        // CharCliHeroGet's answer for its hero id
    uint32_t auxiliaryItems = 0;                  // ItemCliGetBagSlotValue(6)
    uint32_t region = 0;                          // MissionCliGetMissionRegion
    const CharCliPlayerGroup* group = nullptr;    // CharCliPlayerGetLinkedRecord
    const char16_t* questName = nullptr;          // CharCliQuestGetInfo
    int32_t unspentPoints = 0;                    // CharCliAttribGetPointsAvailable
    uint32_t totalPoints = 0;                     // CharCliAttribGetPointsTotal
    uint32_t nameMask = 0;                        // AvSetLabelFilterA
    // The labels' agent: its view type, level and professions, and every player's name.
    uint32_t agentType = 0;                 // AvGetType
    uint32_t level = 0;                     // AvCharGetLevel
    uint32_t primary = 0, secondary = 0;    // AvCharGetProfessions
    const char16_t* playerName = u"";       // CharCliPlayerGetPlainName, and CharCliPlayerGetName
    const char16_t* codedPlayerName = nullptr;  // CharCliPlayerGetName instead, when set
    uint32_t focusAgent = 0;                      // AvGetFocusAgent
    uint32_t displaySwitches = 0;                 // AvSetDisplaySwitch: bit n, switch n on
    uint32_t selectMask = 0xffffffff;             // AvSelectSetFilter: set | (mask & ~clear)
    bool scoreNamed = false;                      // CharCliScoreEnum finds series 0
    std::map<uint32_t, uint32_t> stats;           // CharCliStatGet: stat -> value (else 0)
};

extern FakeGmViewKnobs g_fakeGmView;
