// Where to play: the play request that asks the authentication server for a game server,
// the connection to that game server, and the district populations; their results and the
// receivers of their replies.
#include <cstring>

#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/MemClear.h"
#include "Game/Net/Cli/GcAuth.h"
#include "Game/Net/Cli/GcAuthCmd.h"
#include "Game/Net/Cli/GcConn.h"
#include "Game/Net/Cli/GcInternal.h"
#include "Game/Net/Cli/GcTrans.h"
#include "Game/Net/Cli/NetGameClient.h"

namespace {

// The game type is the low five bits of the play request's first value; the type that
// names a destination sends the destination in place of the extra value.
constexpr uint32_t GC_GAME_TYPE_MASK = 31;
// Compared after masking, so higher bits do not matter: 34 is 32 + 2, and 34 & 31 gives 2, which
// also selects the destination form.
constexpr uint32_t GC_GAME_TYPE_DESTINATION = 2;
constexpr uint32_t GC_PLAY_DEFAULT_GAME_TYPE = 11;  // NetGameClientPlayDefault's request

// Carries a play request out and its reply back. The district, territory, and extra or destination
// are sent from m_event; the reply then adds the server value, mission, address and connection
// value that a caller needs for NetGameClientConnectGame.
class GcTransPlay : public GcTrans {
public:
    void OnSendTrans() override {
        // The sign test comes first because a negative type could pass the mask: -30 as unsigned
        // is 0xFFFFFFE2, whose low five bits are 2. Negative types thus take the plain form.
        if (m_gameType >= 0 && ((uint32_t)m_gameType & GC_GAME_TYPE_MASK) == GC_GAME_TYPE_DESTINATION)
            Gc::GcAuthCmdSendPlayDestination(m_transId, (uint32_t)m_gameType, m_mission, m_event.district,
                                             m_event.territory, m_event.destination);
        else
            Gc::GcAuthCmdSendPlay(m_transId, (uint32_t)m_gameType, m_mission, m_event.district, m_event.territory,
                                  m_event.extra);
    }
    void OnPostEvent() override {
        m_event.error = m_error;
        // Only a successful play changes the stored territory, which later requests use when they
        // pass NET_TERRITORY_CURRENT.
        if (!m_error) GcApiAccount()->territory = m_event.territory;
        // Added on success and failure alike; the bit is not among those given when the play is
        // submitted.
        m_type |= GC_TRANS_TYPE_LOGIN_STATE;
        GcApiPost(NET_RESULT_PLAY, &m_event, sizeof(m_event));
    }
    // Stores the address and value without completing the transaction, unlike IGcApiAuth_RecvPlay.
    void RecvAddress(const ExeAddr* address, uint32_t value) override {
        m_event.address = *address;
        m_event.connectionValue = value;
    }

