// The authentication server's protocol (channel 3) as the client speaks it: one list of
// message ids per direction, which the message tables (GcAuthCmdTable.cpp) and the senders
// share, and one sender per message the client sends (GcAuthCmdSend.cpp). Request senders
// log their own name at severity Perf. Game thread only.
#pragma once

#include <cstdint>

struct GcAuthConn;

// Client to server.
enum GcAuthSendMsg : uint32_t {
    GC_AUTH_SEND_KEEP_ALIVE = 0,
    GC_AUTH_SEND_CLIENT_NAMES = 1,
    GC_AUTH_SEND_CLIENT_BUILD = 2,
    GC_AUTH_SEND_SHOP_INIT = 4,
    GC_AUTH_SEND_ACCOUNT_CHANGE_NAME = 5,
    GC_AUTH_SEND_CHARACTER_DELETE = 7,
    GC_AUTH_SEND_CHARACTER_CREATE = 9,
    GC_AUTH_SEND_CHARACTER_SELECT = 10,
    GC_AUTH_SEND_DISTRICT_COUNTS = 11,
    GC_AUTH_SEND_FRIEND_UPDATE_BY_ID = 12,
    GC_AUTH_SEND_LOGOUT = 13,
    GC_AUTH_SEND_ONLINE_STATUS = 14,
    GC_AUTH_SEND_TEXT = 17,  // a text the communication client hands over
    GC_AUTH_SEND_LANGUAGE = 22,
    GC_AUTH_SEND_ACCOUNT_RESEND_EMAIL = 23,
    GC_AUTH_SEND_ACCOUNT_RESET_PASS = 24,
    GC_AUTH_SEND_ACCOUNT_CHANGE_PASS = 25,
    GC_AUTH_SEND_FRIEND_UPDATE = 26,
    GC_AUTH_SEND_FRIEND_LOOKUP = 27,
    GC_AUTH_SEND_AUTH_DATA_CHUNK = 32,
    GC_AUTH_SEND_AUTH_DATA_HEADER = 33,
    GC_AUTH_SEND_ACCOUNT_FILE_CRC = 35,
    GC_AUTH_SEND_PLAY_DESTINATION = 37,
    GC_AUTH_SEND_EULA_ACCEPTED = 38,  // the version of the license agreement the player accepted
    GC_AUTH_SEND_SHOP_CATALOG = 39,
    GC_AUTH_SEND_PLAY = 41,
    GC_AUTH_SEND_CHARACTER_RENAME = 42,
    GC_AUTH_SEND_SHOP_CHECKOUT = 44,
    GC_AUTH_SEND_SHOP_END = 45,
    GC_AUTH_SEND_CHARACTER_PAID_RENAME = 55,
    GC_AUTH_SEND_LOGIN = 56,
    GC_AUTH_SEND_IDS  // one past the highest id
};

// Server to client.
enum GcAuthRecvMsg : uint32_t {
    GC_AUTH_RECV_KEEP_ALIVE = 0,
    GC_AUTH_RECV_HELLO = 1,
    GC_AUTH_RECV_BETA_INVITES = 2,
    GC_AUTH_RECV_RESULT = 3,  // the final reply of any transaction
    GC_AUTH_RECV_TEXT = 4,
    GC_AUTH_RECV_CHARACTER = 7,
    GC_AUTH_RECV_ADDRESS = 8,
    GC_AUTH_RECV_PLAY = 9,
    GC_AUTH_RECV_FRIEND = 10,
    GC_AUTH_RECV_FRIEND_STATUS = 11,
    GC_AUTH_RECV_WHISPER = 12,
    GC_AUTH_RECV_SERVER_TEXT = 13,
    GC_AUTH_RECV_NOTICE = 16,
    GC_AUTH_RECV_LOGIN = 17,
    GC_AUTH_RECV_NOTICE_ADDED = 18,
    GC_AUTH_RECV_NOTICES_DONE = 19,
    GC_AUTH_RECV_LOGIN_VALUE = 20,
    GC_AUTH_RECV_AUTH_DATA = 22,
    GC_AUTH_RECV_ACCOUNT_STREAM = 23,
    GC_AUTH_RECV_RIGHTS = 24,
    GC_AUTH_RECV_DISTRICT = 26,
    GC_AUTH_RECV_VALUES = 27,
    GC_AUTH_RECV_SHOP_STATUS = 28,
    GC_AUTH_RECV_SHOP_CATALOG = 29,
    GC_AUTH_RECV_FRIEND_LOCATION = 32,
    GC_AUTH_RECV_FRIEND_LOCATION2 = 33,  // as 32, posted under its own code
    GC_AUTH_RECV_SHOP_ITEM = 35,
    GC_AUTH_RECV_IDS  // one past the highest id
};

