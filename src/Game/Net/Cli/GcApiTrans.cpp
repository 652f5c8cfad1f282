/*
 * Turns each client request into a transaction object, sends it to the server and posts the
 * outcome back to the game. A request function allocates the transaction, copies its arguments in
 * and calls GcSubmit; OnSendTrans or Connect then does the network work. Receivers find the
 * waiting transaction by its id, store reply data in its record and call Complete when the reply
 * is finished. OnPostEvent copies the error into the result, updates shared state and posts it
 * through GcApiPost. The account, the character list and the cached auth data are shared by these
 * steps, so data must be stored before Complete, and transaction fields set before GcSubmit.
 */
#include <cstring>
#include <initializer_list>

#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/MemClear.h"
#include "Base/Rtl/Str.h"
#include "Game/Net/Cli/GcAuth.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcInternal.h"
#include "Game/Net/Cli/GcTrans.h"
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Net/GameLib/GmName.h"
#include "Net/GameLib/GmRandom.h"

// The request operations of the network client: one transaction class per kind of request,
// its sender and its result record, and the receivers that hand each reply to the waiting
// transaction.

namespace {

// Largest piece of auth data carried by one message 32; GcAuthCmdSendAuthData splits longer data
// at this size.
constexpr uint32_t GC_AUTH_DATA_CHUNK = 512;
constexpr uint32_t GC_DIGEST_BYTES = 20;
constexpr uint32_t GC_PLAY_DESTINATION_KIND = 2;  // low five bits of value1 for message 37
// 11 & 31 is 11, not GC_PLAY_DESTINATION_KIND, so a default play request goes out as message 41,
// which carries no destination.
constexpr uint32_t GC_PLAY_DEFAULT_VALUE1 = 11;

// Set when an auth data transaction ends in an error, cleared when new data is cached for sending
// or the server delivers its own copy. While it is set, NetGameClientSendAuthData sends again even
// if the bytes equal the cache.
bool s_authDataUnsent;  // the cached account data did not reach the server

// The first value is the message number and the rest are its fields in wire order. Pointers travel
// as integers, so the compiler cannot check a field's type or count. Callers pass stack buffers
// and wipe them straight afterwards, so the data behind a pointer must be consumed before
// GcAuthSend returns.
void GcSend(std::initializer_list<uintptr_t> values) { GcAuthSend(values.begin(), (uint32_t)values.size()); }

void GcLogSend(const char* name) { LogMsg(LOG_PERF, u"%S", name); }

// Sets the type before the queue runs. The type joins a transaction kind, which Kind() and
// GcTransFindWaiting compare, with GC_TRANS_TYPE flags, which GcTransCancel selects by. Request
// functions do not touch the transaction after this call and return its result to their caller.
uint32_t GcSubmit(GcTrans* trans, uint32_t type, uint32_t protocol = GC_PROTOCOL_AUTH) {
    GcTransInit(trans, type, protocol);
    return GcTransRunQueue();
}

// Accepts a null source, which gives an empty name. The limit is fixed, so dst must have room for
// NET_CHARACTER_NAME_CHARS characters; do not use it for login names, which have their own size.
void GcCopyName(char16_t* dst, const char16_t* src) { StrCopy(dst, src ? src : u"", NET_CHARACTER_NAME_CHARS); }

void GcLower(char16_t* dst, const char16_t* src, uint32_t chars) {
    StrCopy(dst, src, chars);
    StrToLower(dst);
}

// Drawn anew for each credential proof, so two requests with the same password do not carry the
// same proof.
uint32_t GcSalt() {
    uint32_t salt = 0;
    GmRandomU32(&salt);
    return salt;
}

// Stops at the first character that is not a digit, so "120x" gives 120. Null text or text without
// a leading digit gives 0, which the checkout transaction asserts against when it sends. There is
// no overflow check: values past 64 bits wrap.
uint64_t GcParseDecimal(const char* text) {
    uint64_t value = 0;
    for (; text && *text >= '0' && *text <= '9'; ++text) value = value * 10 + (uint64_t)(*text - '0');
    return value;
}

}  // namespace

// --- Senders -------------------------------------------------------------------------------

namespace Gc {

void GcAuthCmdSendLogin(uint32_t transId, const uint8_t platformId[16], const uint8_t key[16],
                        const char16_t* characterName, const char16_t* loginKind) {
    GcLogSend("Gc::GcAuthCmdSendLogin");
    GcSend({56, transId, (uintptr_t)platformId, (uintptr_t)key, (uintptr_t)characterName, (uintptr_t)loginKind});
}

void GcAuthCmdSendAccountChangeName(uint32_t transId, uint32_t salt, const uint8_t proof[20],
                                    const uint8_t newDigest[20], const char16_t* newLoginName) {
    GcLogSend("Gc::GcAuthCmdSendAccountChangeName");
    GcSend({5, transId, salt, (uintptr_t)proof, (uintptr_t)newDigest, (uintptr_t)newLoginName});
}

void GcAuthCmdSendAccountChangePass(uint32_t transId, uint32_t salt, const uint8_t proof[20],
                                    const uint8_t newDigest[20]) {
    GcLogSend("Gc::GcAuthCmdSendAccountChangePass");
    GcSend({25, transId, salt, (uintptr_t)proof, (uintptr_t)newDigest});
}

void GcAuthCmdSendAccountResendEmail(uint32_t transId) {
    GcLogSend("Gc::GcAuthCmdSendAccountResendEmail");
    GcSend({23, transId});
}

void GcAuthCmdSendAccountResetPass(uint32_t transId, const char16_t* loginName) {
    GcLogSend("Gc::GcAuthCmdSendAccountResetPass");
    GcSend({24, transId, (uintptr_t)loginName});
}

// Announces the total size in message 33, then sends the bytes in order in messages 32. For 1200
// bytes the chunks are 512, 512 and 176. With zero bytes only the announcement goes out and the
// loop does not run.
void GcAuthCmdSendAuthData(uint32_t transId, uint32_t bytes, const uint8_t* data) {
    GcLogSend("Gc::GcAuthCmdSendAuthData");
    GcSend({33, transId, bytes});
    for (uint32_t sent = 0; sent < bytes; sent += GC_AUTH_DATA_CHUNK) {
        uint32_t chunk = bytes - sent < GC_AUTH_DATA_CHUNK ? bytes - sent : GC_AUTH_DATA_CHUNK;
        GcSend({32, transId, chunk, (uintptr_t)(data + sent)});
    }
}

void GcAuthCmdSendCharacterRename(uint32_t transId, const char16_t* oldName, const char16_t* newName) {
    GcLogSend("Gc::GcAuthCmdSendCharacterRename");
    GcSend({42, transId, (uintptr_t)oldName, (uintptr_t)newName});
}

void GcAuthCmdSendCharacterPaidRename(uint32_t transId, const char16_t* oldName, const char16_t* newName) {
    GcLogSend("Gc::GcAuthCmdSendCharacterPaidRename");
    GcSend({55, transId, (uintptr_t)oldName, (uintptr_t)newName});
}

// The 64-bit id is passed as a pointer to eight bytes because a GcSend value is only as wide as a
// pointer, which is 32 bits in a 32-bit build.
void GcAuthCmdSendShopCheckout(uint32_t transId, uint64_t steamId, uint32_t currency, uint32_t count,
                               const uint32_t* itemIds, const uint32_t* quantities) {
    LogMsg(LOG_PERF, u"%S transId %u", "Gc::GcAuthCmdSendShopCheckout", transId);
    uint8_t steam[8];
    // Lowest byte first, whatever the byte order of the host: an id of 0x0102 gives steam[0] = 2
    // and steam[1] = 1.
    for (int i = 0; i < 8; ++i) steam[i] = (uint8_t)(steamId >> (8 * i));
    // The count appears twice because each of the two arrays is preceded by its own length. Both
    // arrays must hold at least count entries.
    GcSend({44, transId, (uintptr_t)steam, currency, count, (uintptr_t)itemIds, count, (uintptr_t)quantities});
}

void GcAuthCmdSendShopEnd(uint32_t transId) {
    GcLogSend("Gc::GcAuthCmdSendShopEnd");
    GcSend({45, transId});
}

}  // namespace Gc

