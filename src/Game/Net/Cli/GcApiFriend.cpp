// The friend list's requests: updating a friend by names or by id and looking a name up;
// their results and the receiver of the friend replies.
#include <cstring>

#include "Base/Rtl/Log.h"
#include "Game/Net/Cli/GcAuth.h"
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcInternal.h"
#include "Game/Net/Cli/GcTrans.h"
#include "Game/Net/Cli/NetGameClient.h"

namespace {

// Serves both forms of the update, by names and by id. m_event holds the request's fields and is
// also the result, so the values a caller asked with come back with the outcome, and the fields a
// form does not use keep their initial value.
class GcTransFriendUpdate : public GcTrans {
public:
    // The by-id form sends only the id and the state; its name is kept for this log line and for
    // the result.
    void OnSendTrans() override {
        LogMsg(LOG_DEBUG, u"GcAuthCmdSendFriendUpdate trans %u; user you; friend %s; new state %u", m_transId,
               m_event.friendName, m_event.state);
        if (m_byId) Gc::GcAuthCmdSendFriendUpdateById(m_transId, m_event.state, m_event.friendId);
        else Gc::GcAuthCmdSendFriendUpdate(m_transId, m_event.state, m_event.characterName, m_event.friendName);
    }
    // Posts the same result kind as IGcApiAuth_RecvFriend, so a handler of NET_RESULT_FRIEND gets
    // the outcome of the transaction as well as the friend replies.
    void OnPostEvent() override {
        m_event.error = m_error;
        GcApiPost(NET_RESULT_FRIEND, &m_event, sizeof(m_event));
    }
    // Replaces the requested friend name, so a result posted after this carries the received text.
    void RecvText(const char16_t* text) override { GcCopyName(m_event.friendName, text); }

    bool m_byId = false;
    NetFriendResult m_event = {};
};

class GcTransFriendLookup : public GcTrans {
public:
    void OnSendTrans() override { Gc::GcAuthCmdSendFriendLookup(m_transId, m_event.id, m_event.name); }
    void OnPostEvent() override {
        m_event.error = m_error;
        GcApiPost(NET_RESULT_FRIEND_LOOKUP, &m_event, sizeof(m_event));
    }
    void RecvText(const char16_t* text) override { GcCopyName(m_event.name, text); }

    NetFriendLookupResult m_event = {};
};

}  // namespace

// --- Receivers -----------------------------------------------------------------------------

namespace Gc {

// Posts a result of its own for each reply and does not complete the transaction, which therefore
// stays open for further replies. A reply that matches no waiting transaction is dropped.
void IGcApiAuth_RecvFriend(uint32_t transId, uint32_t value, const uint8_t id[16], const char16_t* name) {
    GcTrans* trans = GcTransFindWaiting(transId, 0);
    if (!trans) return;
    NetFriendResult result{};
    result.state = value;
    memcpy(result.friendId, id, sizeof(result.friendId));
    // The lookup above passes no particular kind, so the kind must be checked before the cast; for
    // other transactions characterName stays empty.
    if (trans->Kind() == GC_TRANS_FRIEND_UPDATE)
        GcCopyName(result.characterName, ((GcTransFriendUpdate*)trans)->m_event.characterName);
    GcCopyName(result.friendName, name);
    GcApiPost(NET_RESULT_FRIEND, &result, sizeof(result));
}

}  // namespace Gc

// --- Requests ------------------------------------------------------------------------------

uint32_t NetGameClientFriendUpdate(const char16_t* characterName, const char16_t* friendName, uint32_t state) {
    GcTransFriendUpdate* trans = new GcTransFriendUpdate;
    trans->m_event.state = state;
    GcCopyName(trans->m_event.characterName, characterName);
    GcCopyName(trans->m_event.friendName, friendName);
    return GcTransSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_FRIEND_UPDATE);
}

// Submits under the same kind as the by-names form; m_byId alone selects the message, so it must
// be set before the transaction is handed over.
uint32_t NetGameClientFriendUpdateById(const uint8_t friendId[16], const char16_t* name, uint32_t state) {
    GcTransFriendUpdate* trans = new GcTransFriendUpdate;
    trans->m_byId = true;
    trans->m_event.state = state;
    memcpy(trans->m_event.friendId, friendId, sizeof(trans->m_event.friendId));
    GcCopyName(trans->m_event.friendName, name);
    return GcTransSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_FRIEND_UPDATE);
}

uint32_t NetGameClientFriendLookup(const uint8_t id[16], const char16_t* name) {
    GcTransFriendLookup* trans = new GcTransFriendLookup;
    memcpy(trans->m_event.id, id, sizeof(trans->m_event.id));
    GcCopyName(trans->m_event.name, name);
    return GcTransSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_FRIEND_LOOKUP);
}

// Chat is sent without a transaction: no id is returned and no result is posted. The text goes out
// only when the connection reports no error; otherwise that error is the return value.
int32_t NetGameClientForwardChat(const char16_t* text) {
    uint32_t connId = 0;
    int32_t error = GcAuthQueryError(&connId);
    if (error == 0) Gc::GcAuthCmdSendText(text);
    return error;
}

// Inverts the account file check: 1 until the file is current, then 0.
uint32_t NetGameClientIsMotdPending() { return GcAuthAccountFileIsCurrent() ? 0 : 1; }
