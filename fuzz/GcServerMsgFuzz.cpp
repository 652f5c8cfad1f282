// What the authentication and game servers send, through the network client's own
// handlers: any sequence of messages is taken, ignored or fails its connection, never a
// crash, an assertion or a read or write outside a record. Each message is a real id of the
// server's table and a body the real message parser reads off the enciphered stream, as
// the connection's data events deliver it; the client's links, protocol handlers and
// transaction queue run as they do in the game.
//
// The connection layer (sockets, lookups) and the event loop stand in below, so a run
// opens no socket and starts no thread: connected, data and disconnected events are handed
// straight to the links, and timers wait until the end of the run.
//
// Input: byte 0 sets the scene: bits 0-3 pick the request queued first (the others follow
// in order), bit 4 asks for a game connection in place of the play request, bit 5 makes the
// game server refuse its handshake. Then up to FUZZ_MESSAGES_MAX records of
// {u8 selector, u16 body bytes, body}: selector 0xFF drops the authentication connection
// and connects a new one, 0xFE drops the game connection; otherwise bit 7 picks the game
// table and bits 0-6 the message in it. A body shorter than its message leaves the rest to
// the next record's bytes, as a stream cut anywhere would. In a message that starts with a
// transaction id, an id below FUZZ_TRANS_RELATIVE names the request at the head of the
// queue plus that many (request ids run on across runs; this keeps a run's meaning fixed).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "Engine/Event/Event.h"
#include "Engine/Event/EvtRec.h"
#include "Game/Net/Cli/GcAuth.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcInternal.h"
#include "Game/Net/Cli/GcTestHooks.h"
#include "Game/Net/Cli/GcTrans.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Net/Msg/Msg.h"
#include "Net/Msg/MsgCipher.h"

namespace {

constexpr uint32_t FUZZ_MESSAGES_MAX = 64;
constexpr uint32_t FUZZ_TRANS_RELATIVE = 4;
constexpr uint8_t FUZZ_SELECT_AUTH_DROP = 0xFF;
constexpr uint8_t FUZZ_SELECT_GAME_DROP = 0xFE;
constexpr uint8_t FUZZ_SELECT_GAME = 0x80;
constexpr uint8_t FUZZ_SCENE_GAME_CONNECT = 0x10;
constexpr uint8_t FUZZ_SCENE_GAME_REFUSED = 0x20;
constexpr uint32_t FUZZ_GAME_REFUSAL = 5;

// The servers' key record of the run: a server public value of 1 makes the shared secret 1
// whatever the client draws, so the fake server knows it and can answer the key exchange as
// a real one would; a one-word modulus keeps the exchange cheap.
// {u32 version, u32 generator, modulus, public value}.
constexpr uint32_t FUZZ_KEY_RECORD_BYTES = 136;
constexpr uint32_t FUZZ_KEY_BYTES = 20;
const uint8_t FUZZ_KEY[FUZZ_KEY_BYTES] = {0x3C, 0x11, 0x5A, 0x7E, 0x02, 0x99, 0x41, 0xD0, 0x6B, 0x18,
                                          0xE4, 0x27, 0x8F, 0x50, 0xC3, 0x0A, 0x76, 0xB5, 0x1D, 0x64};
uint8_t s_keyRecord[FUZZ_KEY_RECORD_BYTES];

// The messages whose first field is a transaction id.
const uint32_t AUTH_TRANS_IDS[] = {3, 4, 7, 8, 9, 10, 17, 20, 22, 26, 27, 28, 29, 35};
const uint32_t GAME_TRANS_IDS[] = {10};

// --- The event loop ------------------------------------------------------------------------

struct FuzzEvent {
    uint32_t code;
    uint32_t target;
    std::string data;
};

struct FuzzTimer {
    EventHandler handler;
    uintptr_t param;
};

int s_context;  // its address is the one context
std::deque<FuzzEvent> s_events;
std::vector<FuzzTimer> s_timers;

// --- The connection layer ------------------------------------------------------------------

uint32_t s_nextConnId = 1;
uint32_t s_authConnId;  // the links the fake server holds, 0 when none
uint32_t s_gameConnId;
bool s_gameKeyed;    // the game link's handshake was answered
bool s_gameRefused;  // the game server answers the handshake with a refusal

void FuzzPost(uint32_t code, uint32_t target, const void* data, uint32_t bytes) {
    EventPost(EventContextGetActive(), target, code, data, bytes);
}

void FuzzPostConnected(uint32_t protocol, uint32_t connId) {
    GcConnConnected connected{};
    connected.protocol = protocol;
    connected.connId = connId;
    FuzzPost(GC_APP_CONNECTED, 0, &connected, sizeof(connected));
}

}  // namespace

