// The friend and ignore lists: a mirror of the account's friend list on the authentication
// server, fed by the network client's friend results, plus two categories the client keeps
// for itself. Entries are found by friend (account) name, by the name of the character the
// friend plays, or by the friend's user GUID, and carry a small id for the windows. Also the
// player's own presence status. One process-wide table; game thread only.
#pragma once

#include <cstdint>

// Categories: 0 not in the list (in a server result: removed), 1 friend and 2 ignored (kept
// by the server), 3 and 4 kept only in this table.
enum FriendCategory : uint32_t {
    FRIEND_CATEGORY_NONE = 0,
    FRIEND_CATEGORY_FRIEND = 1,
    FRIEND_CATEGORY_IGNORED = 2,
    FRIEND_CATEGORY_LOCAL1 = 3,
    FRIEND_CATEGORY_LOCAL2 = 4,
    FRIEND_CATEGORIES
};
// Statuses 0 to 3 are presence states (0 offline); FRIEND_STATUSES marks an unknown one.
constexpr uint32_t FRIEND_STATUSES = 4;
constexpr uint32_t FRIEND_NAME_CHARS = 20;  // with the terminator

struct FriendEntry {
    uint32_t category;
    uint32_t status;
    uint8_t guid[16];  // all zero for local entries
    char16_t friendName[FRIEND_NAME_CHARS];
    char16_t characterName[FRIEND_NAME_CHARS];  // the friend name when none came
    uint32_t id;
    uint32_t location;  // set by result 40, cleared when the entry becomes ignored
};

// --- Requests ----------------------------------------------------------------------------------

// Both names non-empty (fatal otherwise). Local categories (3, 4) add an entry at once unless
// one with that friend name exists; the others ask the server (categories past 2 go as 3).
void FriendAdd(const char16_t* characterName, const char16_t* friendName, uint32_t category);
// The id must name an entry (fatal otherwise). A local entry goes at once; a server entry is
// asked to move to category 0.
void FriendRemove(uint32_t id);
void FriendSetCategory(uint32_t id, uint32_t category);
// For friends and ignored players only: asks the server to rename the entry.
void FriendRename(uint32_t id, const char16_t* newName);
// status < FRIEND_STATUSES (fatal otherwise): kept and sent.
void FriendSetStatus(uint32_t status);
uint32_t FriendGetStatus();

// --- Queries -----------------------------------------------------------------------------------

FriendEntry* FriendFindByName(const char16_t* friendName);  // null when none
FriendEntry* FriendFindByCharacter(const char16_t* characterName);
FriendEntry* FriendFindByGuid(const uint8_t guid[16]);
// An entry with that character name is ignored (category 2).
bool FriendIsIgnored(const char16_t* characterName);
uint32_t FriendGetCategoryCount(uint32_t category);  // category < FRIEND_CATEGORIES (fatal otherwise)
FriendEntry* FriendGet(uint32_t id);                 // the id must name an entry (fatal otherwise)
// The first entry whose id is at or above *index, moving *index past it; null at the end.
FriendEntry* FriendNext(uint32_t* index);

// --- Lifecycle ---------------------------------------------------------------------------------

// Removes every entry; the own status becomes unknown (4).
void FriendClear();
// Entering the game world: clear, then listen to the network client's results.
void FriendGameEntered();
// Leaving it: status 0 (sent and kept), stop listening, clear.
void FriendGameLeft();

// A network-client result (application event 36) as the registered handler hands it on: the
// code and its record of `bytes` bytes. Codes other than 38, 39, 40 and 44, and records too
// short for their code, are ignored.
void FriendOnNetResult(uint32_t code, const void* record, uint32_t bytes);

// UI notification payloads.
struct FriendChangeNote {  // 0x1000008B
    FriendEntry* entry;
    uint32_t previousCategory;
    uint32_t previousStatus;
};
struct FriendRenameNote {  // 0x1000008A
    const char16_t* newName;
    uint32_t error;
};
