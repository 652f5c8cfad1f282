// Between the authentication commands' files: the connection record's hooks that the
// message handlers call, and the receivers that hand a parsed reply to the transaction that
// waits for it (they live beside the transaction classes). Game thread only.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/Exe/ExeSock.h"

struct GcAuthConn;

struct MsgRecvDef;

// MsgSendValues on the connection, or on the current one (dropped when there is none).
void GcAuthSendOn(GcAuthConn* conn, const uintptr_t* values, uint32_t count);
void GcAuthSend(const uintptr_t* values, uint32_t count);

// Registers the channel's tables (GcAuthCmdTable); the receive table for a fuzz target.
void GcAuthRegisterTables();
void GcAuthGetRecvTable(const MsgRecvDef** defs, uint32_t* count);

// Server hello: stores the challenge; the first one makes the connection current.
void GcAuthOnHello(GcAuthConn* conn, uint32_t challenge, uint32_t value);
void GcAuthSetLoggedIn(GcAuthConn* conn);
// One piece of the account data stream; an empty piece ends it. False: a bad size.
bool GcAuthOnAccountStream(GcAuthConn* conn, const uint8_t* data, uint32_t bytes);

// The login reply's data (message 17).
struct GcLoginReply {
    uint32_t territory;
    uint32_t value;
    uint64_t rights[2];
    const uint8_t* accountId;    // 16 bytes
    const uint8_t* characterId;  // 16 bytes
    uint32_t value2;
    const uint8_t* features;  // {u16 id, u16 count} entries
    uint32_t featureBytes;
    uint8_t eulaVersion;  // the agreement version the account accepted
    uint32_t counter;
};

namespace Gc {

// Each finds the transaction waiting for transId (and of the kind it serves) and ignores
// the reply when there is none. Returns the handler's answer.
bool IGcApiAuth_RecvFinal(uint32_t transId, uint32_t error);
void IGcApiAuth_RecvText(uint32_t transId, const char16_t* text);
void IGcApiAuth_RecvCharacter(uint32_t transId, const uint8_t id[16], uint32_t value, const char16_t* name,
                              uint32_t summaryBytes, const uint8_t* summary);
void IGcApiAuth_RecvAddress(uint32_t transId, uint32_t value, const ExeAddr* address, uint32_t error);
void IGcApiAuth_RecvPlay(uint32_t transId, uint32_t serverValue, uint32_t mission, const ExeAddr* address,
                         uint32_t connectionValue);
void IGcApiAuth_RecvFriend(uint32_t transId, uint32_t value, const uint8_t id[16], const char16_t* name);
// Also marks the connection logged in when a transaction took the reply.
bool IGcApiAuth_RecvLogin(uint32_t transId, const GcLoginReply* reply);
void IGcApiAuth_RecvLoginValue(uint32_t transId, uint32_t value);
void IGcApiAuth_RecvAuthData(uint32_t transId, const uint8_t* data, uint32_t bytes);
// pairs: `count` entries {index, count} of u32, as the record holds them.
void IGcApiAuth_RecvDistrict(uint32_t transId, uint32_t count, const uint8_t* pairs);
void IGcApiAuth_RecvValues(uint32_t transId, uint32_t value1, uint32_t value2, uint32_t error);
void IGcApiAuth_RecvShopStatus(uint32_t transId, uint32_t status);
void IGcApiAuth_RecvShopCatalog(uint32_t transId, uint32_t currency);
void IGcApiAuth_RecvShopItem(uint32_t transId, uint32_t item, const uint8_t bytes[16]);

}  // namespace Gc
