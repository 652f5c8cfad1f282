/*
 * Describes how each mission message is laid out, pairs received messages with their handlers in
 * one table, and provides the functions that send. An incoming record reaches an IMissionCli
 * handler through a small template adapter, while the tournament messages and a few others go to
 * plain functions with the table's own signature. Outgoing values are listed with the message id
 * first and the fields in layout order, then handed to the current game connection. Layout,
 * handler and sender share no checked type, so a field added or moved in one must be changed in
 * the others too.
 */
#include "Game/Mission/Cli/MissionCli.h"

#include <cstring>
#include <initializer_list>

#include "Base/Rtl/Err.h"

#include "Game/Mission/Cli/MissionCliInt.h"
#include "Game/Msg/GameMsg.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Net/Msg/Msg.h"

// The mission protocol: send 0x88-0x96, receive 0x16e-0x1b1, and the senders. The tournaments'
// messages go to the least handler, which logs them, until their state lands.

namespace {

using namespace GameMsgCode;

// Declared ahead because RECV names it, while its body needs TABLE, which is itself built from
// RECV.
bool MissionCliRecvLeast(const void* record, void*);

// Turns a handler that takes only the record into the two-argument function the table stores. The
// handler is a template argument, so each one gets a plain function of its own and no state is
// needed. The second pointer is dropped; the handlers find their context through Get() instead.
template <bool (*Handler)(const void*)>
bool MsCliRecv(const void* record, void*) {
    // The handler's result goes back unchanged, so a handler that refuses a record is seen to fail
    // by the message layer.
    return Handler(record);
}

// clang-format off
const uint32_t S_88[] = {0x88};
const uint32_t S_89[] = {0x89};
const uint32_t S_8A[] = {0x8a};
// The sender gives one value per field: a pointer for STR and for BYTES, the number itself for
// U32.
const uint32_t S_8B[] = {0x8b, STR(20), BYTES(8), U32};
const uint32_t S_8C[] = {0x8c};
const uint32_t S_8D[] = {0x8d, U16, U8};
const uint32_t S_8E[] = {0x8e, U32};
const uint32_t S_8F[] = {0x8f};
const uint32_t S_90[] = {0x90, BYTES(16)};
const uint32_t S_91[] = {0x91, U8, U8};
// OCTETS with VAR takes two values from the sender, the byte count and then the pointer, unlike
// BYTES, which has a fixed size and takes the pointer alone.
const uint32_t S_92[] = {0x92, OCTETS(112), VAR};
const uint32_t S_93[] = {0x93, U16};
const uint32_t S_94[] = {0x94, U8};
const uint32_t S_95[] = {0x95, U8};
const uint32_t S_96[] = {0x96, U32, U16, U8};

const uint32_t R_16E[] = {0x16e, U8};
const uint32_t R_16F[] = {0x16f};
const uint32_t R_170[] = {0x170};
// Field for field the same as 0x174 below; only the id tells the two apart.
const uint32_t R_171[] = {0x171, U32, U8, U32, U32, U32, U32, U32, U32, U8, U8, U8, U8, U8, U16, U16, U16, U16, U16, U32, U8, U8, U32, U8};
const uint32_t R_172[] = {0x172, U32};
const uint32_t R_173[] = {0x173, U32};
const uint32_t R_174[] = {0x174, U32, U8, U32, U32, U32, U32, U32, U32, U8, U8, U8, U8, U8, U16, U16, U16, U16, U16, U32, U8, U8, U32, U8};
// Has the same fields as 0x177, so a change to one probably concerns the handler's reading of
// both.
const uint32_t R_175[] = {0x175, U32, U16, U8, STR(64)};
const uint32_t R_176[] = {0x176, U32, U16};
const uint32_t R_177[] = {0x177, U32, U16, U8, STR(64)};
const uint32_t R_178[] = {0x178, U16, STR(64), STR(6), U16, U8, U8, U8, U8, U16, U16, U8, U8, U8, U8, U16, U16, U32, U32, U32, U8};
const uint32_t R_179[] = {0x179, U32, U16, U8};
const uint32_t R_17A[] = {0x17a, U8};
// Carries no text of its own: OnTextShowBox shows what earlier 0x1af messages have collected.
const uint32_t R_17B[] = {0x17b};
// No layout is known for 0x17c: it is taken as the bare id until one is learnt.
const uint32_t R_17C[] = {0x17c};
const uint32_t R_17D[] = {0x17d, STR(20)};
const uint32_t R_17E[] = {0x17e};
const uint32_t R_17F[] = {0x17f, U32};
// Text, flags, elapsed time and duration, read in this order by OnClockStart. The handlers read U8
// and U16 fields with the same U32() call as the wide ones, so the width is stated only here.
const uint32_t R_180[] = {0x180, STR(122), U8, U32, U32};
const uint32_t R_181[] = {0x181, U32};
const uint32_t R_182[] = {0x182, STR(122), U8};
// Shares its fields and its handler with 0x185. OnNamedValue looks at the id at the front of the
// record to choose the table it stores into.
const uint32_t R_183[] = {0x183, STR(128), U32};
const uint32_t R_184[] = {0x184, STR(128), STR(256)};
const uint32_t R_185[] = {0x185, STR(128), U32};
const uint32_t R_186[] = {0x186};
const uint32_t R_187[] = {0x187, U32};
// The created character: its summary is a character record's, at most 64 bytes; a longer one
// fails the message and closes the connection.
const uint32_t R_188[] = {0x188, BYTES(16), STR(20), U16, OCTETS(NET_CHARACTER_SUMMARY_MAX), VAR};
const uint32_t R_189[] = {0x189};
const uint32_t R_18A[] = {0x18a};
const uint32_t R_18B[] = {0x18b, U32};
const uint32_t R_18C[] = {0x18c, U8};
const uint32_t R_18D[] = {0x18d, U16};
const uint32_t R_18E[] = {0x18e};
// The last field is a time in milliseconds, which OnEnvFade turns into seconds.
const uint32_t R_18F[] = {0x18f, U16, U16, U32};
const uint32_t R_191[] = {0x191, U16};
const uint32_t R_190[] = {0x190, U8, U32};
// ARRAY(8) is read as a count, followed by that many names of the STR(20) after it. The fourth
// number is the entry's position: as a U8 it is at most 255, which keeps the list that OnFeatEntry
// grows to 256 places.
const uint32_t R_192[] = {0x192, U16, U8, U8, U8, U32, STR(64), ARRAY(8), STR(20)};
const uint32_t R_193[] = {0x193, U16, U8};
const uint32_t R_194[] = {0x194, U8};
// OnMapMove reads these as map file, x, y, plane, heading, spawn and eight bytes of server time.
// It reads the plane and throws it away, because the fields after it can only be reached in order.
const uint32_t R_195[] = {0x195, U32, WORD, WORD, U16, U8, U8, BYTES(8)};
const uint32_t R_196[] = {0x196, OCTETS(1024), VAR};
const uint32_t R_197[] = {0x197, U8, U16, U32};
const uint32_t R_198[] = {0x198, U8};
const uint32_t R_199[] = {0x199, U32, U16, U8, U32, U8, U8};
const uint32_t R_19A[] = {0x19a, U32, U32};
const uint32_t R_19B[] = {0x19b, U16};
const uint32_t R_19C[] = {0x19c, STR(122)};
const uint32_t R_19D[] = {0x19d, U32, U16, U16, U8, U8, U8, ARRAY(2), U8, U8, U8, U8, U8, U8, U8, U16, U8, STR(48)};
const uint32_t R_19E[] = {0x19e};
const uint32_t R_19F[] = {0x19f, ARRAY(16), U16, U32};
const uint32_t R_1A0[] = {0x1a0, U8, STR(122), STR(122), U8, U32, U32, U32, U32};
const uint32_t R_1A1[] = {0x1a1, U8};
const uint32_t R_1A2[] = {0x1a2, U8, U8, U32, U32, U32, U32};
const uint32_t R_1A3[] = {0x1a3, U8, STR(122), STR(122)};
const uint32_t R_1A6[] = {0x1a6, U8, U8, U32, STR(122), U32, STR(122), U32, U8, U8};
const uint32_t R_1A7[] = {0x1a7, U8};
const uint32_t R_1A8[] = {0x1a8, U8, U32};
const uint32_t R_1A9[] = {0x1a9, U8, U32};
const uint32_t R_1A4[] = {0x1a4, U32, U16, U8, U32, U8, U8, U32, WORD, WORD, U16, U8, U8, STR(20), BYTES(8)};
// Starts with the 24 address bytes that MsConnRecord keeps as they are. The U8 after the server
// value is a signed territory, so OnTransfer narrows it to int8_t: 0xff becomes -1.
const uint32_t R_1A5[] = {0x1a5, BYTES(24), U32, U8, U16, U8, U32};
const uint32_t R_1AA[] = {0x1aa, U8};
const uint32_t R_1AB[] = {0x1ab, U32};
const uint32_t R_1AC[] = {0x1ac, U16, U32, U32, STR(20)};
const uint32_t R_1AD[] = {0x1ad, U16, U32, U8, U8, U8, STR(20)};
const uint32_t R_1AE[] = {0x1ae, U16, U8, U8, U8, U8, U8, U16, U8, U32, U32, STR(32), STR(6)};
// One piece of a longer text. OnTextAppend joins the pieces until 0x17a or 0x17b shows the result.
const uint32_t R_1AF[] = {0x1af, STR(122)};
const uint32_t R_1B0[] = {0x1b0, U32};
const uint32_t R_1B1[] = {0x1b1, U16, U8, U32};

// One row for each S_ layout above. A new outgoing message needs its layout, a row here and a
// sender whose values follow that layout.
const MsgSendDef SEND[] = {
    GAME_MSG_SEND(S_88),
    GAME_MSG_SEND(S_89),
    GAME_MSG_SEND(S_8A),
    GAME_MSG_SEND(S_8B),
    GAME_MSG_SEND(S_8C),
    GAME_MSG_SEND(S_8D),
    GAME_MSG_SEND(S_8E),
    GAME_MSG_SEND(S_8F),
    GAME_MSG_SEND(S_90),
    GAME_MSG_SEND(S_91),
    GAME_MSG_SEND(S_92),
    GAME_MSG_SEND(S_93),
    GAME_MSG_SEND(S_94),
    GAME_MSG_SEND(S_95),
    GAME_MSG_SEND(S_96),
};
// A layout takes effect through its row here. The messages 0x16f to 0x179 go to the tournament
// handler, and 0x17c, 0x186 and 0x18d have no handler beyond the least one.
const MsgRecvDef RECV[] = {
    GAME_MSG_RECV(R_16E, MsCliRecv<IMissionCli::OnPlayerFlags>),
    GAME_MSG_RECV(R_16F, MissionCliRecvTourn),
    GAME_MSG_RECV(R_170, MissionCliRecvTourn),
    GAME_MSG_RECV(R_171, MissionCliRecvTourn),
    GAME_MSG_RECV(R_172, MissionCliRecvTourn),
    GAME_MSG_RECV(R_173, MissionCliRecvTourn),
    GAME_MSG_RECV(R_174, MissionCliRecvTourn),
    GAME_MSG_RECV(R_175, MissionCliRecvTourn),
    GAME_MSG_RECV(R_176, MissionCliRecvTourn),
    GAME_MSG_RECV(R_177, MissionCliRecvTourn),
    GAME_MSG_RECV(R_178, MissionCliRecvTourn),
    GAME_MSG_RECV(R_179, MissionCliRecvTourn),
    GAME_MSG_RECV(R_17A, MsCliRecv<IMissionCli::OnTextShowChat>),
    GAME_MSG_RECV(R_17B, MsCliRecv<IMissionCli::OnTextShowBox>),
    GAME_MSG_RECV(R_17C, MissionCliRecvLeast),
    GAME_MSG_RECV(R_17D, MsCliRecv<IMissionCli::OnCharacterName>),
    GAME_MSG_RECV(R_17E, MsCliRecv<IMissionCli::OnClockRemove>),
    GAME_MSG_RECV(R_17F, MsCliRecv<IMissionCli::OnClockElapsed>),
    GAME_MSG_RECV(R_180, MsCliRecv<IMissionCli::OnClockStart>),
    GAME_MSG_RECV(R_181, MsCliRecv<IMissionCli::OnClockStop>),
    GAME_MSG_RECV(R_182, MsCliRecv<IMissionCli::OnClockText>),
    GAME_MSG_RECV(R_183, MsCliRecv<IMissionCli::OnNamedValue>),
    GAME_MSG_RECV(R_184, MsCliRecv<IMissionCli::OnNamedText>),
    GAME_MSG_RECV(R_185, MsCliRecv<IMissionCli::OnNamedValue>),
    GAME_MSG_RECV(R_186, MissionCliRecvLeast),
    GAME_MSG_RECV(R_187, MsCliRecv<IMissionCli::OnNoticeNumber>),
    GAME_MSG_RECV(R_188, MsCliRecv<IMissionCli::OnNote188>),
    GAME_MSG_RECV(R_189, MsCliRecv<IMissionCli::OnGameReady>),
    GAME_MSG_RECV(R_18A, MsCliRecv<IMissionCli::OnAck8a>),
    GAME_MSG_RECV(R_18B, MsCliRecv<IMissionCli::OnNote18B>),
    GAME_MSG_RECV(R_18C, MsCliRecv<IMissionCli::OnNote18C>),
    GAME_MSG_RECV(R_18D, MissionCliRecvLeast),
    GAME_MSG_RECV(R_18E, MsCliRecv<IMissionCli::OnReconnectStart>),
    GAME_MSG_RECV(R_18F, MsCliRecv<IMissionCli::OnEnvFade>),
    GAME_MSG_RECV(R_191, MsCliRecv<IMissionCli::OnErrorRedirect>),
    GAME_MSG_RECV(R_190, MsCliRecv<IMissionCli::OnTeamNotice>),
    GAME_MSG_RECV(R_192, MsCliRecv<IMissionCli::OnFeatEntry>),
    GAME_MSG_RECV(R_193, MsCliRecv<IMissionCli::OnFeatComplete>),
    GAME_MSG_RECV(R_194, MsCliRecv<IMissionCli::OnNote194>),
    GAME_MSG_RECV(R_195, MsCliRecv<IMissionCli::OnMapMove>),
    GAME_MSG_RECV(R_196, MsCliRecv<IMissionCli::OnManifestBytes>),
    GAME_MSG_RECV(R_197, MsCliRecv<IMissionCli::OnManifestRequest>),
    GAME_MSG_RECV(R_198, MsCliRecv<IMissionCli::OnManifestPhase>),
    GAME_MSG_RECV(R_199, MsCliRecv<IMissionCli::OnInstanceLoad>),
    GAME_MSG_RECV(R_19A, MsCliRecv<IMissionCli::OnServerStats>),
    GAME_MSG_RECV(R_19B, MsCliRecv<IMissionCli::OnMusic>),
    GAME_MSG_RECV(R_19C, MsCliRecv<IMissionCli::OnNote19C>),
    GAME_MSG_RECV(R_19D, MsCliRecv<IMissionCli::OnObserveGame>),
    GAME_MSG_RECV(R_19E, MsCliRecv<IMissionCli::OnObserveDone>),
    GAME_MSG_RECV(R_19F, MsCliRecv<IMissionCli::OnManifestVersions>),
    GAME_MSG_RECV(R_1A0, MsCliRecv<IMissionCli::OnProgressAdd>),
    GAME_MSG_RECV(R_1A1, MsCliRecv<IMissionCli::OnProgressRemove>),
    GAME_MSG_RECV(R_1A2, MsCliRecv<IMissionCli::OnProgressUpdate>),
    GAME_MSG_RECV(R_1A3, MsCliRecv<IMissionCli::OnProgressTexts>),
    GAME_MSG_RECV(R_1A6, MsCliRecv<IMissionCli::OnScoreSet>),
    GAME_MSG_RECV(R_1A7, MsCliRecv<IMissionCli::OnScoreRemove>),
    GAME_MSG_RECV(R_1A8, MsCliRecv<IMissionCli::OnScoreStart>),
    GAME_MSG_RECV(R_1A9, MsCliRecv<IMissionCli::OnScoreStop>),
    GAME_MSG_RECV(R_1A4, MsCliRecv<IMissionCli::OnInstanceLoadMap>),
    GAME_MSG_RECV(R_1A5, MsCliRecv<IMissionCli::OnTransfer>),
    GAME_MSG_RECV(R_1AA, MsCliRecv<IMissionCli::OnFireworks>),
    GAME_MSG_RECV(R_1AB, MsCliRecv<IMissionCli::OnCreateParam>),
    GAME_MSG_RECV(R_1AC, MsCliRecv<IMissionCli::OnTeamAccount>),
    GAME_MSG_RECV(R_1AD, MsCliRecv<IMissionCli::OnTeamParty>),
    GAME_MSG_RECV(R_1AE, MsCliRecv<IMissionCli::OnTeamGuild>),
    GAME_MSG_RECV(R_1AF, MsCliRecv<IMissionCli::OnTextAppend>),
    GAME_MSG_RECV(R_1B0, MsCliRecv<IMissionCli::OnDistrict>),
    GAME_MSG_RECV(R_1B1, MsCliRecv<IMissionCli::OnNote1B1>),
};
// clang-format on

const GameMsgTable TABLE = {u"MissionCli", SEND, arrsize(SEND), RECV, arrsize(RECV)};

// Passes the table along with the record, since the shared drop function serves more than one
// table and cannot tell which one the record came from.
bool MissionCliRecvLeast(const void* record, void*) { return GameMsgDrop(&TABLE, record); }

}  // namespace