void EvtRecMarkSecretApp(uint32_t) {}
bool EvtRecIsSecret(uint32_t, uint32_t, const void*) { return false; }
EventContext* EventContextGetActive() { return (EventContext*)&s_context; }
bool EventIsPlayback() { return false; }

bool EventPost(EventContext*, uint32_t target, uint32_t code, const void* data, uint32_t bytes) {
    s_events.push_back({code, target, std::string((const char*)data, data ? bytes : 0)});
    return true;
}

void EventAddHandler(uint32_t, EventHandler, int32_t) {}
void EventRemoveHandler(uint32_t, EventHandler) {}
void EventTimerAdd(float, EventHandler handler, uintptr_t param) { s_timers.push_back({handler, param}); }

void EventTimerRemove(EventHandler handler, uintptr_t param) {
    for (size_t i = 0; i < s_timers.size(); ++i) {
        if (s_timers[i].handler != handler || s_timers[i].param != param) continue;
        s_timers.erase(s_timers.begin() + (ptrdiff_t)i);
        return;
    }
}

// The client's start has already aimed at the servers by name, so the target never changes.
void GcConnInit(uint32_t) {}
void GcConnSetAuthOverride(const ExeAddr*) {}
bool GcConnConnectAuth(uint32_t, const ExeAddr*) { return false; }

// A game server answers every connect at once.
void GcConnConnectGame(uint32_t protocol, const ExeAddr*, const void*, uint32_t) {
    s_gameConnId = s_nextConnId++;
    s_gameKeyed = false;
    FuzzPostConnected(protocol, s_gameConnId);
}

void GcConnDisconnectProtocol(uint32_t protocol) {
    uint32_t* connId = protocol == GC_PROTOCOL_AUTH ? &s_authConnId : &s_gameConnId;
    if (!*connId) return;
    FuzzPost(GC_APP_DISCONNECTED, *connId, nullptr, 0);
    *connId = 0;
}

int32_t GcConnQueryError() { return (int32_t)GC_ERROR_UNREACHABLE; }  // no other server answers
void GcConnShutdown() {}
void GcConnWaitIdle() {}
void GcConnRelease(GcConnRecord*) {}
void GcConnLinkTaken(GcConnRecord*) {}
void GcConnDropUntakenLinks() {}
void GcClientGetDeviceId(uint8_t out[16]) { memset(out, 0x44, 16); }
void GcConnLoadLastAuthAddress(ExeAddr* out) { memset(out, 0, sizeof(*out)); }
void GcConnSaveLastAuthAddress(const ExeAddr*) {}

