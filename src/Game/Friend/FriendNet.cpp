// The friend list's requests to the network client and its results (application event 36).
#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Event/Event.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Comm/CommCli.h"
#include "Game/Friend/Friend.h"
#include "Game/Friend/FriendInt.h"
#include "Game/Net/Cli/NetGameClient.h"

namespace {

// The category the server's requests carry: 0 to 2 as they are, any other as 3.
uint32_t FriendWireCategory(uint32_t category) { return category <= FRIEND_CATEGORY_IGNORED ? category : 3; }

// Entries in these two categories are added and removed here without waiting for the server, while
// the others change only when a result comes back.
bool FriendIsLocal(uint32_t category) { return category == FRIEND_CATEGORY_LOCAL1 || category == FRIEND_CATEGORY_LOCAL2; }

// The entry is already deleted when this goes out, so listeners get only the id it had.
void FriendPostRemoved(uint32_t id) { FrameBroadcastMsg(0x10000089, &id, nullptr); }

// The payload is the address of the entry pointer, not the entry itself.
void FriendPostAdded(FriendEntry* entry) { FrameBroadcastMsg(0x10000087, &entry, nullptr); }

// Category and status are the values from before the change, so a listener can compare them with
// the entry. Callers that change neither pass the current ones.
void FriendPostChanged(FriendEntry* entry, uint32_t category, uint32_t status) {
    FriendChangeNote note = {entry, category, status};
    FrameBroadcastMsg(0x1000008B, &note, nullptr);
}

// A name of a result record, terminated within its units.
void FriendCopyName(char16_t out[FRIEND_NAME_CHARS], const char16_t* name) { StrCopy(out, name, FRIEND_NAME_CHARS); }

// Brings one entry in line with the server's answer: adds it, updates it, or removes it when the
// state is FRIEND_CATEGORY_NONE. The friend name is the key, and each path that touches the table
// ends in one broadcast.
void FriendOnUpdate(const NetFriendResult& result) {
    char16_t friendName[FRIEND_NAME_CHARS], characterName[FRIEND_NAME_CHARS];
    FriendCopyName(friendName, result.friendName);
    FriendCopyName(characterName, result.characterName);
    // A refused request leaves the table as it was; the player sees the message and listeners get
    // a note without a payload.
    if (result.error) {
        CommCliShowCodedMessage(7, TextCodeFormat(CommCliGetResultText(result.error), TEXT_PARAM_STR1, friendName,
                                                  TEXT_PARAM_END));
        FrameBroadcastMsg(0x10000088, nullptr, nullptr);
        return;
    }
    // Categories past the server's own change nothing of a known entry and add no new one:
    // the table counts only categories it has.
    bool known = result.state <= FRIEND_CATEGORY_IGNORED;
    FriendEntry* entry = FriendFindByName(friendName);
    if (!entry) {
        if (result.state == FRIEND_CATEGORY_NONE || !known) return;
        // The result carries no online status, so the entry starts at FRIEND_STATUSES, one past
        // the valid values, until a status result arrives.
        FriendPostAdded(IFriend::Add(result.state, FRIEND_STATUSES, result.friendId, friendName, characterName));
        return;
    }
    // Taken before the setters below run, because the change note must report the old values.
    uint32_t category = entry->category;
    uint32_t status = entry->status;
    IFriend::SetCharacterName(entry, characterName);
    // SetGuid asserts on a zero GUID, so a result without one keeps what the entry has.
    if (!IFriend::IsZero(result.friendId)) IFriend::SetGuid(entry, result.friendId);
    if (result.state == FRIEND_CATEGORY_NONE) {
        // Remove deletes the entry, so its id is copied first.
        uint32_t id = entry->id;
        IFriend::Remove(entry);
        FriendPostRemoved(id);
        return;
    }
    if (known) IFriend::SetCategory(entry, result.state);
    FriendPostChanged(entry, category, status);
}

// Looks the entry up by GUID because the name is the part that changes: the table still holds the
// old one.
void FriendOnRename(const NetFriendLookupResult& result) {
    char16_t name[FRIEND_NAME_CHARS];
    FriendCopyName(name, result.name);
    if (!result.error) {
        if (FriendEntry* entry = FriendFindByGuid(result.id)) {
            IFriend::SetFriendName(entry, name);
            FriendPostChanged(entry, entry->category, entry->status);
        }
    }
    // Goes out on success and on failure alike, with error 0 for success. The name points into the
    // local buffer, so a listener that keeps it must copy it.
    FriendRenameNote note = {name, result.error};
    FrameBroadcastMsg(0x1000008A, &note, nullptr);
}

void FriendOnLocation(const NetFriendLocation& result) {
    char16_t name[FRIEND_NAME_CHARS];
    FriendCopyName(name, result.friendName);
    FriendEntry* entry = FriendFindByName(name);
    if (!entry) return;
    entry->location = result.location;
    FriendPostChanged(entry, entry->category, entry->status);
}

void FriendOnStatus(const NetFriendStatus& result) {
    char16_t friendName[FRIEND_NAME_CHARS], characterName[FRIEND_NAME_CHARS];
    FriendCopyName(friendName, result.friendName);
    FriendCopyName(characterName, result.characterName);
    FriendEntry* entry = FriendFindByName(friendName);
    if (!entry) return;
    uint32_t category = entry->category;
    uint32_t status = entry->status;
    // A status out of range is stored as FRIEND_STATUSES: with four statuses, 7 becomes 4.
    entry->status = result.status < FRIEND_STATUSES ? result.status : FRIEND_STATUSES;
    IFriend::SetCharacterName(entry, characterName);
    if (!IFriend::IsZero(result.userId)) IFriend::SetGuid(entry, result.userId);
    FriendPostChanged(entry, category, status);
}

// Copies the record into a typed struct, since the bytes in the event payload need not be aligned
// for T. A short record is refused; bytes past sizeof(T) are ignored.
template <typename T>
bool FriendRecord(const void* record, uint32_t bytes, T* out) {
    if (bytes < sizeof(T)) return false;
    memcpy(out, record, sizeof(T));
    return true;
}

// The payload has a 12-byte head: the result code at 0 and the record's length at 8, with the
// record following.
void FriendOnAppEvent(const EventRecord* event, const void* payload) {
    if (event->bytes < 12) return;
    const uint8_t* p = (const uint8_t*)payload;
    uint32_t bytes = ByteLoadLe32(p + 8);
    // The check above keeps this subtraction from wrapping. A 20-byte event leaves 8 bytes, so a
    // stated length of 9 is dropped.
    if (bytes > event->bytes - 12) return;
    FriendOnNetResult(ByteLoadLe32(p), p + 12, bytes);
}

}  // namespace