// --- Transactions --------------------------------------------------------------------------

namespace {

// Logs in with a platform id and key and gathers a reply that arrives in several messages.
// RecvLogin, RecvLoginValue and RecvValues fill m_record, RecvCharacter fills the shared character
// list directly, and the account itself is written only in OnPostEvent, once the outcome is known.
class GcTransLogin : public GcTrans {
public:
    // Covers a login that ends before it is sent; after a send the key has already been wiped.
    ~GcTransLogin() override { MemClearBytes(m_key, sizeof(m_key)); }

    uint32_t Connect() override {
        GcAuthConnect(0);
        return 1;
    }
    void OnSendTrans() override {
        // Taken before GcApiResetAccount below, so the name survives in the record whatever the
        // reset does to the account. OnPostEvent copies it back into account->loginName.
        StrCopy(m_record.loginName, GcApiAccount()->webAccountName, arrsize(m_record.loginName));
        Gc::GcAuthCmdSendLogin(m_transId, m_platformId, m_key, m_record.characterName, m_record.loginKind);
        // Wiped as soon as the message is handed over, so this transaction cannot be sent a second
        // time.
        MemClearBytes(m_key, sizeof(m_key));
        GcApiResetAccount();
        // The flag is added only here, so a login still waiting to be sent does not carry it.
        m_type |= GC_TRANS_TYPE_LOGIN_STATE;
    }
    void OnPostEvent() override;
    void RecvAddress(const ExeAddr* address, uint32_t value) override {
        m_record.gameAddress = *address;
        m_record.addressValue = value;
    }

    uint8_t m_platformId[16] = {};
    uint8_t m_key[16] = {};  // the web-login key: a secret, sent once
    bool m_autoPlay = false;
    NetLoginRecord m_record = {};
    Array<uint32_t> m_features;
};

// On success publishes the collected reply to the account; on failure drops the character list,
// which may already be partly filled, and clears the selected character. The login record is
// posted in both cases.
void GcTransLogin::OnPostEvent() {
    GcAccount* account = GcApiAccount();
    m_record.error = m_error;
    // A cancelled login may have left its connection open with a reply still on the way, so the
    // connection is dropped as well.
    if (m_error == GC_ERROR_CANCELLED) GcAuthDisconnectCurrent();
    if (m_error) {
        GcApiCharacters()->Free();
        account->characterName[0] = 0;
        MemZero(account->characterId, sizeof(account->characterId));
    } else {
        // StrCmp gives 0 for equal strings, so "Portal" is stored as 1 and any other login kind as
        // 2.
        account->loginKind = StrCmp(m_record.loginKind, u"Portal") ? 2 : 1;
        StrCopy(account->loginKindText, m_record.loginKind, arrsize(account->loginKindText));
        // Both start from the server's value, but a later play request or
        // NetGameClientSetTerritory changes only territory, so accountTerritory keeps what the
        // login returned.
        account->accountTerritory = account->territory = m_record.territory;
        memcpy(account->accountId, m_record.accountId, sizeof(account->accountId));
        memcpy(account->characterId, m_record.characterId, sizeof(account->characterId));
        account->values[0] = m_record.values[0];
        account->values[1] = m_record.values[1];
        // The plain and the effective rights start out equal, both taken from the login reply.
        account->rights[0] = account->rightsEffective[0] = m_record.rights1;
        account->rights[1] = account->rightsEffective[1] = m_record.rights2;
        account->counter = m_record.counter;
        account->loginValue = m_record.accountValue;
        GcApiSetFeatures((const uint8_t*)m_features.Ptr(), m_features.Bytes());
        StrCopy(account->loginName, m_record.loginName, arrsize(account->loginName));
        StrCopy(account->characterName, m_record.characterName, arrsize(account->characterName));
        Array<NetCharacterEntry>* characters = GcApiCharacters();
        // If the login named no character, the first one in the list becomes the selected one. The
        // name is also written to m_record so that the posted result agrees with the account. An
        // empty list leaves nothing selected.
        if (!account->characterName[0] && characters->Count()) {
            const NetCharacterEntry& first = (*characters)[0];
            StrCopy(account->characterName, first.name, arrsize(account->characterName));
            memcpy(account->characterId, first.id, sizeof(account->characterId));
            StrCopy(m_record.characterName, first.name, arrsize(m_record.characterName));
        }
        // Message 14 is the one NetGameClientSetOnlineStatus sends, here with status 1. The login
        // check matters because it goes out directly, outside any transaction.
        if (m_autoPlay && GcAuthIsLoggedIn()) GcSend({14, 1});
    }
    GcApiPost(NET_RESULT_LOGIN, &m_record, sizeof(m_record));
}

// Renames the login. The credential digest is made from name and password together, so a new name
// needs a new digest even though the password stays the same.
class GcTransChangeName : public GcTrans {
public:
    // The digests stand in for the password, so they are wiped with MemClearBytes before the
    // memory is released.
    ~GcTransChangeName() override {
        MemClearBytes(m_digest, sizeof(m_digest));
        MemClearBytes(m_newDigest, sizeof(m_newDigest));
    }
    void OnSendTrans() override {
        uint32_t salt = GcSalt();
        uint8_t proof[GC_DIGEST_BYTES];
        // The proof ties the current digest to this salt and to the challenge read at send time.
        // It must be computed here rather than at submit, because the challenge comes from the
        // auth connection.
        GmCredentialProof(salt, GcAuthGetChallenge(), m_digest, proof);
        // StrCmpI ignores case, so a new name that differs from the current one only in case is
        // not sent as a name change.
        const char16_t* name = StrCmpI(m_current, m_new) ? m_new : u"";
        Gc::GcAuthCmdSendAccountChangeName(m_transId, salt, proof, m_newDigest, name);
        MemClearBytes(proof, sizeof(proof));
    }
    void OnPostEvent() override {
        NetAccountNameResult result{};
        result.error = m_error;
        // The posted names are lower case, while the account below keeps the new name as the
        // caller typed it.
        GcLower(result.currentName, m_current, arrsize(result.currentName));
        GcLower(result.newName, m_new, arrsize(result.newName));
        uint32_t loginValue = GcApiAccount()->loginValue;
        // The cached login name has to follow a successful change, because later name and password
        // changes compute their digests from it. For login values 2 and 3 the cached name is left
        // as it is.
        if (!m_error && loginValue != 2 && loginValue != 3)
            StrCopy(GcApiAccount()->loginName, m_new, arrsize(GcApiAccount()->loginName));
        GcApiPost(NET_RESULT_CHANGE_NAME, &result, sizeof(result));
    }

