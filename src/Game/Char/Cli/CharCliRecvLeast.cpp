// The least bodies of the character client's handlers that its later parts fill in: each
// accepts its message and changes nothing.
#include "Engine/Agent/AgApi.h"
#include "Game/Char/CharMsgCli.h"

// clang-format off
bool CharCliRecv33(const char16_t*) { return true; }
bool CharCliRecv34(uint32_t, uint32_t) { return true; }
bool CharCliRecv35(uint32_t, float, float) { return true; }
bool CharCliRecv3D(const char16_t*, const char16_t*, uint32_t, uint32_t) { return true; }
bool CharCliRecv3E(uint32_t) { return true; }
bool CharCliRecv45(float, float) { return true; }
bool CharCliRecv46(float, float, uint32_t) { return true; }
bool CharCliRecv47(float, float, const AgentPoint*) { return true; }
bool CharCliRecv48(uint32_t, uint32_t) { return true; }
bool CharCliRecv49(uint32_t, const AgentPoint*, uint32_t, uint32_t, const char16_t*, const char16_t*, const char16_t*, uint32_t) { return true; }
bool CharCliRecv4A(uint32_t) { return true; }
bool CharCliRecv4B(uint32_t, const uint32_t*) { return true; }
bool CharCliRecv4C(uint32_t, const char16_t*, const char16_t*) { return true; }
bool CharCliRecv4D(uint32_t, const AgentPoint*, uint32_t) { return true; }
bool CharCliRecv4E(uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecv50(uint32_t, uint32_t, const char16_t*, const char16_t*, const char16_t*, uint32_t) { return true; }
bool CharCliRecv51(uint32_t, const AgentPoint*, uint32_t) { return true; }
bool CharCliRecv52(uint32_t) { return true; }
bool CharCliRecv53(uint32_t, const AgentPoint*, uint32_t) { return true; }
bool CharCliRecv54(uint32_t, const char16_t*) { return true; }
bool CharCliRecv5B(uint32_t) { return true; }
bool CharCliRecv5C(uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecv5D(const char16_t*) { return true; }
bool CharCliRecv5E(uint32_t, uint32_t) { return true; }
bool CharCliRecv5F(uint32_t, const char16_t*, uint32_t) { return true; }
bool CharCliRecv60(const char16_t*, const char16_t*, uint32_t) { return true; }
bool CharCliRecv61(uint32_t, uint32_t) { return true; }
bool CharCliRecv67(const AgentPoint*) { return true; }
bool CharCliRecv6A(uint32_t) { return true; }
bool CharCliRecv6B(uint32_t, uint32_t) { return true; }
bool CharCliRecv6C(uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecv6D(uint32_t, const uint32_t*) { return true; }
bool CharCliRecv6E(uint32_t, const uint32_t*) { return true; }
bool CharCliRecv6F(uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecv78(uint32_t, uint32_t, const uint32_t*) { return true; }
bool CharCliRecv7A(uint32_t, const char16_t*, const char16_t*, const char16_t*, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecv7B(uint32_t) { return true; }
bool CharCliRecv7E(const CharCliTextRecord*) { return true; }
bool CharCliRecv80(const char16_t*) { return true; }
bool CharCliRecv81(uint32_t) { return true; }
bool CharCliRecv82(uint32_t, uint32_t) { return true; }
bool CharCliRecv83(const uint32_t*) { return true; }
bool CharCliRecv84(uint32_t, const uint32_t*) { return true; }
bool CharCliRecv85(uint32_t) { return true; }
bool CharCliRecv86(uint32_t) { return true; }
bool CharCliRecv87(uint32_t, uint32_t, uint32_t, const uint32_t*, const uint32_t*, const uint32_t*) { return true; }
bool CharCliRecv88(uint32_t) { return true; }
bool CharCliRecv89(uint32_t, const uint32_t*, const float*) { return true; }
bool CharCliRecv8A(uint32_t, const uint32_t*) { return true; }
bool CharCliRecv8B(const uint32_t*, uint32_t) { return true; }
bool CharCliRecv8C(const uint32_t*) { return true; }
bool CharCliRecv8D(uint32_t, const AgentPoint*, uint32_t, uint32_t, uint32_t, const char16_t*) { return true; }
bool CharCliRecv8E(uint32_t) { return true; }
bool CharCliRecv8F(uint32_t, uint32_t) { return true; }
bool CharCliRecv90(uint32_t, uint32_t) { return true; }
bool CharCliRecv91(uint32_t, uint32_t, uint32_t, const int32_t*) { return true; }
bool CharCliRecv92(const int32_t*, uint32_t) { return true; }
bool CharCliRecv93(uint32_t, uint32_t) { return true; }
bool CharCliRecv94(uint32_t, const uint32_t*, uint32_t, const uint32_t*, uint32_t, const uint32_t*, uint32_t, const uint32_t*, uint32_t, const uint32_t*) { return true; }
bool CharCliRecv95(uint32_t, uint32_t) { return true; }
bool CharCliRecv96(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecv97(uint32_t, const char16_t*) { return true; }
bool CharCliRecv98(uint32_t, uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecv99(uint32_t, uint32_t) { return true; }
bool CharCliRecv9E(uint32_t, const char16_t*, const char16_t*, uint32_t) { return true; }
bool CharCliRecvA1(const AgentPoint*, uint32_t, uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecvA4(uint32_t, const AgentPoint*, float, uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecvA5(uint32_t, const char16_t*) { return true; }
bool CharCliRecvA6(uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecvA7(uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecvA9(uint32_t, uint32_t) { return true; }
bool CharCliRecvAA(uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecvAB() { return true; }
bool CharCliRecvAC(uint32_t, uint32_t) { return true; }
bool CharCliRecvAD(uint32_t, uint32_t) { return true; }
bool CharCliRecvAE(uint32_t, uint32_t) { return true; }
bool CharCliRecvB5(uint32_t, const uint8_t*) { return true; }
bool CharCliRecvB8() { return true; }
bool CharCliRecvB9(const char16_t*, uint32_t) { return true; }
bool CharCliRecvBA() { return true; }
bool CharCliRecvBB(uint32_t, uint32_t, const char16_t*) { return true; }
bool CharCliRecvBC(uint32_t) { return true; }
bool CharCliRecvBD(uint32_t, const char16_t*) { return true; }
bool CharCliRecvBE(uint32_t) { return true; }
bool CharCliRecvBF(uint32_t, const uint32_t*) { return true; }
bool CharCliRecvC0(uint32_t, const char16_t*, uint32_t, const char16_t*, uint32_t) { return true; }
bool CharCliRecvC1(uint32_t, uint32_t) { return true; }
bool CharCliRecvC2(uint32_t, uint32_t) { return true; }
bool CharCliRecvC3(uint32_t, uint32_t) { return true; }
bool CharCliRecvC4(uint32_t) { return true; }
bool CharCliRecvC5(uint32_t, const char16_t*) { return true; }
bool CharCliRecvC6(uint32_t, uint32_t) { return true; }
bool CharCliRecvC7(uint32_t, uint32_t, uint32_t, const uint32_t*) { return true; }
bool CharCliRecvC8(uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecvC9(uint32_t, uint32_t) { return true; }
bool CharCliRecvCA(uint32_t, float) { return true; }
bool CharCliRecvCB(uint32_t) { return true; }
bool CharCliRecvCC(uint32_t) { return true; }
bool CharCliRecvCD(uint32_t, uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecvCE(uint32_t, uint32_t) { return true; }
bool CharCliRecvD4() { return true; }
bool CharCliRecvD5() { return true; }
bool CharCliRecvD8(uint32_t, const uint32_t*) { return true; }
bool CharCliRecvDF(uint32_t, uint32_t) { return true; }
bool CharCliRecvE0(bool, uint32_t, const uint32_t*) { return true; }
bool CharCliRecvE1(uint32_t) { return true; }
bool CharCliRecvE9(const uint32_t*) { return true; }
bool CharCliRecvEE(uint32_t, uint32_t) { return true; }
bool CharCliRecvEF(uint32_t, uint32_t) { return true; }
bool CharCliRecvF3(uint32_t, const uint32_t*, const char16_t*) { return true; }
bool CharCliRecvF5(uint32_t, uint32_t) { return true; }
bool CharCliRecvF6(uint32_t, const uint32_t*, const char16_t*, const char16_t*) { return true; }
bool CharCliRecvF7(uint32_t, uint32_t) { return true; }
bool CharCliRecvFA(uint32_t, const uint32_t*) { return true; }
bool CharCliRecvFB(uint32_t, uint32_t, uint32_t) { return true; }
bool CharCliRecvFC(uint32_t, uint32_t) { return true; }
bool CharCliRecvFD(const char16_t*, uint32_t) { return true; }
// clang-format on
