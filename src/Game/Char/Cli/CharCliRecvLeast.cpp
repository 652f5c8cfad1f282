// The least bodies of the character client's handlers that its later parts fill in: each
// accepts its message and changes nothing.
#include "Engine/Agent/AgApi.h"
#include "Game/Char/CharMsgCli.h"

// clang-format off
bool CharCliRecv35(uint32_t, float, float) { return true; }
bool CharCliRecv3E(uint32_t) { return true; }
bool CharCliRecv48(uint32_t, uint32_t) { return true; }
bool CharCliRecv5C(uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecv6D(uint32_t, const uint32_t*) { return true; }
bool CharCliRecv6E(uint32_t, const uint32_t*) { return true; }
bool CharCliRecv6F(uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecvA1(const AgentPoint*, uint32_t, uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecvA4(uint32_t, const AgentPoint*, float, uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecvA6(uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecvA7(uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecvA9(uint32_t, uint32_t) { return true; }
bool CharCliRecvAA(uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecvAC(uint32_t, uint32_t) { return true; }
bool CharCliRecvAD(uint32_t, uint32_t) { return true; }
bool CharCliRecvAE(uint32_t, uint32_t) { return true; }
bool CharCliRecvBE(uint32_t) { return true; }
// clang-format on
