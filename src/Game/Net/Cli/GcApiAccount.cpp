// The account's transactions: the login, the account's name, password and e-mail, the
// account data kept on the server, and the characters (create, select, delete, rename);
// their senders' calls, their results, and the receivers that hand each reply to the
// transaction that waits for it.
#include <cstring>

#include "Base/Rtl/Log.h"
#include "Base/Rtl/MemClear.h"
#include "Base/Rtl/Str.h"
#include "Game/Net/Cli/GcAuth.h"
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcInternal.h"
#include "Game/Net/Cli/GcTrans.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Net/GameLib/GmName.h"
#include "Net/GameLib/GmRandom.h"

namespace {

constexpr uint32_t GC_DIGEST_BYTES = 20;

// Set when a send ends in error; cleared when the next send is submitted or a login delivers the
// server's data.
bool s_authDataUnsent;  // the cached account data did not reach the server

// Lowers the copy in place, so the source keeps its letter case.
void GcLower(char16_t* dst, const char16_t* src, uint32_t chars) {
    StrCopy(dst, src, chars);
    StrToLower(dst);
}

// Drawn anew for each proof, so the same digest and challenge do not give the same proof twice.
uint32_t GcSalt() {
    uint32_t salt = 0;
    GmRandomU32(&salt);
    return salt;
}

// The closing stage of a login. It sends the web-login key to the auth server, and while it waits
// the receivers below fill m_record and m_features, finding it by its transaction id.
// IGcApiAuth_RecvValues completes it, and only a login without error is copied into the account.
// Characters are the exception: they go straight into the shared list.
class GcTransLogin : public GcTrans {
public:
    // Covers a login that ends before it was sent; otherwise OnSendTrans has already wiped the
    // key.
    ~GcTransLogin() override { MemClearBytes(m_key, sizeof(m_key)); }

    uint32_t Connect() override {
        GcAuthConnect(0);
        return 1;
    }
    void OnSendTrans() override {
        // Must come before GcApiResetAccount below, which clears webAccountName.
        StrCopy(m_record.loginName, GcApiAccount()->webAccountName, arrsize(m_record.loginName));
        Gc::GcAuthCmdSendLogin(m_transId, m_platformId, m_key, m_record.characterName, m_record.loginKind);
        MemClearBytes(m_key, sizeof(m_key));
        // Empties the previous account before any reply arrives: the receivers add to the shared
        // character list, and leftovers would mix with the new account's characters.
        GcApiResetAccount();
        // Added only now, since a login that ends before this point has not touched the login
        // state.
        m_type |= GC_TRANS_TYPE_LOGIN_STATE;
    }
    void OnPostEvent() override;
    // The address is kept in the record, so the listener gets it with the login result.
    void RecvAddress(const ExeAddr* address, uint32_t value) override {
        m_record.gameAddress = *address;
        m_record.addressValue = value;
    }

