/*
 * Holds the rules the friends list windows share: which group an entry belongs to, what that group
 * offers and how it looks, how an entry's name is written, and whether a typed name is acceptable.
 * Group properties come from one constant table indexed by group, and the functions keep no state
 * of their own. Counts, lookups and changes go straight to the friend client. Texts are returned
 * as coded text or text ids, with names inserted as literal parameters.
 */
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstMission.h"
#include "Game/Friend/Friend.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/Game/Friends/GmFriendsList.h"
#include "Net/Const/ConstFilterChat.h"
#include "Net/GameLib/GmChatText.h"

namespace {

struct GroupRow {
    uint32_t caption;
    uint32_t flags;
    uint32_t color;
};
// The row index is the group, and from 2 on also the category, so the rows cannot be reordered.
// The flags read bit by bit: 0x6D is whisper, remove, to ignored, rename and the first add entry;
// 0x2C is remove, to ignored and rename; 0xB2 is to friends, remove ignored, rename and the second
// add entry; 0x0B is whisper, to friends and to ignored.
constexpr GroupRow GROUP_ROWS[GM_FRIENDS_GROUPS] = {
    {486, 0x6D, 0xFFFFEAB8},   {487, 0x2C, 0xFFA0A0A0},   {488, 0xB2, 0xFFF0F0F0},
    {59771, 0x0B, 0xFFF0F0F0}, {59772, 0x0B, 0xFFF0F0F0},
};
constexpr uint32_t COLOR_MOUSE_OVER = 0xFFFFF5DF;

constexpr uint32_t FRIEND_STATUS_AWAY = 2, FRIEND_STATUS_BUSY = 3, FRIEND_STATUS_UNKNOWN = 4;
constexpr uint32_t TEXT_STATUS_AWAY = 496, TEXT_STATUS_BUSY = 495;
constexpr uint32_t TEXT_NAME_AND_CHARACTER = 489, TEXT_LITERAL = 8, TEXT_LOCATION = 2067;
constexpr uint32_t TEXT_BAD_CHARACTERS = 715, TEXT_MASKED_WORDS = 1275;
constexpr uint32_t FILTER_LEVEL_NAMES = 1;

// The entry's names copied with their terminator, however the table left them.
void CopyName(char16_t (&out)[FRIEND_NAME_CHARS + 1], const char16_t (&in)[FRIEND_NAME_CHARS]) {
    // The arrays are taken by reference, so sizeof covers the whole name; with a plain pointer it
    // would be the pointer's size.
    memcpy(out, in, sizeof(in));
    out[FRIEND_NAME_CHARS] = 0;
}

bool ShowsCharacter(uint32_t group) { return group == 0 || group == 3 || group == 4; }

}  // namespace

// Friends are the one category split by status: category 1 with status 2 gives group 0, with
// status 0 or 4 group 1. Category 3 gives group 3 whatever its status.
uint32_t GmFriendsGroupOf(uint32_t category, uint32_t status) {
    if (category < FRIEND_CATEGORY_FRIEND || category >= FRIEND_CATEGORIES) return GM_FRIENDS_NO_GROUP;
    if (category == FRIEND_CATEGORY_FRIEND) return status == 0 || status == FRIEND_STATUS_UNKNOWN ? 1 : 0;
    return category;
}

uint32_t GmFriendsGroupFlags(uint32_t group) {
    ASSERT_TEXT(group < GM_FRIENDS_GROUPS, "group < GM_FRIENDS_GROUPS");
    return GROUP_ROWS[group].flags;
}

uint32_t GmFriendsGroupCaption(uint32_t group) {
    ASSERT_TEXT(group < GM_FRIENDS_GROUPS, "group < GM_FRIENDS_GROUPS");
    return GROUP_ROWS[group].caption;
}

uint32_t GmFriendsNameColor(uint32_t group, bool mouseOver) {
    ASSERT_TEXT(group < GM_FRIENDS_GROUPS, "group < GM_FRIENDS_GROUPS");
    return mouseOver ? COLOR_MOUSE_OVER : GROUP_ROWS[group].color;
}

uint32_t GmFriendsGroupCategory(uint32_t group) { return group <= 1 ? (uint32_t)FRIEND_CATEGORY_FRIEND : group; }