    char16_t m_current[NET_LOGIN_NAME_CHARS] = {};
    char16_t m_new[NET_LOGIN_NAME_CHARS] = {};
    uint8_t m_digest[GC_DIGEST_BYTES] = {};
    uint8_t m_newDigest[GC_DIGEST_BYTES] = {};
};

// Proves the old password in the same way as the name change, with a salted proof, and sends the
// digest of the new one. Both digests use the unchanged login name, so the account needs no update
// afterwards.
class GcTransChangePass : public GcTrans {
public:
    ~GcTransChangePass() override {
        MemClearBytes(m_digest, sizeof(m_digest));
        MemClearBytes(m_newDigest, sizeof(m_newDigest));
    }
    void OnSendTrans() override {
        uint32_t salt = GcSalt();
        uint8_t proof[GC_DIGEST_BYTES];
        GmCredentialProof(salt, GcAuthGetChallenge(), m_digest, proof);
        Gc::GcAuthCmdSendAccountChangePass(m_transId, salt, proof, m_newDigest);
        MemClearBytes(proof, sizeof(proof));
    }
    void OnPostEvent() override {
        NetAccountLoginResult result{};
        result.error = m_error;
        GcLower(result.loginName, m_login, arrsize(result.loginName));
        GcApiPost(NET_RESULT_CHANGE_PASS, &result, sizeof(result));
    }

    char16_t m_login[NET_LOGIN_NAME_CHARS] = {};
    uint8_t m_digest[GC_DIGEST_BYTES] = {};
    uint8_t m_newDigest[GC_DIGEST_BYTES] = {};
};

class GcTransResendEmail : public GcTrans {
public:
    void OnSendTrans() override { Gc::GcAuthCmdSendAccountResendEmail(m_transId); }
    void OnPostEvent() override { GcApiPost(NET_RESULT_RESEND_EMAIL, &m_error, sizeof(m_error)); }
};

// Works from the name the caller gives, not the account's, and sends no proof. The result returns
// that name unchanged, without the lower-casing the password change applies.
class GcTransResetPass : public GcTrans {
public:
    void OnSendTrans() override { Gc::GcAuthCmdSendAccountResetPass(m_transId, m_login); }
    void OnPostEvent() override {
        NetAccountLoginResult result{};
        result.error = m_error;
        StrCopy(result.loginName, m_login, arrsize(result.loginName));
        GcApiPost(NET_RESULT_RESET_PASS, &result, sizeof(result));
    }

    char16_t m_login[NET_LOGIN_NAME_CHARS] = {};
};

// Carries its own copy of the data, so the shared cache may be replaced while this request is
// waiting.
class GcTransAuthData : public GcTrans {
public:
    void OnSendTrans() override { Gc::GcAuthCmdSendAuthData(m_transId, m_bytes, m_authData); }
    void OnPostEvent() override {
        // Unsent data must not count as the server's copy, or the next send would be skipped.
        if (m_error) s_authDataUnsent = true;
        GcApiPost(NET_RESULT_AUTH_DATA, &m_error, sizeof(m_error));
    }

    uint32_t m_bytes = 0;
    // Not initialised: only the first m_bytes bytes are valid, and only those are sent.
    uint8_t m_authData[GC_AUTH_DATA_MAX];
};

// Adds the new character to the local list once the server accepts it, so the list need not be
// fetched again.
class GcTransCharacterCreate : public GcTrans {
public:
    void OnSendTrans() override {
        GcLogSend("Gc::GcAuthCmdSendCharacterCreate");
        GcSend({9, m_transId, (uintptr_t)m_event.name, m_event.summaryBytes, (uintptr_t)m_event.summary});
    }
    void OnPostEvent() override {
        m_event.error = m_error;
        if (!m_error) {
            NetCharacterEntry* entry = GcApiCharacters()->New();
            // Clears the whole entry first, so the fields not set below, such as the id, value and
            // delete mark, start at zero.
            MemZero(entry, sizeof(*entry));
            entry->summaryBytes = m_event.summaryBytes;
            GcCopyName(entry->name, m_event.name);
            // Copies the full array, not just summaryBytes. The event starts zeroed, so the bytes
            // past the used part are zeros.
            memcpy(entry->summary, m_event.summary, sizeof(entry->summary));
        }
        GcApiPost(NET_RESULT_CHARACTER_CREATE, &m_event, sizeof(m_event));
    }

    NetCharacterCreateResult m_event = {};
};

// Selects a character and receives its id and address. The id comes through IGcApiAuth_RecvLogin,
// which does not complete the transaction, and the address through RecvAddress, after which it is
// completed; the id therefore has to arrive first.
class GcTransCharacterSelect : public GcTrans {
public:
    void OnSendTrans() override {
        GcLogSend("Gc::GcAuthCmdSendCharacterSelect");
        GcSend({10, m_transId, (uintptr_t)m_event.name});
        // No character counts as selected while the request is under way. After an error the
        // fields stay cleared, since only a successful OnPostEvent fills them again.
        GcApiAccount()->characterName[0] = 0;
        MemZero(GcApiAccount()->characterId, sizeof(GcApiAccount()->characterId));
    }
    void OnPostEvent() override {
        m_event.error = m_error;
        if (!m_error) {
            GcCopyName(GcApiAccount()->characterName, m_event.name);
            memcpy(GcApiAccount()->characterId, m_event.characterId, sizeof(m_event.characterId));
        }
        GcApiPost(NET_RESULT_CHARACTER_SELECT, &m_event, sizeof(m_event));
    }
    void RecvAddress(const ExeAddr* address, uint32_t value) override {
        m_event.address = *address;
        m_event.value = value;
    }

