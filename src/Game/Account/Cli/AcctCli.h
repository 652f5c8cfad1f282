// The account client: what the logged-in account owns across its characters (feature counts,
// PvP unlocks with the server's code lists, skill unlocks, account flags) and the store of
// skill and equipment templates (AcctCliTemplate.h). Kept in slot 10 of the game's event
// context and fed by the account protocol (receive only). Game thread.
#pragma once

#include <cstdint>
#include <vector>

struct AcctCliContext;
struct GameMsgTable;

// The context of slot 10: created when the game's event context is created (with it current)
// and freed when it is destroyed. Never null.
AcctCliContext* AcctCliCreate();
void AcctCliDestroy(AcctCliContext* context);

// The protocol's table, registered once on the game-server channel at start-up.
const GameMsgTable* AcctCliGetMsgTable();

// The end of a connection: forgets the feature counts and a batch of unlocks still being
// received; the live unlocks, flags and skill unlocks stay.
void AcctCliReset();

// How many of an account feature the account has, and how many of those are left; 0 for a
// feature the server never described.
uint32_t AcctCliFeatureGetTotal(uint32_t feature);
uint32_t AcctCliFeatureGetRemaining(uint32_t feature);

// Bit sets (bit n is bit n % 32 of word n / 32; no trailing zero words).
const std::vector<uint32_t>& AcctCliGetPvpUnlockBits();
const std::vector<uint32_t>& AcctCliGetSkillUnlockBits();
const std::vector<uint32_t>& AcctCliGetFlagBits();
// Notifications: an unlock changed (the unlock record), the first whole list arrived.
constexpr uint32_t UI_MSG_PVP_UNLOCKS_CHANGED = 0x100000C0;
constexpr uint32_t UI_MSG_PVP_UNLOCKS_READY = 0x100000FC;
// True once the server's first whole list of unlocks arrived.
bool AcctCliPvpUnlocksReady();
// The display texts of a PvP unlock (index below ITEM_PVP_UNLOCK_COUNT) built from the
// server's code list when it is unlocked, else from the table's. Returns the name; the
// texts live until the item client's next build.
const char16_t* AcctCliUnlockGetText(uint32_t unlockIndex, uint32_t flags, const char16_t** outName,
                                     const char16_t** outDescription);
