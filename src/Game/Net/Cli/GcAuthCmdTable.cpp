/*
 * Describes each message of the channel as an array of 32-bit words, its code first and then one
 * word per field, and pairs every received format with a handler in one table. A handler walks its
 * record with a GcRecordReader, so its reads must follow the format field by field, in the same
 * order and sizes; a change to one needs the same change in the other. Replies that open with a
 * transaction id go to an IGcApiAuth_ function together with that id. Other messages are posted
 * through GcApiPost, change the shared account or notices, or go to the connection.
 */
#include <cstring>

#include "Base/Os/Win32/OsTime.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Game/Net/Cli/GcAuth.h"
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcInternal.h"
#include "Net/Msg/Msg.h"

// The authentication server's protocol (channel 3): what the client sends, what it
// receives, and the handlers that turn each received record into state, results or a
// waiting transaction's reply. Every handler runs on the game thread with the connection
// record as its user parameter.

namespace {

constexpr uint32_t W = MSG_FIELD(MSG_FIELD_WORD, 0, 0);
// Only the format tells how many bytes such a field takes in the message. Handlers read U8 and U16
// fields back with the reader's U32, exactly as they read W.
constexpr uint32_t U8 = MSG_FIELD(MSG_FIELD_INT, 0, 1);
constexpr uint32_t U16 = MSG_FIELD(MSG_FIELD_INT, 0, 2);
// The size given here has to be passed again to the reader's String: S(20) is read with
// NET_CHARACTER_NAME_CHARS and S(2048) with 2048.
constexpr uint32_t S(uint32_t chars) { return MSG_FIELD(MSG_FIELD_STRING, 1, chars); }
constexpr uint32_t B(uint32_t bytes) { return MSG_FIELD(MSG_FIELD_BYTES, 0, bytes); }
// A u16 count of elements of 1 << shift bytes, and the bytes.
constexpr uint32_t N(uint32_t shift, uint32_t max) { return MSG_FIELD(MSG_FIELD_VAR_COUNT, shift, max); }
// It has no size of its own and belongs to the N directly before it, so the two are written as a
// pair. A message with two arrays repeats the pair, as SEND_SHOP_CHECKOUT does.
constexpr uint32_t V = MSG_FIELD(MSG_FIELD_VAR_BYTES, 0, 0);

// --- Client to server ----------------------------------------------------------------------

const uint32_t SEND_KEEP_ALIVE[] = {GC_AUTH_SEND_KEEP_ALIVE, W};
const uint32_t SEND_CLIENT_NAMES[] = {GC_AUTH_SEND_CLIENT_NAMES, S(32), S(32)};
const uint32_t SEND_CLIENT_BUILD[] = {GC_AUTH_SEND_CLIENT_BUILD, W, B(16)};
const uint32_t SEND_SHOP_INIT[] = {GC_AUTH_SEND_SHOP_INIT, W};
const uint32_t SEND_ACCOUNT_CHANGE_NAME[] = {GC_AUTH_SEND_ACCOUNT_CHANGE_NAME, W, W, B(20), B(20), S(64)};
const uint32_t SEND_CHARACTER_DELETE[] = {GC_AUTH_SEND_CHARACTER_DELETE, W, S(20)};
const uint32_t SEND_CHARACTER_CREATE[] = {GC_AUTH_SEND_CHARACTER_CREATE, W, S(20), N(0, 64), V};
const uint32_t SEND_CHARACTER_SELECT[] = {GC_AUTH_SEND_CHARACTER_SELECT, W, S(20)};
const uint32_t SEND_DISTRICT_COUNTS[] = {GC_AUTH_SEND_DISTRICT_COUNTS, W, W, W, W};
const uint32_t SEND_FRIEND_UPDATE_BY_ID[] = {GC_AUTH_SEND_FRIEND_UPDATE_BY_ID, W, W, B(16)};
const uint32_t SEND_LOGOUT[] = {GC_AUTH_SEND_LOGOUT, W};
const uint32_t SEND_ONLINE_STATUS[] = {GC_AUTH_SEND_ONLINE_STATUS, W};
const uint32_t SEND_TEXT[] = {GC_AUTH_SEND_TEXT, S(256)};
const uint32_t SEND_LANGUAGE[] = {GC_AUTH_SEND_LANGUAGE, W};
const uint32_t SEND_ACCOUNT_RESEND_EMAIL[] = {GC_AUTH_SEND_ACCOUNT_RESEND_EMAIL, W};
const uint32_t SEND_ACCOUNT_RESET_PASS[] = {GC_AUTH_SEND_ACCOUNT_RESET_PASS, W, S(64)};
const uint32_t SEND_ACCOUNT_CHANGE_PASS[] = {GC_AUTH_SEND_ACCOUNT_CHANGE_PASS, W, W, B(20), B(20)};
const uint32_t SEND_FRIEND_UPDATE[] = {GC_AUTH_SEND_FRIEND_UPDATE, W, W, S(20), S(20)};
const uint32_t SEND_FRIEND_LOOKUP[] = {GC_AUTH_SEND_FRIEND_LOOKUP, W, B(16), S(20)};
// Shift 0 makes the elements single bytes, so one message holds at most 512 of them and longer
// data has to be sent as several chunks.
const uint32_t SEND_AUTH_DATA_CHUNK[] = {GC_AUTH_SEND_AUTH_DATA_CHUNK, W, N(0, 512), V};
const uint32_t SEND_AUTH_DATA_HEADER[] = {GC_AUTH_SEND_AUTH_DATA_HEADER, W, W};
const uint32_t SEND_ACCOUNT_FILE_CRC[] = {GC_AUTH_SEND_ACCOUNT_FILE_CRC, W};
const uint32_t SEND_PLAY_DESTINATION[] = {GC_AUTH_SEND_PLAY_DESTINATION, W, W, W, W, W, B(16)};
const uint32_t SEND_EULA_ACCEPTED[] = {GC_AUTH_SEND_EULA_ACCEPTED, U8};
const uint32_t SEND_SHOP_CATALOG[] = {GC_AUTH_SEND_SHOP_CATALOG, W};
const uint32_t SEND_PLAY[] = {GC_AUTH_SEND_PLAY, W, W, W, W, W, W};
const uint32_t SEND_CHARACTER_RENAME[] = {GC_AUTH_SEND_CHARACTER_RENAME, W, S(20), S(20)};
// Each array has its own count, so their lengths may differ. Either one holds at most 128 elements
// of 1 << 2 = 4 bytes, which is 512 bytes.
const uint32_t SEND_SHOP_CHECKOUT[] = {GC_AUTH_SEND_SHOP_CHECKOUT, W, B(8), W, N(2, 128), V, N(2, 128), V};
const uint32_t SEND_SHOP_END[] = {GC_AUTH_SEND_SHOP_END, W};
const uint32_t SEND_CHARACTER_PAID_RENAME[] = {GC_AUTH_SEND_CHARACTER_PAID_RENAME, W, S(20), S(20)};
const uint32_t SEND_LOGIN[] = {GC_AUTH_SEND_LOGIN, W, B(16), B(16), S(20), S(32)};

// --- Server to client ----------------------------------------------------------------------

const uint32_t RECV_KEEP_ALIVE[] = {GC_AUTH_RECV_KEEP_ALIVE, W};
const uint32_t RECV_HELLO[] = {GC_AUTH_RECV_HELLO, W, W};
const uint32_t RECV_BETA_INVITES[] = {GC_AUTH_RECV_BETA_INVITES, W, W};
const uint32_t RECV_RESULT[] = {GC_AUTH_RECV_RESULT, W, W};
const uint32_t RECV_TEXT[] = {GC_AUTH_RECV_TEXT, W, S(2048)};
const uint32_t RECV_CHARACTER[] = {GC_AUTH_RECV_CHARACTER, W, B(16), W, S(20), N(0, 64), V};
// B(24) has to equal sizeof(ExeAddr), because the handler steps over the field by that size. If
// they differed, the word after the address would be read from the wrong place. The same goes for
// RECV_PLAY.
const uint32_t RECV_ADDRESS[] = {GC_AUTH_RECV_ADDRESS, W, W, B(24), W};
const uint32_t RECV_PLAY[] = {GC_AUTH_RECV_PLAY, W, W, W, B(24), W};
const uint32_t RECV_FRIEND[] = {GC_AUTH_RECV_FRIEND, W, W, B(16), S(20)};
const uint32_t RECV_FRIEND_STATUS[] = {GC_AUTH_RECV_FRIEND_STATUS, W, B(16), S(20), S(20)};
const uint32_t RECV_WHISPER[] = {GC_AUTH_RECV_WHISPER, W, S(20), S(256)};
const uint32_t RECV_SERVER_TEXT[] = {GC_AUTH_RECV_SERVER_TEXT, W, W, S(256), S(256)};
const uint32_t RECV_NOTICE[] = {GC_AUTH_RECV_NOTICE, W, W, B(16), S(20), S(20), S(256)};
// N(2, 200) allows 200 * 4 = 800 bytes, the limit the handler gives to Var. The U8 and the word
// behind the array can be read only after Var has moved past it.
const uint32_t RECV_LOGIN[] = {GC_AUTH_RECV_LOGIN, W, W, W, B(8), B(8), B(16), B(16), W, N(2, 200), V, U8, W};
const uint32_t RECV_NOTICE_ADDED[] = {GC_AUTH_RECV_NOTICE_ADDED, W, W, B(16), S(20), S(20), S(256)};
const uint32_t RECV_NOTICES_DONE[] = {GC_AUTH_RECV_NOTICES_DONE, W};
const uint32_t RECV_LOGIN_VALUE[] = {GC_AUTH_RECV_LOGIN_VALUE, W, W};
const uint32_t RECV_AUTH_DATA[] = {GC_AUTH_RECV_AUTH_DATA, W, N(0, 2048), V};
// There is no transaction id in front: the count is the first field, and the handler passes the
// bytes to the connection instead of to a waiting request.
const uint32_t RECV_ACCOUNT_STREAM[] = {GC_AUTH_RECV_ACCOUNT_STREAM, N(0, 4096), V};
const uint32_t RECV_RIGHTS[] = {GC_AUTH_RECV_RIGHTS, W, B(8), B(8), N(2, 200), V};
// The handler reads the struct field as a count followed by its entries, with NET_DISTRICT_INDEXES
// as the largest count.
const uint32_t RECV_DISTRICT[] = {GC_AUTH_RECV_DISTRICT, W, MSG_FIELD(MSG_FIELD_STRUCT, 0, NET_DISTRICT_INDEXES), U8,
                                  U8};
const uint32_t RECV_VALUES[] = {GC_AUTH_RECV_VALUES, W, W, W, W};
const uint32_t RECV_SHOP_STATUS[] = {GC_AUTH_RECV_SHOP_STATUS, W, W};
const uint32_t RECV_SHOP_CATALOG[] = {GC_AUTH_RECV_SHOP_CATALOG, W, W};
const uint32_t RECV_FRIEND_LOCATION[] = {GC_AUTH_RECV_FRIEND_LOCATION, W, U16, U8, U8, S(20)};
const uint32_t RECV_FRIEND_LOCATION2[] = {GC_AUTH_RECV_FRIEND_LOCATION2, W, U16, U8, U8, S(20)};
const uint32_t RECV_SHOP_ITEM[] = {GC_AUTH_RECV_SHOP_ITEM, W, W, B(16)};

// The cast is unchecked, so it holds only while this channel's messages are dispatched with a
// GcAuthConn as the user parameter.
GcAuthConn* GcConnOf(void* userParam) { return (GcAuthConn*)userParam; }

// Copies the bytes instead of casting the pointer, so the record needs no particular alignment and
// the caller gets an address that does not depend on it.
ExeAddr GcAddrFrom(const uint8_t* bytes) {
    ExeAddr address;
    memcpy(&address, bytes, sizeof(address));
    return address;
}

}  // namespace