    NetCharacterSelectResult m_event = {};
};

// Marks the entry as deleted rather than removing it, so the other entries keep their indexes in
// NetGameClientGetCharacterAt and the deleted one is still listed there.
class GcTransCharacterDelete : public GcTrans {
public:
    void OnSendTrans() override {
        GcLogSend("Gc::GcAuthCmdSendCharacterDelete");
        GcSend({7, m_transId, (uintptr_t)m_event.name});
    }
    void OnPostEvent() override {
        m_event.error = m_error;
        if (!m_error) {
            if (NetCharacterEntry* entry = GcApiFindCharacter(m_event.name))
                entry->deleteMark = NET_CHARACTER_DELETE_MARK;
        }
        GcApiPost(NET_RESULT_CHARACTER_DELETE, &m_event, sizeof(m_event));
    }

    NetCharacterNameResult m_event = {};
};

// Serves both the free and the paid rename, which share one transaction kind. m_paid picks the
// message (42 or 55) and must pick the matching result type too.
class GcTransCharacterRename : public GcTrans {
public:
    void OnSendTrans() override {
        if (m_paid) Gc::GcAuthCmdSendCharacterPaidRename(m_transId, m_event.oldName, m_event.newName);
        else Gc::GcAuthCmdSendCharacterRename(m_transId, m_event.oldName, m_event.newName);
    }
    void OnPostEvent() override {
        m_event.error = m_error;
        if (!m_error) {
            if (NetCharacterEntry* entry = GcApiFindCharacter(m_event.oldName))
                GcCopyName(entry->name, m_event.newName);
        }
        GcApiPost(m_paid ? NET_RESULT_CHARACTER_PAID_RENAME : NET_RESULT_CHARACTER_RENAME, &m_event, sizeof(m_event));
    }

    bool m_paid = false;
    NetCharacterRenameResult m_event = {};
};

// Asks to enter play. The reply arrives through IGcApiAuth_RecvPlay, or through RecvAddress, which
// stores only the address and one value; both put that value in replyValue3, so the requested
// value3 survives.
class GcTransPlay : public GcTrans {
public:
    void OnSendTrans() override {
        GcLogSend("Gc::GcAuthCmdSendPlay");
        // Chooses the message from the low five bits: 34 & 31 is 2, so value1 = 34 sends message
        // 37 with a destination, while 11 sends message 41 with value4. A negative value1 always
        // takes message 41, whatever its low bits are.
        if (m_value1 >= 0 && ((uint32_t)m_value1 & 31) == GC_PLAY_DESTINATION_KIND)
            GcSend({37, m_transId, (uint32_t)m_value1, m_value2, m_event.value3, m_event.territory,
                    (uintptr_t)m_event.destination});
        else GcSend({41, m_transId, (uint32_t)m_value1, m_value2, m_event.value3, m_event.territory, m_event.value4});
    }
    void OnPostEvent() override {
        m_event.error = m_error;
        // The territory asked for becomes the current one only when the server agrees; on an error
        // the account keeps the old one.
        if (!m_error) GcApiAccount()->territory = m_event.territory;
        m_type |= GC_TRANS_TYPE_LOGIN_STATE;
        GcApiPost(NET_RESULT_PLAY, &m_event, sizeof(m_event));
    }
    void RecvAddress(const ExeAddr* address, uint32_t value) override {
        m_event.address = *address;
        m_event.replyValue3 = value;
    }

    // Kept apart from value1 and value2 in m_event, which hold the server's reply. The request
    // values are therefore missing from the posted result.
    int32_t m_value1 = 0;
    uint32_t m_value2 = 0;
    NetPlayResult m_event = {};
};

// Opens the game connection. Everything the server needs goes into the preamble sent with the
// connect, so there is no OnSendTrans here.
class GcTransGameConnect : public GcTrans {
public:
    uint32_t Connect() override {
        // Leaves before anything is changed when a game connection is already being made, so the
        // attempt under way keeps its latency samples.
        if (GcGameCmdIsConnecting()) return 0;
        // Old samples belong to the previous connection and would distort the figures for the new
        // one.
        MemZero(GcApiAccount()->latency, sizeof(GcApiAccount()->latency));
        uint32_t words[GC_GAME_PREAMBLE_BYTES / 4] = {GC_GAME_PREAMBLE_TAG, BuildGetId(),   ProductGetProgramId(),
                                                      m_event.value1,       m_event.value2, m_event.value3};
        uint8_t preamble[GC_GAME_PREAMBLE_BYTES];
        // Writes the six leading words to bytes 0 to 23, lowest byte first on any host. A build id
        // of 0x1234, for example, is word 1 and gives bytes 4 to 7 as 34 12 00 00.
        for (uint32_t i = 0; i < 6; ++i)
            for (uint32_t b = 0; b < 4; ++b) preamble[4 * i + b] = (uint8_t)(words[i] >> (8 * b));
        // The account id fills bytes 24 to 39 and the character id bytes 40 to 55. Both are read
        // from the account at connect time, so a login and a character choice must have filled
        // them by then.
        memcpy(preamble + 24, GcApiAccount()->accountId, 16);
        memcpy(preamble + 40, GcApiAccount()->characterId, 16);
        // The last two values take bytes 56 to 59 and 60 to 63, so GC_GAME_PREAMBLE_BYTES must be
        // at least 64.
        for (uint32_t b = 0; b < 4; ++b) {
            preamble[56 + b] = (uint8_t)(m_event.value4 >> (8 * b));
            preamble[60 + b] = (uint8_t)(m_event.value5 >> (8 * b));
        }
        GcGameCmdConnect(m_transId, &m_event.address, sizeof(preamble), preamble);
        return 1;
    }
    void OnPostEvent() override {
        m_event.error = m_error;
        GcApiPost(NET_RESULT_GAME_CONNECT, &m_event, sizeof(m_event));
    }

    NetGameConnectResult m_event = {};
};

class GcTransDistrictCounts : public GcTrans {
public:
    void OnSendTrans() override {
        GcLogSend("Gc::GcAuthCmdSendDistrictCounts");
        // The message takes value3 before value2, unlike the order of the parameters and fields.
        GcSend({11, m_transId, m_event.value1, m_event.value3, m_event.value2});
    }
    void OnPostEvent() override {
        m_event.error = m_error;
        GcApiPost(NET_RESULT_DISTRICT_COUNTS, &m_event, sizeof(m_event));
    }

    NetDistrictResult m_event = {};
};

// Changes the state of a friend, named either by id (message 12) or by character and friend name
// (message 26). Its final result has the same type, NET_RESULT_FRIEND, as the ones
// IGcApiAuth_RecvFriend posts, so one request can produce several results of that type.
class GcTransFriendUpdate : public GcTrans {
public:
    void OnSendTrans() override {
        LogMsg(LOG_DEBUG, u"GcAuthCmdSendFriendUpdate trans %u; user you; friend %s; new state %u", m_transId,
               m_event.friendName, m_event.state);
        if (m_byId) GcSend({12, m_transId, m_event.state, (uintptr_t)m_event.friendId});
        else GcSend({26, m_transId, m_event.state, (uintptr_t)m_event.characterName, (uintptr_t)m_event.friendName});
    }
    void OnPostEvent() override {
        m_event.error = m_error;
        GcApiPost(NET_RESULT_FRIEND, &m_event, sizeof(m_event));
    }
    // Replaces the name the caller gave with the one the server returns, so the posted result
    // shows the server's form.
    void RecvText(const char16_t* text) override { GcCopyName(m_event.friendName, text); }

