// The network client's results: the application event codes it posts (target 0, payload
// beginning with the u32 error where a result has one) and the records they carry. The
// screens read these records out of the event payload, so every layout is fixed.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Base/Os/Win32/Exe/ExeSock.h"
#include "Game/Net/Cli/GcPortalWeb.h"
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"

// Result codes (EVENT_APP code, target 0).
enum NetResult : uint32_t {
    NET_RESULT_SERVER_HELLO = 10,            // u32 value: the region of the account's connection
    NET_RESULT_ACCOUNT_CREATE = 13,          // u32 error
    NET_RESULT_LOGIN = 14,                   // NetLoginRecord
    NET_RESULT_LOGIN_VALUE = 15,             // u32
    NET_RESULT_CHANGE_NAME = 16,             // NetAccountNameResult
    NET_RESULT_RESEND_EMAIL = 17,            // u32 error
    NET_RESULT_RESET_PASS = 18,              // NetAccountLoginResult
    NET_RESULT_CHANGE_PASS = 19,             // NetAccountLoginResult
    NET_RESULT_AUTH_DATA = 21,               // u32 error
    NET_RESULT_RIGHTS_REPLACED = 26,         // none
    NET_RESULT_DISTRICT_COUNTS = 27,         // NetDistrictResult
    NET_RESULT_PLAY = 29,                    // NetPlayResult
    NET_RESULT_GAME_CONNECT = 30,            // NetGameConnectResult
    NET_RESULT_GAME_LOST = 31,               // u32 error
    NET_RESULT_CHARACTER_DELETE = 33,        // NetCharacterNameResult
    NET_RESULT_CHARACTER_SELECT = 35,        // NetCharacterSelectResult
    NET_RESULT_CHARACTER_CREATE = 36,        // NetCharacterCreateResult
    NET_RESULT_CHARACTER_RENAME = 37,        // NetCharacterRenameResult
    NET_RESULT_FRIEND = 38,                  // NetFriendResult
    NET_RESULT_FRIEND_LOOKUP = 39,           // NetFriendLookupResult
    NET_RESULT_FRIEND_LOCATION = 40,         // NetFriendLocation
    NET_RESULT_FRIEND_LOCATION2 = 41,        // NetFriendLocation (authentication message 33)
    NET_RESULT_LOGIN_STATE = 43,             // u32: 1 when a character is current and logged in
    NET_RESULT_FRIEND_STATUS = 44,           // NetFriendStatus
    NET_RESULT_WHISPER = 45,                 // u32 value, 20-character sender name, terminated text
    NET_RESULT_WHISPER_RESULT = 46,          // NetWhisperResult
    NET_RESULT_NOTICE_ADDED = 48,            // 16-byte notice id
    NET_RESULT_NOTICE_COUNT = 50,            // u32 entries
    NET_RESULT_ACCOUNT_FILE = 51,            // none
    NET_RESULT_SHOP_INIT = 55,               // u32 error
    NET_RESULT_SHOP_CATALOG = 56,            // NetShopCatalog
    NET_RESULT_SHOP_CHECKOUT = 59,           // NetShopCheckoutResult
    NET_RESULT_SHOP_END = 62,                // u32 error
    NET_RESULT_LATENCY = 162,                // none
    NET_RESULT_CHARACTER_PAID_RENAME = 203,  // NetCharacterRenameResult
    NET_RESULT_WEB_SECONDARY = 205,          // u32 authentication type
    NET_RESULT_PLATFORM_LINK = 209,          // NetPlatformLinkResult
    NET_RESULT_SAVED_LOGIN_READ = 210,       // NetSavedLogin: carries a password, see below
    NET_RESULT_SAVED_LOGIN_WRITTEN = 211,    // u32 error
    NET_RESULT_SAVED_LOGIN_DELETED = 212,    // u32 error
    NET_RESULT_STEAM_TICKET = 213,           // u32 error
};

// Errors the client assigns itself; any other comes from a server unchanged.
enum NetError : uint32_t {
    NET_ERROR_CANCELLED = 1,
    NET_ERROR_GAME_CONNECT_FAILED = 5,
    NET_ERROR_CONNECTION_LOST = 7,
    NET_ERROR_CATALOG_FULL = 10,
    NET_ERROR_NO_AUTH_ADDRESS = 26,
    NET_ERROR_AUTH_UNREACHABLE = 58,
    NET_ERROR_WEB_42 = 242,
    NET_ERROR_WEB_FAILED = 243,
    NET_ERROR_NO_GAME_ACCOUNT = 244,
    NET_ERROR_SEVERAL_GAME_ACCOUNTS = 245,
    NET_ERROR_WEB_NOT_SET_UP = 248,
    NET_ERROR_NO_GAME_ACCOUNT_WEB = 249,
    NET_ERROR_STEAM_TICKET = 250,
    NET_ERROR_PLATFORM_LINK = 253,
    NET_ERROR_NO_SAVED_LOGIN = 254,
    NET_ERROR_SAVED_LOGIN_WRITE = 255,
    NET_ERROR_SAVED_LOGIN_DELETE = 256,
    NET_ERROR_ACCOUNT_CREATE = 257,  // accounts are made on the web gate's site, not by the client
    NET_ERROR_NO_PLATFORM_ACCOUNT = 258,  // a store checkout needs the platform's account id
};

