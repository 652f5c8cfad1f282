// The friend table: entries by id, with lookups by friend name, character name and GUID.
#include <cstring>
#include <string>
#include <unordered_map>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Game/Friend/Friend.h"
#include "Game/Friend/FriendInt.h"

namespace {

// Only m_array owns the entries; the three maps hold plain pointers to them. Every change of a key
// or category must go through the IFriend functions, or the maps and counts drift from the
// entries.
struct FriendTable {
    Array<FriendEntry*> m_array{64};  // by id; slot 0 is reserved and stays null
    Array<uint32_t> m_freeId{64};     // freed ids, the most recent on top
    // Add, Remove and SetCategory keep these equal to the number of entries in each category.
    uint32_t m_categoryCount[FRIEND_CATEGORIES] = {};
    // Two entries may share a character name; the one linked last is the one found.
    std::unordered_map<std::u16string, FriendEntry*> m_characterTable;
    std::unordered_map<std::u16string, FriendEntry*> m_friendTable;
    std::unordered_map<std::string, FriendEntry*> m_friendUserGuidTable;  // non-zero GUIDs only
    uint32_t ownStatus = FRIEND_STATUSES;

    // With slot 0 taken, the first entry gets id 1.
    FriendTable() { m_array.Add(nullptr); }
    ~FriendTable() {
        for (uint32_t i = 0; i < m_array.Count(); ++i) delete m_array[i];
    }
} s_table;

// The explicit length matters: a GUID may contain zero bytes, which would otherwise cut the key
// short.
std::string GuidKey(const uint8_t guid[16]) { return std::string((const char*)guid, 16); }

// Uses find rather than operator[], which would insert a null entry for each unknown key.
template <typename Map, typename Key>
FriendEntry* Find(const Map& map, const Key& key) {
    auto found = map.find(key);
    return found == map.end() ? nullptr : found->second;
}

// Unlinks the entry from a table only where the table names it under that key.
template <typename Map, typename Key>
void Unlink(Map& map, const Key& key, const FriendEntry* entry) {
    // If A and B share a character name and B was linked last, removing A must leave the link to B
    // in place.
    auto found = map.find(key);
    if (found != map.end() && found->second == entry) map.erase(found);
}

}  // namespace

namespace IFriend {

bool IsZero(const uint8_t guid[16]) {
    for (uint32_t i = 0; i < 16; ++i)
        if (guid[i]) return false;
    return true;
}

FriendEntry* Add(uint32_t category, uint32_t status, const uint8_t* guid, const char16_t* friendName,
                 const char16_t* characterName) {
    ASSERT(category < FRIEND_CATEGORIES);
    // The old entry's id goes onto the free list and is taken straight back below, so a
    // replacement keeps the id. The names passed in must not point into the old entry, which is
    // deleted here.
    if (FriendEntry* old = FriendFindByName(friendName)) Remove(old);
    FriendEntry* entry = new FriendEntry{};
    entry->category = category;
    entry->status = status;
    if (guid) memcpy(entry->guid, guid, 16);
    StrCopy(entry->friendName, friendName, FRIEND_NAME_CHARS);
    // Without a character name the friend name stands in, so the character table always gets a
    // key.
    StrCopy(entry->characterName, characterName && *characterName ? characterName : friendName, FRIEND_NAME_CHARS);
    if (s_table.m_freeId.Count()) {
        // Last in, first out: after removing 2 and then 3, the next entry gets 3 and the one after
        // it 2.
        entry->id = s_table.m_freeId[s_table.m_freeId.Count() - 1];
        s_table.m_freeId.SetCount(s_table.m_freeId.Count() - 1);
    } else {
        entry->id = s_table.m_array.Count();
        s_table.m_array.Add(nullptr);
    }
    s_table.m_array[entry->id] = entry;
    ++s_table.m_categoryCount[category];
    // Keys come from the entry's own copies, cut to FRIEND_NAME_CHARS, so that Remove and the
    // setters later build the same key.
    s_table.m_friendTable[entry->friendName] = entry;
    s_table.m_characterTable[entry->characterName] = entry;
    if (!IsZero(entry->guid)) s_table.m_friendUserGuidTable[GuidKey(entry->guid)] = entry;
    return entry;
}

// Frees the entry and every link to it; the caller's pointer is dead afterwards. It broadcasts
// nothing, so callers post the note themselves. The delete comes last because the unlinking still
// reads the names and GUID.
void Remove(FriendEntry* entry) {
    s_table.m_freeId.Add(entry->id);
    s_table.m_array[entry->id] = nullptr;
    --s_table.m_categoryCount[entry->category];
    Unlink(s_table.m_friendTable, std::u16string(entry->friendName), entry);
    Unlink(s_table.m_characterTable, std::u16string(entry->characterName), entry);
    if (!IsZero(entry->guid)) Unlink(s_table.m_friendUserGuidTable, GuidKey(entry->guid), entry);
    delete entry;
}

void SetFriendName(FriendEntry* entry, const char16_t* name) {
    char16_t copy[FRIEND_NAME_CHARS];
    StrCopy(copy, name, FRIEND_NAME_CHARS);
    // Compared after the cut to length, so a long name that shortens to the stored one changes
    // nothing.
    if (StrCmp(copy, entry->friendName) == 0) return;
    Unlink(s_table.m_friendTable, std::u16string(entry->friendName), entry);
    StrCopy(entry->friendName, copy, FRIEND_NAME_CHARS);
    s_table.m_friendTable[entry->friendName] = entry;
}

void SetCharacterName(FriendEntry* entry, const char16_t* name) {
    if (!name || !*name) return;
    char16_t copy[FRIEND_NAME_CHARS];
    StrCopy(copy, name, FRIEND_NAME_CHARS);
    if (StrCmp(copy, entry->characterName) == 0) return;
    Unlink(s_table.m_characterTable, std::u16string(entry->characterName), entry);
    StrCopy(entry->characterName, copy, FRIEND_NAME_CHARS);
    s_table.m_characterTable[entry->characterName] = entry;
}

void SetGuid(FriendEntry* entry, const uint8_t guid[16]) {
    ASSERT_TEXT(!IsZero(guid), "!guid.IsZero()");
    if (memcmp(entry->guid, guid, 16) == 0) return;
    // A zero GUID was never linked, so there is nothing to take out.
    if (!IsZero(entry->guid)) Unlink(s_table.m_friendUserGuidTable, GuidKey(entry->guid), entry);
    memcpy(entry->guid, guid, 16);
    s_table.m_friendUserGuidTable[GuidKey(guid)] = entry;
}

void SetCategory(FriendEntry* entry, uint32_t category) {
    ASSERT(category < FRIEND_CATEGORIES);
    // The old category is counted down before it is overwritten; setting the same category again
    // leaves its count unchanged.
    --s_table.m_categoryCount[entry->category];
    ++s_table.m_categoryCount[category];
    entry->category = category;
}

void SetOwnStatus(uint32_t status) { s_table.ownStatus = status; }

}  // namespace IFriend