// Each handler runs only when its whole record is there; other codes are ignored, as this event
// carries more than friend results.
void FriendOnNetResult(uint32_t code, const void* record, uint32_t bytes) {
    switch (code) {
        case NET_RESULT_FRIEND: {
            NetFriendResult result;
            if (FriendRecord(record, bytes, &result)) FriendOnUpdate(result);
            break;
        }
        case NET_RESULT_FRIEND_LOOKUP: {
            NetFriendLookupResult result;
            if (FriendRecord(record, bytes, &result)) FriendOnRename(result);
            break;
        }
        case NET_RESULT_FRIEND_LOCATION: {
            NetFriendLocation result;
            if (FriendRecord(record, bytes, &result)) FriendOnLocation(result);
            break;
        }
        case NET_RESULT_FRIEND_STATUS: {
            NetFriendStatus result;
            if (FriendRecord(record, bytes, &result)) FriendOnStatus(result);
            break;
        }
        default: break;
    }
}

void FriendAdd(const char16_t* characterName, const char16_t* friendName, uint32_t category) {
    ASSERT_TEXT(characterName && *characterName, "characterName && *characterName");
    ASSERT_TEXT(friendName && *friendName, "friendName && *friendName");
    if (FriendIsLocal(category)) {
        // IFriend::Add would replace the existing entry without a removal note, so a name already
        // listed is left alone.
        if (FriendFindByName(friendName)) return;
        FriendPostAdded(IFriend::Add(category, 1, nullptr, friendName, characterName));
        return;
    }
    // Nothing enters the table yet: FriendOnUpdate adds the entry when the server's result
    // arrives.
    NetGameClientFriendUpdate(characterName, friendName, FriendWireCategory(category));
}

void FriendRemove(uint32_t id) {
    FriendEntry* entry = FriendGet(id);
    if (FriendIsLocal(entry->category)) {
        IFriend::Remove(entry);
        FriendPostRemoved(id);
        return;
    }
    // The entry stays listed until the server answers with FRIEND_CATEGORY_NONE, which makes
    // FriendOnUpdate remove it.
    NetGameClientFriendUpdateById(entry->guid, entry->friendName, FRIEND_CATEGORY_NONE);
}

void FriendSetCategory(uint32_t id, uint32_t category) {
    FriendEntry* entry = FriendGet(id);
    // Cleared at once, before the server answers and without a change note.
    if (category == FRIEND_CATEGORY_IGNORED) entry->location = 0;
    if (FriendIsLocal(entry->category)) {
        // FriendAdd makes local entries without a GUID, so the request goes by names. It must
        // precede Remove, which frees those names; the server's result then adds the entry afresh.
        NetGameClientFriendUpdate(entry->characterName, entry->friendName, FriendWireCategory(category));
        IFriend::Remove(entry);
        FriendPostRemoved(id);
        return;
    }
    NetGameClientFriendUpdateById(entry->guid, entry->friendName, FriendWireCategory(category));
}

// Only friends and ignored players are looked up; for other categories the call does nothing. The
// new name is stored when FriendOnRename gets the result.
void FriendRename(uint32_t id, const char16_t* newName) {
    FriendEntry* entry = FriendGet(id);
    if (entry->category == FRIEND_CATEGORY_FRIEND || entry->category == FRIEND_CATEGORY_IGNORED)
        NetGameClientFriendLookup(entry->guid, newName);
}

void FriendSetStatus(uint32_t status) {
    ASSERT_TEXT(status < FRIEND_STATUSES, "status < FRIEND_STATUSES");
    // Stored without waiting for an answer, so FriendGetStatus returns the new value immediately.
    IFriend::SetOwnStatus(status);
    NetGameClientSetOnlineStatus(status);
}

void FriendGameEntered() {
    FriendClear();
    // Removing first keeps a second entry without a leave from registering the handler twice,
    // which would process each result twice.
    EventRemoveHandler(EVENT_APP, FriendOnAppEvent);
    EventAddHandler(EVENT_APP, FriendOnAppEvent, 0);
}

void FriendGameLeft() {
    NetGameClientSetOnlineStatus(0);
    // The handler goes before the clear, so no later result can refill the emptied table.
    EventRemoveHandler(EVENT_APP, FriendOnAppEvent);
    FriendClear();
    // Offline after leaving, not unknown: the clear would leave 4.
    IFriend::SetOwnStatus(0);
}