// The account territory: NET_TERRITORY_UNKNOWN, or below NET_TERRITORIES (the rows of the
// license agreement table). The client takes no other value from a server or the install.
constexpr uint32_t NET_TERRITORY_UNKNOWN = 0xFFFFFFFF;
constexpr uint32_t NET_TERRITORIES = 7;

constexpr uint32_t NET_LOGIN_NAME_CHARS = 64;
constexpr uint32_t NET_LOGIN_KIND_CHARS = 32;
constexpr uint32_t NET_CHARACTER_NAME_CHARS = 20;
constexpr uint32_t NET_PLATFORM_DISPLAY_NAME_CHARS = 32;  // a platform account's display name
constexpr uint32_t NET_CHARACTER_SUMMARY_MAX = 64;
constexpr uint32_t NET_PASSWORD_CHARS = 101;
constexpr uint32_t NET_NOTICE_TEXT_CHARS = 256;
constexpr uint32_t NET_SERVER_TEXT_CHARS = 512;
constexpr uint32_t NET_SHOP_ITEMS_MAX = 128;
constexpr uint32_t NET_DISTRICT_INDEXES = 11;
constexpr uint32_t NET_CHARACTER_DELETE_MARK = 3600;

struct NetLoginRecord {
    uint32_t error;
    char16_t loginKind[NET_LOGIN_KIND_CHARS];
    char16_t loginName[NET_LOGIN_NAME_CHARS];
    char16_t characterName[NET_CHARACTER_NAME_CHARS];
    ExeAddr gameAddress;  // authentication message 8
    uint32_t territory;
    PortalWebError webError;  // set on web-login failures
    uint32_t addressValue;    // the value that came with the game address
    uint32_t loginValue;      // message 17: the u32 after the territory
    uint32_t loginValue2;     // message 17: the u32 after the character id
    uint8_t accountId[16];
    uint8_t characterId[16];
    uint32_t accountValue;  // message 20
    uint64_t rights1;
    uint64_t rights2;
    // Message 17's u8 before the counter: the version of the license agreement the account
    // accepted, the value the client sends back (message 38) when the player accepts one.
    uint32_t eulaVersion;
    uint32_t counter;    // paid renames used
    uint32_t values[2];  // message 27
    // The e-mail address the player logged in with (the web login's name); empty after a
    // platform login. The login name above is the game account's.
    char16_t email[NET_LOGIN_NAME_CHARS];
};
static_assert(sizeof(NetLoginRecord) == 480 && offsetof(NetLoginRecord, gameAddress) == 236 &&
                  offsetof(NetLoginRecord, webError) == 264 && offsetof(NetLoginRecord, accountId) == 284 &&
                  offsetof(NetLoginRecord, rights1) == 320 && offsetof(NetLoginRecord, eulaVersion) == 336 &&
                  offsetof(NetLoginRecord, counter) == 340 && offsetof(NetLoginRecord, email) == 352,
              "the login record's layout");

struct NetCharacterEntry {
    uint32_t deleteMark;  // 0, or NET_CHARACTER_DELETE_MARK once deleted
    uint32_t summaryBytes;
    uint8_t id[16];
    char16_t name[NET_CHARACTER_NAME_CHARS];
    uint8_t summary[NET_CHARACTER_SUMMARY_MAX];
    uint32_t value;
};
static_assert(sizeof(NetCharacterEntry) == 132, "the character entry's layout");

struct NetNotice {
    uint8_t id[16];
    uint32_t value;
    char16_t name[NET_CHARACTER_NAME_CHARS];
    char16_t name2[NET_CHARACTER_NAME_CHARS];
    uint32_t reserved;
    uint64_t time;  // file time
    char16_t text[NET_NOTICE_TEXT_CHARS];
};
static_assert(sizeof(NetNotice) == 624 && offsetof(NetNotice, time) == 104, "the notice entry's layout");

