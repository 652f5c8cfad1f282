#include <cstring>

#include "Base/Os/Win32/OsTime.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Game/Net/Cli/GcAuth.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcInternal.h"
#include "Net/Msg/Msg.h"

// The authentication server's protocol (channel 3): what the client sends, what it
// receives, and the handlers that turn each received record into state, results or a
// waiting transaction's reply. Every handler runs on the game thread with the connection
// record as its user parameter.

namespace {

constexpr uint32_t W = MSG_FIELD(MSG_FIELD_WORD, 0, 0);
constexpr uint32_t U8 = MSG_FIELD(MSG_FIELD_INT, 0, 1);
constexpr uint32_t U16 = MSG_FIELD(MSG_FIELD_INT, 0, 2);
constexpr uint32_t S(uint32_t chars) { return MSG_FIELD(MSG_FIELD_STRING, 1, chars); }
constexpr uint32_t B(uint32_t bytes) { return MSG_FIELD(MSG_FIELD_BYTES, 0, bytes); }
// A u16 count of elements of 1 << shift bytes, and the bytes.
constexpr uint32_t N(uint32_t shift, uint32_t max) { return MSG_FIELD(MSG_FIELD_VAR_COUNT, shift, max); }
constexpr uint32_t V = MSG_FIELD(MSG_FIELD_VAR_BYTES, 0, 0);

// --- Client to server ----------------------------------------------------------------------

const uint32_t SEND_KEEP_ALIVE[] = {0, W};
const uint32_t SEND_CLIENT_NAMES[] = {1, S(32), S(32)};
const uint32_t SEND_CLIENT_BUILD[] = {2, W, B(16)};
const uint32_t SEND_SHOP_INIT[] = {4, W};
const uint32_t SEND_CHANGE_NAME[] = {5, W, W, B(20), B(20), S(64)};
const uint32_t SEND_CHARACTER_DELETE[] = {7, W, S(20)};
const uint32_t SEND_CHARACTER_CREATE[] = {9, W, S(20), N(0, 64), V};
const uint32_t SEND_CHARACTER_SELECT[] = {10, W, S(20)};
const uint32_t SEND_DISTRICT_COUNTS[] = {11, W, W, W, W};
const uint32_t SEND_FRIEND_BY_ID[] = {12, W, W, B(16)};
const uint32_t SEND_LOGOUT[] = {13, W};
const uint32_t SEND_ONLINE_STATUS[] = {14, W};
const uint32_t SEND_TEXT[] = {17, S(256)};
const uint32_t SEND_LANGUAGE[] = {22, W};
const uint32_t SEND_RESEND_EMAIL[] = {23, W};
const uint32_t SEND_RESET_PASS[] = {24, W, S(64)};
const uint32_t SEND_CHANGE_PASS[] = {25, W, W, B(20), B(20)};
const uint32_t SEND_FRIEND_BY_NAME[] = {26, W, W, S(20), S(20)};
const uint32_t SEND_FRIEND_LOOKUP[] = {27, W, B(16), S(20)};
const uint32_t SEND_AUTH_DATA_CHUNK[] = {32, W, N(0, 512), V};
const uint32_t SEND_AUTH_DATA_HEADER[] = {33, W, W};
const uint32_t SEND_ACCOUNT_FILE_CRC[] = {35, W};
const uint32_t SEND_PLAY_DESTINATION[] = {37, W, W, W, W, W, B(16)};
const uint32_t SEND_LOGIN_CHOICE[] = {38, U8};
const uint32_t SEND_SHOP_CATALOG[] = {39, W};
const uint32_t SEND_PLAY[] = {41, W, W, W, W, W, W};
const uint32_t SEND_CHARACTER_RENAME[] = {42, W, S(20), S(20)};
const uint32_t SEND_SHOP_CHECKOUT[] = {44, W, B(8), W, N(2, 128), V, N(2, 128), V};
const uint32_t SEND_SHOP_END[] = {45, W};
const uint32_t SEND_CHARACTER_PAID_RENAME[] = {55, W, S(20), S(20)};
const uint32_t SEND_LOGIN[] = {56, W, B(16), B(16), S(20), S(32)};

// --- Server to client ----------------------------------------------------------------------

const uint32_t RECV_KEEP_ALIVE[] = {0, W};
const uint32_t RECV_HELLO[] = {1, W, W};
const uint32_t RECV_BETA_INVITES[] = {2, W, W};
const uint32_t RECV_RESULT[] = {3, W, W};
const uint32_t RECV_TEXT[] = {4, W, S(2048)};
const uint32_t RECV_CHARACTER[] = {7, W, B(16), W, S(20), N(0, 64), V};
const uint32_t RECV_ADDRESS[] = {8, W, W, B(24), W};
const uint32_t RECV_PLAY[] = {9, W, W, W, B(24), W};
const uint32_t RECV_FRIEND[] = {10, W, W, B(16), S(20)};
const uint32_t RECV_PAIR[] = {11, W, B(16), S(20), S(20)};
const uint32_t RECV_NOTE[] = {12, W, S(20), S(256)};
const uint32_t RECV_SERVER_TEXT[] = {13, W, W, S(256), S(256)};
const uint32_t RECV_NOTICE[] = {16, W, W, B(16), S(20), S(20), S(256)};
const uint32_t RECV_LOGIN[] = {17, W, W, W, B(8), B(8), B(16), B(16), W, N(2, 200), V, U8, W};
const uint32_t RECV_NOTICE_ADDED[] = {18, W, W, B(16), S(20), S(20), S(256)};
const uint32_t RECV_NOTICES_DONE[] = {19, W};
const uint32_t RECV_LOGIN_VALUE[] = {20, W, W};
const uint32_t RECV_AUTH_DATA[] = {22, W, N(0, 2048), V};
const uint32_t RECV_ACCOUNT_STREAM[] = {23, N(0, 4096), V};
const uint32_t RECV_RIGHTS[] = {24, W, B(8), B(8), N(2, 200), V};
const uint32_t RECV_DISTRICT[] = {26, W, MSG_FIELD(MSG_FIELD_STRUCT, 0, NET_DISTRICT_INDEXES), U8, U8};
const uint32_t RECV_VALUES[] = {27, W, W, W, W};
const uint32_t RECV_SHOP_STATUS[] = {28, W, W};
const uint32_t RECV_SHOP_CATALOG[] = {29, W, W};
const uint32_t RECV_SERVER_NAME[] = {32, W, U16, U8, U8, S(20)};
const uint32_t RECV_SERVER_NAME2[] = {33, W, U16, U8, U8, S(20)};
const uint32_t RECV_SHOP_ITEM[] = {35, W, W, B(16)};

GcAuthConn* GcConnOf(void* userParam) { return (GcAuthConn*)userParam; }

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
    GcAuthOnHello(GcConnOf(userParam), challenge, r.U32());
    return true;
}

