// The character protocol of the shared game modules: the formats of its 86 client messages and
// 203 server messages on the game-server channel, the receive stubs that reshape a server
// message's fields for the character client (CharMsgCli.h), and the senders. Game thread.
#pragma once

#include <cstdint>

struct AgentPoint;
struct GameMsgTable;

// The protocol's table, registered once on the game-server channel at start-up.
const GameMsgTable* CharMsgGetMsgTable();

constexpr uint32_t CHAR_MSG_ATTRIB_MAX_VALUES = 16;  // per list of 0x10; more are cut
constexpr uint32_t CHAR_MSG_MAX_KNOTS = 16;          // points of 0x2b
constexpr uint32_t CHAR_MSG_34_MAX_ITEMS = 4;        // more are cut
constexpr uint32_t CHAR_MSG_45_MAX_BYTES = 256;
constexpr uint32_t CHAR_MAX_TRANSACT_ITEM_COUNT = 16;  // per side of 0x4a, 0x4c, 0x4d
constexpr uint32_t CHAR_MSG_SKILL_BAR_SLOTS = 8;       // skills of 0x5d; more are cut

// Senders: each fills its message and sends it on the game-server connection at once, and
// does nothing while there is none. Numbers narrower than 32 bits go as their low bytes;
// a text goes with at most its field's units less one. A position sends x, y and plane.
// Counts past the fixed limits of 0x2b, 0x45, 0x4c and 0x4d are the caller's fault (fatal).
// Senders of messages whose fields go in order:
// clang-format off
void CharMsgSend0E(uint32_t v1, uint32_t v2, uint32_t v3);
void CharMsgSend0F(uint32_t v1, uint32_t v2, uint32_t v3);
void CharMsgSend11(uint32_t v1);
void CharMsgSend12(uint32_t v1);
void CharMsgSend13();
void CharMsgSend14(uint32_t v1, uint32_t v2);
void CharMsgSend15(uint32_t v1, uint32_t v2);
void CharMsgSend16(uint32_t v1, uint32_t v2);
void CharMsgSend17(uint32_t v1);
void CharMsgSend19(uint32_t v1, uint32_t v2);
void CharMsgSend1C(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4);
void CharMsgSend1D(uint32_t v1, uint32_t v2, uint32_t v3);
void CharMsgSend1E(uint32_t v1);
void CharMsgSend1F(uint32_t v1);
void CharMsgSend20(uint32_t v1);
void CharMsgSend21(uint32_t v1, uint32_t v2);
void CharMsgSend22(uint32_t v1, uint32_t v2);
void CharMsgSend23(uint32_t v1, uint32_t v2);
void CharMsgSend24(uint32_t v1, uint32_t v2);
void CharMsgSend25(uint32_t v1, uint32_t v2, uint32_t v3);
void CharMsgSend26(uint32_t v1, uint32_t v2);
void CharMsgSend27(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4);
void CharMsgSend28();
void CharMsgSend29(uint32_t v1);
void CharMsgSend2C(uint32_t v1, uint32_t v2);
void CharMsgSend2E();
void CharMsgSend2F(uint32_t v1);
void CharMsgSend30(uint32_t v1);
void CharMsgSend31(uint32_t v1, uint32_t v2);
void CharMsgSend32(uint32_t v1);
void CharMsgSend33(uint32_t v1);
void CharMsgSend35(uint32_t v1, uint32_t v2, uint32_t v3);
void CharMsgSend39(uint32_t v1, uint32_t v2);
void CharMsgSend3B(uint32_t v1);
void CharMsgSend3C(uint32_t v1);
void CharMsgSend3F(uint32_t v1, uint32_t v2);
void CharMsgSend41(uint32_t v1, uint32_t v2);
void CharMsgSend42(uint32_t v1);
void CharMsgSend43(uint32_t v1);
void CharMsgSend44(uint32_t v1);
void CharMsgSend46(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4);
void CharMsgSend49(uint32_t v1);
void CharMsgSend4B(uint32_t v1);
void CharMsgSend4F(uint32_t v1, uint32_t v2, uint32_t v3);
void CharMsgSend50(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4);
void CharMsgSend51(uint32_t v1, uint32_t v2);
void CharMsgSend52(uint32_t v1, uint32_t v2);
void CharMsgSend53(uint32_t v1);
void CharMsgSend55(uint32_t v1);
void CharMsgSend56(uint32_t v1, uint32_t v2);
void CharMsgSend57(uint32_t v1, uint32_t v2);
void CharMsgSend58(uint32_t v1);
void CharMsgSend59();
void CharMsgSend5A();
void CharMsgSend5B(uint32_t v1);
void CharMsgSend5C(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4);
void CharMsgSend5E(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4, uint32_t v5);
void CharMsgSend5F(uint32_t v1, uint32_t v2, uint32_t v3, uint32_t v4);
void CharMsgSend60(uint32_t v1, uint32_t v2);
void CharMsgSendC1(uint32_t v1, uint32_t v2);
// clang-format on

// Both lists with one count, at most CHAR_MSG_ATTRIB_MAX_VALUES values each.
void CharMsgSend10(uint32_t agent, uint32_t count, const uint32_t* listA, const uint32_t* listB);
void CharMsgSend1A(uint32_t agent, const AgentPoint& position);
void CharMsgSend1B(const AgentPoint& position);
// points: `count` pairs {x, y}, each packed into one u32 as (y << 16) | (x & 0xFFFF).
void CharMsgSend2B(uint32_t value, uint32_t count, const int32_t* points);
// The message carries the u32 value first and the byte value second.
void CharMsgSend34(uint32_t byteValue, uint32_t value, uint32_t count, const uint32_t* items);
void CharMsgSend36(uint32_t value, const char16_t* name, const char16_t* shortText);
void CharMsgSend38(uint32_t value, const uint32_t record[7]);
// The position, a second point {x, y} and a value.
void CharMsgSend3D(const AgentPoint& position, float x, float y, uint32_t value);
void CharMsgSend3E(const AgentPoint& position);
// The facing of a character turning: a target angle and a rate factor.
void CharMsgSend40(float angle, float rate);
void CharMsgSend45(uint32_t bytes, const void* data);
void CharMsgSend47(const AgentPoint& position);
void CharMsgSend48(const AgentPoint& position);
// The flag goes as 1 or 0.
void CharMsgSend4C(uint32_t byteValue, uint32_t flag, uint32_t giveValue, uint32_t giveCount, const uint32_t* giveItems,
                   uint32_t recvValue, uint32_t recvCount, const uint32_t* recvItems);
// An item exchange with a flag byte per item (the low byte of each flag; a side without
// flags sends 1 for each of its items). With neither flag list given it goes as 0x4a.
void CharMsgSend4D(uint32_t byteValue, uint32_t giveValue, uint32_t giveCount, const uint32_t* giveItems,
                   const uint32_t* giveFlags, uint32_t recvValue, uint32_t recvCount, const uint32_t* recvItems,
                   const uint32_t* recvFlags);
void CharMsgSend4E(uint32_t value, const char16_t* text);
void CharMsgSend5D(uint32_t agent, uint32_t count, const uint32_t* skills);
void CharMsgSendC0(const char16_t* text, uint32_t vote);
