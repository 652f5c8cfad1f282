// The senders of the authentication server's messages: one per message, each with the
// message's fields in the order of its send table. A request sender logs its own name.
#include <initializer_list>

#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Base/Rtl/Time.h"
#include "Game/Net/Cli/GcAuth.h"
#include "Game/Net/Cli/GcAuthCmd.h"

namespace {

constexpr uint32_t GC_AUTH_DATA_CHUNK = 512;  // the chunk message's largest count

// The first value is the message id, the rest its fields in order; buffers go as their addresses.
// The list's array and any local buffer in it live only as long as the call, so the send has to be
// done with them when it returns.
void GcSend(std::initializer_list<uintptr_t> values) { GcAuthSend(values.begin(), (uint32_t)values.size()); }

// For the handshake, when the connection to send on is not current yet.
void GcSendOn(GcAuthConn* conn, std::initializer_list<uintptr_t> values) {
    GcAuthSendOn(conn, values.begin(), (uint32_t)values.size());
}

// Takes the caller's __func__, which has no namespace, so the prefix is added here:
// "Gc::GcAuthCmdSendLogin". Called before the send, so the line appears even when the message is
// dropped for want of a connection.
void GcLogSend(const char* sender) { LogMsg(LOG_PERF, u"Gc::%S", sender); }

}  // namespace