bool RecvAuthSrv_BetaInviteCount(const void*, void*) {
    LogMsgA(LOG_PERF, "%s", "Gc::RecvAuthSrv_BetaInviteCount");
    return true;
}

bool RecvAuthSrv_Result(const void* record, void*) {
    GcRecordReader r(record);
    uint32_t transId = r.U32();
    uint32_t error = r.U32();
    IGcApiAuth_RecvFinal(transId, error);
    return error == 0;
}

bool RecvAuthSrv_Text(const void* record, void*) {
    GcRecordReader r(record);
    uint32_t transId = r.U32();
    char16_t text[2048];
    r.String(2048, text, arrsize(text));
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
    uint32_t value1 = r.U32();
    uint32_t value2 = r.U32();
    ExeAddr address = GcAddrFrom(r.Bytes(sizeof(ExeAddr)));
    IGcApiAuth_RecvPlay(transId, value1, value2, &address, r.U32());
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

bool RecvAuthSrv_Pair(const void* record, void*) {
    GcRecordReader r(record);
    NetServerPairMessage out{};
    out.value = r.U32();
    memcpy(out.id, r.Bytes(16), sizeof(out.id));
    r.String(NET_CHARACTER_NAME_CHARS, out.name, arrsize(out.name));
    r.String(NET_CHARACTER_NAME_CHARS, out.name2, arrsize(out.name2));
    GcApiPost(NET_RESULT_SERVER_PAIR, &out, sizeof(out));
    return true;
}

bool RecvAuthSrv_Note(const void* record, void*) {
    GcRecordReader r(record);
    struct {
        uint32_t value;
        char16_t name[NET_CHARACTER_NAME_CHARS];
        char16_t text[256];
    } out{};
    out.value = r.U32();
    r.String(NET_CHARACTER_NAME_CHARS, out.name, arrsize(out.name));
    r.String(256, out.text, arrsize(out.text));
    // The text goes with its terminator and no more.
    uint32_t bytes = (uint32_t)(sizeof(out.value) + sizeof(out.name) + (StrLen(out.text) + 1) * sizeof(char16_t));
    GcApiPost(NET_RESULT_SERVER_NOTE, &out, bytes);
    return true;
}

bool RecvAuthSrv_ServerText(const void* record, void*) {
    GcRecordReader r(record);
    NetServerText out{};
    out.value1 = r.U32();
    out.value2 = r.U32();
    r.String(256, out.text1, arrsize(out.text1));
    r.String(256, out.text2, arrsize(out.text2));
    GcApiPost(NET_RESULT_SERVER_TEXT, &out, sizeof(out));
    return true;
}

// Messages 16 and 18: one notice.
void GcAuthAddNotice(const void* record, bool announce) {
    GcRecordReader r(record);
    NetNotice* notice = GcApiNotices()->New();
    MemZero(notice, sizeof(*notice));
    notice->value = r.U32();
    notice->time = OsTimeFromDayMinute(r.U32());
    memcpy(notice->id, r.Bytes(16), sizeof(notice->id));
    r.String(NET_CHARACTER_NAME_CHARS, notice->name, arrsize(notice->name));
    r.String(NET_CHARACTER_NAME_CHARS, notice->name2, arrsize(notice->name2));
    r.String(NET_NOTICE_TEXT_CHARS, notice->text, arrsize(notice->text));
    if (announce) GcApiPost(NET_RESULT_NOTICE_ADDED, notice->id, sizeof(notice->id));
}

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
    if (value) {
        NetServerText out{};
        out.value1 = value;
        GcApiPost(NET_RESULT_SERVER_TEXT, &out, sizeof(out));
    } else if (uint32_t count = GcApiNotices()->Count()) {
        GcApiPost(NET_RESULT_NOTICE_COUNT, &count, sizeof(count));
    }
    return true;
}

