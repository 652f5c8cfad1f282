#include "Game/Net/Cli/GcTrans.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Game/Net/Cli/GcAuth.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcInternal.h"
#include "Game/Net/Cli/NetGameClient.h"

// The queue of live transactions, oldest first. Only its head runs; the others wait their
// turn even when they were cancelled, and end with their error once they are first.

namespace {

List<GcTrans> s_transactions{LINK_OFFSET(GcTrans, m_link)};
uint32_t s_nextTransId = 1;

// The connection's answer for the transaction: 0 when it may send or is still waiting,
// -1 while its connection is being found, else the connection's error.
int32_t GcTransQueryConnection(GcTrans* trans, uint32_t* connId) {
    switch (trans->m_protocol) {
        case GC_PROTOCOL_AUTH: return Gc::GcAuthCmdQueryServerError(connId);
        case GC_PROTOCOL_GAME: *connId = 0; return (int32_t)GcGameCmdGetError();
        default: FATAL_SWITCH(protocol);
    }
}

void GcTransFinish(GcTrans* trans) {
    trans->OnPostEvent();
    if (trans->m_error == GC_ERROR_LOGIN_STATE_ASKED || (trans->m_type & GC_TRANS_TYPE_LOGIN_STATE)) {
        uint32_t playing = NetGameClientIsPlaying();
        GcApiPost(NET_RESULT_LOGIN_STATE, &playing, sizeof(playing));
    }
    s_transactions.Unlink(trans);
    delete trans;
}

// Steps the transaction until it waits (false) or has ended and is destroyed (true).
bool GcTransRun(GcTrans* trans) {
    for (;;) {
        if (trans->m_error || trans->m_state == GC_TRANS_STATE_DONE) {
            GcTransFinish(trans);
            return true;
        }
        uint32_t oldState = trans->m_state;
        uint32_t connId = 0;
        switch (trans->m_state) {
            case GC_TRANS_STATE_NEW:
                if (!trans->Connect()) return false;
                trans->m_state = GC_TRANS_STATE_CONNECTING;
                break;
            case GC_TRANS_STATE_CONNECTING: {
                int32_t answer = GcTransQueryConnection(trans, &connId);
                if (answer == -1) return false;
                if (answer) {
                    trans->m_error = (uint32_t)answer;
                    break;
                }
                trans->m_connId = connId;
                trans->OnSendTrans();
                if (!trans->m_error && trans->m_state == GC_TRANS_STATE_CONNECTING)
                    trans->m_state = GC_TRANS_STATE_WAITING;
                break;
            }
            case GC_TRANS_STATE_WAITING: {
                int32_t answer = GcTransQueryConnection(trans, &connId);
                // The request went out: an authentication connection that is gone now (or no
                // longer the one it went on) lost it, whatever the next attempt would find.
                // The game connection's own error says why it ended.
                bool lost = answer == -1 || (answer && trans->m_protocol == GC_PROTOCOL_AUTH);
                if (lost) trans->m_error = GC_ERROR_CONNECTION_LOST;
                else if (answer) trans->m_error = (uint32_t)answer;
                else if (connId != trans->m_connId) trans->m_error = GC_ERROR_CONNECTION_LOST;
                else return false;
                break;
            }
            default: FATAL_SWITCH(m_state);
        }
        ASSERT_TEXT(trans->m_error || (trans->m_state != oldState), "m_error || (m_state != oldState)");
    }
}

}  // namespace

uint32_t GcTrans::Connect() {
    uint32_t protocol = m_protocol;
    switch (protocol) {
        case GC_PROTOCOL_AUTH: {
            ExeAddr cached;
            GcConnLoadLastAuthAddress(&cached);
            GcConnConnectAuth(1, &cached);
            return 1;
        }
        default: FATAL_SWITCH(protocol);
    }
}

void GcTransInit(GcTrans* trans, uint32_t type, uint32_t protocol) {
    trans->m_type = type;
    trans->m_protocol = protocol;
    trans->m_state = GC_TRANS_STATE_NEW;
    trans->m_error = 0;
    trans->m_transId = s_nextTransId;
    if (++s_nextTransId == 0) s_nextTransId = 1;
    s_transactions.Link(trans, LIST_LINK_BEFORE, nullptr);
}

uint32_t GcTransRunQueue() {
    while (GcTrans* first = s_transactions.Head()) {
        if (!GcTransRun(first)) break;
    }
    GcTrans* first = s_transactions.Head();
    return first ? first->m_transId : 0;
}

void GcTransCancel(uint32_t mask) {
    for (GcTrans* trans = s_transactions.Head(); trans; trans = s_transactions.Next(trans)) {
        if ((trans->m_type & mask & GC_TRANS_TYPE_MASK) || trans->Kind() == (mask & GC_TRANS_KIND_MASK))
            trans->m_error = GC_ERROR_CANCELLED;
    }
    if (mask & GC_TRANS_TYPE_GAME) GcGameCmdDisconnect(0);
}

void GcTransDestroyAll() {
    while (GcTrans* trans = s_transactions.Head()) {
        s_transactions.Unlink(trans);
        delete trans;
    }
}

GcTrans* GcTransFindWaiting(uint32_t transId, uint32_t kind) {
    for (GcTrans* trans = s_transactions.Head(); trans; trans = s_transactions.Next(trans)) {
        if (trans->m_transId != transId) continue;
        if (trans->m_state != GC_TRANS_STATE_WAITING || trans->m_error) return nullptr;
        return !kind || trans->Kind() == kind ? trans : nullptr;
    }
    return nullptr;
}

uint32_t GcTransSubmit(GcTrans* trans, uint32_t type, uint32_t protocol) {
    GcTransInit(trans, type, protocol);
    return GcTransRunQueue();
}

void GcCopyName(char16_t* dst, const char16_t* src) { StrCopy(dst, src ? src : u"", NET_CHARACTER_NAME_CHARS); }

// --- The replies any waiting transaction takes ---------------------------------------------

namespace Gc {

bool IGcApiAuth_RecvFinal(uint32_t transId, uint32_t error) {
    GcTrans* trans = GcTransFindWaiting(transId, 0);
    if (trans) trans->Complete(error);
    return trans != nullptr;
}

void IGcApiAuth_RecvText(uint32_t transId, const char16_t* text) {
    if (GcTrans* trans = GcTransFindWaiting(transId, 0)) trans->RecvText(text);
}

void IGcApiAuth_RecvAddress(uint32_t transId, uint32_t value, const ExeAddr* address, uint32_t error) {
    GcTrans* trans = GcTransFindWaiting(transId, 0);
    if (!trans) return;
    trans->RecvAddress(address, value);
    trans->Complete(error);
}

}  // namespace Gc