    uint8_t m_platformId[16] = {};
    uint8_t m_key[16] = {};  // the web-login key: a secret, sent once
    bool m_autoPlay = false;
    NetLoginRecord m_record = {};
    // Kept here until the login succeeds; GcApiSetFeatures then sorts them into the account.
    Array<uint32_t> m_features;
};

void GcTransLogin::OnPostEvent() {
    GcAccount* account = GcApiAccount();
    m_record.error = m_error;
    // A cancelled login leaves its exchange half done, so the connection is dropped; after other
    // errors it is kept.
    if (m_error == GC_ERROR_CANCELLED) GcAuthDisconnectCurrent();
    if (m_error) {
        // Characters may already have arrived for this login, so a failure has to take them out of
        // the shared list again.
        GcApiCharacters()->Free();
        account->characterName[0] = 0;
        MemZero(account->characterId, sizeof(account->characterId));
    } else {
        // StrCmp gives 0 for equal strings, so the web login's "Portal" becomes kind 1 and any
        // other kind text becomes 2.
        account->loginKind = StrCmp(m_record.loginKind, u"Portal") ? 2 : 1;
        StrCopy(account->loginKindText, m_record.loginKind, arrsize(account->loginKindText));
        // The server's territory replaces the one that NetGameClientInit took from the
        // installation.
        account->accountTerritory = account->territory = m_record.territory;
        memcpy(account->accountId, m_record.accountId, sizeof(account->accountId));
        memcpy(account->characterId, m_record.characterId, sizeof(account->characterId));
        account->values[0] = m_record.values[0];
        account->values[1] = m_record.values[1];
        account->rights[0] = account->rightsEffective[0] = m_record.rights1;
        account->rights[1] = account->rightsEffective[1] = m_record.rights2;
        account->counter = m_record.counter;
        account->loginValue = m_record.accountValue;
        GcApiSetFeatures((const uint8_t*)m_features.Ptr(), m_features.Bytes());
        StrCopy(account->loginName, m_record.loginName, arrsize(account->loginName));
        StrCopy(account->characterName, m_record.characterName, arrsize(account->characterName));
        Array<NetCharacterEntry>* characters = GcApiCharacters();
        // When the login carried no character name, the first one in the list becomes current. The
        // name is copied into the record as well, so that the event and the account agree on it.
        if (!account->characterName[0] && characters->Count()) {
            const NetCharacterEntry& first = (*characters)[0];
            StrCopy(account->characterName, first.name, arrsize(account->characterName));
            memcpy(account->characterId, first.id, sizeof(account->characterId));
            StrCopy(m_record.characterName, first.name, arrsize(m_record.characterName));
        }
        // Sent only when the caller of the login named a character and the connection is still
        // logged in.
        if (m_autoPlay && GcAuthIsLoggedIn()) Gc::GcAuthCmdSendOnlineStatus(1);
    }
    GcApiPost(NET_RESULT_LOGIN, &m_record, sizeof(m_record));
}

// Proves knowledge of the password by answering the server's challenge with a salted proof made
// from the digest. The digest depends on the login name as well as on the password, so a new name
// needs a new digest even though the password stays the same.
class GcTransChangeName : public GcTrans {
public:
    ~GcTransChangeName() override {
        MemClearBytes(m_digest, sizeof(m_digest));
        MemClearBytes(m_newDigest, sizeof(m_newDigest));
    }
    void OnSendTrans() override {
        uint32_t salt = GcSalt();
        uint8_t proof[GC_DIGEST_BYTES];
        GmCredentialProof(salt, GcAuthGetChallenge(), m_digest, proof);
        // StrCmpI gives 0 for names that differ only in letter case, so a change from Anna to ANNA
        // does not send m_new; the new digest goes out either way.
        const char16_t* name = StrCmpI(m_current, m_new) ? m_new : u"";
        Gc::GcAuthCmdSendAccountChangeName(m_transId, salt, proof, m_newDigest, name);
        // The proof is made at sending time, with the challenge in force then, and is not kept
        // afterwards.
        MemClearBytes(proof, sizeof(proof));
    }
    void OnPostEvent() override {
        NetAccountNameResult result{};
        result.error = m_error;
        // The event carries both names in lower case, while the account below keeps the new name
        // as it was typed.
        GcLower(result.currentName, m_current, arrsize(result.currentName));
        GcLower(result.newName, m_new, arrsize(result.newName));
        uint32_t loginValue = GcApiAccount()->loginValue;
        // For account values 2 and 3 the login name kept here stays as it was, even after a
        // successful change.
        if (!m_error && loginValue != 2 && loginValue != 3)
            StrCopy(GcApiAccount()->loginName, m_new, arrsize(GcApiAccount()->loginName));
        GcApiPost(NET_RESULT_CHANGE_NAME, &result, sizeof(result));
    }

    char16_t m_current[NET_LOGIN_NAME_CHARS] = {};
    char16_t m_new[NET_LOGIN_NAME_CHARS] = {};
    uint8_t m_digest[GC_DIGEST_BYTES] = {};
    uint8_t m_newDigest[GC_DIGEST_BYTES] = {};
};

// Uses the same proof as the name change, but both digests are made from the same login name, one
// with the old password and one with the new.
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

class GcTransResetPass : public GcTrans {
public:
    // Only the login name is sent; unlike the two changes above, this takes no proof.
    void OnSendTrans() override { Gc::GcAuthCmdSendAccountResetPass(m_transId, m_login); }
    void OnPostEvent() override {
        NetAccountLoginResult result{};
        result.error = m_error;
        StrCopy(result.loginName, m_login, arrsize(result.loginName));
        GcApiPost(NET_RESULT_RESET_PASS, &result, sizeof(result));
    }

