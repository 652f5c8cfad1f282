// What every piece of the party window shares: member types, the selection record, party
// sizes, the permission tests of inviting and removing, and removal itself. The window keeps
// only ids; every answer here is read from the party, character and mission clients when asked.
// Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/FrameTypes.h"

// --- Member types and the selection ------------------------------------------------------------

constexpr uint32_t MEMBER_TYPE_HENCHMAN = 2;    // id: the henchman's agent id
constexpr uint32_t MEMBER_TYPE_HERO = 3;        // id: a hero key (PtMakeHeroKey)
constexpr uint32_t MEMBER_TYPE_INVITE_IN = 4;   // id: a party that invites this party
constexpr uint32_t MEMBER_TYPE_INVITE_OUT = 5;  // id: a party this party has invited
constexpr uint32_t MEMBER_TYPE_PLAYER = 9;      // id: player id
constexpr uint32_t MEMBER_TYPES = 10;           // the roster counts types 0 to 9

// Copied by value and cleared with zeros; valid 0 means nothing is selected.
struct PtSelection {
    uint32_t memberType;
    uint32_t valid;
    uint32_t id;
};

// A hero is named by its owner and its own agent id, 16 bits each. The party and character
// clients refuse ids at or past 0x10000 before they reach the window, so a larger one here is
// the window's own fault (fatal).
uint32_t PtMakeHeroKey(uint32_t playerId, uint32_t heroAgentId);
void PtSplitHeroKey(uint32_t key, uint32_t* playerId, uint32_t* heroAgentId);

// --- The mission's rules -------------------------------------------------------------------------

// Between loads (no mission) every rule answers as for a mission without flags or sizes.
bool PtIsPartyFormingAllowed();  // every piece that invites, kicks or forms asks this first
bool PtIsEnterButtonMission();   // the formation shows its enter or ready button
bool PtIsReadyOutpost();
bool PtIsTerritory2();
uint32_t PtGetMaxPartySize();     // the largest party the mission takes
uint32_t PtGetMaxPlayerCount();   // the most players it takes
uint32_t PtGetSmallPartyLimit();  // the smallest party that enters without a warning

// --- Parties (0 = the own party) -----------------------------------------------------------------

// Players + heroes + henchmen + the extra members the server counts for the party; the second
// leaves the henchmen out.
uint32_t PtGetPartySize(uint32_t partyId);
uint32_t PtGetPartySizeNoHenchmen(uint32_t partyId);
// The name of the party's first player; "" (logged) for a party without players.
const char16_t* PtGetLeaderName(uint32_t partyId);
// The party's display name, with its rating (text 2655) when it has one (scratch coded text).
const char16_t* PtGetPartyTitle(uint32_t partyId);

// --- Permissions and removal ---------------------------------------------------------------------

// Whether the agent may be invited to the own party: a player character not in the party and
// not in a party this party invites (its player id written to *playerId, 0 for any other
// agent), or a hireable henchman not hired yet.
bool PtCanInviteAgent(uint32_t agentId, uint32_t* playerId);
// Whether the local player may remove the selection: its own heroes; other players only as the
// leader; everything else as the leader.
bool PtCanRemoveSelection(const PtSelection& selection);
// Sends the removal of the selection; false for a selection that is not valid or of a type
// that cannot be removed. A hero the character client no longer holds is logged, not sent.
bool PtRemoveSelection(const PtSelection& selection);

// --- Notifications -------------------------------------------------------------------------------

// The eight party notifications after which a roster, title or size may change.
bool PtIsRosterNotification(uint32_t code);
void PtSubscribeRosterNotifications(uint32_t frame);
// The style of an entry's agent name control from the entry frame's own style.
uint32_t PtGetAgentNameStyle(uint32_t frame);
// Every entry's agent name control is the game view's agent status control, whose module sits
// above this one: start-up hands that control's procedure in. Until then (and in tests that
// leave it out) the name control is a bare frame.
void PtAgentNameSetBaseProc(FrameProc proc);
// An invited party's entry names its leader with the name and profession label; start-up
// hands its procedure in with the agent name's, for the same tests' sake: the label's reads
// reach the item, gadget and agent clients. Until then the entry's name is a bare frame.
void PtPartyEntrySetNameProc(FrameProc proc);
FrameProc PtPartyEntryGetNameProc();
// Measures as its base, then adds 4 to the height where one screen pixel is larger than one
// frame unit, and always snaps the height up to the pixel grid.
void PtAgentNameProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A party window's re-sizing: its default size becomes the minimum (rounded), and a frame
// that has a width already takes the larger of its desired size for that width and the
// minimum.
void PtResizeWindow(uint32_t frame, float minWidth, float minHeight);
// The desired size of the first child among codes 0 to 2 (fatal "childFrame" without one).
void PtMeasureBody(uint32_t frame, const void* measureMsg);

// --- Party search types --------------------------------------------------------------------------

constexpr uint32_t PT_SEARCH_TYPES = 5;        // also the end marker of the display order
uint32_t PtSearchTypeByOrder(uint32_t order);  // PT_SEARCH_TYPES past the end
int32_t PtSearchTypeGetOrder(uint32_t type);   // -1 for a type not shown
uint32_t PtSearchTypeGetText(uint32_t type);
