// The guild faction adjustment page of the vendor frame (service kind 6): an NPC of faction 0
// or 1 lets a guild member donate 5000 of the player's points of that faction to the guild's
// alliance. The page explains the player's standing and donates after the player types the
// own character name in its confirmation box. The result comes back as the vendor results.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The page; its create parameter is the service record: VnServiceRecord (kind 6) followed by
// the faction (0 or 1).
void VnGuildAdjustFactionProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The confirmation box (child 4); its create parameter is the faction.
void VnGuildFactionBoxProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct VnGuildFactionRecord {
    uint32_t kind;
    uint32_t agent;
    uint32_t value;
    uint32_t newInteraction;
    uint32_t faction;
};
// The offer's faction indexes the page's tables: an offer of another is no page.
bool VnGuildFactionOfferValid(const void* record);

enum : uint32_t {
    VN_FACTION_CHILD_STATUS = 0,
    VN_FACTION_CHILD_HEADER = 1,
    VN_FACTION_CHILD_DONATE = 2,
    VN_FACTION_CHILD_LEAVE = 3,
    VN_FACTION_CHILD_BOX = 4,
    VN_FACTION_CHILD_ERROR = 5,
};
enum : uint32_t {
    VN_FACTION_BOX_CHILD_PROMPT = 0,
    VN_FACTION_BOX_CHILD_STATEMENT = 1,
    VN_FACTION_BOX_CHILD_EDIT = 2,
};
enum : uint32_t {
    VN_FACTION_BOX_MSG_MATCHES = 85,   // -, uint32_t* out: the typed name is the player's
    VN_FACTION_BOX_MSG_SET_NAME = 86,  // const char16_t* player name
};
enum : uint32_t {
    VN_FACTION_BOX_NOTIFY_MATCH = 7,  // p1 = matches
    VN_FACTION_BOX_NOTIFY_ENTER = 8,  // enter pressed on a matching name
};

constexpr uint32_t VN_FACTION_DONATION = 5000;  // also the least balance that may donate

// The player's standing: the status text id for the page's faction, whether the header shows
// (eligible) and whether the player can donate. leaning and allianceFaction as the reads give
// them (4: both, and none).
struct VnFactionStanding {
    uint32_t statusText;
    bool eligible;
    bool canDonate;
};
VnFactionStanding VnGuildFactionStanding(uint32_t faction, bool inGuild, uint32_t leaning, uint32_t allianceFaction,
                                         uint32_t points);