    bool m_byId = false;
    NetFriendResult m_event = {};
};

// Sends both an id and a name, and a text reply overwrites the name in the result.
class GcTransFriendLookup : public GcTrans {
public:
    void OnSendTrans() override {
        GcLogSend("Gc::GcAuthCmdSendFriendLookup");
        GcSend({27, m_transId, (uintptr_t)m_event.id, (uintptr_t)m_event.name});
    }
    void OnPostEvent() override {
        m_event.error = m_error;
        GcApiPost(NET_RESULT_FRIEND_LOOKUP, &m_event, sizeof(m_event));
    }
    void RecvText(const char16_t* text) override { GcCopyName(m_event.name, text); }

    NetFriendLookupResult m_event = {};
};

// Store init and end: a request of the transaction id alone, a result of the error alone.
class GcTransShopSimple : public GcTrans {
public:
    void OnSendTrans() override {
        // One class serves both ends of a shop session, so the kind set by GcSubmit is the only
        // thing that tells them apart, here and in OnPostEvent.
        if (Kind() == GC_TRANS_SHOP_END) {
            Gc::GcAuthCmdSendShopEnd(m_transId);
        } else {
            GcLogSend("Gc::GcAuthCmdSendShopInit");
            GcSend({4, m_transId});
        }
    }
    void OnPostEvent() override {
        GcApiPost(Kind() == GC_TRANS_SHOP_END ? NET_RESULT_SHOP_END : NET_RESULT_SHOP_INIT, &m_error, sizeof(m_error));
    }
};

// The event doubles as the collecting buffer: IGcApiAuth_RecvShopItem appends items to it and
// IGcApiAuth_RecvShopCatalog adds the currency and completes the request.
class GcTransShopCatalog : public GcTrans {
public:
    void OnSendTrans() override {
        GcLogSend("Gc::GcAuthCmdSendShopCatalog");
        GcSend({39, m_transId});
    }
    void OnPostEvent() override {
        m_event.error = m_error;
        GcApiPost(NET_RESULT_SHOP_CATALOG, &m_event, sizeof(m_event));
    }

    NetShopCatalog m_event = {};
};

// The status in the result comes from IGcApiAuth_RecvShopStatus, which does not complete the
// request, so it must arrive before the message that does.
class GcTransShopCheckout : public GcTrans {
public:
    void OnSendTrans() override {
        ASSERT(m_steamId);
        Gc::GcAuthCmdSendShopCheckout(m_transId, m_steamId, m_currency, m_count, m_itemIds, m_quantities);
    }
    void OnPostEvent() override {
        m_event.error = m_error;
        GcApiPost(NET_RESULT_SHOP_CHECKOUT, &m_event, sizeof(m_event));
    }

    uint64_t m_steamId = 0;
    uint32_t m_currency = 0;
    uint32_t m_count = 0;
    uint32_t m_itemIds[NET_SHOP_ITEMS_MAX] = {};
    uint32_t m_quantities[NET_SHOP_ITEMS_MAX] = {};
    NetShopCheckoutResult m_event = {};
};

}  // namespace

// --- Receivers -----------------------------------------------------------------------------