// TABLE is local to this file, so this is how other code reaches it. It has static storage, and
// the pointer stays good for the whole run.
const GameMsgTable* MissionCliGetMsgTable() { return &TABLE; }

// --- Senders -------------------------------------------------------------------------------

namespace {

// Sends one message: the id, then one value per layout field, with texts and byte blocks passed as
// pointers cast to uintptr_t. The list lasts only for the call, and so may a buffer it points to,
// such as the local array in MissionCliSendCharacterChoice.
void MsCliSend(std::initializer_list<uintptr_t> values) {
    // Without a game connection the message is dropped silently, and the caller is not told.
    if (MsgConn* conn = GcSrvGetConn()) MsgSendValues(conn, values.begin(), (uint32_t)values.size());
}

}  // namespace

void MissionCliSendManifestDone() { MsCliSend({0x88}); }
// ReadyCheck sends this once the connection is answered, the instance is loaded and the game has
// been reported ready.
void MissionCliSendReady() { MsCliSend({0x89}); }
void MissionCliSendAck8a() { MsCliSend({0x8a}); }
// Packs the choice into an eight-byte block and keeps the low three bits of the options, so
// options 13 goes out as 5.
void MissionCliSendCharacterChoice(const char16_t* name, uint32_t choice, uint32_t options) {
    // Lowest byte first, with the last four bytes left zero: choice 0x01020304 becomes 04 03 02 01
    // 00 00 00 00.
    const uint8_t record[8] = {(uint8_t)choice, (uint8_t)(choice >> 8), (uint8_t)(choice >> 16), (uint8_t)(choice >> 24)};
    MsCliSend({0x8b, (uintptr_t)name, (uintptr_t)record, options & 7});
}
// MapLoad sends this after it has deleted the map file that would not load.
void MissionCliSendMapFailed() { MsCliSend({0x8c}); }
// Sent by MissionCliFeatRequest when the board in memory is missing or too old; the answer comes
// as 0x192 entries closed by 0x193.
void MissionCliSendFeatRequest(uint32_t feat, uint32_t kind) { MsCliSend({0x8d, feat, kind}); }
void IMissionCli::SendObserveGame(uint32_t gameKey) { MsCliSend({0x8e, gameKey}); }
void MissionCliSendObserveListRequest() { MsCliSend({0x8f}); }
// Answers a map move that succeeded, with the 16-byte id the network client holds.
void MissionCliSendMapAccepted(const uint8_t id[16]) { MsCliSend({0x90, (uintptr_t)id}); }
// ReadyCheck passes 0 for a language that is out of range or not available.
void MissionCliSendLanguages(uint32_t language, uint32_t secondLanguage) {
    MsCliSend({0x91, language, secondLanguage});
}
// Sends a mask of variable length, so the byte count travels with the pointer.
void MissionCliSendMissionMask(uint32_t bytes, const uint8_t* mask) {
    // Checked before anything is sent, because the layout has a fixed upper bound for this block.
    ASSERT_TEXT(bytes <= MS_CACHE_MASK_BYTES, "missionMaskBytes <= MISSION_MASK_BYTES");
    MsCliSend({0x92, bytes, (uintptr_t)mask});
}
void MissionCliSendManifestRequest(uint32_t mission) { MsCliSend({0x93, mission}); }
void MissionCliSendLanguage(uint32_t language) { MsCliSend({0x94, language}); }
void MissionCliSendSecondLanguage(uint32_t language) { MsCliSend({0x95, language}); }
// The three numbers narrow on the wire to 32, 16 and 8 bits, in that order.
void MissionCliSendTournRoundRequest(uint32_t tournament, uint32_t round, uint32_t value) {
    MsCliSend({0x96, tournament, round, value});
}