    char16_t m_login[NET_LOGIN_NAME_CHARS] = {};
};

// By the time this is sent, NetGameClientSendAuthData has already put the data in the cache, so a
// failure marks the cache as unsent instead of undoing it.
class GcTransAuthData : public GcTrans {
public:
    void OnSendTrans() override { Gc::GcAuthCmdSendAuthData(m_transId, m_bytes, m_authData); }
    void OnPostEvent() override {
        // Unsent data must not count as the server's copy, or the next send would be skipped.
        if (m_error) s_authDataUnsent = true;
        GcApiPost(NET_RESULT_AUTH_DATA, &m_error, sizeof(m_error));
    }

    uint32_t m_bytes = 0;
    // Not initialised: only the first m_bytes are filled, and that count goes out with the data.
    uint8_t m_authData[GC_AUTH_DATA_MAX];
};

class GcTransCharacterCreate : public GcTrans {
public:
    void OnSendTrans() override {
        Gc::GcAuthCmdSendCharacterCreate(m_transId, m_event.name, m_event.summaryBytes, m_event.summary);
    }
    void OnPostEvent() override {
        m_event.error = m_error;
        if (!m_error) {
            // The new entry is built from the request itself. Its id and value stay zero, because
            // the receiver that fills them accepts characters only during a login.
            NetCharacterEntry* entry = GcApiCharacters()->New();
            MemZero(entry, sizeof(*entry));
            entry->summaryBytes = m_event.summaryBytes;
            GcCopyName(entry->name, m_event.name);
            memcpy(entry->summary, m_event.summary, sizeof(entry->summary));
        }
        GcApiPost(NET_RESULT_CHARACTER_CREATE, &m_event, sizeof(m_event));
    }

