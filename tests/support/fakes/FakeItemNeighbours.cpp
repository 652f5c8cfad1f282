/*
 * Turns each UI broadcast into one call-log entry and hands out the game connection from the
 * knobs. The message code alone decides how the first argument is read: as a plain value, as a
 * pointer to a known number of words, or not at all.
 */
#include "support/fakes/FakeItemNeighbours.h"

#include <cstdio>
#include <map>

#include "Engine/Frame/Frame.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "support/fakes/FakeCallArgs.h"

using namespace IFakeCall;

FakeItemNeighbourKnobs g_fakeItemNeighbours;

namespace {

// The payload words of the item client's notifications; other codes carry none here.
uint32_t FakePayloadWords(uint32_t code) {
    // A count here makes FrameBroadcastMsg read that many 32-bit words through the argument, so it
    // must not exceed what the sender provides. An unlisted code counts as 0 and is logged without
    // its payload.
    static const std::map<uint32_t, uint32_t> WORDS = {
        {0x100000e3, 3}, {0x100000e4, 2}, {0x100000e5, 3}, {0x100000e6, 2}, {0x100000e7, 3}, {0x100000e9, 2},
        {0x100000ea, 2}, {0x100000eb, 2}, {0x100000ec, 2}, {0x100000ed, 2}, {0x100000ee, 4}, {0x100000ef, 4},
        {0x100000f0, 3}, {0x100000f1, 4}, {0x100000f2, 3}, {0x100000f3, 1}, {0x100000f4, 2}, {0x100000f5, 1},
        {0x100000f7, 1}, {0x100000f8, 1}, {0x100000f9, 1}, {0x100000fb, 1}, {0x100000fd, 5}, {0x10000101, 1},
        {0x10000103, 3}, {0x10000106, 1}, {0x10000107, 1}, {0x10000108, 5}, {0x10000109, 2}, {0x1000010c, 1},
        {0x100000fa, 1},
        // The account client's.
        {0x10000001, 3}, {0x100000a7, 1}, {0x100000a8, 1}, {0x100000a9, 1}, {0x100000be, 4}, {0x100000c3, 1},
    };
    auto found = WORDS.find(code);
    return found == WORDS.end() ? 0 : found->second;
}

// Notifications whose argument is the value itself (the account client's template ids and
// types): written "(code,=value)".
bool FakePlainArgument(uint32_t code) { return code >= 0x10000002 && code <= 0x10000005; }

}  // namespace

MsgConn* GcSrvGetConn() { return g_fakeItemNeighbours.gameConn; }

void FrameBroadcastMsg(uint32_t msgId, void* p1, void*) {
    char code[16];
    snprintf(code, sizeof(code), "%#x", msgId);
    uint32_t words = FakePayloadWords(msgId);
    // Tested before the word count because these codes carry a number in the pointer argument,
    // which must not be dereferenced.
    if (FakePlainArgument(msgId)) {
        Call("FrameBroadcastMsg", std::string(code), "=" + Arg((uint32_t)(uintptr_t)p1));
    } else if (words) {
        Call("FrameBroadcastMsg", std::string(code), Words((const uint32_t*)p1, words));
    } else {
        Call("FrameBroadcastMsg", std::string(code));
    }
}
