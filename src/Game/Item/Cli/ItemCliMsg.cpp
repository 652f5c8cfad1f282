/*
 * Describes the wire layout of the item messages and ties each received one to its handler. A
 * layout is an array that starts with the message code and goes on with the field types in wire
 * order. SEND rows wrap a layout alone, RECV rows pair a layout with an ItemCliRecv function, and
 * one constant table joins both lists with their lengths. Handlers read fields by position, so a
 * layout here and the reads in its handler have to change together.
 */
#include "Game/Item/Cli/ItemCli.h"

#include "Game/Item/Cli/ItemCliRecv.h"
#include "Game/Msg/GameMsg.h"

// The item protocol: send 0x65-0x87 without 0x76, receive 0x135-0x16d without 0x14a.

namespace {

using namespace GameMsgCode;

// clang-format off
const uint32_t S_65[] = {0x65, U32};
const uint32_t S_66[] = {0x66, U32, U32, U8};
const uint32_t S_67[] = {0x67, U32, U8, U16, U8};
const uint32_t S_68[] = {0x68, U16};
const uint32_t S_69[] = {0x69, U32};
const uint32_t S_6A[] = {0x6a, U32, WORDS(4), VAR};
const uint32_t S_6B[] = {0x6b, U32, U8};
const uint32_t S_6C[] = {0x6c, U32, U32};
const uint32_t S_6D[] = {0x6d, U32, U32};
const uint32_t S_6E[] = {0x6e, U32, U32};
const uint32_t S_6F[] = {0x6f, U32, U32};
const uint32_t S_70[] = {0x70, U32};
// The types after ARRAY describe one entry, as in 0x15c below: up to six entries of a U8 and a
// U32.
const uint32_t S_71[] = {0x71, U8, ARRAY(6), U8, U32};
const uint32_t S_72[] = {0x72, U32, U16, U8};
const uint32_t S_73[] = {0x73, U16};
const uint32_t S_74[] = {0x74, U8, U8};
const uint32_t S_75[] = {0x75, U32, U32, U16, U8};
const uint32_t S_77[] = {0x77, U16, U32, U32};
// A layout of the code alone is a message without fields.
const uint32_t S_78[] = {0x78};
const uint32_t S_79[] = {0x79};
const uint32_t S_7A[] = {0x7a};
const uint32_t S_7B[] = {0x7b, U8};
const uint32_t S_7C[] = {0x7c, U32, U32};
const uint32_t S_7F[] = {0x7f, U8, U32};
const uint32_t S_80[] = {0x80, U16, U32};
const uint32_t S_81[] = {0x81};
const uint32_t S_82[] = {0x82};
const uint32_t S_83[] = {0x83, U8};
// 0x7d and 0x7e stand after 0x83 here and in SEND, so a row's position does not follow from its
// code.
const uint32_t S_7D[] = {0x7d, U32, U16, U8};
const uint32_t S_7E[] = {0x7e, U32};
const uint32_t S_84[] = {0x84, U8, U8};
// The request that 0x15c answers; both carry the inventory id as a U16.
const uint32_t S_85[] = {0x85, U16};
const uint32_t S_86[] = {0x86, U16, U16, HALVES(4), VAR, U8, U8, U8};
const uint32_t S_87[] = {0x87, U8, U8, U8};

// The third field is declared as 32 plain bits, but the handler reads it as a float number of
// seconds.
const uint32_t R_135[] = {0x135, U32, U16, U32};
const uint32_t R_136[] = {0x136, U32};
const uint32_t R_137[] = {0x137, U32, U32};
// The handler fetches the U8 page with U32() like the full-width id before it: narrow fields are
// widened by the time they are read. The string sizes count the terminator, so each STR(8) holds
// up to seven units.
const uint32_t R_138[] = {0x138, U32, U8, STR(8), STR(8), STR(8), STR(8)};
const uint32_t R_139[] = {0x139, U32, U32};
const uint32_t R_13A[] = {0x13a, U32, STR(32)};
const uint32_t R_13B[] = {0x13b, U32, U32};
const uint32_t R_13C[] = {0x13c, U8, U32};
const uint32_t R_13D[] = {0x13d, U32, U16, U8};
const uint32_t R_13E[] = {0x13e, U16, U32, U16, U8};
const uint32_t R_13F[] = {0x13f, U16, U8, U8, U16, U8, U32};
// 0x140, 0x141, 0x14f and 0x150 share this layout and one helper; the code alone decides which
// gold changes and whether the amount is added or subtracted.
const uint32_t R_140[] = {0x140, U16, U32};
const uint32_t R_141[] = {0x141, U16, U32};
const uint32_t R_142[] = {0x142, U16};
const uint32_t R_143[] = {0x143, U16, U16};
const uint32_t R_144[] = {0x144, U16, U8};
const uint32_t R_145[] = {0x145, U16};
const uint32_t R_146[] = {0x146, U16, U8, U16, U8, U32};
const uint32_t R_147[] = {0x147, U16, U8, U32, U32};
const uint32_t R_148[] = {0x148, U16, U8};
const uint32_t R_149[] = {0x149, U16, U16, U8};
const uint32_t R_14B[] = {0x14b, U16, U32, U16, U8};
const uint32_t R_14C[] = {0x14c, U16, U8, U8};
const uint32_t R_14D[] = {0x14d, U16, U32};
const uint32_t R_14E[] = {0x14e, U16, U16};
const uint32_t R_14F[] = {0x14f, U16, U32};
const uint32_t R_150[] = {0x150, U16, U32};
const uint32_t R_151[] = {0x151, U16, U32};
const uint32_t R_152[] = {0x152, U16, U32, U32};
const uint32_t R_153[] = {0x153, U16, U32, U16, U8};
const uint32_t R_154[] = {0x154, U32, U8, U8};
const uint32_t R_155[] = {0x155, U32, U32};
// The same as 0x155 without the value; the handler supplies 0.
const uint32_t R_156[] = {0x156, U32};
const uint32_t R_157[] = {0x157, U32, U32, U32, U32};
const uint32_t R_158[] = {0x158, U8, U8};
const uint32_t R_159[] = {0x159, U32, U16};
const uint32_t R_15A[] = {0x15a, U32, U8};
const uint32_t R_15B[] = {0x15b, U32, U32};
const uint32_t R_15D[] = {0x15d, U32, U32};
// Up to seven entries of seven fields each. The field count has to equal SPEC_ENTRY_WORDS in
// ItemCliPvp.cpp, which steps through the entries by that number.
const uint32_t R_15C[] = {0x15c, U16, ARRAY(7), U8, U16, U8, U16, U16, U16, U16};
// The item id, then the eight fields in the order ReadRecord takes them. 0x15f, 0x161 and 0x162
// begin the same way, so a change has to be made in all four.
const uint32_t R_15E[] = {0x15e, U32, U32, U8, U8, U16, U16, U8, U32, U32};
const uint32_t R_15F[] = {0x15f, U32, U32, U8, U8, U16, U16, U8, U32, U32};
// The item id, then the detail block that ItemDetailIn::Read takes: two numbers, a name and up to
// 64 codes. 0x161 and 0x162 carry the same block after the record fields.
const uint32_t R_160[] = {0x160, U32, U32, U32, STR(64), ARRAY(64), U32};
const uint32_t R_161[] = {0x161, U32, U32, U8, U8, U16, U16, U8, U32, U32, U32, U32, STR(64), ARRAY(64), U32};
const uint32_t R_162[] = {0x162, U32, U32, U8, U8, U16, U16, U8, U32, U32, U32, U32, STR(64), ARRAY(64), U32};
// 0x16a has the same layout, and both go through RecvValues, which reads up to three words after
// the two leading numbers.
const uint32_t R_163[] = {0x163, U16, U32, WORDS(3), VAR};
const uint32_t R_164[] = {0x164};
const uint32_t R_165[] = {0x165};
const uint32_t R_166[] = {0x166};
const uint32_t R_167[] = {0x167, U8};
const uint32_t R_168[] = {0x168, U16, U16};
const uint32_t R_169[] = {0x169, U8, U32};
const uint32_t R_16A[] = {0x16a, U16, U32, WORDS(3), VAR};
const uint32_t R_16B[] = {0x16b};
const uint32_t R_16C[] = {0x16c};
const uint32_t R_16D[] = {0x16d, U8};

// One row for each S_ layout, 34 in all: the 35 codes from 0x65 to 0x87 less 0x76. A new layout
// needs its row here as well.
const MsgSendDef SEND[] = {
    GAME_MSG_SEND(S_65),
    GAME_MSG_SEND(S_66),
    GAME_MSG_SEND(S_67),
    GAME_MSG_SEND(S_68),
    GAME_MSG_SEND(S_69),
    GAME_MSG_SEND(S_6A),
    GAME_MSG_SEND(S_6B),
    GAME_MSG_SEND(S_6C),
    GAME_MSG_SEND(S_6D),
    GAME_MSG_SEND(S_6E),
    GAME_MSG_SEND(S_6F),
    GAME_MSG_SEND(S_70),
    GAME_MSG_SEND(S_71),
    GAME_MSG_SEND(S_72),
    GAME_MSG_SEND(S_73),
    GAME_MSG_SEND(S_74),
    GAME_MSG_SEND(S_75),
    GAME_MSG_SEND(S_77),
    GAME_MSG_SEND(S_78),
    GAME_MSG_SEND(S_79),
    GAME_MSG_SEND(S_7A),
    GAME_MSG_SEND(S_7B),
    GAME_MSG_SEND(S_7C),
    GAME_MSG_SEND(S_7F),
    GAME_MSG_SEND(S_80),
    GAME_MSG_SEND(S_81),
    GAME_MSG_SEND(S_82),
    GAME_MSG_SEND(S_83),
    GAME_MSG_SEND(S_7D),
    GAME_MSG_SEND(S_7E),
    GAME_MSG_SEND(S_84),
    GAME_MSG_SEND(S_85),
    GAME_MSG_SEND(S_86),
    GAME_MSG_SEND(S_87),
};
// One row for each R_ layout, 56 in all. The handlers share one signature, so pairing a layout
// with the wrong handler is not a type error; keep the code in both names equal.
const MsgRecvDef RECV[] = {
    GAME_MSG_RECV(R_135, ItemCliRecv135),
    GAME_MSG_RECV(R_136, ItemCliRecv136),
    GAME_MSG_RECV(R_137, ItemCliRecv137),
    GAME_MSG_RECV(R_138, ItemCliRecv138),
    GAME_MSG_RECV(R_139, ItemCliRecv139),
    GAME_MSG_RECV(R_13A, ItemCliRecv13A),
    GAME_MSG_RECV(R_13B, ItemCliRecv13B),
    GAME_MSG_RECV(R_13C, ItemCliRecv13C),
    GAME_MSG_RECV(R_13D, ItemCliRecv13D),
    GAME_MSG_RECV(R_13E, ItemCliRecv13E),
    GAME_MSG_RECV(R_13F, ItemCliRecv13F),
    GAME_MSG_RECV(R_140, ItemCliRecv140),
    GAME_MSG_RECV(R_141, ItemCliRecv141),
    GAME_MSG_RECV(R_142, ItemCliRecv142),
    GAME_MSG_RECV(R_143, ItemCliRecv143),
    GAME_MSG_RECV(R_144, ItemCliRecv144),
    GAME_MSG_RECV(R_145, ItemCliRecv145),
    GAME_MSG_RECV(R_146, ItemCliRecv146),
    GAME_MSG_RECV(R_147, ItemCliRecv147),
    GAME_MSG_RECV(R_148, ItemCliRecv148),
    GAME_MSG_RECV(R_149, ItemCliRecv149),
    GAME_MSG_RECV(R_14B, ItemCliRecv14B),
    GAME_MSG_RECV(R_14C, ItemCliRecv14C),
    GAME_MSG_RECV(R_14D, ItemCliRecv14D),
    GAME_MSG_RECV(R_14E, ItemCliRecv14E),
    GAME_MSG_RECV(R_14F, ItemCliRecv14F),
    GAME_MSG_RECV(R_150, ItemCliRecv150),
    GAME_MSG_RECV(R_151, ItemCliRecv151),
    GAME_MSG_RECV(R_152, ItemCliRecv152),
    GAME_MSG_RECV(R_153, ItemCliRecv153),
    GAME_MSG_RECV(R_154, ItemCliRecv154),
    GAME_MSG_RECV(R_155, ItemCliRecv155),
    GAME_MSG_RECV(R_156, ItemCliRecv156),
    GAME_MSG_RECV(R_157, ItemCliRecv157),
    GAME_MSG_RECV(R_158, ItemCliRecv158),
    GAME_MSG_RECV(R_159, ItemCliRecv159),
    GAME_MSG_RECV(R_15A, ItemCliRecv15A),
    GAME_MSG_RECV(R_15B, ItemCliRecv15B),
    GAME_MSG_RECV(R_15D, ItemCliRecv15D),
    GAME_MSG_RECV(R_15C, ItemCliRecv15C),
    GAME_MSG_RECV(R_15E, ItemCliRecv15E),
    GAME_MSG_RECV(R_15F, ItemCliRecv15F),
    GAME_MSG_RECV(R_160, ItemCliRecv160),
    GAME_MSG_RECV(R_161, ItemCliRecv161),
    GAME_MSG_RECV(R_162, ItemCliRecv162),
    GAME_MSG_RECV(R_163, ItemCliRecv163),
    GAME_MSG_RECV(R_164, ItemCliRecv164),
    GAME_MSG_RECV(R_165, ItemCliRecv165),
    GAME_MSG_RECV(R_166, ItemCliRecv166),
    GAME_MSG_RECV(R_167, ItemCliRecv167),
    GAME_MSG_RECV(R_168, ItemCliRecv168),
    GAME_MSG_RECV(R_169, ItemCliRecv169),
    GAME_MSG_RECV(R_16A, ItemCliRecv16A),
    GAME_MSG_RECV(R_16B, ItemCliRecv16B),
    GAME_MSG_RECV(R_16C, ItemCliRecv16C),
    GAME_MSG_RECV(R_16D, ItemCliRecv16D),
};
// clang-format on

const GameMsgTable TABLE = {u"ItemCli", SEND, arrsize(SEND), RECV, arrsize(RECV)};

}  // namespace

// The table has static storage, so the pointer stays good for the whole run and the caller has
// nothing to free.
const GameMsgTable* ItemCliGetMsgTable() { return &TABLE; }