    int32_t m_gameType = 0;
    uint32_t m_mission = 0;  // as requested; the result's is the reply's
    NetPlayResult m_event = {};
};

// Does its work in Connect instead of OnSendTrans: it opens the game connection with a preamble
// that identifies the build, the account, the character and the play reply's values.
class GcTransGameConnect : public GcTrans {
public:
    uint32_t Connect() override {
        // Leaves the latency figures and the connection alone while another connect is under way;
        // 0 reports that nothing was started, 1 that it was.
        if (GcGameCmdIsConnecting()) return 0;
        MemZero(GcApiAccount()->latency, sizeof(GcApiAccount()->latency));
        // Preamble layout: these six words fill bytes 0 to 23, the account id 24 to 39, the
        // character id 40 to 55, guildValue 56 to 59 and requestFlag 60 to 63.
        uint32_t words[GC_GAME_PREAMBLE_BYTES / 4] = {GC_GAME_PREAMBLE_TAG, BuildGetId(),    ProductGetProgramId(),
                                                      m_event.serverValue,  m_event.mission, m_event.connectionValue};
        uint8_t preamble[GC_GAME_PREAMBLE_BYTES];
        // Writes the low byte first whatever the host's byte order: 0x11223344 becomes 44 33 22
        // 11.
        for (uint32_t i = 0; i < 6; ++i)
            for (uint32_t b = 0; b < 4; ++b) preamble[4 * i + b] = (uint8_t)(words[i] >> (8 * b));
        memcpy(preamble + 24, GcApiAccount()->accountId, 16);
        // Read from the account at connect time, so it is the character stored by the latest
        // NetGameClientPlay, not one passed to NetGameClientConnectGame.
        memcpy(preamble + 40, GcApiAccount()->characterId, 16);
        for (uint32_t b = 0; b < 4; ++b) {
            preamble[56 + b] = (uint8_t)(m_event.guildValue >> (8 * b));
            preamble[60 + b] = (uint8_t)(m_event.requestFlag >> (8 * b));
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

// The request's three selectors stay in m_event beside the counts, so the posted result also says
// which query it answers.
class GcTransDistrictCounts : public GcTrans {
public:
    void OnSendTrans() override {
        Gc::GcAuthCmdSendDistrictCounts(m_transId, m_event.connectKind, m_event.mission, m_event.region);
    }
    void OnPostEvent() override {
        m_event.error = m_error;
        GcApiPost(NET_RESULT_DISTRICT_COUNTS, &m_event, sizeof(m_event));
    }

    NetDistrictResult m_event = {};
};

}  // namespace

// --- Receivers -----------------------------------------------------------------------------

namespace Gc {

// Looks the transaction up by id and kind, which makes the cast valid; a reply with no match is
// ignored. The fields are filled before Complete because OnPostEvent posts m_event as it stands.
void IGcApiAuth_RecvPlay(uint32_t transId, uint32_t serverValue, uint32_t mission, const ExeAddr* address,
                         uint32_t connectionValue) {
    GcTransPlay* trans = (GcTransPlay*)GcTransFindWaiting(transId, GC_TRANS_PLAY);
    if (!trans) return;
    trans->m_event.serverValue = serverValue;
    trans->m_event.mission = mission;
    trans->m_event.address = *address;
    trans->m_event.connectionValue = connectionValue;
    trans->Complete(0);
}

// The reply is count pairs of eight bytes, an index and then a number, so the buffer must hold 8 *
// count bytes. Pairs (0, 5) and (3, 7) set counts[0] to 5, counts[3] to 7 and total to 12. An
// empty reply completes with zeros.
void IGcApiAuth_RecvDistrict(uint32_t transId, uint32_t count, const uint8_t* pairs) {
    GcTransDistrictCounts* trans = (GcTransDistrictCounts*)GcTransFindWaiting(transId, GC_TRANS_DISTRICT_COUNTS);
    if (!trans) return;
    NetDistrictResult* result = &trans->m_event;
    result->total = 0;
    MemZero(result->counts, sizeof(result->counts));
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t index, n;
        // Copied bytewise because a byte pointer promises no alignment for a 32-bit read.
        memcpy(&index, pairs + 8 * i, sizeof(index));
        memcpy(&n, pairs + 8 * i + 4, sizeof(n));
        // Keeps the write inside counts; a skipped pair is left out of the total too.
        if (index >= NET_DISTRICT_INDEXES) continue;
        result->counts[index] = n;
        result->total += n;
    }
    trans->Complete(0);
}

}  // namespace Gc

// --- Requests ------------------------------------------------------------------------------

uint32_t NetGameClientPlay(int32_t gameType, uint32_t mission, uint32_t district, int32_t territory,
                           const char16_t* characterName, const uint8_t characterId[16], const uint8_t destination[16],
                           uint32_t extra) {
    // Also cancels a pending game connect, since NetGameClientConnectGame submits with the play
    // bit. This comes before the account's character is changed below.
    GcTransCancel(GC_TRANS_TYPE_PLAY);
    GcAccount* account = GcApiAccount();
    GcCopyName(account->characterName, characterName);
    memcpy(account->characterId, characterId, sizeof(account->characterId));
    GcTransPlay* trans = new GcTransPlay;
    trans->m_gameType = gameType;
    trans->m_mission = mission;
    trans->m_event.district = district;
    // Resolved now, so a later NetGameClientSetTerritory does not alter this request.
    trans->m_event.territory = territory == NET_TERRITORY_CURRENT ? account->territory : (uint32_t)territory;
    trans->m_event.extra = extra;
    // Not part of either play message; it travels only in the result.
    memcpy(trans->m_event.characterId, characterId, sizeof(trans->m_event.characterId));
    memcpy(trans->m_event.destination, destination, sizeof(trans->m_event.destination));
    return GcTransSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_TYPE_PLAY | GC_TRANS_PLAY);
}

// Repeats the play for the account's current character. The name and id go through local copies
// because NetGameClientPlay writes its arguments back into those same account fields, and memcpy
// must not be given overlapping buffers.
uint32_t NetGameClientPlayDefault() {
    GcAccount* account = GcApiAccount();
    char16_t name[NET_CHARACTER_NAME_CHARS];
    uint8_t id[16];
    GcCopyName(name, account->characterName);
    memcpy(id, account->characterId, sizeof(id));
    const uint8_t none[16] = {};
    return NetGameClientPlay(GC_PLAY_DEFAULT_GAME_TYPE, 0, 0, NET_TERRITORY_CURRENT, name, id, none, 0);
}

uint32_t NetGameClientRequestReturn() { return NetGameClientPlayDefault(); }

void NetGameClientCloseGame(int32_t reason) { GcGameCmdDisconnect(reason); }

void NetGameClientConnected() {}

uint32_t NetGameClientConnectGame(uint32_t serverValue, uint32_t mission, const ExeAddr* address,
                                  uint32_t connectionValue, uint32_t guildValue, uint32_t requestFlag) {
    // Clears earlier plays and game transactions first. The new one carries the play bit, so a
    // later play or connect cancels it in turn.
    GcTransCancel(GC_TRANS_TYPE_PLAY | GC_TRANS_TYPE_GAME);
    GcTransGameConnect* trans = new GcTransGameConnect;
    trans->m_event.serverValue = serverValue;
    trans->m_event.mission = mission;
    trans->m_event.address = *address;
    trans->m_event.connectionValue = connectionValue;
    trans->m_event.guildValue = guildValue;
    trans->m_event.requestFlag = requestFlag;
    // Names the game protocol explicitly; the requests to the authentication server leave that
    // argument out.
    return GcTransSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_TYPE_PLAY | GC_TRANS_GAME_CONNECT, GC_PROTOCOL_GAME);
}

// Cancels nothing, so queries can overlap; each reply finds its own by transaction id.
uint32_t NetGameClientQueryDistrictCounts(uint32_t connectKind, uint32_t mission, uint32_t region) {
    GcTransDistrictCounts* trans = new GcTransDistrictCounts;
    trans->m_event.connectKind = connectKind;
    trans->m_event.mission = mission;
    trans->m_event.region = region;
    return GcTransSubmit(trans, GC_TRANS_TYPE_ACCOUNT | GC_TRANS_DISTRICT_COUNTS);
}

// NET_TERRITORY_CURRENT stands for the stored value, so passing it changes nothing.
void NetGameClientSetTerritory(int32_t territory) {
    if (territory != NET_TERRITORY_CURRENT) GcApiAccount()->territory = (uint32_t)territory;
}