    NetCharacterCreateResult m_event = {};
};

// The reply comes in parts: IGcApiAuth_RecvLogin brings the character's id, RecvAddress the
// address, and IGcApiAuth_RecvValues completes the transaction. Only then does the character
// become the current one.
class GcTransCharacterSelect : public GcTrans {
public:
    void OnSendTrans() override {
        Gc::GcAuthCmdSendCharacterSelect(m_transId, m_event.name);
        // No character is current while the choice is under way, nor after it has failed, so
        // NetGameClientIsPlaying gives 0 in both cases.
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

class GcTransCharacterDelete : public GcTrans {
public:
    void OnSendTrans() override { Gc::GcAuthCmdSendCharacterDelete(m_transId, m_event.name); }
    void OnPostEvent() override {
        m_event.error = m_error;
        if (!m_error) {
            // The entry is marked rather than removed, so the positions that
            // NetGameClientGetCharacterAt counts by do not shift. A name that is not in the list
            // changes nothing.
            if (NetCharacterEntry* entry = GcApiFindCharacter(m_event.name))
                entry->deleteMark = NET_CHARACTER_DELETE_MARK;
        }
        GcApiPost(NET_RESULT_CHARACTER_DELETE, &m_event, sizeof(m_event));
    }

    NetCharacterNameResult m_event = {};
};

// A paid and a plain rename differ in the message sent and in the result code posted; they share
// one transaction kind and one way of updating the list.
class GcTransCharacterRename : public GcTrans {
public:
    void OnSendTrans() override {
        if (m_paid) Gc::GcAuthCmdSendCharacterPaidRename(m_transId, m_event.oldName, m_event.newName);
        else Gc::GcAuthCmdSendCharacterRename(m_transId, m_event.oldName, m_event.newName);
    }
    void OnPostEvent() override {
        m_event.error = m_error;
        if (!m_error) {
            // Looked up by the old name, which is what the list still holds until this point.
            if (NetCharacterEntry* entry = GcApiFindCharacter(m_event.oldName))
                GcCopyName(entry->name, m_event.newName);
        }
        GcApiPost(m_paid ? NET_RESULT_CHARACTER_PAID_RENAME : NET_RESULT_CHARACTER_RENAME, &m_event, sizeof(m_event));
    }

    bool m_paid = false;
    NetCharacterRenameResult m_event = {};
};

}  // namespace

// --- Receivers -----------------------------------------------------------------------------

namespace Gc {

void IGcApiAuth_RecvCharacter(uint32_t transId, const uint8_t id[16], uint32_t value, const char16_t* name,
                              uint32_t summaryBytes, const uint8_t* summary) {
    // A reply whose login is no longer waiting is dropped, so a cancelled login cannot add
    // characters later.
    if (!GcTransFindWaiting(transId, GC_TRANS_LOGIN)) return;
    Array<NetCharacterEntry>* characters = GcApiCharacters();
    NetCharacterEntry* entry = nullptr;
    // A character sent twice under the same id overwrites its entry instead of appearing twice.
    for (uint32_t i = 0; i < characters->Count() && !entry; ++i)
        if (!memcmp((*characters)[i].id, id, 16)) entry = characters->At(i);
    if (!entry) entry = characters->New();
    // On a reused entry this also removes the deletion mark and whatever a longer earlier summary
    // left behind the new one.
    MemZero(entry, sizeof(*entry));
    memcpy(entry->id, id, sizeof(entry->id));
    entry->value = value;
    GcCopyName(entry->name, name);
    entry->summaryBytes = summaryBytes;
    memcpy(entry->summary, summary, summaryBytes);
}

// One reply serves two requests: a login takes all of it, a character select only the character's
// id. Returns false when neither kind is waiting under this id.
bool IGcApiAuth_RecvLogin(uint32_t transId, const GcLoginReply* reply) {
    GcTrans* trans = GcTransFindWaiting(transId, 0);
    // The kind is checked before the cast, because it is what tells which class the transaction
    // is.
    if (trans && trans->Kind() == GC_TRANS_LOGIN) {
        NetLoginRecord* record = &((GcTransLogin*)trans)->m_record;
        record->territory = reply->territory;
        record->loginValue = reply->value;
        record->rights1 = reply->rights[0];
        record->rights2 = reply->rights[1];
        memcpy(record->accountId, reply->accountId, sizeof(record->accountId));
        memcpy(record->characterId, reply->characterId, sizeof(record->characterId));
        record->loginValue2 = reply->value2;
        record->eulaVersion = reply->eulaVersion;
        record->counter = reply->counter;
        Array<uint32_t>* features = &((GcTransLogin*)trans)->m_features;
        // Counts whole words: 12 bytes give 3 features.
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

// The value is posted at once, while the login is still running; the account gets it only when the
// login succeeds.
void IGcApiAuth_RecvLoginValue(uint32_t transId, uint32_t value) {
    GcTransLogin* trans = (GcTransLogin*)GcTransFindWaiting(transId, GC_TRANS_LOGIN);
    if (!trans) return;
    trans->m_record.accountValue = value;
    GcApiPost(NET_RESULT_LOGIN_VALUE, &value, sizeof(value));
}

// Goes straight into the shared cache rather than into the transaction. The status becomes 0 even
// for zero bytes, which then means that the account has no data, not that it is still awaited.
void IGcApiAuth_RecvAuthData(uint32_t transId, const uint8_t* data, uint32_t bytes) {
    if (!GcTransFindWaiting(transId, GC_TRANS_LOGIN)) return;
    GcApiAuthData()->Copy(data, bytes);
    *GcApiAuthDataError() = 0;
    s_authDataUnsent = false;
}

// Ends a waiting transaction of whatever kind, with error 0 for success; the two values are used
// only by a login.
void IGcApiAuth_RecvValues(uint32_t transId, uint32_t value1, uint32_t value2, uint32_t error) {
    GcTrans* trans = GcTransFindWaiting(transId, 0);
    if (!trans) return;
    if (trans->Kind() == GC_TRANS_LOGIN) {
        ((GcTransLogin*)trans)->m_record.values[0] = value1;
        ((GcTransLogin*)trans)->m_record.values[1] = value2;
    }
    // Comes last, as the values must be in the record before the transaction reports its result.
    trans->Complete(error);
}

}  // namespace Gc

// --- Requests ------------------------------------------------------------------------------

void GcApiSubmitLogin(const uint8_t platformId[16], const uint8_t key[16], const char16_t* loginKind,
                      const char16_t* characterName, bool autoPlay) {
    // Copies everything it is given, so the caller may wipe the key and reuse its buffers as soon
    // as this returns.
    GcTransLogin* trans = new GcTransLogin;
    memcpy(trans->m_platformId, platformId, sizeof(trans->m_platformId));
    memcpy(trans->m_key, key, sizeof(trans->m_key));
    StrCopy(trans->m_record.loginKind, loginKind, arrsize(trans->m_record.loginKind));
    // Only the web login is made with an e-mail address; a platform login has none.
    if (!StrCmp(loginKind, u"Portal"))
        StrCopy(trans->m_record.email, GcApiAccount()->loginName, arrsize(trans->m_record.email));
    GcCopyName(trans->m_record.characterName, characterName);
    trans->m_autoPlay = autoPlay;
    GcTransSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_LOGIN);
}

uint32_t NetGameClientAccountChangeName(const char16_t* newLoginName, const char16_t* password) {
    GcTransChangeName* trans = new GcTransChangeName;
    StrCopy(trans->m_current, GcApiAccount()->loginName, arrsize(trans->m_current));
    StrCopy(trans->m_new, newLoginName, arrsize(trans->m_new));
    // The digests are made right away, so the transaction never holds the password itself, however
    // long it waits.
    GmCredentialDigest(trans->m_current, password, trans->m_digest);
    GmCredentialDigest(trans->m_new, password, trans->m_newDigest);
    return GcTransSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_ACCOUNT_CHANGE_NAME);
}

void NetGameClientAccountCreate(const char16_t*, const char16_t*) {
    uint32_t error = NET_ERROR_ACCOUNT_CREATE;
    GcApiPost(NET_RESULT_ACCOUNT_CREATE, &error, sizeof(error));
}

void NetGameClientAcceptEula(uint8_t version) { Gc::GcAuthCmdSendEulaAccepted(version); }

uint32_t NetGameClientAccountChangePass(const char16_t* oldPassword, const char16_t* newPassword) {
    GcTransChangePass* trans = new GcTransChangePass;
    // A copy of its own, so the result can still name the login if the account is reset in the
    // meantime.
    StrCopy(trans->m_login, GcApiAccount()->loginName, arrsize(trans->m_login));
    GmCredentialDigest(trans->m_login, oldPassword, trans->m_digest);
    GmCredentialDigest(trans->m_login, newPassword, trans->m_newDigest);
    return GcTransSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_ACCOUNT_CHANGE_PASS);
}

uint32_t NetGameClientAccountResendEmail() {
    return GcTransSubmit(new GcTransResendEmail, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_ACCOUNT_RESEND_EMAIL);
}

uint32_t NetGameClientAccountResetPass(const char16_t* loginName) {
    GcTransResetPass* trans = new GcTransResetPass;
    StrCopy(trans->m_login, loginName, arrsize(trans->m_login));
    return GcTransSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_ACCOUNT_RESET_PASS);
}

