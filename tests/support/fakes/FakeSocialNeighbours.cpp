// Fakes of the social clients' neighbours (FakeSocialNeighbours.h): the game-server
// connection. The UI broadcasts are FakeSocialNotes.cpp, which binaries on the real frame
// system leave out.
#include "support/fakes/FakeSocialNeighbours.h"

#include "Game/Net/Cli/NetGameClient.h"

FakeSocialKnobs g_fakeSocial;

MsgConn* GcSrvGetConn() { return g_fakeSocial.gameConn; }