namespace Gc {

// --- On the connection that is being set up (its handshake) ----------------------------------

void GcAuthCmdSendClientNames(GcAuthConn* conn, const char16_t* userName, const char16_t* computerName);
// The build id and the client's device id (16 bytes).
void GcAuthCmdSendClientBuild(GcAuthConn* conn, const uint8_t deviceId[16]);
void GcAuthCmdSendLanguage(GcAuthConn* conn, uint32_t language);

// --- On the current connection (dropped when there is none) --------------------------------

void GcAuthCmdSendKeepAlive();  // the process clock, never 0
void GcAuthCmdSendAccountFileCrc(uint32_t crc);
void GcAuthCmdSendLogout();
void GcAuthCmdSendOnlineStatus(uint32_t status);
void GcAuthCmdSendText(const char16_t* text);  // cut to the field's 255 units
void GcAuthCmdSendEulaAccepted(uint8_t version);

// Requests: each carries its transaction's id.
void GcAuthCmdSendLogin(uint32_t transId, const uint8_t platformId[16], const uint8_t key[16],
                        const char16_t* characterName, const char16_t* loginKind);
void GcAuthCmdSendAccountChangeName(uint32_t transId, uint32_t salt, const uint8_t proof[20],
                                    const uint8_t newDigest[20], const char16_t* newLoginName);
void GcAuthCmdSendAccountChangePass(uint32_t transId, uint32_t salt, const uint8_t proof[20],
                                    const uint8_t newDigest[20]);
void GcAuthCmdSendAccountResendEmail(uint32_t transId);
void GcAuthCmdSendAccountResetPass(uint32_t transId, const char16_t* loginName);
// The header (the total), then chunks of at most 512 bytes.
void GcAuthCmdSendAuthData(uint32_t transId, uint32_t bytes, const uint8_t* data);
void GcAuthCmdSendCharacterCreate(uint32_t transId, const char16_t* name, uint32_t summaryBytes,
                                  const uint8_t* summary);
void GcAuthCmdSendCharacterSelect(uint32_t transId, const char16_t* name);
void GcAuthCmdSendCharacterDelete(uint32_t transId, const char16_t* name);
void GcAuthCmdSendCharacterRename(uint32_t transId, const char16_t* oldName, const char16_t* newName);
void GcAuthCmdSendCharacterPaidRename(uint32_t transId, const char16_t* oldName, const char16_t* newName);
void GcAuthCmdSendPlay(uint32_t transId, uint32_t gameType, uint32_t mission, uint32_t district, uint32_t territory,
                       uint32_t extra);
void GcAuthCmdSendPlayDestination(uint32_t transId, uint32_t gameType, uint32_t mission, uint32_t district,
                                  uint32_t territory, const uint8_t destination[16]);
void GcAuthCmdSendDistrictCounts(uint32_t transId, uint32_t connectKind, uint32_t mission, uint32_t region);
// The friend updates are logged by their transaction, which knows the friend's name.
void GcAuthCmdSendFriendUpdate(uint32_t transId, uint32_t state, const char16_t* characterName,
                               const char16_t* friendName);
void GcAuthCmdSendFriendUpdateById(uint32_t transId, uint32_t state, const uint8_t friendId[16]);
void GcAuthCmdSendFriendLookup(uint32_t transId, const uint8_t id[16], const char16_t* name);
void GcAuthCmdSendShopInit(uint32_t transId);
void GcAuthCmdSendShopCatalog(uint32_t transId);
// The Steam id goes as its 8 little-endian bytes.
void GcAuthCmdSendShopCheckout(uint32_t transId, uint64_t steamId, uint32_t currency, uint32_t count,
                               const uint32_t* itemIds, const uint32_t* quantities);
void GcAuthCmdSendShopEnd(uint32_t transId);

}  // namespace Gc
