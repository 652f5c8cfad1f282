// The network client: the login through the web gate, the account, character, play,
// friend and store requests to the authentication server, the game-server connection, and
// the account state the login establishes. Game thread only (NetGameClientSetAuthServer
// also before the start). Every request is a transaction: its outcome, and every other
// piece of news, arrives as an application event {code, target 0, bytes, record} on the
// context that ran NetGameClientInit (codes and records in NetGameClientTypes.h). Request
// calls return the id of the transaction that is first in the queue afterwards (0: none).
#pragma once

#include <cstdint>

#include "Base/Os/Win32/Exe/ExeSock.h"
#include "Game/Net/Cli/NetGameClientTypes.h"

template <typename T>
class Array;
struct MsgConn;

// --- Lifecycle -----------------------------------------------------------------------------

// The game-server connection the game modules send on: null while there is none (before its
// handshake the message layer drops what is sent on it).
MsgConn* GcSrvGetConn();

// 1 on success, 0 when a required part fails (a platform library could not be written).
int NetGameClientInit(uint32_t defaultPort);
void NetGameClientShutdown();
// A dotted IPv4 address with an optional ":port" (default 6112) replaces the looked-up
// authentication servers; any other text clears the override. Also before the start.
void NetGameClientSetAuthServer(const char16_t* text);
// The per-frame check of the send queue: sets its interval and flushes when it is due.
void NetGameClientSetMsgFlushMs(uint32_t ms);
// Cancels everything, closes the game connection, logs out and forgets the account.
void NetGameClientDisconnect();
// Cancels the transactions of kind mode; mode 1 (the login) also the web login.
void NetGameClientCancel(uint32_t mode);

// --- Login ---------------------------------------------------------------------------------

// Logs in through the web gate; characterName (or null) is the character to play. With a
// null login name or password the stored web login goes on with its game-account step.
// The password is kept only until the web login's token step.
void NetGameClientPortalLogin(const char16_t* loginName, const char16_t* password, const char16_t* characterName);
// True while the web login's session is kept, which a login with null names goes on from.
bool NetGameClientHasPortalSession();
// Logs in with the Steam web ticket, which must exist ("authToken"). displayName (or null for
// none) is the name the player chose for a platform account this login makes (allowCreate).
void NetGameClientSteamLogin(bool allowCreate, const char16_t* characterName, const char16_t* displayName);
// The display name the last platform login was given; empty for none.
const char16_t* NetGameClientGetPlatformDisplayName();
// The web login's second factor.
void NetGameClientPortalLoginSecondary(const char16_t* code, bool allowlistIp);
// Picks the game account of the web account to log in with.
void NetGameClientPortalChooseAccount(const char16_t* accountName);
void NetGameClientPlatformAccountLink();
// Whether the account link is offered after a login: never on this client.
bool NetGameClientPlatformLinkOffered();
// Tells the authentication server that the player accepted the license agreement of that
// version (message 38 on the current connection; nothing without one).
void NetGameClientAcceptEula(uint8_t version);
// The game-account names the web login's last account step returned (also when it found
// several and failed with NET_ERROR_SEVERAL_GAME_ACCOUNTS); valid until the next login.
struct NetGameAccounts {
    const char16_t (*names)[NET_LOGIN_NAME_CHARS];
    uint32_t count;
};
void NetGameClientGetGameAccounts(NetGameAccounts* out);

// --- Account -------------------------------------------------------------------------------

uint32_t NetGameClientAccountChangeName(const char16_t* newLoginName, const char16_t* password);
uint32_t NetGameClientAccountChangePass(const char16_t* oldPassword, const char16_t* newPassword);
uint32_t NetGameClientAccountResendEmail();
uint32_t NetGameClientAccountResetPass(const char16_t* loginName);
// Accounts are made on the web gate's site: posts NET_RESULT_ACCOUNT_CREATE with
// NET_ERROR_ACCOUNT_CREATE and sends nothing. The password is not kept.
void NetGameClientAccountCreate(const char16_t* email, const char16_t* password);
// 1 when sent or unchanged since the last send, 0 while the login's account data has not
// arrived or the client is not logged in. Fatal: more than 2048 bytes.
int NetGameClientSendAuthData(uint32_t bytes, const void* data);
// The account data last received or sent; none (and a log line) while the login's has not
// arrived.
void NetGameClientGetAuthData(Array<uint8_t>* data);

// --- Characters ----------------------------------------------------------------------------

uint32_t NetGameClientCharacterCreate(const char16_t* name, const uint8_t appearance[16], uint32_t summaryBytes,
                                      const void* summary);
uint32_t NetGameClientCharacterSelect(const char16_t* name);
uint32_t NetGameClientCharacterDelete(const char16_t* name);
uint32_t NetGameClientCharacterRename(const char16_t* name, const char16_t* newName);
uint32_t NetGameClientCharacterPaidRename(const char16_t* name, const char16_t* newName);
// 1 and the entry, or 0 and a zeroed entry past the end.
uint32_t NetGameClientGetCharacterAt(uint32_t index, NetCharacterEntry* out);
// The entry of name (null: the current character); 0 and a zeroed entry when none.
uint32_t NetGameClientGetCharacterSummary(const char16_t* name, NetCharacterEntry* out);

// --- Play ----------------------------------------------------------------------------------

constexpr int32_t NET_TERRITORY_CURRENT = -3;