bool RecvAuthSrv_Login(const void* record, void* userParam) {
    GcRecordReader r(record);
    uint32_t transId = r.U32();
    GcLoginReply reply{};
    reply.territory = r.U32();
    reply.value = r.U32();
    reply.rights[0] = r.U64();
    reply.rights[1] = r.U64();
    reply.accountId = r.Bytes(16);
    reply.characterId = r.Bytes(16);
    reply.value2 = r.U32();
    reply.features = r.Var(200 * 4, &reply.featureBytes, 2);
    reply.byteValue = (uint8_t)r.U32();
    reply.counter = r.U32();
    IGcApiAuth_RecvLogin(transId, &reply);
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
    const uint8_t* data = r.Var(GC_AUTH_DATA_MAX, &bytes);
    IGcApiAuth_RecvAuthData(transId, data, bytes);
    return true;
}

bool RecvAuthSrv_AccountStream(const void* record, void* userParam) {
    GcRecordReader r(record);
    uint32_t bytes = 0;
    const uint8_t* data = r.Var(4096, &bytes);
    return GcAuthOnAccountStream(GcConnOf(userParam), data, bytes);
}

bool RecvAuthSrv_AccountRightsUpdated(const void* record, void*) {
    GcRecordReader r(record);
    r.U32();
    GcAccount* account = GcApiAccount();
    account->rights[0] = account->rightsEffective[0] = r.U64();
    account->rights[1] = account->rightsEffective[1] = r.U64();
    uint32_t bytes = 0;
    const uint8_t* features = r.Var(200 * 4, &bytes, 2);
    GcApiSetFeatures(features, bytes);
    GcApiPost(NET_RESULT_RIGHTS_REPLACED, nullptr, 0);
    return true;
}

bool RecvAuthSrv_District(const void* record, void*) {
    GcRecordReader r(record);
    uint32_t transId = r.U32();
    uint32_t count = r.U32();
    if (count > NET_DISTRICT_INDEXES) count = NET_DISTRICT_INDEXES;  // the parser's limit, kept here too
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
    LogMsg(LOG_PERF, u"%S trans %u statusNum %u", "Gc::RecvAuthSrv_ShopStatusResponse", transId, status);
    IGcApiAuth_RecvShopStatus(transId, status);
    return true;
}