uint32_t FriendGetStatus() { return s_table.ownStatus; }

FriendEntry* FriendFindByName(const char16_t* friendName) {
    return friendName ? Find(s_table.m_friendTable, std::u16string(friendName)) : nullptr;
}

FriendEntry* FriendFindByCharacter(const char16_t* characterName) {
    return characterName ? Find(s_table.m_characterTable, std::u16string(characterName)) : nullptr;
}

// A zero GUID finds nothing, as such entries are never linked.
FriendEntry* FriendFindByGuid(const uint8_t guid[16]) { return Find(s_table.m_friendUserGuidTable, GuidKey(guid)); }

bool FriendIsIgnored(const char16_t* characterName) {
    FriendEntry* entry = FriendFindByCharacter(characterName);
    return entry && entry->category == FRIEND_CATEGORY_IGNORED;
}

uint32_t FriendGetCategoryCount(uint32_t category) {
    ASSERT_TEXT(category < FRIEND_CATEGORIES, "category < FRIEND_CATEGORIES");
    return s_table.m_categoryCount[category];
}

// The id must belong to a live entry: an id past the end, a freed one and 0 all assert.
FriendEntry* FriendGet(uint32_t id) {
    ASSERT_TEXT(id < s_table.m_array.Count(), "friendId < m_array.Count()");
    FriendEntry* entry = s_table.m_array[id];
    ASSERT_TEXT(entry, "data");
    return entry;
}

// Start with *index at 0 and call until it returns null. With entries 1 and 3 in four slots, the
// calls return 1, 3 and null, leaving *index at 2, 4 and 4. The index already points past the
// returned entry, so that entry may be removed during the walk.
FriendEntry* FriendNext(uint32_t* index) {
    for (uint32_t id = *index; id < s_table.m_array.Count(); ++id) {
        if (FriendEntry* entry = s_table.m_array[id]) {
            *index = id + 1;
            return entry;
        }
    }
    *index = s_table.m_array.Count();
    return nullptr;
}

void FriendClear() {
    // Remove empties a slot but never shrinks the array, so the loop bound holds while entries go.
    for (uint32_t id = 1; id < s_table.m_array.Count(); ++id)
        if (s_table.m_array[id]) IFriend::Remove(s_table.m_array[id]);
    // Each id but 0 must now be free: five slots need four freed ids. A mismatch means an id was
    // lost or freed twice.
    ASSERT_TEXT(s_table.m_array.Count() == 1 + s_table.m_freeId.Count(), "m_array.Count() == (1 + m_freeId.Count())");
    s_table.ownStatus = FRIEND_STATUSES;
}