// Returns 1 when the data was submitted or the server is taken to have it already, and 0 when it
// cannot be sent yet. More than GC_AUTH_DATA_MAX bytes is fatal.
int NetGameClientSendAuthData(uint32_t bytes, const void* data) {
    ASSERT_TEXT(bytes <= GC_AUTH_DATA_MAX, "bytes <= sizeof(trans->m_authData)");
    Array<uint8_t>* cache = GcApiAuthData();
    int32_t status = *GcApiAuthDataError();
    // Skips a send that would change nothing. The test of bytes keeps memcmp away from the
    // pointers when both sides are empty.
    if (!status && !s_authDataUnsent && cache->Count() == bytes && (!bytes || !memcmp(cache->Ptr(), data, bytes)))
        return 1;
    // While the status is pending, the login may still deliver the server's data, which would
    // overwrite whatever was cached here.
    if (status == GC_AUTH_DATA_PENDING || !GcAuthIsLoggedIn()) return 0;
    GcTransAuthData* trans = new GcTransAuthData;
    trans->m_bytes = bytes;
    if (bytes) memcpy(trans->m_authData, data, bytes);
    // Cached before the server has answered, so a second call with the same data returns 1 without
    // sending again. If the send fails, s_authDataUnsent makes the next call send it after all.
    cache->Copy((const uint8_t*)data, bytes);
    s_authDataUnsent = false;
    GcTransSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_AUTH_DATA);
    return 1;
}