bool RecvAuthSrv_ShopCatalogGenResponse(const void* record, void*) {
    GcRecordReader r(record);
    uint32_t transId = r.U32();
    uint32_t currency = r.U32();
    LogMsg(LOG_PERF, u"%S transId %u currency = %u", "Gc::RecvAuthSrv_ShopCatalogGenResponse", transId, currency);
    IGcApiAuth_RecvShopCatalog(transId, currency);
    return true;
}

// Messages 32 and 33.
bool GcAuthPostServerName(const void* record, uint32_t code) {
    GcRecordReader r(record);
    NetServerNameMessage out{};
    out.value = r.U32();
    out.value16 = r.U32();
    out.byte1 = r.U32();
    out.byte2 = r.U32();
    r.String(NET_CHARACTER_NAME_CHARS, out.name, arrsize(out.name));
    GcApiPost(code, &out, sizeof(out));
    return true;
}

bool RecvAuthSrv_ServerName(const void* record, void*) { return GcAuthPostServerName(record, NET_RESULT_SERVER_NAME); }

bool RecvAuthSrv_ServerName2(const void* record, void*) {
    return GcAuthPostServerName(record, NET_RESULT_SERVER_NAME2);
}

bool RecvAuthSrv_ShopItem(const void* record, void*) {
    GcRecordReader r(record);
    uint32_t transId = r.U32();
    uint32_t item = r.U32();
    IGcApiAuth_RecvShopItem(transId, item, r.Bytes(16));
    return true;
}

}  // namespace Gc

#define GC_SEND(fmt) \
    { fmt, (uint32_t)arrsize(fmt) }
#define GC_RECV(fmt, handler) \
    { fmt, (uint32_t)arrsize(fmt), Gc::handler }

namespace {

const MsgSendDef SEND[] = {
    GC_SEND(SEND_KEEP_ALIVE),
    GC_SEND(SEND_CLIENT_NAMES),
    GC_SEND(SEND_CLIENT_BUILD),
    GC_SEND(SEND_SHOP_INIT),
    GC_SEND(SEND_CHANGE_NAME),
    GC_SEND(SEND_CHARACTER_DELETE),
    GC_SEND(SEND_CHARACTER_CREATE),
    GC_SEND(SEND_CHARACTER_SELECT),
    GC_SEND(SEND_DISTRICT_COUNTS),
    GC_SEND(SEND_FRIEND_BY_ID),
    GC_SEND(SEND_LOGOUT),
    GC_SEND(SEND_ONLINE_STATUS),
    GC_SEND(SEND_TEXT),
    GC_SEND(SEND_LANGUAGE),
    GC_SEND(SEND_RESEND_EMAIL),
    GC_SEND(SEND_RESET_PASS),
    GC_SEND(SEND_CHANGE_PASS),
    GC_SEND(SEND_FRIEND_BY_NAME),
    GC_SEND(SEND_FRIEND_LOOKUP),
    GC_SEND(SEND_AUTH_DATA_CHUNK),
    GC_SEND(SEND_AUTH_DATA_HEADER),
    GC_SEND(SEND_ACCOUNT_FILE_CRC),
    GC_SEND(SEND_PLAY_DESTINATION),
    GC_SEND(SEND_LOGIN_CHOICE),
    GC_SEND(SEND_SHOP_CATALOG),
    GC_SEND(SEND_PLAY),
    GC_SEND(SEND_CHARACTER_RENAME),
    GC_SEND(SEND_SHOP_CHECKOUT),
    GC_SEND(SEND_SHOP_END),
    GC_SEND(SEND_CHARACTER_PAID_RENAME),
    GC_SEND(SEND_LOGIN),
};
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
    GC_RECV(RECV_PAIR, RecvAuthSrv_Pair),
    GC_RECV(RECV_NOTE, RecvAuthSrv_Note),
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
    GC_RECV(RECV_SERVER_NAME, RecvAuthSrv_ServerName),
    GC_RECV(RECV_SERVER_NAME2, RecvAuthSrv_ServerName2),
    GC_RECV(RECV_SHOP_ITEM, RecvAuthSrv_ShopItem),
};

}  // namespace

void GcAuthRegisterTables() { MsgChannelRegister(GC_PROTOCOL_AUTH, nullptr, SEND, arrsize(SEND), RECV, arrsize(RECV)); }

void GcAuthGetRecvTable(const MsgRecvDef** defs, uint32_t* count) {
    *defs = RECV;
    *count = arrsize(RECV);
}
