/*
 * Collects notices about characters coming online or going offline and holds each for a short
 * delay before dispatch. The four raising functions go through Raise to FindOrAdd, which merges a
 * notice with a waiting one of the same type and character. PersonTick counts the notices down,
 * passes those that are due to Dispatch and erases them. PersonFormatNotice works apart from the
 * list, on the names it is given. The list hangs off s_context, which exists from PersonCreate to
 * PersonDestroy.
 */
#include "Game/Ui/Game/GmPerson.h"

#include <list>
#include <string>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Text/Text.h"

namespace {

constexpr uint32_t TEXT_NAME_ONLY = 70167;
constexpr uint32_t TEXT_NAME_FRIEND = 70168;
constexpr uint32_t TEXT_NAME_FRIEND_MEMBER = 70169;
constexpr uint32_t TEXT_NAME_MEMBER = 70170;
constexpr uint32_t TEXT_WENT_OFFLINE = 70171;
constexpr uint32_t TEXT_CAME_ONLINE = 70172;

struct Notice {
    uint32_t type;
    float secondsUntilDispatch;
    // Together with the type this is the merge key. It is compared without regard to case, and the
    // spelling of the first raise is kept.
    std::u16string characterName;
    // This name and the next stay empty until a raise supplies them, so a merged notice can carry
    // both.
    std::u16string friendName;
    std::u16string guildMemberName;
};

struct Context {
    std::list<Notice> notices;  // in the order they were raised
};

Context* s_context;

// A match is returned with its countdown untouched: raised at 0 s and again at 1.5 s, a notice
// still falls due at 2 s. Because the type is part of the key, going offline and coming back
// within the delay leaves two notices. The returned reference stays valid while others are added,
// as a std::list does not move its elements.
Notice& FindOrAdd(uint32_t type, const char16_t* characterName) {
    ASSERT_TEXT(type < NOTIFICATION_TYPES, "type < NOTIFICATION_TYPES");
    ASSERT_TEXT(characterName, "characterName");
    for (Notice& n : s_context->notices)
        if (n.type == type && StrCmpI(n.characterName.c_str(), characterName) == 0) return n;
    s_context->notices.push_back(Notice{type, PERSON_NOTICE_DELAY, characterName, u"", u""});
    return s_context->notices.back();
}

void Raise(uint32_t type, const char16_t* friendName, const char16_t* memberName, const char16_t* characterName) {
    ASSERT_TEXT(s_context, "Person::s_context");
    Notice& n = FindOrAdd(type, characterName);
    // Null means that the caller has nothing to say about this name, so one stored by an earlier
    // raise survives.
    if (friendName) n.friendName = friendName;
    if (memberName) n.guildMemberName = memberName;
}

// Checks what PersonTick and FindOrAdd should have ensured; an empty character name is caught here
// and not when the notice is raised.
void Dispatch(const Notice& n) {
    ASSERT_TEXT(n.type < NOTIFICATION_TYPES, "notification.type < NOTIFICATION_TYPES");
    ASSERT_TEXT(n.secondsUntilDispatch <= 0.0f, "notification.secondsUntilDispatch <= 0");
    ASSERT_TEXT(!n.characterName.empty(), "notification.characterName.Count()");
    // Deliberately silent: the chat already carries the friend list's own status changes, and
    // PersonFormatNotice keeps the sentence ready should these be shown.
}

}  // namespace

void PersonCreate() {
    ASSERT_TEXT(!s_context, "!Person::s_context");
    s_context = new Context();
}

void PersonDestroy() {
    ASSERT_TEXT(s_context, "Person::s_context");
    delete s_context;
    s_context = nullptr;
}

void PersonClear() {
    ASSERT_TEXT(s_context, "Person::s_context");
    s_context->notices.clear();
}