uint32_t GmFriendsStatusText(uint32_t status) {
    if (status == FRIEND_STATUS_AWAY) return TEXT_STATUS_AWAY;
    if (status == FRIEND_STATUS_BUSY) return TEXT_STATUS_BUSY;
    return 0;
}

// Online and offline friends share one category and so one limit: at 99 another is allowed, at 100
// not. Any flag other than the first is measured against the ignored list.
bool GmFriendsAddAllowed(uint32_t addFlag) {
    if (addFlag == GM_FRIENDS_FLAG_ADD1) return FriendGetCategoryCount(FRIEND_CATEGORY_FRIEND) < GM_FRIENDS_MAX_FRIENDS;
    return FriendGetCategoryCount(FRIEND_CATEGORY_IGNORED) < GM_FRIENDS_MAX_IGNORED;
}

const char16_t* GmFriendsNameText(const FriendEntry* entry, uint32_t group) {
    char16_t name[FRIEND_NAME_CHARS + 1], character[FRIEND_NAME_CHARS + 1];
    CopyName(name, entry->friendName);
    CopyName(character, entry->characterName);
    if (!ShowsCharacter(group)) return TextCodeFormat(TEXT_LITERAL, TEXT_PARAM_STR1, name, TEXT_PARAM_END);
    // The character name is added when there is one and it differs from the friend name, so the
    // same name is not shown twice.
    const char16_t* text =
        character[0] && StrCmp(character, name) != 0
            ? TextCodeFormat(TEXT_NAME_AND_CHARACTER, TEXT_PARAM_STR1, name, TEXT_PARAM_STR2, character, TEXT_PARAM_END)
            : TextCodeFormat(TEXT_LITERAL, TEXT_PARAM_STR1, name, TEXT_PARAM_END);
    if (!entry->location) return text;
    // The location comes from the server: a mission the client does not know names nothing.
    if (entry->location >= MISSIONS) {
        LogMsg(LOG_ERROR, u"GmFriends: %s is in mission %u, past the client's table; not shown", name, entry->location);
        return text;
    }
    const char16_t* mission = TextCode(ConstMissionGetClientData(entry->location)->nameText);
    return TextConcatFormat(text, TEXT_LOCATION, TEXT_PARAM_STR1, u"", TEXT_PARAM_CODED2, mission, TEXT_PARAM_END);
}

void GmFriendsListAddName(const char16_t* name, uint32_t group) {
    const uint32_t category = GmFriendsGroupCategory(group);
    ASSERT_TEXT(category != FRIEND_CATEGORY_NONE, "newCategory != FRIEND_CATEGORY_NONE");
    // Looking the name up first keeps one entry per friend name: a known one changes category
    // instead of being added again.
    if (FriendEntry* existing = FriendFindByName(name)) FriendSetCategory(existing->id, category);
    else FriendAdd(name, name, category);
}

// Cleans a copy of the typed name and compares the two position by position. An empty name yields
// no marks and so counts as clean.
GmFriendsNameCheck GmFriendsCheckName(const char16_t* typed) {
    GmFriendsNameCheck check = {{}, 0, 0};
    const uint32_t chars = StrLen(typed);
    char16_t cleaned[GM_FRIENDS_NAME_CHARS + 1] = {};
    GmChatTextValidate(cleaned, typed, GM_FRIENDS_NAME_CHARS + 1, NetGameClientGetTerritory(), true,
                       &check.failureFlags);
    ChatFilterCheck(cleaned, FILTER_LEVEL_NAMES);
    const uint32_t cleanedChars = StrLen(cleaned);
    bool any = false;
    check.marks.assign(chars, 0);
    for (uint32_t i = 0; i < chars; ++i) {
        // Positions past the end of the cleaned name count as changed. If "ab#d" were cleaned to
        // "abd", the marks would be 0, 0, 1, 1.
        check.marks[i] = i >= cleanedChars || cleaned[i] != typed[i] ? 1 : 0;
        any = any || check.marks[i];
    }
    if (!any) {
        check.marks.clear();
        return check;
    }
    // The flags are filled by the validation and not by the word filter, so a change without flags
    // must come from masked words. Bad characters win when both occur.
    check.errorText = check.failureFlags ? TEXT_BAD_CHARACTERS : TEXT_MASKED_WORDS;
    return check;
}
