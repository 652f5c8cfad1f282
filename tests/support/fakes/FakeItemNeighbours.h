// Fakes of what the item client drives besides the agent world (FakeAgentWorld.h), the agent
// views (FakeAgentView.cpp) and the composite models (FakeComposite.cpp): UI broadcasts with
// their payload words and the game-server connection the senders use (the download requests
// are FakeDownload.h's). Broadcasts go to the call log: "FrameBroadcastMsg(0x100000ee,[1 2 0
// 3])", the payload as many words as the item or account client's notification carries.
#pragma once

struct MsgConn;

struct FakeItemNeighbourKnobs {
    MsgConn* gameConn = nullptr;  // what GcSrvGetConn answers
};

extern FakeItemNeighbourKnobs g_fakeItemNeighbours;
