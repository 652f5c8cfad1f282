#include <cstdint>
#include <iterator>

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Game/Friend/Friend.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Ui/Game/GmPerson.h"
#include "Game/Ui/Game/GmViewInternal.h"

// Friends and guild members coming online and going offline become person notices. Both
// clients hand on the record as it is now with the word it held before the change: the
// friend's presence status, the guild member's second value (non-zero while online). A notice
// is raised only when that word crossed between offline and online.

namespace {

enum : uint32_t {
    UI_MSG_FRIEND_STATUS = 0x1000008b,         // FriendChangeNote
    UI_MSG_GUILD_MEMBER_STATUS = 0x100000da,  // GuildCliMemberNote
};
constexpr uint32_t GM_VIEW_PERSON_CODES[] = {UI_MSG_FRIEND_STATUS, UI_MSG_GUILD_MEMBER_STATUS};

constexpr uint32_t FRIEND_OFFLINE = 0;

bool FriendOnline(uint32_t status) { return status != FRIEND_OFFLINE && status < FRIEND_STATUSES; }

// The person module keeps a notice by its character name and shows it by that name: a record
// without one (a server's empty name) raises none.
bool Named(uint32_t code, const char16_t* account, const char16_t* character) {
    if (account[0] && character[0]) return true;
    LogMsg(LOG_ERROR, u"GmView: UI message 0x%x names no person (\"%s\", \"%s\"); dropped", code, account, character);
    return false;
}

// Only friends (not the ignored, nor the client's own lists); a status that was unknown
// before says nothing about going offline.
void FriendStatus(const FriendChangeNote* note) {
    const FriendEntry* entry = note->entry;
    if (!entry || entry->category != FRIEND_CATEGORY_FRIEND) return;
    const bool online = FriendOnline(entry->status);
    const uint32_t before = note->previousStatus;
    const bool cameOnline = before == FRIEND_OFFLINE && online;
    const bool wentOffline = before != FRIEND_OFFLINE && before < FRIEND_STATUSES && entry->status == FRIEND_OFFLINE;
    if (!(cameOnline || wentOffline) || !Named(UI_MSG_FRIEND_STATUS, entry->friendName, entry->characterName)) return;
    if (cameOnline) PersonFriendOnline(entry->friendName, entry->characterName);
    else PersonFriendOffline(entry->friendName, entry->characterName);
}

// The note's first word points at the member's name, the first field of its record. The
// player's own character is no news.
void GuildMemberStatus(const GuildCliMemberNote* note) {
    if (!note->name) return;
    const GuildCliMember* member = reinterpret_cast<const GuildCliMember*>(note->name);
    const char16_t* own = GuildCliGetOwnGuildText();
    if (own && StrCmp(own, member->name2) == 0) return;
    const bool online = member->memberValue2 != 0, wasOnline = note->previousValue2 != 0;
    if (online == wasOnline || !Named(UI_MSG_GUILD_MEMBER_STATUS, member->name, member->name2)) return;
    if (online) PersonGuildMemberOnline(member->name, member->name2);
    else PersonGuildMemberOffline(member->name, member->name2);
}

bool Handle(uint32_t, uint32_t msgId, void* p1, void*) {
    switch (msgId) {
        case UI_MSG_FRIEND_STATUS:
            if (IGmView::HasRecord(msgId, p1)) FriendStatus((const FriendChangeNote*)p1);
            return true;
        case UI_MSG_GUILD_MEMBER_STATUS:
            if (IGmView::HasRecord(msgId, p1)) GuildMemberStatus((const GuildCliMemberNote*)p1);
            return true;
        default: return false;
    }
}

}  // namespace

const IGmView::DispatchFamily IGmView::DISPATCH_PERSONS = {GM_VIEW_PERSON_CODES, std::size(GM_VIEW_PERSON_CODES),
                                                           Handle};
