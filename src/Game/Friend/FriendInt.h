// Inside the friend table: adding, removing and re-keying entries. Game thread only.
#pragma once

#include <cstdint>

#include "Game/Friend/Friend.h"

namespace IFriend {

// Adds an entry (an existing one with the same friend name goes first); the GUID may be null
// or zero. The new entry takes the most recently freed id, else the next one at the end.
FriendEntry* Add(uint32_t category, uint32_t status, const uint8_t* guid, const char16_t* friendName,
                 const char16_t* characterName);
void Remove(FriendEntry* entry);
// Key changes re-link only when the value differs; an empty character name is ignored.
void SetFriendName(FriendEntry* entry, const char16_t* name);
void SetCharacterName(FriendEntry* entry, const char16_t* name);
void SetGuid(FriendEntry* entry, const uint8_t guid[16]);  // not zero (fatal otherwise)
void SetCategory(FriendEntry* entry, uint32_t category);   // below FRIEND_CATEGORIES (fatal otherwise)
bool IsZero(const uint8_t guid[16]);
void SetOwnStatus(uint32_t status);

}  // namespace IFriend