namespace Gc {

// Ends a transaction of any kind, as a kind of 0 puts no limit on the search. The return value
// tells the caller whether a transaction was waiting for this id.
bool IGcApiAuth_RecvFinal(uint32_t transId, uint32_t error) {
    GcTrans* trans = GcTransFindWaiting(transId, 0);
    if (trans) trans->Complete(error);
    return trans != nullptr;
}

void IGcApiAuth_RecvText(uint32_t transId, const char16_t* text) {
    if (GcTrans* trans = GcTransFindWaiting(transId, 0)) trans->RecvText(text);
}

// Accepted only while a login is waiting. It writes straight to the shared list, which is why a
// failed login has to free that list.
void IGcApiAuth_RecvCharacter(uint32_t transId, const uint8_t id[16], uint32_t value, const char16_t* name,
                              uint32_t summaryBytes, const uint8_t* summary) {
    if (!GcTransFindWaiting(transId, GC_TRANS_LOGIN)) return;
    Array<NetCharacterEntry>* characters = GcApiCharacters();
    NetCharacterEntry* entry = nullptr;
    // An id already in the list reuses its entry, so receiving the same character twice does not
    // list it twice.
    for (uint32_t i = 0; i < characters->Count() && !entry; ++i)
        if (!memcmp((*characters)[i].id, id, 16)) entry = characters->At(i);
    if (!entry) entry = characters->New();
    // A reused entry is wiped too, so an old delete mark or summary does not carry over to the new
    // data.
    MemZero(entry, sizeof(*entry));
    memcpy(entry->id, id, sizeof(entry->id));
    entry->value = value;
    GcCopyName(entry->name, name);
    entry->summaryBytes = summaryBytes;
    memcpy(entry->summary, summary, summaryBytes);
}

// The address is stored even when error is set, and before Complete, because the result posted
// afterwards is built from the same record.
void IGcApiAuth_RecvAddress(uint32_t transId, uint32_t value, const ExeAddr* address, uint32_t error) {
    GcTrans* trans = GcTransFindWaiting(transId, 0);
    if (!trans) return;
    trans->RecvAddress(address, value);
    trans->Complete(error);
}

// Asking for GC_TRANS_PLAY is what makes the cast valid: a reply for a transaction of another kind
// gives null and is dropped.
void IGcApiAuth_RecvPlay(uint32_t transId, uint32_t value1, uint32_t value2, const ExeAddr* address, uint32_t value3) {
    GcTransPlay* trans = (GcTransPlay*)GcTransFindWaiting(transId, GC_TRANS_PLAY);
    if (!trans) return;
    trans->m_event.value1 = value1;
    trans->m_event.value2 = value2;
    trans->m_event.address = *address;
    trans->m_event.replyValue3 = value3;
    trans->Complete(0);
}

// Posts one friend entry at once and leaves the transaction waiting, so further entries may follow
// under the same id. The error field stays zero.
void IGcApiAuth_RecvFriend(uint32_t transId, uint32_t value, const uint8_t id[16], const char16_t* name) {
    GcTrans* trans = GcTransFindWaiting(transId, 0);
    if (!trans) return;
    NetFriendResult result{};
    result.state = value;
    memcpy(result.friendId, id, sizeof(result.friendId));
    // Only a friend update holds the character name the entry belongs to; for other kinds the
    // result leaves it empty.
    if (trans->Kind() == GC_TRANS_FRIEND_UPDATE)
        GcCopyName(result.characterName, ((GcTransFriendUpdate*)trans)->m_event.characterName);
    GcCopyName(result.friendName, name);
    GcApiPost(NET_RESULT_FRIEND, &result, sizeof(result));
}

// Serves two kinds of transaction: a login takes the whole reply, a character select only the
// character id. It returns false if neither is waiting, and it never completes the transaction, so
// more replies can still be added.
bool IGcApiAuth_RecvLogin(uint32_t transId, const GcLoginReply* reply) {
    GcTrans* trans = GcTransFindWaiting(transId, 0);
    if (trans && trans->Kind() == GC_TRANS_LOGIN) {
        NetLoginRecord* record = &((GcTransLogin*)trans)->m_record;
        record->territory = reply->territory;
        record->loginValue = reply->value;
        record->rights1 = reply->rights[0];
        record->rights2 = reply->rights[1];
        memcpy(record->accountId, reply->accountId, sizeof(record->accountId));
        memcpy(record->characterId, reply->characterId, sizeof(record->characterId));
        record->loginValue2 = reply->value2;
        record->loginByte = reply->byteValue;
        record->counter = reply->counter;
        Array<uint32_t>* features = &((GcTransLogin*)trans)->m_features;
        // Whole words only: 10 feature bytes give 2 entries, and the last 2 bytes are dropped.
        features->SetCount(reply->featureBytes / sizeof(uint32_t));
        if (features->Count()) memcpy(features->Ptr(), reply->features, features->Bytes());  // empty: no buffer
        return true;
    }
    if (trans && trans->Kind() == GC_TRANS_CHARACTER_SELECT) {
        memcpy(((GcTransCharacterSelect*)trans)->m_event.characterId, reply->characterId, 16);
        return true;
    }
    return false;
}

// Posted at once, ahead of the login result. The value is also kept in the record and becomes
// account->loginValue, which later decides whether a name change updates the cached login name.
void IGcApiAuth_RecvLoginValue(uint32_t transId, uint32_t value) {
    GcTransLogin* trans = (GcTransLogin*)GcTransFindWaiting(transId, GC_TRANS_LOGIN);
    if (!trans) return;
    trans->m_record.accountValue = value;
    GcApiPost(NET_RESULT_LOGIN_VALUE, &value, sizeof(value));
}

// The server's stored copy, taken only during a login. It replaces the cache, ends the pending
// state that blocks NetGameClientSendAuthData and NetGameClientGetAuthData, and clears the unsent
// flag because cache and server now agree.
void IGcApiAuth_RecvAuthData(uint32_t transId, const uint8_t* data, uint32_t bytes) {
    if (!GcTransFindWaiting(transId, GC_TRANS_LOGIN)) return;
    GcApiAuthData()->Copy(data, bytes);
    *GcApiAuthDataError() = 0;
    s_authDataUnsent = false;
}

void IGcApiAuth_RecvDistrict(uint32_t transId, uint32_t count, const uint8_t* pairs) {
    GcTransDistrictCounts* trans = (GcTransDistrictCounts*)GcTransFindWaiting(transId, GC_TRANS_DISTRICT_COUNTS);
    if (!trans) return;
    NetDistrictResult* result = &trans->m_event;
    // Starts from zero, so districts absent from the reply read as 0.
    result->total = 0;
    MemZero(result->counts, sizeof(result->counts));
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index, n;
        memcpy(&index, pairs + 8 * i, sizeof(index));
        // Each pair is eight bytes, an index and then a count, copied with memcpy because the
        // buffer need not be aligned. The pairs (0, 5) and (3, 7) give counts[0] = 5, counts[3] =
        // 7 and total = 12.
        memcpy(&n, pairs + 8 * i + 4, sizeof(n));
        // An index beyond the table is left out of the total as well, so the total covers only
        // districts that have a slot.
        if (index >= NET_DISTRICT_INDEXES) continue;
        result->counts[index] = n;
        result->total += n;
    }
    trans->Complete(0);
}

// Completes any kind of transaction, but only a login keeps the two values; for other kinds just
// the error matters.
void IGcApiAuth_RecvValues(uint32_t transId, uint32_t value1, uint32_t value2, uint32_t error) {
    GcTrans* trans = GcTransFindWaiting(transId, 0);
    if (!trans) return;
    if (trans->Kind() == GC_TRANS_LOGIN) {
        ((GcTransLogin*)trans)->m_record.values[0] = value1;
        ((GcTransLogin*)trans)->m_record.values[1] = value2;
    }
    trans->Complete(error);
}

void IGcApiAuth_RecvShopStatus(uint32_t transId, uint32_t status) {
    if (GcTrans* trans = GcTransFindWaiting(transId, GC_TRANS_SHOP_CHECKOUT))
        ((GcTransShopCheckout*)trans)->m_event.status = status;
}

// Closes the catalog. All items must have arrived by now, because completing the transaction hands
// the result over.
void IGcApiAuth_RecvShopCatalog(uint32_t transId, uint32_t currency) {
    GcTransShopCatalog* trans = (GcTransShopCatalog*)GcTransFindWaiting(transId, GC_TRANS_SHOP_CATALOG);
    if (!trans) return;
    trans->m_event.currency = currency;
    trans->Complete(0);
}

void IGcApiAuth_RecvShopItem(uint32_t transId, uint32_t item, const uint8_t bytes[16]) {
    GcTransShopCatalog* trans = (GcTransShopCatalog*)GcTransFindWaiting(transId, GC_TRANS_SHOP_CATALOG);
    if (!trans) return;
    NetShopCatalog* catalog = &trans->m_event;
    // Checked before writing, so exactly NET_SHOP_ITEMS_MAX items fit. One more ends the request
    // with an error instead of posting a shortened catalog as a success.
    if (catalog->count == NET_SHOP_ITEMS_MAX) {
        trans->Complete(NET_ERROR_CATALOG_FULL);
        return;
    }
    catalog->values[catalog->count] = item;
    // Stored by column: word k of the item goes to itemWords[k] at the item's index. For the third
    // item (count 2), bytes 8 to 11 land in itemWords[2][2].
    for (uint32_t k = 0; k < 4; ++k) memcpy(&catalog->itemWords[k][catalog->count], bytes + 4 * k, sizeof(uint32_t));
    ++catalog->count;
}

}  // namespace Gc

// --- Requests ------------------------------------------------------------------------------

void GcApiSubmitLogin(const uint8_t platformId[16], const uint8_t key[16], const char16_t* loginKind,
                      const char16_t* characterName, bool autoPlay) {
    GcTransLogin* trans = new GcTransLogin;
    memcpy(trans->m_platformId, platformId, sizeof(trans->m_platformId));
    memcpy(trans->m_key, key, sizeof(trans->m_key));
    StrCopy(trans->m_record.loginKind, loginKind, arrsize(trans->m_record.loginKind));
    GcCopyName(trans->m_record.characterName, characterName);
    trans->m_autoPlay = autoPlay;
    GcSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_LOGIN);
}