struct NetAccountNameResult {
    uint32_t error;
    char16_t currentName[NET_LOGIN_NAME_CHARS];
    char16_t newName[NET_LOGIN_NAME_CHARS];
};
struct NetAccountLoginResult {
    uint32_t error;
    char16_t loginName[NET_LOGIN_NAME_CHARS];
};
// The values of the district, play and game-connect requests pass through the client
// unchanged; their meanings belong to the screens and the mission client that use them.
struct NetDistrictResult {
    uint32_t error;
    uint32_t connectKind;
    uint32_t mission;
    uint32_t region;
    uint32_t total;
    uint32_t counts[NET_DISTRICT_INDEXES];  // players by language
};
struct NetPlayResult {
    uint32_t error;
    uint32_t serverValue;  // from the reply
    uint32_t mission;      // from the reply
    uint32_t district;     // as requested; the mission client shows it with a refusal
    uint32_t territory;
    uint32_t extra;  // as requested
    uint8_t characterId[16];
    uint8_t destination[16];
    ExeAddr address;           // the game server's: the connection data of the game connect
    uint32_t connectionValue;  // from the reply
};
struct NetGameConnectResult {
    uint32_t error;
    uint32_t serverValue;
    uint32_t mission;
    ExeAddr address;
    uint32_t connectionValue;
    uint32_t guildValue;
    uint32_t requestFlag;
};
struct NetCharacterNameResult {
    uint32_t error;
    char16_t name[NET_CHARACTER_NAME_CHARS];
};
struct NetCharacterSelectResult {
    uint32_t error;
    char16_t name[NET_CHARACTER_NAME_CHARS];
    uint8_t characterId[16];
    ExeAddr address;
    uint32_t value;
};
struct NetCharacterCreateResult {
    uint32_t error;
    uint32_t summaryBytes;
    char16_t name[NET_CHARACTER_NAME_CHARS];
    uint8_t summary[NET_CHARACTER_SUMMARY_MAX];
};
struct NetCharacterRenameResult {
    uint32_t error;
    char16_t newName[NET_CHARACTER_NAME_CHARS];
    char16_t oldName[NET_CHARACTER_NAME_CHARS];
};
struct NetFriendResult {
    uint32_t error;
    uint32_t state;
    uint8_t friendId[16];
    char16_t characterName[NET_CHARACTER_NAME_CHARS];
    char16_t friendName[NET_CHARACTER_NAME_CHARS];
};
struct NetFriendLookupResult {
    uint32_t error;
    uint8_t id[16];
    char16_t name[NET_CHARACTER_NAME_CHARS];
};
// Authentication messages 32 and 33. The friend list reads the location; the three
// numbers after it have no reader yet and keep their message's order and sizes.
struct NetFriendLocation {
    uint32_t location;
    uint32_t value16;  // a u16 of the message
    uint32_t byte1;    // two u8 of the message
    uint32_t byte2;
    char16_t friendName[NET_CHARACTER_NAME_CHARS];
};
struct NetFriendStatus {  // authentication message 11
    uint32_t status;
    uint8_t userId[16];
    char16_t friendName[NET_CHARACTER_NAME_CHARS];
    char16_t characterName[NET_CHARACTER_NAME_CHARS];
};
// A whisper's or a friend operation's result: authentication messages 13 and 19 (a
// non-zero value alone) and game message 14.
struct NetWhisperResult {
    uint32_t code;
    uint32_t number;
    char16_t name[NET_SERVER_TEXT_CHARS];
    char16_t text[NET_SERVER_TEXT_CHARS];
};
struct NetShopCatalog {
    uint32_t error;
    uint32_t currency;
    uint32_t count;
    uint32_t values[NET_SHOP_ITEMS_MAX];
    uint32_t itemWords[4][NET_SHOP_ITEMS_MAX];  // word k of each item's 16 bytes
};
struct NetShopCheckoutResult {
    uint32_t error;
    uint32_t status;
    uint8_t reserved[28];
};
struct NetPlatformLinkResult {
    uint32_t error;
    uint8_t reserved[24];
};
// The saved login. The event that carries it is never recorded and is wiped once its
// handlers ran; a screen copies what it keeps and wipes its copy when done.
struct NetSavedLogin {
    uint32_t error;
    char16_t userName[NET_LOGIN_NAME_CHARS];
    char16_t password[NET_PASSWORD_CHARS];
    uint16_t reserved;
};
static_assert(sizeof(NetAccountNameResult) == 260 && sizeof(NetAccountLoginResult) == 132 &&
                  sizeof(NetDistrictResult) == 64 && sizeof(NetPlayResult) == 84 &&
                  sizeof(NetGameConnectResult) == 48 && sizeof(NetCharacterNameResult) == 44 &&
                  sizeof(NetCharacterSelectResult) == 88 && sizeof(NetCharacterCreateResult) == 112 &&
                  sizeof(NetCharacterRenameResult) == 84 && sizeof(NetFriendResult) == 104 &&
                  sizeof(NetFriendLookupResult) == 60 && sizeof(NetFriendLocation) == 56 &&
                  sizeof(NetFriendStatus) == 100 && sizeof(NetWhisperResult) == 2056 &&
                  sizeof(NetShopCatalog) == 2572 && sizeof(NetShopCheckoutResult) == 36 &&
                  sizeof(NetPlatformLinkResult) == 28 && sizeof(NetSavedLogin) == 336,
              "the result records' sizes");
