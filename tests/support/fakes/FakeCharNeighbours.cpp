// Fakes of the character client's other neighbours (FakeCharNeighbours.h).
#include "support/fakes/FakeCharNeighbours.h"

#include <cstdio>
#include <cstring>

#include "Base/Rtl/Handle.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Sound/SndPlay.h"
#include "Game/Char/Cli/CharCliMission.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "support/fakes/FakeCallArgs.h"

using namespace IFakeCall;

FakeCharNeighbourKnobs g_fakeCharNeighbours;

namespace {

uint32_t s_sounds = 0;

// Closing its handle releases the last reference: the sound is closed then.
struct FakeSound : CRefObj {
    ~FakeSound() override { Call("SndClose", Arg(number)); }
    uint32_t number = 0;
};

uint32_t FakeSoundNumber(HSound sound) { return ((FakeSound*)HandleGet(HandleOf(sound), 0))->number; }

}  // namespace

MsgConn* GcSrvGetConn() { return g_fakeCharNeighbours.gameConn; }

uint32_t MissionCliGetPlayerId() { return g_fakeCharNeighbours.playerId; }

void FrameBroadcastMsg(uint32_t msgId, void* payload, void*) {
    if (g_fakeCharNeighbours.payloadWords && payload)
        memcpy(g_fakeCharNeighbours.payload, payload, g_fakeCharNeighbours.payloadWords * sizeof(uint32_t));
    char code[16];
    snprintf(code, sizeof(code), "%#x", msgId);
    Call("FrameBroadcastMsg", std::string(code));
}

HSound SndPlay3d(const char16_t*, uint32_t, const float position[3], float) {
    Call("SndPlay3d", Arg(position[0]), Arg(position[1]), Arg(position[2]));
    FakeSound* sound = new FakeSound;
    sound->number = ++s_sounds;
    return (HSound)HandleCreate(sound, "HSound", 0, nullptr, nullptr);
}

void SndStop(HSound sound, uint32_t fadeMs) { Call("SndStop", Arg(FakeSoundNumber(sound)), Arg(fadeMs)); }