uint32_t NetGameClientAccountChangeName(const char16_t* newLoginName, const char16_t* password) {
    GcTransChangeName* trans = new GcTransChangeName;
    StrCopy(trans->m_current, GcApiAccount()->loginName, arrsize(trans->m_current));
    StrCopy(trans->m_new, newLoginName, arrsize(trans->m_new));
    // Both digests use the copies in the transaction, not the arguments, so they match the names
    // as they will be sent even if StrCopy had to shorten them. The password itself is not kept.
    GmCredentialDigest(trans->m_current, password, trans->m_digest);
    GmCredentialDigest(trans->m_new, password, trans->m_newDigest);
    return GcSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_ACCOUNT_CHANGE_NAME);
}

uint32_t NetGameClientAccountChangePass(const char16_t* oldPassword, const char16_t* newPassword) {
    GcTransChangePass* trans = new GcTransChangePass;
    StrCopy(trans->m_login, GcApiAccount()->loginName, arrsize(trans->m_login));
    GmCredentialDigest(trans->m_login, oldPassword, trans->m_digest);
    GmCredentialDigest(trans->m_login, newPassword, trans->m_newDigest);
    return GcSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_ACCOUNT_CHANGE_PASS);
}

uint32_t NetGameClientAccountResendEmail() {
    return GcSubmit(new GcTransResendEmail, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_ACCOUNT_RESEND_EMAIL);
}

uint32_t NetGameClientAccountResetPass(const char16_t* loginName) {
    GcTransResetPass* trans = new GcTransResetPass;
    StrCopy(trans->m_login, loginName, arrsize(trans->m_login));
    return GcSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_ACCOUNT_RESET_PASS);
}

// Returns 1 when the data is already with the server or has been submitted, and 0 when it cannot
// be sent now. A 1 does not mean that it arrived; that comes with NET_RESULT_AUTH_DATA.
int NetGameClientSendAuthData(uint32_t bytes, const void* data) {
    ASSERT_TEXT(bytes <= GC_AUTH_DATA_MAX, "bytes <= sizeof(trans->m_authData)");
    Array<uint8_t>* cache = GcApiAuthData();
    int32_t status = *GcApiAuthDataError();
    // Skips the send only if the cache is valid, was not left unsent and holds the same bytes.
    // With zero bytes memcmp is not called, so data may then be null.
    if (!status && !s_authDataUnsent && cache->Count() == bytes && (!bytes || !memcmp(cache->Ptr(), data, bytes)))
        return 1;
    // While the server's copy is still pending, a send could clash with the one about to arrive,
    // so the caller has to try again later.
    if (status == GC_AUTH_DATA_PENDING || !GcAuthIsLoggedIn()) return 0;
    GcTransAuthData* trans = new GcTransAuthData;
    trans->m_bytes = bytes;
    if (bytes) memcpy(trans->m_authData, data, bytes);
    // The cache takes the new data before the server confirms it, so NetGameClientGetAuthData
    // returns it at once. If the send fails, s_authDataUnsent records that the server does not
    // have it.
    cache->Copy((const uint8_t*)data, bytes);
    // Cleared before GcSubmit, so that a failure reported during the submit is not overwritten.
    s_authDataUnsent = false;
    GcSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_AUTH_DATA);
    return 1;
}

// Must not be called while the data is pending; before then the cache does not hold the server's
// copy. The caller gets its own copy.
void NetGameClientGetAuthData(Array<uint8_t>* data) {
    ASSERT(data);
    ASSERT_TEXT(*GcApiAuthDataError() != GC_AUTH_DATA_PENDING, "s_authDataError != NET_PENDING");
    data->Copy(GcApiAuthData()->Ptr(), GcApiAuthData()->Count());
}

uint32_t NetGameClientCharacterCreate(const char16_t* name, const uint8_t[16], uint32_t summaryBytes,
                                      const void* summary) {
    GcTransCharacterCreate* trans = new GcTransCharacterCreate;
    // The summary is copied into a fixed array in the event, so a longer one must be stopped here.
    ASSERT_TEXT(summaryBytes <= sizeof(trans->m_event.summary),
                "charSummaryBytes <= sizeof(trans->m_event.inCharacterData)");
    GcCopyName(trans->m_event.name, name);
    trans->m_event.summaryBytes = summaryBytes;
    if (summaryBytes) memcpy(trans->m_event.summary, summary, summaryBytes);
    return GcSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_CHARACTER_CREATE);
}

// Carries GC_TRANS_TYPE_LOGIN_STATE from the start, unlike login and play, which add it while they
// run.
uint32_t NetGameClientCharacterSelect(const char16_t* name) {
    GcTransCharacterSelect* trans = new GcTransCharacterSelect;
    GcCopyName(trans->m_event.name, name);
    return GcSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_TYPE_LOGIN_STATE | GC_TRANS_CHARACTER_SELECT);
}

uint32_t NetGameClientCharacterDelete(const char16_t* name) {
    GcTransCharacterDelete* trans = new GcTransCharacterDelete;
    GcCopyName(trans->m_event.name, name);
    uint32_t type = GC_TRANS_TYPE_ACCOUNT | GC_TRANS_CHARACTER_DELETE;
    GcAccount* account = GcApiAccount();
    // Deleting the selected character clears the selection at submit time, not when the reply
    // comes, so nothing can go on using it meanwhile. Only then does the request count as a change
    // of login state.
    if (account->characterName[0] && !StrCmp(account->characterName, trans->m_event.name)) {
        account->characterName[0] = 0;
        MemZero(account->characterId, sizeof(account->characterId));
        type |= GC_TRANS_TYPE_LOGIN_STATE;
    }
    return GcSubmit(trans, type);
}

static uint32_t GcApiCharacterRename(const char16_t* name, const char16_t* newName, bool paid) {
    GcTransCharacterRename* trans = new GcTransCharacterRename;
    trans->m_paid = paid;
    GcCopyName(trans->m_event.oldName, name);
    GcCopyName(trans->m_event.newName, newName);
    return GcSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_CHARACTER_RENAME);
}

uint32_t NetGameClientCharacterRename(const char16_t* name, const char16_t* newName) {
    return GcApiCharacterRename(name, newName, false);
}

uint32_t NetGameClientCharacterPaidRename(const char16_t* name, const char16_t* newName) {
    return GcApiCharacterRename(name, newName, true);
}

// Fills out in every case: an index past the end gives a zeroed entry and returns 0. Deleted
// characters are included and can be told by their delete mark.
uint32_t NetGameClientGetCharacterAt(uint32_t index, NetCharacterEntry* out) {
    Array<NetCharacterEntry>* characters = GcApiCharacters();
    if (index >= characters->Count()) {
        MemZero(out, sizeof(*out));
        return 0;
    }
    *out = (*characters)[index];
    return 1;
}

uint32_t NetGameClientGetCharacterSummary(const char16_t* name, NetCharacterEntry* out) {
    // A null name means the currently selected character.
    const NetCharacterEntry* entry = GcApiFindCharacter(name ? name : GcApiAccount()->characterName);
    if (!entry) {
        MemZero(out, sizeof(*out));
        return 0;
    }
    *out = *entry;
    return 1;
}