void PersonTick(float seconds) {
    ASSERT_TEXT(s_context, "Person::s_context");
    // The loop advances by hand because erase invalidates the iterator and returns the next one.
    for (auto it = s_context->notices.begin(); it != s_context->notices.end();) {
        it->secondsUntilDispatch -= seconds;
        // Exactly zero counts as due: with ticks of 0.5 s a notice of 2 s is dispatched on the
        // fourth.
        if (it->secondsUntilDispatch > 0.0f) {
            ++it;
            continue;
        }
        Dispatch(*it);
        it = s_context->notices.erase(it);
    }
}

void PersonFriendOffline(const char16_t* friendName, const char16_t* characterName) {
    ASSERT_TEXT(friendName, "friendName");
    Raise(PERSON_NOTICE_OFFLINE, friendName, nullptr, characterName);
}

void PersonFriendOnline(const char16_t* friendName, const char16_t* characterName) {
    ASSERT_TEXT(friendName, "friendName");
    Raise(PERSON_NOTICE_ONLINE, friendName, nullptr, characterName);
}

void PersonGuildMemberOffline(const char16_t* guildMemberName, const char16_t* characterName) {
    ASSERT_TEXT(guildMemberName, "guildMemberName");
    Raise(PERSON_NOTICE_OFFLINE, nullptr, guildMemberName, characterName);
}

void PersonGuildMemberOnline(const char16_t* guildMemberName, const char16_t* characterName) {
    ASSERT_TEXT(guildMemberName, "guildMemberName");
    Raise(PERSON_NOTICE_ONLINE, nullptr, guildMemberName, characterName);
}

uint32_t PersonGetPendingCount() {
    ASSERT_TEXT(s_context, "Person::s_context");
    return (uint32_t)s_context->notices.size();
}

const char16_t* PersonFormatNotice(uint32_t type, const char16_t* characterName, const char16_t* friendName,
                                   const char16_t* guildMemberName) {
    ASSERT_TEXT(type < NOTIFICATION_TYPES, "type < NOTIFICATION_TYPES");
    ASSERT_TEXT(characterName && friendName && guildMemberName, "characterName");
    // Names are literal parameters: a player's name never becomes markup or a text id.
    const char16_t* person;
    // A name that is empty or repeats one already in the sentence is left out, ignoring case.
    // Character "Mira" with friend "mira" and member "Holt" uses TEXT_NAME_MEMBER; with friend
    // "Holt" and member "holt" it uses TEXT_NAME_FRIEND.
    if (*friendName && StrCmpI(friendName, characterName) != 0) {
        if (*guildMemberName && StrCmpI(guildMemberName, friendName) != 0)
            person = TextCodeFormat(TEXT_NAME_FRIEND_MEMBER, TEXT_PARAM_STR1, characterName, TEXT_PARAM_STR2,
                                    friendName, TEXT_PARAM_STR3, guildMemberName, TEXT_PARAM_END);
        else
            person = TextCodeFormat(TEXT_NAME_FRIEND, TEXT_PARAM_STR1, characterName, TEXT_PARAM_STR2, friendName,
                                    TEXT_PARAM_END);
    } else if (*guildMemberName && StrCmpI(guildMemberName, characterName) != 0) {
        person = TextCodeFormat(TEXT_NAME_MEMBER, TEXT_PARAM_STR1, characterName, TEXT_PARAM_STR2, guildMemberName,
                                TEXT_PARAM_END);
    } else {
        person = TextCodeFormat(TEXT_NAME_ONLY, TEXT_PARAM_STR1, characterName, TEXT_PARAM_END);
    }
    const std::u16string inner = person;  // the scratch is reused by the next format
    // The person part is already coded text, so it goes in as a coded parameter and not as a
    // literal string like the names. The assert above leaves two types, so whatever is not offline
    // is online.
    return TextCodeFormat(type == PERSON_NOTICE_OFFLINE ? TEXT_WENT_OFFLINE : TEXT_CAME_ONLINE, TEXT_PARAM_CODED1,
                          inner.c_str(), TEXT_PARAM_END);
}