void NetGameClientGetAuthData(Array<uint8_t>* data) {
    ASSERT(data);
    // A server may end its login without the account data it sends with it: then the
    // account has none yet.
    if (*GcApiAuthDataError() == GC_AUTH_DATA_PENDING) {
        LogMsgA(LOG_ERROR, "GameClient: the account data was asked for before the server sent it; none");
        // The caller sees an empty array both here and for an account without data; only the log
        // line tells the two apart.
        data->SetCount(0);
        return;
    }
    data->Copy(GcApiAuthData()->Ptr(), GcApiAuthData()->Count());
}

uint32_t NetGameClientCharacterCreate(const char16_t* name, const uint8_t[16], uint32_t summaryBytes,
                                      const void* summary) {
    GcTransCharacterCreate* trans = new GcTransCharacterCreate;
    ASSERT_TEXT(summaryBytes <= sizeof(trans->m_event.summary),
                "charSummaryBytes <= sizeof(trans->m_event.inCharacterData)");
    GcCopyName(trans->m_event.name, name);
    trans->m_event.summaryBytes = summaryBytes;
    if (summaryBytes) memcpy(trans->m_event.summary, summary, summaryBytes);
    return GcTransSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_CHARACTER_CREATE);
}

uint32_t NetGameClientCharacterSelect(const char16_t* name) {
    GcTransCharacterSelect* trans = new GcTransCharacterSelect;
    GcCopyName(trans->m_event.name, name);
    // Counts as a change of login state from the start, since sending it clears the current
    // character.
    return GcTransSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_TYPE_LOGIN_STATE | GC_TRANS_CHARACTER_SELECT);
}

uint32_t NetGameClientCharacterDelete(const char16_t* name) {
    GcTransCharacterDelete* trans = new GcTransCharacterDelete;
    GcCopyName(trans->m_event.name, name);
    uint32_t type = GC_TRANS_TYPE_ACCOUNT | GC_TRANS_CHARACTER_DELETE;
    GcAccount* account = GcApiAccount();
    // Deleting the current character clears it at once, before the server has answered, and the
    // transaction then also counts as a change of login state. A refused delete does not bring it
    // back.
    if (account->characterName[0] && !StrCmp(account->characterName, trans->m_event.name)) {
        account->characterName[0] = 0;
        MemZero(account->characterId, sizeof(account->characterId));
        type |= GC_TRANS_TYPE_LOGIN_STATE;
    }
    return GcTransSubmit(trans, type);
}

// Stores the paid flag that later picks both the message and the result code.
static uint32_t GcApiCharacterRename(const char16_t* name, const char16_t* newName, bool paid) {
    GcTransCharacterRename* trans = new GcTransCharacterRename;
    trans->m_paid = paid;
    GcCopyName(trans->m_event.oldName, name);
    GcCopyName(trans->m_event.newName, newName);
    return GcTransSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_CHARACTER_RENAME);
}

uint32_t NetGameClientCharacterRename(const char16_t* name, const char16_t* newName) {
    return GcApiCharacterRename(name, newName, false);
}

uint32_t NetGameClientCharacterPaidRename(const char16_t* name, const char16_t* newName) {
    return GcApiCharacterRename(name, newName, true);
}

// An index past the end gives 0 and a zeroed entry, so a caller can count up from 0 until the
// result is 0.
uint32_t NetGameClientGetCharacterAt(uint32_t index, NetCharacterEntry* out) {
    Array<NetCharacterEntry>* characters = GcApiCharacters();
    if (index >= characters->Count()) {
        MemZero(out, sizeof(*out));
        return 0;
    }
    *out = (*characters)[index];
    return 1;
}

// A null name asks for the current character. When nothing matches, the result is 0 and *out is
// zeroed.
uint32_t NetGameClientGetCharacterSummary(const char16_t* name, NetCharacterEntry* out) {
    const NetCharacterEntry* entry = GcApiFindCharacter(name ? name : GcApiAccount()->characterName);
    if (!entry) {
        MemZero(out, sizeof(*out));
        return 0;
    }
    *out = *entry;
    return 1;
}

void NetGameClientSetLanguage(uint32_t language) {
    // Values above 10 are fatal.
    ASSERT(language <= 10);
    // Setting the same language again sends nothing; the stored value also outlives
    // GcApiResetAccount.
    if (GcApiAccount()->language == language) return;
    GcApiAccount()->language = language;
    GcAuthSendLanguage(language);
}

void NetGameClientSetOnlineStatus(uint32_t status) { Gc::GcAuthCmdSendOnlineStatus(status); }