uint32_t NetGameClientPlay(int32_t value1, uint32_t value2, uint32_t value3, int32_t territory,
                           const char16_t* characterName, const uint8_t characterId[16], const uint8_t destination[16],
                           uint32_t value4) {
    // Only one play or game connect request should be alive at a time, so an older one is
    // cancelled before the account is changed for the new one.
    GcTransCancel(GC_TRANS_TYPE_PLAY);
    GcAccount* account = GcApiAccount();
    GcCopyName(account->characterName, characterName);
    // Set before the reply, because the game connect that follows reads the character id from the
    // account for its preamble.
    memcpy(account->characterId, characterId, sizeof(account->characterId));
    GcTransPlay* trans = new GcTransPlay;
    trans->m_value1 = value1;
    trans->m_value2 = value2;
    trans->m_event.value3 = value3;
    // Resolved to a real territory now, so a later NetGameClientSetTerritory does not affect a
    // request already queued.
    trans->m_event.territory = territory == NET_TERRITORY_CURRENT ? account->territory : (uint32_t)territory;
    trans->m_event.value4 = value4;
    memcpy(trans->m_event.characterId, characterId, sizeof(trans->m_event.characterId));
    memcpy(trans->m_event.destination, destination, sizeof(trans->m_event.destination));
    return GcSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_TYPE_PLAY | GC_TRANS_PLAY);
}

uint32_t NetGameClientPlayDefault() {
    GcAccount* account = GcApiAccount();
    char16_t name[NET_CHARACTER_NAME_CHARS];
    uint8_t id[16];
    // Local copies are needed because NetGameClientPlay writes these same account fields; passing
    // the account's own buffers would make it copy each one onto itself.
    GcCopyName(name, account->characterName);
    memcpy(id, account->characterId, sizeof(id));
    const uint8_t none[16] = {};
    return NetGameClientPlay(GC_PLAY_DEFAULT_VALUE1, 0, 0, NET_TERRITORY_CURRENT, name, id, none, 0);
}

uint32_t NetGameClientConnectGame(uint32_t value1, uint32_t value2, const ExeAddr* address, uint32_t value3,
                                  uint32_t value4, uint32_t value5) {
    // Drops an earlier play request and any game transaction. This one is itself tagged
    // GC_TRANS_TYPE_PLAY, so the next play or connect request cancels it in turn.
    GcTransCancel(GC_TRANS_TYPE_PLAY | GC_TRANS_TYPE_GAME);
    GcTransGameConnect* trans = new GcTransGameConnect;
    trans->m_event.value1 = value1;
    trans->m_event.value2 = value2;
    trans->m_event.address = *address;
    trans->m_event.value3 = value3;
    trans->m_event.value4 = value4;
    trans->m_event.value5 = value5;
    // The one request here that names GC_PROTOCOL_GAME; the others use the auth protocol by
    // default.
    return GcSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_TYPE_PLAY | GC_TRANS_GAME_CONNECT, GC_PROTOCOL_GAME);
}

uint32_t NetGameClientQueryDistrictCounts(uint32_t value1, uint32_t value2, uint32_t value3) {
    GcTransDistrictCounts* trans = new GcTransDistrictCounts;
    trans->m_event.value1 = value1;
    trans->m_event.value2 = value2;
    trans->m_event.value3 = value3;
    return GcSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_DISTRICT_COUNTS);
}

// Changes only the local value, and NET_TERRITORY_CURRENT leaves it alone. The server learns of it
// with the next play request that asks for the current territory.
void NetGameClientSetTerritory(int32_t territory) {
    if (territory != NET_TERRITORY_CURRENT) GcApiAccount()->territory = (uint32_t)territory;
}

void NetGameClientSetLanguage(uint32_t language) {
    ASSERT(language <= 10);
    // Repeating the current language sends nothing, so callers may set it freely.
    if (GcApiAccount()->language == language) return;
    GcApiAccount()->language = language;
    GcAuthSendLanguage(language);
}

// Sent without a transaction, so no id is returned and no result is posted.
void NetGameClientSetOnlineStatus(uint32_t status) { GcSend({14, status}); }

uint32_t NetGameClientFriendUpdate(const char16_t* characterName, const char16_t* friendName, uint32_t state) {
    GcTransFriendUpdate* trans = new GcTransFriendUpdate;
    trans->m_event.state = state;
    GcCopyName(trans->m_event.characterName, characterName);
    GcCopyName(trans->m_event.friendName, friendName);
    return GcSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_FRIEND_UPDATE);
}

// The id alone identifies the friend in the message; the name only serves the log and the result,
// until a text reply replaces it.
uint32_t NetGameClientFriendUpdateById(const uint8_t friendId[16], const char16_t* name, uint32_t state) {
    GcTransFriendUpdate* trans = new GcTransFriendUpdate;
    trans->m_byId = true;
    trans->m_event.state = state;
    memcpy(trans->m_event.friendId, friendId, sizeof(trans->m_event.friendId));
    GcCopyName(trans->m_event.friendName, name);
    return GcSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_FRIEND_UPDATE);
}

uint32_t NetGameClientFriendLookup(const uint8_t id[16], const char16_t* name) {
    GcTransFriendLookup* trans = new GcTransFriendLookup;
    memcpy(trans->m_event.id, id, sizeof(trans->m_event.id));
    GcCopyName(trans->m_event.name, name);
    return GcSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_FRIEND_LOOKUP);
}

uint32_t NetGameClientShopInit() { return GcSubmit(new GcTransShopSimple, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_SHOP_INIT); }

uint32_t NetGameClientShopGetCatalog() {
    LogMsg(LOG_PERF, u"%S", "NetGameClientShopGetCatalog");
    return GcSubmit(new GcTransShopCatalog, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_SHOP_CATALOG);
}

uint32_t NetGameClientShopCheckout(uint32_t count, const uint32_t* itemIds, const uint32_t* quantities,
                                   uint32_t currency) {
    ASSERT(count <= NET_SHOP_ITEMS_MAX);
    GcTransShopCheckout* trans = new GcTransShopCheckout;
    // The platform gives the account id as decimal text. Text that is null or does not start with
    // a digit yields 0, which trips the assert in OnSendTrans rather than here.
    trans->m_steamId = GcParseDecimal(GcPlatformGetAccountId());
    trans->m_currency = currency;
    trans->m_count = count;
    // With a count of zero the arrays are not read, so they may be null.
    if (count) {
        memcpy(trans->m_itemIds, itemIds, count * sizeof(uint32_t));
        memcpy(trans->m_quantities, quantities, count * sizeof(uint32_t));
    }
    return GcSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_SHOP_CHECKOUT);
}

uint32_t NetGameClientShopEnd() { return GcSubmit(new GcTransShopSimple, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_SHOP_END); }
