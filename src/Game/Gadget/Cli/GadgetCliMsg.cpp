/*
 * Decodes the gadget messages the server sends and turns each into a call on the gadget client or
 * a broadcast to the interface. One handler serves all of them: it switches on the code at the
 * start of the record and reads the fields in the order the R_ descriptions below declare. The
 * handler and those descriptions must therefore change together. The only state kept between
 * messages is the pending text, which 0x10b extends and 0x10c hands over and frees.
 */
#include "Game/Gadget/Cli/GadgetCli.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Game/Gadget/Cli/GadgetCliText.h"
#include "Game/Msg/GameMsg.h"
#include "Game/Msg/GameMsgReader.h"

// The gadget protocol: receive 0x107-0x115, nothing sent. Each stub reads its message's fields
// and hands them to the gadget client; 0x10b and 0x10c assemble a long text from pieces.

namespace {

using namespace GameMsgCode;

// These sizes match STR(32) and STR(122) in the descriptions below; change both sides together.
constexpr uint32_t GADGET_NAME_UNITS = 32;
constexpr uint32_t GADGET_TEXT_UNITS = 122;

// The text 0x10b pieces together for the next 0x10c; it outlives maps and connections.
Array<char16_t> s_pendingText{64};

// Returns false only where the gadget client refuses a message, which can happen for 0x10e and
// 0x114.
bool GadgetCliRecv(const void* record, void*) {
    CGameMsgReader in(record);
    uint32_t id = ByteLoadLe32(record);
    switch (id) {
        case 0x107: {
            // Fields go into locals first because C++ leaves the order of evaluating call
            // arguments open. Several in.U32() calls in one argument list could swap fields, so in
            // the cases below at most the last field is read inside the call.
            uint32_t kind = in.U32();
            uint32_t valueA = in.U32();
            uint32_t flags = in.U32();
            uint32_t valueC = in.U32();
            char16_t name[GADGET_NAME_UNITS];
            in.Str(name, GADGET_NAME_UNITS);
            GadgetCliSetKind(kind, valueA, flags, valueC, name);
            return true;
        }
        case 0x108: GadgetCliHideKind(in.U32()); return true;
        case 0x109:
        case 0x10a: {
            uint32_t value = in.U32();
            char16_t text[GADGET_TEXT_UNITS];
            in.Str(text, GADGET_TEXT_UNITS);
            // Both messages begin with a value and a text; 0x10a has two more numbers and is
            // broadcast from here directly.
            if (id == 0x109) {
                GadgetCliNotifyText(value, text);
                return true;
            }
            // The character client's notice of a gadget.
            uint32_t a = in.U32();
            // A braced list is evaluated left to right, and the text is a local buffer, so a
            // listener that keeps it must copy it.
            GadgetCliCharNote payload = {value, text, a, in.U32()};
            FrameBroadcastMsg(0x100000a3, &payload, nullptr);
            return true;
        }
        case 0x10b: {
            char16_t piece[GADGET_TEXT_UNITS];
            in.Str(piece, GADGET_TEXT_UNITS);
            // Pieces join in order of arrival; one that would pass GADGET_TEXT_MAX_UNITS is
            // dropped while the earlier text stays.
            GadgetCliTextAppend(&s_pendingText, piece);
            return true;
        }
        case 0x10c: {
            uint32_t value = in.U32();
            // With no piece received, the note carries a null text.
            GadgetCliNotifyValue(value, s_pendingText.Count() ? s_pendingText.Ptr() : nullptr);
            // Only after the notification, which points into this buffer. Freeing it also makes
            // the next 0x10b start a new text.
            s_pendingText.Free();
            return true;
        }
        case 0x10d: GadgetCliStopAgent(in.U32()); return true;
        case 0x10e: {
            uint32_t prop = in.U32();
            uint32_t key = in.U32();
            // False when the key is past the animation table.
            return GadgetCliPropAnimate(prop, key, in.U32());
        }
        case 0x10f: {
            uint32_t prop = in.U32();
            GadgetCliPropTint(prop, in.U32());
            return true;
        }
        case 0x110: {
            uint32_t prop = in.U32();
            GadgetCliPropTeamTexture(prop, in.U32());
            return true;
        }
        case 0x111: {
            uint32_t prop = in.U32();
            uint32_t set = in.U32();
            // The mask picks the bits to change and set gives their values: with set 0x1 and mask
            // 0x3, plane 0 is switched off and plane 1 on, and other planes stay as they are.
            GadgetCliPropBits(prop, set, in.U32());
            return true;
        }
        case 0x112: {
            uint32_t agent = in.U32();
            GadgetCliSetAgentValue(agent, in.U32());
            return true;
        }
        case 0x113: {
            uint32_t agent = in.U32();
            char16_t name[GADGET_NAME_UNITS];
            in.Str(name, GADGET_NAME_UNITS);
            GadgetCliSetAgentName(agent, name);
            return true;
        }
        case 0x114: {
            uint32_t agent = in.U32();
            // False when the game does not know the team token.
            return GadgetCliSetAgentTeam(agent, in.U32());
        }
        // This can stand for 0x115 because RECV lists no other code without a case. A message
        // added there without its own case would be handled as an agent state.
        default: {  // 0x115
            uint32_t agent = in.U32();
            GadgetCliSetAgentState(agent, in.U32());
            return true;
        }
    }
}

// clang-format off
const uint32_t R_107[] = {0x107, ID, U32, U32, U8, STR(32)};
const uint32_t R_108[] = {0x108, ID};
const uint32_t R_109[] = {0x109, U32, STR(122)};
// In handler order: the value, the text, then the note's a and b.
const uint32_t R_10A[] = {0x10a, U8, STR(122), U32, U16};
const uint32_t R_10B[] = {0x10b, STR(122)};
const uint32_t R_10C[] = {0x10c, U32};
const uint32_t R_10D[] = {0x10d, U32};
// The key is a byte and can reach 255, well past GADGET_KEYS, so GadgetCliPropAnimate checks it
// before indexing.
const uint32_t R_10E[] = {0x10e, U16, U8, U32};
const uint32_t R_10F[] = {0x10f, U16, U8};
const uint32_t R_110[] = {0x110, U16, U32};
const uint32_t R_111[] = {0x111, U16, U32, U32};
const uint32_t R_112[] = {0x112, U32, U8};
const uint32_t R_113[] = {0x113, U32, STR(32)};
const uint32_t R_114[] = {0x114, U32, U32};
const uint32_t R_115[] = {0x115, U32, U32};

// A description takes effect only through its entry here, so a new message needs the description,
// this entry and a case in the handler.
const MsgRecvDef RECV[] = {
    GAME_MSG_RECV(R_107, GadgetCliRecv),
    GAME_MSG_RECV(R_108, GadgetCliRecv),
    GAME_MSG_RECV(R_109, GadgetCliRecv),
    GAME_MSG_RECV(R_10A, GadgetCliRecv),
    GAME_MSG_RECV(R_10B, GadgetCliRecv),
    GAME_MSG_RECV(R_10C, GadgetCliRecv),
    GAME_MSG_RECV(R_10D, GadgetCliRecv),
    GAME_MSG_RECV(R_10E, GadgetCliRecv),
    GAME_MSG_RECV(R_10F, GadgetCliRecv),
    GAME_MSG_RECV(R_110, GadgetCliRecv),
    GAME_MSG_RECV(R_111, GadgetCliRecv),
    GAME_MSG_RECV(R_112, GadgetCliRecv),
    GAME_MSG_RECV(R_113, GadgetCliRecv),
    GAME_MSG_RECV(R_114, GadgetCliRecv),
    GAME_MSG_RECV(R_115, GadgetCliRecv),
};
// clang-format on

const GameMsgTable TABLE = {u"GadgetCli", nullptr, 0, RECV, arrsize(RECV)};

}  // namespace

// The table is static, so the pointer stays valid for the whole run.
const GameMsgTable* GadgetCliGetMsgTable() { return &TABLE; }