namespace {

// --- The fake server's side ----------------------------------------------------------------

MsgCipher s_authCipher;  // what the server enciphers with, per link
MsgCipher s_gameCipher;

// The key answer of the handshake: the connection key XOR the shared secret, which is 1.
void FuzzKeyAnswer(uint32_t connId, MsgCipher* cipher) {
    uint8_t packet[2 + FUZZ_KEY_BYTES] = {1, (uint8_t)sizeof(packet)};
    for (uint32_t k = 0; k < FUZZ_KEY_BYTES; ++k) packet[2 + k] = (uint8_t)(FUZZ_KEY[k] ^ (k == 0 ? 1 : 0));
    FuzzPost(GC_APP_DATA, connId, packet, sizeof(packet));
    MsgCipherInit(cipher, FUZZ_KEY_BYTES, FUZZ_KEY);
}

// Delivers every queued event to the links, as the game thread's dispatch does; a game link
// that has just connected gets its handshake answered.
void FuzzPump() {
    for (;;) {
        while (!s_events.empty()) {
            FuzzEvent event = std::move(s_events.front());
            s_events.pop_front();
            std::string payload(12, '\0');
            uint32_t header[3] = {event.code, event.target, (uint32_t)event.data.size()};
            memcpy(payload.data(), header, sizeof(header));
            payload += event.data;
            uint32_t stop = 0;
            EventRecord record{0, EVENT_APP, (uint32_t)payload.size(), &stop, nullptr};
            GcSrvOnAppEvent(&record, payload.data());
        }
        if (!s_gameConnId || s_gameKeyed) return;
        s_gameKeyed = true;
        if (s_gameRefused) {
            const uint8_t refusal[6] = {2, 6, FUZZ_GAME_REFUSAL, 0, 0, 0};
            FuzzPost(GC_APP_DATA, s_gameConnId, refusal, sizeof(refusal));
        } else {
            FuzzKeyAnswer(s_gameConnId, &s_gameCipher);
        }
    }
}

// A new authentication connection through its handshake; hello says whether the server
// also greets it, which makes it the current one.
void FuzzAuthConnect(bool hello) {
    s_authConnId = s_nextConnId++;
    FuzzPostConnected(GC_PROTOCOL_AUTH, s_authConnId);
    FuzzKeyAnswer(s_authConnId, &s_authCipher);
    if (hello) {
        const uint8_t message[10] = {1, 0, 0x01, 0x00, 0x5A, 0x5A, 77, 0, 0, 0};  // challenge, value
        uint8_t wire[sizeof(message)];
        MsgCipherProcess(&s_authCipher, sizeof(message), message, wire);
        FuzzPost(GC_APP_DATA, s_authConnId, wire, sizeof(wire));
    }
    FuzzPump();
}

bool FuzzStartsWithTransId(const uint32_t* ids, size_t count, uint32_t id) {
    for (size_t i = 0; i < count; ++i)
        if (ids[i] == id) return true;
    return false;
}

// One server message: its id, then the body as the fuzzer gave it.
void FuzzSend(bool game, uint32_t index, const uint8_t* body, uint32_t bytes) {
    uint32_t connId = game ? s_gameConnId : s_authConnId;
    if (!connId || (game && s_gameRefused)) return;
    const MsgRecvDef* defs;
    uint32_t count;
    GcTestGetRecvTables(game ? GC_PROTOCOL_GAME : GC_PROTOCOL_AUTH, &defs, &count);
    uint32_t id = defs[index % count].format[0];
    std::vector<uint8_t> message(2 + bytes);
    message[0] = (uint8_t)id;
    message[1] = (uint8_t)(id >> 8);
    if (bytes) memcpy(message.data() + 2, body, bytes);
    bool transFirst = game ? FuzzStartsWithTransId(GAME_TRANS_IDS, std::size(GAME_TRANS_IDS), id)
                           : FuzzStartsWithTransId(AUTH_TRANS_IDS, std::size(AUTH_TRANS_IDS), id);
    uint32_t transId;
    if (transFirst && bytes >= sizeof(transId)) {
        memcpy(&transId, body, sizeof(transId));
        uint32_t head = GcTransRunQueue();
        if (transId < FUZZ_TRANS_RELATIVE && head) {
            transId += head;
            memcpy(message.data() + 2, &transId, sizeof(transId));
        }
    }
    std::vector<uint8_t> wire(message.size());
    MsgCipherProcess(game ? &s_gameCipher : &s_authCipher, (uint32_t)message.size(), message.data(), wire.data());
    FuzzPost(GC_APP_DATA, connId, wire.data(), (uint32_t)wire.size());
    FuzzPump();
}

// --- The requests waiting for replies ------------------------------------------------------

const uint8_t FUZZ_ID[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

void FuzzQueueRequest(uint32_t which, bool gameConnect) {
    switch (which) {
        case 0: GcApiSubmitLogin(FUZZ_ID, FUZZ_ID, u"Portal", u"Hero", true); break;
        case 1: NetGameClientQueryDistrictCounts(1, 2, 3); break;
        case 2: NetGameClientCharacterSelect(u"Hero"); break;
        case 3:
            if (gameConnect) {
                ExeAddr address{};
                NetGameClientConnectGame(11, 12, &address, 13, 14, 15);
            } else {
                NetGameClientPlay(2, 0, 0, NET_TERRITORY_CURRENT, u"Hero", FUZZ_ID, FUZZ_ID, 0);
            }
            break;
        case 4: NetGameClientShopGetCatalog(); break;
        case 5: NetGameClientFriendUpdate(u"Hero", u"Friend", 1); break;
        case 6: NetGameClientFriendLookup(FUZZ_ID, u"Friend"); break;
        case 7: NetGameClientCharacterCreate(u"Newcomer", FUZZ_ID, sizeof(FUZZ_ID), FUZZ_ID); break;
        case 8: NetGameClientCharacterRename(u"Hero", u"Heroine"); break;
        case 9: NetGameClientCharacterDelete(u"Hero"); break;
        case 10: NetGameClientAccountChangeName(u"someone.else", u"secret"); break;
        default: break;
    }
}
constexpr uint32_t FUZZ_REQUESTS = 11;

void FuzzSetUp() {
    s_keyRecord[0] = 1;                              // version
    s_keyRecord[4] = 2;                              // generator
    memcpy(s_keyRecord + 8, "\xFB\xFF\xFF\xFF", 4);  // modulus 2^32 - 5
    s_keyRecord[72] = 1;                             // the server's public value
    GcTestSetKeyRecord(s_keyRecord, sizeof(s_keyRecord));
    GcAuthRegisterTables();
    GcGameCmdRegister();
}

// Everything the run left goes: the links close, the requests end, the account is cleared.
void FuzzTearDown() {
    std::vector<FuzzTimer> due;
    due.swap(s_timers);
    for (const FuzzTimer& timer : due) {
        EventRecord record{0, EVENT_TIMER, 0, nullptr, nullptr};
        timer.handler(&record, nullptr);
    }
    FuzzPump();
    GcConnDisconnectProtocol(GC_PROTOCOL_GAME);
    GcConnDisconnectProtocol(GC_PROTOCOL_AUTH);
    FuzzPump();
    s_timers.clear();
    GcTransDestroyAll();
    GcApiResetAccount();
    GcApiNotices()->Free();
    s_gameRefused = false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool setUp = (FuzzSetUp(), true);
    (void)setUp;
    if (size < 1) return 0;
    uint8_t scene = data[0];
    s_gameRefused = scene & FUZZ_SCENE_GAME_REFUSED;
    FuzzAuthConnect(true);
    for (uint32_t i = 0; i < FUZZ_REQUESTS; ++i)
        FuzzQueueRequest(((scene & 0xF) + i) % FUZZ_REQUESTS, scene & FUZZ_SCENE_GAME_CONNECT);
    FuzzPump();
    size_t at = 1;
    for (uint32_t n = 0; n < FUZZ_MESSAGES_MAX && at + 3 <= size; ++n) {
        uint8_t selector = data[at];
        uint32_t bytes = data[at + 1] | data[at + 2] << 8;
        at += 3;
        if (bytes > size - at) bytes = (uint32_t)(size - at);
        if (selector == FUZZ_SELECT_AUTH_DROP) {
            GcConnDisconnectProtocol(GC_PROTOCOL_AUTH);
            FuzzPump();
            FuzzAuthConnect(false);
        } else if (selector == FUZZ_SELECT_GAME_DROP) {
            GcConnDisconnectProtocol(GC_PROTOCOL_GAME);
            FuzzPump();
        } else {
            FuzzSend(selector & FUZZ_SELECT_GAME, selector & ~FUZZ_SELECT_GAME, data + at, bytes);
        }
        at += bytes;
    }
    FuzzTearDown();
    return 0;
}
