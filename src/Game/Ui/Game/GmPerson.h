// The person notices: friends and guild members coming online and going offline. Notices of
// one character and kind raised within two seconds merge into one, so a friend who is also a
// guild member is told about once. The game UI context makes, clears and frees the context;
// the game view raises notices and ticks them every frame. Interactive thread only.
#pragma once

#include <cstdint>

// Create when none exists ("!Person::s_context"); every other call needs it
// ("Person::s_context"). Clear and Destroy drop pending notices without dispatching them.
void PersonCreate();
void PersonDestroy();
void PersonClear();

// Counts every notice down by the elapsed seconds and dispatches those that fall due.
void PersonTick(float seconds);

// Raise or refresh the notice of a kind for the character: the friend or guild member name
// given replaces the one the notice held. Null names are fatal; the character name must not
// be empty when the notice falls due.
void PersonFriendOffline(const char16_t* friendName, const char16_t* characterName);
void PersonFriendOnline(const char16_t* friendName, const char16_t* characterName);
void PersonGuildMemberOffline(const char16_t* guildMemberName, const char16_t* characterName);
void PersonGuildMemberOnline(const char16_t* guildMemberName, const char16_t* characterName);

// The chat line a dispatched notice would show, as coded text (scratch, valid until the next
// text call): the names that differ from one another inside the kind's sentence. Dispatched
// notices stay silent; the line is formed for the day they are shown.
const char16_t* PersonFormatNotice(uint32_t type, const char16_t* characterName, const char16_t* friendName,
                                   const char16_t* guildMemberName);

// How many notices wait (tests and logs).
uint32_t PersonGetPendingCount();

enum PersonNoticeType : uint32_t {
    PERSON_NOTICE_OFFLINE = 0,
    PERSON_NOTICE_ONLINE = 1,
    NOTIFICATION_TYPES
};
constexpr float PERSON_NOTICE_DELAY = 2.0f;  // seconds from the first raising to the dispatch