namespace Gc {

void GcAuthCmdSendClientNames(GcAuthConn* conn, const char16_t* userName, const char16_t* computerName) {
    GcSendOn(conn, {GC_AUTH_SEND_CLIENT_NAMES, (uintptr_t)userName, (uintptr_t)computerName});
}

void GcAuthCmdSendClientBuild(GcAuthConn* conn, const uint8_t deviceId[16]) {
    // deviceId goes as a pointer and must have 16 readable bytes.
    GcSendOn(conn, {GC_AUTH_SEND_CLIENT_BUILD, BuildGetId(), (uintptr_t)deviceId});
}

void GcAuthCmdSendLanguage(GcAuthConn* conn, uint32_t language) { GcSendOn(conn, {GC_AUTH_SEND_LANGUAGE, language}); }

// Setting the lowest bit keeps the value from being 0 at a cost of at most 1 ms: 4000 goes as
// 4001, 4001 stays as it is.
void GcAuthCmdSendKeepAlive() { GcSend({GC_AUTH_SEND_KEEP_ALIVE, TimeGetMsRaw() | 1}); }

void GcAuthCmdSendAccountFileCrc(uint32_t crc) { GcSend({GC_AUTH_SEND_ACCOUNT_FILE_CRC, crc}); }

// Only sends. GcAuthLogout also clears the logged-in flag, so a direct call would leave the
// connection counted as logged in.
void GcAuthCmdSendLogout() { GcSend({GC_AUTH_SEND_LOGOUT, 0}); }

void GcAuthCmdSendOnlineStatus(uint32_t status) { GcSend({GC_AUTH_SEND_ONLINE_STATUS, status}); }

void GcAuthCmdSendEulaAccepted(uint8_t version) {
    // Logged like a request although it carries no transaction id.
    GcLogSend(__func__);
    GcSend({GC_AUTH_SEND_EULA_ACCEPTED, version});
}

void GcAuthCmdSendText(const char16_t* text) {
    char16_t field[256];
    // The size includes the terminator: of a text of 300 units the first 255 are sent.
    StrCopy(field, text, 256);
    GcSend({GC_AUTH_SEND_TEXT, (uintptr_t)field});
}

// Returns nothing, as the other request senders do: without a current connection the message is
// dropped and the caller is not told.
void GcAuthCmdSendLogin(uint32_t transId, const uint8_t platformId[16], const uint8_t key[16],
                        const char16_t* characterName, const char16_t* loginKind) {
    GcLogSend(__func__);
    GcSend({GC_AUTH_SEND_LOGIN, transId, (uintptr_t)platformId, (uintptr_t)key, (uintptr_t)characterName,
            (uintptr_t)loginKind});
}

// proof and newDigest must each point at 20 bytes; salt travels by value.
void GcAuthCmdSendAccountChangeName(uint32_t transId, uint32_t salt, const uint8_t proof[20],
                                    const uint8_t newDigest[20], const char16_t* newLoginName) {
    GcLogSend(__func__);
    GcSend({GC_AUTH_SEND_ACCOUNT_CHANGE_NAME, transId, salt, (uintptr_t)proof, (uintptr_t)newDigest,
            (uintptr_t)newLoginName});
}

// The fields of GcAuthCmdSendAccountChangeName without the new login name.
void GcAuthCmdSendAccountChangePass(uint32_t transId, uint32_t salt, const uint8_t proof[20],
                                    const uint8_t newDigest[20]) {
    GcLogSend(__func__);
    GcSend({GC_AUTH_SEND_ACCOUNT_CHANGE_PASS, transId, salt, (uintptr_t)proof, (uintptr_t)newDigest});
}

void GcAuthCmdSendAccountResendEmail(uint32_t transId) {
    GcLogSend(__func__);
    GcSend({GC_AUTH_SEND_ACCOUNT_RESEND_EMAIL, transId});
}

void GcAuthCmdSendAccountResetPass(uint32_t transId, const char16_t* loginName) {
    GcLogSend(__func__);
    GcSend({GC_AUTH_SEND_ACCOUNT_RESET_PASS, transId, (uintptr_t)loginName});
}

// The header goes first and announces the total that the chunks add up to. 1200 bytes make chunks
// of 512, 512 and 176; with 0 bytes only the header is sent.
void GcAuthCmdSendAuthData(uint32_t transId, uint32_t bytes, const uint8_t* data) {
    GcLogSend(__func__);
    GcSend({GC_AUTH_SEND_AUTH_DATA_HEADER, transId, bytes});
    for (uint32_t sent = 0; sent < bytes; sent += GC_AUTH_DATA_CHUNK) {
        // The loop condition keeps sent below bytes, so the subtraction cannot wrap and no chunk
        // is empty.
        uint32_t chunk = bytes - sent < GC_AUTH_DATA_CHUNK ? bytes - sent : GC_AUTH_DATA_CHUNK;
        // The count stands directly before the pointer it measures, and each chunk repeats the
        // transaction id.
        GcSend({GC_AUTH_SEND_AUTH_DATA_CHUNK, transId, chunk, (uintptr_t)(data + sent)});
    }
}

void GcAuthCmdSendCharacterCreate(uint32_t transId, const char16_t* name, uint32_t summaryBytes,
                                  const uint8_t* summary) {
    GcLogSend(__func__);
    // summaryBytes must match the buffer behind summary, as it is the only length that goes with
    // the pointer.
    GcSend({GC_AUTH_SEND_CHARACTER_CREATE, transId, (uintptr_t)name, summaryBytes, (uintptr_t)summary});
}

void GcAuthCmdSendCharacterSelect(uint32_t transId, const char16_t* name) {
    GcLogSend(__func__);
    GcSend({GC_AUTH_SEND_CHARACTER_SELECT, transId, (uintptr_t)name});
}

void GcAuthCmdSendCharacterDelete(uint32_t transId, const char16_t* name) {
    GcLogSend(__func__);
    GcSend({GC_AUTH_SEND_CHARACTER_DELETE, transId, (uintptr_t)name});
}

void GcAuthCmdSendCharacterRename(uint32_t transId, const char16_t* oldName, const char16_t* newName) {
    GcLogSend(__func__);
    GcSend({GC_AUTH_SEND_CHARACTER_RENAME, transId, (uintptr_t)oldName, (uintptr_t)newName});
}

// Same fields as GcAuthCmdSendCharacterRename; only the message id tells the two apart.
void GcAuthCmdSendCharacterPaidRename(uint32_t transId, const char16_t* oldName, const char16_t* newName) {
    GcLogSend(__func__);
    GcSend({GC_AUTH_SEND_CHARACTER_PAID_RENAME, transId, (uintptr_t)oldName, (uintptr_t)newName});
}

void GcAuthCmdSendPlay(uint32_t transId, uint32_t gameType, uint32_t mission, uint32_t district, uint32_t territory,
                       uint32_t extra) {
    GcLogSend(__func__);
    GcSend({GC_AUTH_SEND_PLAY, transId, gameType, mission, district, territory, extra});
}

// As GcAuthCmdSendPlay, but with 16 destination bytes where that message has the extra value.
void GcAuthCmdSendPlayDestination(uint32_t transId, uint32_t gameType, uint32_t mission, uint32_t district,
                                  uint32_t territory, const uint8_t destination[16]) {
    GcLogSend(__func__);
    GcSend({GC_AUTH_SEND_PLAY_DESTINATION, transId, gameType, mission, district, territory, (uintptr_t)destination});
}

// The message carries the region before the mission.
void GcAuthCmdSendDistrictCounts(uint32_t transId, uint32_t connectKind, uint32_t mission, uint32_t region) {
    GcLogSend(__func__);
    // Mission 5 and region 2 go out as 2, 5. Both are uint32_t, so the compiler would not notice a
    // swap here or at a caller.
    GcSend({GC_AUTH_SEND_DISTRICT_COUNTS, transId, connectKind, region, mission});
}

// Names the friend by text; GcAuthCmdSendFriendUpdateById does it by a 16-byte id and has no
// character name.
void GcAuthCmdSendFriendUpdate(uint32_t transId, uint32_t state, const char16_t* characterName,
                               const char16_t* friendName) {
    GcSend({GC_AUTH_SEND_FRIEND_UPDATE, transId, state, (uintptr_t)characterName, (uintptr_t)friendName});
}

void GcAuthCmdSendFriendUpdateById(uint32_t transId, uint32_t state, const uint8_t friendId[16]) {
    GcSend({GC_AUTH_SEND_FRIEND_UPDATE_BY_ID, transId, state, (uintptr_t)friendId});
}

void GcAuthCmdSendFriendLookup(uint32_t transId, const uint8_t id[16], const char16_t* name) {
    GcLogSend(__func__);
    // Both the id and the name go out, whichever of them the caller looks up by.
    GcSend({GC_AUTH_SEND_FRIEND_LOOKUP, transId, (uintptr_t)id, (uintptr_t)name});
}

void GcAuthCmdSendShopInit(uint32_t transId) {
    GcLogSend(__func__);
    GcSend({GC_AUTH_SEND_SHOP_INIT, transId});
}

void GcAuthCmdSendShopCatalog(uint32_t transId) {
    GcLogSend(__func__);
    GcSend({GC_AUTH_SEND_SHOP_CATALOG, transId});
}

// itemIds and quantities run in parallel and must each hold count entries.
void GcAuthCmdSendShopCheckout(uint32_t transId, uint64_t steamId, uint32_t currency, uint32_t count,
                               const uint32_t* itemIds, const uint32_t* quantities) {
    LogMsg(LOG_PERF, u"Gc::%S transId %u", __func__, transId);
    uint8_t steam[8];
    // Lowest byte first, whatever the machine's byte order: 0x0102 becomes 02 01 and six zero
    // bytes. Passing the bytes by address also avoids squeezing 64 bits into one uintptr_t, which
    // has only 32 in a 32-bit build.
    for (int i = 0; i < 8; ++i) steam[i] = (uint8_t)(steamId >> (8 * i));
    // count appears twice because each array is preceded by its own count.
    GcSend({GC_AUTH_SEND_SHOP_CHECKOUT, transId, (uintptr_t)steam, currency, count, (uintptr_t)itemIds, count,
            (uintptr_t)quantities});
}

void GcAuthCmdSendShopEnd(uint32_t transId) {
    GcLogSend(__func__);
    GcSend({GC_AUTH_SEND_SHOP_END, transId});
}

}  // namespace Gc
