// Fakes of what the character client drives besides the agent world (FakeAgentWorld.h): UI
// broadcasts, placed sounds and the game-server connection the senders use. Broadcasts and
// sound calls go to the call log ("FrameBroadcastMsg(code)", "SndPlay3d(x,y,z)",
// "SndStop(n,fade)", "SndClose(n)", sounds numbered from 1 in the order they were played).
#pragma once

struct MsgConn;

struct FakeCharNeighbourKnobs {
    MsgConn* gameConn = nullptr;  // what GcSrvGetConn answers
};

extern FakeCharNeighbourKnobs g_fakeCharNeighbours;