// --- Handlers ------------------------------------------------------------------------------

namespace Gc {

bool RecvAuthSrv_KeepAlive(const void*, void*) { return true; }

bool RecvAuthSrv_Hello(const void* record, void* userParam) {
    GcRecordReader r(record);
    uint32_t challenge = r.U32();
    // The challenge is read into a local first because C++ does not fix the order in which
    // arguments are evaluated: two reads inside one call could come out swapped. The other
    // handlers keep to this too, with at most one read in the argument list.
    GcAuthOnHello(GcConnOf(userParam), challenge, r.U32());
    return true;
}

// The log line is its whole effect; the two words of the message stay unread.
bool RecvAuthSrv_BetaInviteCount(const void*, void*) {
    LogMsgA(LOG_PERF, "%s", "Gc::RecvAuthSrv_BetaInviteCount");
    return true;
}

bool RecvAuthSrv_Result(const void* record, void*) {
    GcRecordReader r(record);
    uint32_t transId = r.U32();
    uint32_t error = r.U32();
    // The transaction gets its final result for success and failure alike, before the return value
    // is worked out.
    IGcApiAuth_RecvFinal(transId, error);
    // A nonzero error makes the handler return false even though the record was read and passed on
    // normally.
    return error == 0;
}

bool RecvAuthSrv_Text(const void* record, void*) {
    GcRecordReader r(record);
    uint32_t transId = r.U32();
    char16_t text[2048];
    r.String(2048, text, arrsize(text));
    // The text lives in this function's stack buffer, so the receiver has to copy whatever it
    // keeps beyond the call.
    IGcApiAuth_RecvText(transId, text);
    return true;
}

bool RecvAuthSrv_Character(const void* record, void*) {
    GcRecordReader r(record);
    uint32_t transId = r.U32();
    const uint8_t* id = r.Bytes(16);
    uint32_t value = r.U32();
    char16_t name[NET_CHARACTER_NAME_CHARS];
    r.String(NET_CHARACTER_NAME_CHARS, name, arrsize(name));
    uint32_t summaryBytes = 0;
    // Var returns a pointer and stores the length in summaryBytes. The limit passed here has to
    // agree with the 64 in RECV_CHARACTER.
    const uint8_t* summary = r.Var(NET_CHARACTER_SUMMARY_MAX, &summaryBytes);
    IGcApiAuth_RecvCharacter(transId, id, value, name, summaryBytes, summary);
    return true;
}

bool RecvAuthSrv_Address(const void* record, void*) {
    GcRecordReader r(record);
    uint32_t transId = r.U32();
    uint32_t value = r.U32();
    ExeAddr address = GcAddrFrom(r.Bytes(sizeof(ExeAddr)));
    IGcApiAuth_RecvAddress(transId, value, &address, r.U32());
    return true;
}

bool RecvAuthSrv_Play(const void* record, void*) {
    GcRecordReader r(record);
    uint32_t transId = r.U32();
    uint32_t serverValue = r.U32();
    uint32_t mission = r.U32();
    ExeAddr address = GcAddrFrom(r.Bytes(sizeof(ExeAddr)));
    // The address passed is that of a local copy and is valid only during the call.
    IGcApiAuth_RecvPlay(transId, serverValue, mission, &address, r.U32());
    return true;
}

bool RecvAuthSrv_Friend(const void* record, void*) {
    GcRecordReader r(record);
    uint32_t transId = r.U32();
    uint32_t value = r.U32();
    const uint8_t* id = r.Bytes(16);
    char16_t name[NET_CHARACTER_NAME_CHARS];
    r.String(NET_CHARACTER_NAME_CHARS, name, arrsize(name));
    IGcApiAuth_RecvFriend(transId, value, id, name);
    return true;
}

bool RecvAuthSrv_FriendStatus(const void* record, void*) {
    GcRecordReader r(record);
    // Starts zeroed because the whole struct is posted: without it, the unused ends of the two
    // names could carry leftover stack contents.
    NetFriendStatus out{};
    // The first word is a status, not a transaction id: no request is waiting for this message, so
    // it is posted as a result of its own.
    out.status = r.U32();
    memcpy(out.userId, r.Bytes(16), sizeof(out.userId));
    r.String(NET_CHARACTER_NAME_CHARS, out.friendName, arrsize(out.friendName));
    r.String(NET_CHARACTER_NAME_CHARS, out.characterName, arrsize(out.characterName));
    GcApiPost(NET_RESULT_FRIEND_STATUS, &out, sizeof(out));
    return true;
}

bool RecvAuthSrv_Whisper(const void* record, void*) {
    GcRecordReader r(record);
    // The text is the last member so that the posted size can stop right after it; the members
    // before it keep their full size.
    struct {
        uint32_t value;
        char16_t senderName[NET_CHARACTER_NAME_CHARS];
        char16_t text[256];
    } out{};
    out.value = r.U32();
    r.String(NET_CHARACTER_NAME_CHARS, out.senderName, arrsize(out.senderName));
    r.String(256, out.text, arrsize(out.text));
    // The text goes with its terminator and no more.
    uint32_t bytes = (uint32_t)(sizeof(out.value) + sizeof(out.senderName) + (StrLen(out.text) + 1) * sizeof(char16_t));
    // With 20-character names, the text "hi" gives 4 + 40 + (2 + 1) * 2 = 50 bytes, and an empty
    // text still sends its terminator, 46 bytes in all.
    GcApiPost(NET_RESULT_WHISPER, &out, bytes);
    return true;
}

bool RecvAuthSrv_ServerText(const void* record, void*) {
    GcRecordReader r(record);
    // This result is posted at its full size, unlike a whisper. RecvAuthSrv_NoticesDone posts the
    // same struct under the same code, but with only the code filled in.
    NetWhisperResult out{};
    out.code = r.U32();
    out.number = r.U32();
    r.String(256, out.name, arrsize(out.name));
    r.String(256, out.text, arrsize(out.text));
    GcApiPost(NET_RESULT_WHISPER_RESULT, &out, sizeof(out));
    return true;
}

// Messages 16 and 18: one notice.
void GcAuthAddNotice(const void* record, bool announce) {
    GcRecordReader r(record);
    // The notice is built in place in the shared list, so it counts there at once, whether or not
    // it is announced.
    NetNotice* notice = GcApiNotices()->New();
    MemZero(notice, sizeof(*notice));
    notice->value = r.U32();
    // The message carries the time as a packed day and minute, which is converted here so that the
    // list holds the converted form.
    notice->time = OsTimeFromDayMinute(r.U32());
    memcpy(notice->id, r.Bytes(16), sizeof(notice->id));
    r.String(NET_CHARACTER_NAME_CHARS, notice->name, arrsize(notice->name));
    r.String(NET_CHARACTER_NAME_CHARS, notice->name2, arrsize(notice->name2));
    r.String(NET_NOTICE_TEXT_CHARS, notice->text, arrsize(notice->text));
    // Only the id is posted, after all fields are filled in, so whoever handles the result can
    // look up a complete notice in the list.
    if (announce) GcApiPost(NET_RESULT_NOTICE_ADDED, notice->id, sizeof(notice->id));
}

// Stores the notice silently; RecvAuthSrv_NoticesDone can later report the whole list with one
// count.
bool RecvAuthSrv_Notice(const void* record, void*) {
    GcAuthAddNotice(record, false);
    return true;
}

bool RecvAuthSrv_NoticeAdded(const void* record, void*) {
    GcAuthAddNotice(record, true);
    return true;
}

bool RecvAuthSrv_NoticesDone(const void* record, void*) {
    GcRecordReader r(record);
    uint32_t value = r.U32();
    // A nonzero value is posted as a code and the count is then not reported. With zero the count
    // is posted, but only if the list holds something: an empty list posts nothing.
    if (value) {
        NetWhisperResult out{};
        out.code = value;
        GcApiPost(NET_RESULT_WHISPER_RESULT, &out, sizeof(out));
    } else if (uint32_t count = GcApiNotices()->Count()) {
        GcApiPost(NET_RESULT_NOTICE_COUNT, &count, sizeof(count));
    }
    return true;
}

bool RecvAuthSrv_Login(const void* record, void* userParam) {
    GcRecordReader r(record);
    uint32_t transId = r.U32();
    // Zeroed first, then filled in the order of RECV_LOGIN. The two ids and the features are
    // pointers obtained from the reader, not copies, so the receiver has to use or copy them while
    // the record still exists.
    GcLoginReply reply{};
    reply.territory = r.U32();
    reply.value = r.U32();
    reply.rights[0] = r.U64();
    reply.rights[1] = r.U64();
    reply.accountId = r.Bytes(16);
    reply.characterId = r.Bytes(16);
    reply.value2 = r.U32();
    // The last argument is the shift from the format: 3 elements of 1 << 2 bytes make 12 bytes.
    reply.features = r.Var(200 * 4, &reply.featureBytes, 2);
    // The cast loses nothing, since the field is a single byte in the message.
    reply.eulaVersion = (uint8_t)r.U32();
    reply.counter = r.U32();
    // The license agreement and the screens after the login index their tables by the
    // territory: the client takes none it has no row for.
    if (reply.territory != NET_TERRITORY_UNKNOWN && reply.territory >= NET_TERRITORIES) {
        // Returning here comes before both calls below, so a refused login neither answers the
        // transaction nor marks the connection as logged in. NET_TERRITORIES - 1 is the highest
        // row accepted; NET_TERRITORY_UNKNOWN passes the check although it has no row.
        LogMsgA(LOG_ERROR, "RecvAuthSrv_Login: territory %u outside 0 to %u", reply.territory, NET_TERRITORIES - 1);
        return false;
    }
    IGcApiAuth_RecvLogin(transId, &reply);
    // Marked only after the transaction has received its reply, so code run by that reply does not
    // yet see the mark set by this message.
    GcAuthSetLoggedIn(GcConnOf(userParam));
    return true;
}

bool RecvAuthSrv_LoginValue(const void* record, void*) {
    GcRecordReader r(record);
    uint32_t transId = r.U32();
    IGcApiAuth_RecvLoginValue(transId, r.U32());
    return true;
}

bool RecvAuthSrv_AuthData(const void* record, void*) {
    GcRecordReader r(record);
    uint32_t transId = r.U32();
    uint32_t bytes = 0;
    // GC_AUTH_DATA_MAX has to agree with the 2048 in RECV_AUTH_DATA.
    const uint8_t* data = r.Var(GC_AUTH_DATA_MAX, &bytes);
    IGcApiAuth_RecvAuthData(transId, data, bytes);
    return true;
}

bool RecvAuthSrv_AccountStream(const void* record, void* userParam) {
    GcRecordReader r(record);
    uint32_t bytes = 0;
    const uint8_t* data = r.Var(4096, &bytes);
    // The result comes from the connection's own stream handling, so this handler can return false
    // for bytes that were well formed as a message.
    return GcAuthOnAccountStream(GcConnOf(userParam), data, bytes);
}

bool RecvAuthSrv_AccountRightsUpdated(const void* record, void*) {
    GcRecordReader r(record);
    // The word is not used, but it has to be read to bring the reader to the rights behind it.
    r.U32();
    GcAccount* account = GcApiAccount();
    // Both copies are overwritten, so any difference between the plain and the effective rights is
    // gone after this message.
    account->rights[0] = account->rightsEffective[0] = r.U64();
    account->rights[1] = account->rightsEffective[1] = r.U64();
    uint32_t bytes = 0;
    const uint8_t* features = r.Var(200 * 4, &bytes, 2);
    GcApiSetFeatures(features, bytes);
    // Posted without data and after the account and features are updated: a receiver reads the new
    // values from there, so this call has to stay last.
    GcApiPost(NET_RESULT_RIGHTS_REPLACED, nullptr, 0);
    return true;
}

bool RecvAuthSrv_District(const void* record, void*) {
    GcRecordReader r(record);
    uint32_t transId = r.U32();
    uint32_t count = r.U32();
    if (count > NET_DISTRICT_INDEXES) count = NET_DISTRICT_INDEXES;  // the parser's limit, kept here too
    // Asking for 0 bytes gives the reader's current place, just past the count, which is where the
    // entries begin. The receiver relies on count to know where they end.
    IGcApiAuth_RecvDistrict(transId, count, r.Bytes(0));
    return true;
}

bool RecvAuthSrv_Values(const void* record, void*) {
    GcRecordReader r(record);
    uint32_t transId = r.U32();
    uint32_t value1 = r.U32();
    uint32_t value2 = r.U32();
    IGcApiAuth_RecvValues(transId, value1, value2, r.U32());
    return true;
}

bool RecvAuthSrv_ShopStatusResponse(const void* record, void*) {
    GcRecordReader r(record);
    uint32_t transId = r.U32();
    uint32_t status = r.U32();
    // The format is a char16_t string while the name is a plain char string, which is why it is
    // printed with %S.
    LogMsg(LOG_PERF, u"%S trans %u statusNum %u", "Gc::RecvAuthSrv_ShopStatusResponse", transId, status);
    IGcApiAuth_RecvShopStatus(transId, status);
    return true;
}

bool RecvAuthSrv_ShopCatalogGenResponse(const void* record, void*) {
    GcRecordReader r(record);
    uint32_t transId = r.U32();
    uint32_t currency = r.U32();
    LogMsg(LOG_PERF, u"%S transId %u currency = %u", "Gc::RecvAuthSrv_ShopCatalogGenResponse", transId, currency);
    // The second word is handed on as the currency; the catalog's items arrive separately, through
    // RecvAuthSrv_ShopItem.
    IGcApiAuth_RecvShopCatalog(transId, currency);
    return true;
}

// Messages 32 and 33.
bool GcAuthPostFriendLocation(const void* record, uint32_t code) {
    GcRecordReader r(record);
    // Serves both location messages, whose formats are alike; only the result code given by the
    // caller tells them apart. If one format changes, this shared reading no longer fits both.
    NetFriendLocation out{};
    out.location = r.U32();
    out.value16 = r.U32();
    out.byte1 = r.U32();
    out.byte2 = r.U32();
    r.String(NET_CHARACTER_NAME_CHARS, out.friendName, arrsize(out.friendName));
    GcApiPost(code, &out, sizeof(out));
    return true;
}

bool RecvAuthSrv_FriendLocation(const void* record, void*) {
    return GcAuthPostFriendLocation(record, NET_RESULT_FRIEND_LOCATION);
}

bool RecvAuthSrv_FriendLocation2(const void* record, void*) {
    return GcAuthPostFriendLocation(record, NET_RESULT_FRIEND_LOCATION2);
}

bool RecvAuthSrv_ShopItem(const void* record, void*) {
    GcRecordReader r(record);
    uint32_t transId = r.U32();
    uint32_t item = r.U32();
    // The 16 bytes are passed as a pointer from the reader, so they have to be copied if they are
    // needed after the call.
    IGcApiAuth_RecvShopItem(transId, item, r.Bytes(16));
    return true;
}

}  // namespace Gc