// Asks where to play, for the character it makes current. gameType holds a game type or a
// mission, as the mission client passes it; when it is not negative and its low five bits
// are the destination type, the request names the destination instead of the extra value.
uint32_t NetGameClientPlay(int32_t gameType, uint32_t mission, uint32_t district, int32_t territory,
                           const char16_t* characterName, const uint8_t characterId[16], const uint8_t destination[16],
                           uint32_t extra);
uint32_t NetGameClientPlayDefault();
// The return request: the play request of game type 11 for the current character, whose
// result is NET_RESULT_PLAY like any play request's.
uint32_t NetGameClientRequestReturn();
// Closes the game connection and connects to address (port: the default one); the values
// the mission client passes through go into the game server's preamble.
uint32_t NetGameClientConnectGame(uint32_t serverValue, uint32_t mission, const ExeAddr* address,
                                  uint32_t connectionValue, uint32_t guildValue, uint32_t requestFlag);
// Closes the game connection (0: the player left; the server hears the logout first). Its
// close arrives as NET_RESULT_GAME_LOST once the connection had come up.
void NetGameClientCloseGame(int32_t reason);
// The mission client tells that the game connection completed; nothing more is kept.
void NetGameClientConnected();
// The 16-byte id the client made for its first game connection (zero until then), which the
// mission client sends back after a move inside an instance.
void NetGameClientGetGuid(uint8_t out[16]);
uint32_t NetGameClientQueryDistrictCounts(uint32_t connectKind, uint32_t mission, uint32_t region);
void NetGameClientSetTerritory(int32_t territory);  // NET_TERRITORY_CURRENT leaves it
void NetGameClientSetLanguage(uint32_t language);   // 0 to 10
void NetGameClientSetOnlineStatus(uint32_t status);

// --- Friends and store ---------------------------------------------------------------------

uint32_t NetGameClientFriendUpdate(const char16_t* characterName, const char16_t* friendName, uint32_t state);
uint32_t NetGameClientFriendUpdateById(const uint8_t friendId[16], const char16_t* name, uint32_t state);
uint32_t NetGameClientFriendLookup(const uint8_t id[16], const char16_t* name);
// Hands a text the game server asked for to the authentication server (command 17): 0 when
// sent, else the connection's error (-1 while one is being found) and nothing is sent.
int32_t NetGameClientForwardChat(const char16_t* text);
// 1 until an account data stream (which carries the message of the day) has brought archive
// file 10 up to date since the start, then 0.
uint32_t NetGameClientIsMotdPending();
uint32_t NetGameClientShopInit();
uint32_t NetGameClientShopGetCatalog();
uint32_t NetGameClientShopCheckout(uint32_t count, const uint32_t* itemIds, const uint32_t* quantities,
                                   uint32_t currency);
uint32_t NetGameClientShopEnd();

// --- Account state -------------------------------------------------------------------------

// NET_TERRITORY_UNKNOWN or below NET_TERRITORIES: a login reply with any other territory
// fails and closes its connection, and an install's other value is not taken.
uint32_t NetGameClientGetAccountTerritory();
uint32_t NetGameClientGetTerritory();
uint64_t NetGameClientGetAccountRights(bool effective);
uint64_t NetGameClientGetAccountRights2(bool effective);
uint32_t NetGameClientGetAccountFeatureCount(uint32_t featureId);
uint32_t NetGameClientGetLoginKind();  // 1 web login, 2 another kind, 0 logged out
// The login type code of the login reply: 0, as the authentication protocol carries none.
uint32_t NetGameClientGetLoginType();
// 0 and the region of the current authentication connection (its server hello's value);
// -1 and region -1 while there is none.
int32_t NetGameClientGetRegion(int32_t* region);
void NetGameClientGetLoginName(char16_t* buffer, uint32_t chars);
void NetGameClientGetDeviceId(uint8_t guid[16]);
// 0 and the server hello's value when connected; -1 (value -1) while not yet; else the
// connection's error.
int32_t NetGameClientGetServerInfo(uint32_t* value);
// The newest latency sample and the average of the samples kept (zero ones left out).
void NetGameClientGetLatency(uint32_t* latest, uint32_t* average);
void NetGameClientSetServerStats(uint32_t a, uint32_t b);
void NetGameClientGetServerStats(uint32_t* a, uint32_t* b);
uint32_t NetGameClientGetNotice(const uint8_t key[16], NetNotice* info);
uint32_t NetGameClientIsPlaying();  // 1 when a character is current and the client logged in
// True while the current authentication connection is logged in: it can carry requests.
// False before the login and from the moment that connection is lost. Game thread.
bool NetGameClientIsAuthConnected();
void NetGameClientGetClientDescription(GcClientDescription* out);
// The paid renames used: the login reply's counter, one more for each paid rename.
uint32_t NetGameClientGetCounter();
void NetGameClientIncrementCounter();

// --- Saved login and platform --------------------------------------------------------------

// Results as NET_RESULT_SAVED_LOGIN_* events.
void NetGameClientCredRead();
void NetGameClientCredWrite(const char16_t* userName, const char16_t* password);
void NetGameClientCredDelete();
// The Steam authentication ticket: its result arrives as NET_RESULT_STEAM_TICKET.
void NetGameClientPlatformRequestTicket();
void NetGameClientPlatformCancelTicket();
// Type 1 to 9: a coded platform text; 0: the archive path of the platform icon. Fatal:
// any other type. Valid until the next call.
const char16_t* NetGameClientGetPlatformText(uint32_t type);
