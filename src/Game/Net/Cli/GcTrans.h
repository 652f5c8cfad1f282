// Transactions: everything the client asks of a server is an object that is queued, waits
// for its connection, sends its request, waits for the reply that names its id and posts
// its result. They run strictly one at a time in submission order. Game thread only.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/Exe/ExeSock.h"
#include "Base/Rtl/List.h"
#include "Game/Net/Cli/GcConn.h"

// Type bits: bits 0-15 the kind.
constexpr uint32_t GC_TRANS_TYPE_ACCOUNT = 0x80000000;      // every transaction
constexpr uint32_t GC_TRANS_TYPE_PLAY = 0x40000000;         // the play transactions
constexpr uint32_t GC_TRANS_TYPE_GAME = 0x20000000;         // cancel mask bit: the game connection too
constexpr uint32_t GC_TRANS_TYPE_LOGIN_STATE = 0x10000000;  // post the login state when it ends
constexpr uint32_t GC_TRANS_KIND_MASK = 0xFFFF;
constexpr uint32_t GC_TRANS_TYPE_MASK = 0xFFFF0000;

enum GcTransState : uint32_t {
    GC_TRANS_STATE_NEW = 0,
    GC_TRANS_STATE_DONE = 1,
    GC_TRANS_STATE_CONNECTING = 2,
    GC_TRANS_STATE_WAITING = 3,
};

enum GcTransKind : uint32_t {
    GC_TRANS_LOGIN = 1,
    GC_TRANS_ACCOUNT_CHANGE_NAME = 2,
    GC_TRANS_ACCOUNT_RESEND_EMAIL = 3,
    GC_TRANS_ACCOUNT_RESET_PASS = 4,
    GC_TRANS_ACCOUNT_CHANGE_PASS = 5,
    GC_TRANS_AUTH_DATA = 7,
    GC_TRANS_CHARACTER_DELETE = 12,
    GC_TRANS_DISTRICT_COUNTS = 14,
    GC_TRANS_PLAY = 15,
    GC_TRANS_GAME_CONNECT = 16,
    GC_TRANS_CHARACTER_SELECT = 17,
    GC_TRANS_CHARACTER_CREATE = 18,
    GC_TRANS_CHARACTER_RENAME = 19,
    GC_TRANS_FRIEND_UPDATE = 22,
    GC_TRANS_FRIEND_LOOKUP = 24,
    GC_TRANS_SHOP_INIT = 28,
    GC_TRANS_SHOP_CATALOG = 29,
    GC_TRANS_SHOP_CHECKOUT = 30,
    GC_TRANS_SHOP_END = 33,
};

// The base of every transaction class. The defaults: Connect asks for the authentication
// connection; the rest do nothing.
class GcTrans {
public:
    virtual ~GcTrans() = default;
    // 1 when the transaction may go on to its connection, 0 to wait.
    virtual uint32_t Connect();
    virtual void OnSendTrans() {}
    virtual void OnPostEvent() {}
    // A text for the waiting transaction (authentication message 4).
    virtual void RecvText(const char16_t*) {}
    // A game-server address and its value (authentication message 8).
    virtual void RecvAddress(const ExeAddr*, uint32_t) {}

    uint32_t Kind() const { return m_type & GC_TRANS_KIND_MASK; }
    // A final reply: the transaction ends with `error` at its next run.
    void Complete(uint32_t error) {
        m_state = GC_TRANS_STATE_DONE;
        m_error = error;
    }

    CLink m_link;
    uint32_t m_type = 0;
    uint32_t m_protocol = 0;
    uint32_t m_state = GC_TRANS_STATE_NEW;
    uint32_t m_error = 0;
    uint32_t m_connId = 0;
    uint32_t m_transId = 0;
};

// Fills the base fields, takes the next transaction id and queues the transaction.
void GcTransInit(GcTrans* trans, uint32_t type, uint32_t protocol);
// GcTransInit, then GcTransRunQueue: how every request operation hands its transaction on.
uint32_t GcTransSubmit(GcTrans* trans, uint32_t type, uint32_t protocol = GC_PROTOCOL_AUTH);
// Runs the first transaction, and the next one each time the first one ended. Returns the
// first transaction's id afterwards, 0 when none is queued.
uint32_t GcTransRunQueue();
// Every transaction whose type shares a bit with mask & GC_TRANS_TYPE_MASK, or whose kind
// is mask's low 16 bits, ends with GC_ERROR_CANCELLED at its next run; with
// GC_TRANS_TYPE_GAME the game connection closes too.
void GcTransCancel(uint32_t mask);
// Destroys every transaction without its result (shutdown).
void GcTransDestroyAll();
// The transaction waiting for its reply with that id, of that kind (0: any kind); null when
// none waits (unknown id, ended, cancelled, another kind).
GcTrans* GcTransFindWaiting(uint32_t transId, uint32_t kind);

constexpr uint32_t GC_ERROR_CANCELLED = 1;
constexpr uint32_t GC_ERROR_CONNECTION_LOST = 7;