// arrsize needs the array itself, not a pointer to it. The count includes the message code:
// SEND_LOGOUT, with one field, gives 2.
#define GC_SEND(fmt) \
    { fmt, (uint32_t)arrsize(fmt) }
// Adds the Gc:: prefix itself, so table rows name the handler without it.
#define GC_RECV(fmt, handler) \
    { fmt, (uint32_t)arrsize(fmt), Gc::handler }

namespace {

// A new message needs its format array above and a row here; the array alone is never registered.
const MsgSendDef SEND[] = {
    GC_SEND(SEND_KEEP_ALIVE),
    GC_SEND(SEND_CLIENT_NAMES),
    GC_SEND(SEND_CLIENT_BUILD),
    GC_SEND(SEND_SHOP_INIT),
    GC_SEND(SEND_ACCOUNT_CHANGE_NAME),
    GC_SEND(SEND_CHARACTER_DELETE),
    GC_SEND(SEND_CHARACTER_CREATE),
    GC_SEND(SEND_CHARACTER_SELECT),
    GC_SEND(SEND_DISTRICT_COUNTS),
    GC_SEND(SEND_FRIEND_UPDATE_BY_ID),
    GC_SEND(SEND_LOGOUT),
    GC_SEND(SEND_ONLINE_STATUS),
    GC_SEND(SEND_TEXT),
    GC_SEND(SEND_LANGUAGE),
    GC_SEND(SEND_ACCOUNT_RESEND_EMAIL),
    GC_SEND(SEND_ACCOUNT_RESET_PASS),
    GC_SEND(SEND_ACCOUNT_CHANGE_PASS),
    GC_SEND(SEND_FRIEND_UPDATE),
    GC_SEND(SEND_FRIEND_LOOKUP),
    GC_SEND(SEND_AUTH_DATA_CHUNK),
    GC_SEND(SEND_AUTH_DATA_HEADER),
    GC_SEND(SEND_ACCOUNT_FILE_CRC),
    GC_SEND(SEND_PLAY_DESTINATION),
    GC_SEND(SEND_EULA_ACCEPTED),
    GC_SEND(SEND_SHOP_CATALOG),
    GC_SEND(SEND_PLAY),
    GC_SEND(SEND_CHARACTER_RENAME),
    GC_SEND(SEND_SHOP_CHECKOUT),
    GC_SEND(SEND_SHOP_END),
    GC_SEND(SEND_CHARACTER_PAID_RENAME),
    GC_SEND(SEND_LOGIN),
};
// A row's position is not its message number, which is the first word of the format: the notice
// formats stand for messages 16 and 18 but are the 13th and 15th rows. The compiler does not check
// that a handler's reads match the format beside it.
const MsgRecvDef RECV[] = {
    GC_RECV(RECV_KEEP_ALIVE, RecvAuthSrv_KeepAlive),
    GC_RECV(RECV_HELLO, RecvAuthSrv_Hello),
    GC_RECV(RECV_BETA_INVITES, RecvAuthSrv_BetaInviteCount),
    GC_RECV(RECV_RESULT, RecvAuthSrv_Result),
    GC_RECV(RECV_TEXT, RecvAuthSrv_Text),
    GC_RECV(RECV_CHARACTER, RecvAuthSrv_Character),
    GC_RECV(RECV_ADDRESS, RecvAuthSrv_Address),
    GC_RECV(RECV_PLAY, RecvAuthSrv_Play),
    GC_RECV(RECV_FRIEND, RecvAuthSrv_Friend),
    GC_RECV(RECV_FRIEND_STATUS, RecvAuthSrv_FriendStatus),
    GC_RECV(RECV_WHISPER, RecvAuthSrv_Whisper),
    GC_RECV(RECV_SERVER_TEXT, RecvAuthSrv_ServerText),
    GC_RECV(RECV_NOTICE, RecvAuthSrv_Notice),
    GC_RECV(RECV_LOGIN, RecvAuthSrv_Login),
    GC_RECV(RECV_NOTICE_ADDED, RecvAuthSrv_NoticeAdded),
    GC_RECV(RECV_NOTICES_DONE, RecvAuthSrv_NoticesDone),
    GC_RECV(RECV_LOGIN_VALUE, RecvAuthSrv_LoginValue),
    GC_RECV(RECV_AUTH_DATA, RecvAuthSrv_AuthData),
    GC_RECV(RECV_ACCOUNT_STREAM, RecvAuthSrv_AccountStream),
    GC_RECV(RECV_RIGHTS, RecvAuthSrv_AccountRightsUpdated),
    GC_RECV(RECV_DISTRICT, RecvAuthSrv_District),
    GC_RECV(RECV_VALUES, RecvAuthSrv_Values),
    GC_RECV(RECV_SHOP_STATUS, RecvAuthSrv_ShopStatusResponse),
    GC_RECV(RECV_SHOP_CATALOG, RecvAuthSrv_ShopCatalogGenResponse),
    GC_RECV(RECV_FRIEND_LOCATION, RecvAuthSrv_FriendLocation),
    GC_RECV(RECV_FRIEND_LOCATION2, RecvAuthSrv_FriendLocation2),
    GC_RECV(RECV_SHOP_ITEM, RecvAuthSrv_ShopItem),
};

}  // namespace

// Passes pointers to the two constant tables, which exist for the whole run of the program.
void GcAuthRegisterTables() { MsgChannelRegister(GC_PROTOCOL_AUTH, nullptr, SEND, arrsize(SEND), RECV, arrsize(RECV)); }

// Hands out the same table that is registered, not a copy: the caller must not free it, and both
// output pointers have to be valid.
void GcAuthGetRecvTable(const MsgRecvDef** defs, uint32_t* count) {
    *defs = RECV;
    *count = arrsize(RECV);
}
