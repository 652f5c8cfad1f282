// Fakes of what the social clients (trade, comm, friends, guild, chat) drive: the game-server
// connection they send on (FakeSocialNeighbours.cpp), and UI broadcasts (FakeSocialNotes.cpp), which go to the call log as
// "Note(code,w0,w1,...)" with as many leading payload words as noteWords gives for the code
// (none when absent). onNote, when set, sees every broadcast while its payload is valid.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

struct MsgConn;

struct FakeSocialKnobs {
    MsgConn* gameConn = nullptr;           // what GcSrvGetConn answers
    std::map<uint32_t, int> noteWords;     // payload words logged per code
    std::function<void(uint32_t code, void* payload)> onNote;
};

extern FakeSocialKnobs g_fakeSocial;
