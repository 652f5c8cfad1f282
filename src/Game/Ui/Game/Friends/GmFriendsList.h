// The friends list window: the game view's floating dialog "Friends". It shows the friend
// table grouped (online and offline friends, ignored players and the two local categories),
// lets the player add names, move, remove, rename and whisper to entries and set the own
// status. The table and every change belong to the friend client; the window reads it and
// follows its notifications. Without a usable connection to the authentication server it
// shows the re-authentication panel instead. Names, whatever their source, reach the texts
// only as literal parameters. Interactive thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Frame/Frame.h"

struct FriendEntry;

// The dialog (one instance at most), the list, the own-status row, one group (create
// parameter: the group index), one entry (create parameter: its FriendEntry*) and the rename
// panel (create parameter: the FriendEntry* to rename).
void GmFriendsDlgProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmFriendsListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmFriendsStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmFriendsGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmFriendsEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmFriendsRenameProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Children.
enum : uint32_t { GM_FRIENDS_DLG_CHILD_LIST = 0, GM_FRIENDS_DLG_CHILD_REAUTH = 1 };
constexpr uint32_t GM_FRIENDS_LIST_CHILD_VIEW = 0;
// Items of the list: the status row, then the groups from item 2 on.
constexpr uint32_t GM_FRIENDS_ITEM_STATUS = 1, GM_FRIENDS_ITEM_FIRST_GROUP = 2;
// A group: its frame list (child 0) and, while open, the rename panel (child 5); the items of
// the frame list.
constexpr uint32_t GM_FRIENDS_GROUP_CHILD_LIST = 0, GM_FRIENDS_GROUP_CHILD_RENAME = 5;
enum : uint32_t {
    GM_FRIENDS_GROUP_ITEM_ADD1 = 1,
    GM_FRIENDS_GROUP_ITEM_ADD2 = 2,
    GM_FRIENDS_GROUP_ITEM_ENTRIES = 3,
    GM_FRIENDS_GROUP_ITEM_HEADER = 4,
};
enum : uint32_t {
    GM_FRIENDS_ENTRY_CHILD_ACTION = 0,
    GM_FRIENDS_ENTRY_CHILD_NAME = 1,
    GM_FRIENDS_ENTRY_CHILD_STATUS = 2
};
enum : uint32_t {
    GM_FRIENDS_STATUS_CHILD_NAME = 0,
    GM_FRIENDS_STATUS_CHILD_LABEL = 1,
    GM_FRIENDS_STATUS_CHILD_LIST = 2
};
enum : uint32_t {
    GM_FRIENDS_RENAME_CHILD_OK = 0,
    GM_FRIENDS_RENAME_CHILD_CANCEL = 1,
    GM_FRIENDS_RENAME_CHILD_OLD_LABEL = 2,
    GM_FRIENDS_RENAME_CHILD_OLD_NAME = 3,
    GM_FRIENDS_RENAME_CHILD_NEW_LABEL = 4,
    GM_FRIENDS_RENAME_CHILD_NEW_NAME = 5,
    GM_FRIENDS_RENAME_CHILD_ERROR = 6,
};

// Messages of a group.
enum : uint32_t {
    GM_FRIENDS_GROUP_MSG_ADD = 85,     // p1 FriendEntry*
    GM_FRIENDS_GROUP_MSG_ENABLE = 86,  // p1 enable its add entries
    GM_FRIENDS_GROUP_MSG_REMOVE = 87,  // p1 -> u32 entry id
    GM_FRIENDS_GROUP_MSG_RESET = 88,   // p1 1: empty the add entries too
};
// What an entry and a group tell their parent (p1: the action, or the normalised name).
constexpr uint32_t GM_FRIENDS_NOTIFY = 7;

// The friend client's notifications the list follows.
enum : uint32_t {
    GM_FRIENDS_MSG_ADDED = 0x10000087,    // p1 -> FriendEntry*
    GM_FRIENDS_MSG_REFUSED = 0x10000088,  // an add the server refused
    GM_FRIENDS_MSG_REMOVED = 0x10000089,  // p1 -> u32 id
    GM_FRIENDS_MSG_RENAMED = 0x1000008A,  // p1 -> FriendRenameNote
    GM_FRIENDS_MSG_CHANGED = 0x1000008B,  // p1 -> FriendChangeNote
};
// Broadcast for the whisper action: p1 the entry's character name.
constexpr uint32_t GM_FRIENDS_MSG_WHISPER = 0x10000092;

// --- Rules --------------------------------------------------------------------------------

constexpr uint32_t GM_FRIENDS_GROUPS = 5;
constexpr uint32_t GM_FRIENDS_NO_GROUP = GM_FRIENDS_GROUPS;
constexpr uint32_t GM_FRIENDS_MAX_FRIENDS = 100, GM_FRIENDS_MAX_IGNORED = 20;
constexpr uint32_t GM_FRIENDS_NAME_CHARS = 20;

// Group flags: the entry actions offered (bit n: action n), a double click whispers (1), the
// first and second add entries.
constexpr uint32_t GM_FRIENDS_FLAG_WHISPER = 0x01, GM_FRIENDS_FLAG_ADD1 = 0x40, GM_FRIENDS_FLAG_ADD2 = 0x80;
constexpr uint32_t GM_FRIENDS_ACTION_MASK = 0x3F;
enum : uint32_t {
    GM_FRIENDS_ACTION_WHISPER = 0,
    GM_FRIENDS_ACTION_TO_FRIENDS = 1,
    GM_FRIENDS_ACTION_REMOVE = 2,
    GM_FRIENDS_ACTION_TO_IGNORED = 3,
    GM_FRIENDS_ACTION_REMOVE_IGNORED = 4,
    GM_FRIENDS_ACTION_RENAME = 5,
};

// The group of a category and status: friends online 0, offline (status 0 or 4) 1, the other
// categories their own number; GM_FRIENDS_NO_GROUP outside categories 1 to 4.
uint32_t GmFriendsGroupOf(uint32_t category, uint32_t status);
uint32_t GmFriendsGroupFlags(uint32_t group);  // group < GM_FRIENDS_GROUPS (fatal otherwise)
uint32_t GmFriendsGroupCaption(uint32_t group);
uint32_t GmFriendsNameColor(uint32_t group, bool mouseOver);
// The category a name added in a group goes to: 1 for groups 0 and 1, else the group.
uint32_t GmFriendsGroupCategory(uint32_t group);
// The status text of a friend status (0: none).
uint32_t GmFriendsStatusText(uint32_t status);
// Whether an add entry (flag GM_FRIENDS_FLAG_ADD1 or _ADD2) is allowed another name.
bool GmFriendsAddAllowed(uint32_t addFlag);
// The coded name text of an entry in its group (scratch text).
const char16_t* GmFriendsNameText(const FriendEntry* entry, uint32_t group);
// A name typed into a group's add entry: an entry of that friend name moves to the group's
// category, any other name is added with it.
void GmFriendsListAddName(const char16_t* name, uint32_t group);

// A typed new name checked as a name of the friend table: marks (1 per changed character,
// none when clean) and the error text to show (0 when clean: 715 for characters the name
// may not hold, 1275 for masked words only).
struct GmFriendsNameCheck {
    std::vector<uint32_t> marks;
    uint32_t failureFlags;
    uint32_t errorText;
};
GmFriendsNameCheck GmFriendsCheckName(const char16_t* typed);
