// Fakes of the game modules' context entries: each create records "<name>" in the call log
// and returns an object of its own; each destroy records "<name>(<created name>)" with the
// name its object was made by, so a test sees both the order and the pairing.
#include <string>

#include "Game/Account/Cli/AcctCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "Game/Gadget/Cli/GadgetCli.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Trade/Cli/TradeCli.h"
#include "support/CallLog.h"

namespace {

struct FakeContext {
    std::string creator;
};

FakeContext* FakeCreate(const char* name) {
    CallLogAdd(name);
    return new FakeContext{name};
}

void FakeDestroy(const char* name, void* context) {
    FakeContext* fake = (FakeContext*)context;
    CallLogAdd(std::string(name) + "(" + fake->creator + ")");
    delete fake;
}

}  // namespace

#define FAKE_GAME_CLIENT(Type, Create, Destroy)           \
    struct Type : FakeContext {};                         \
    Type* Create() { return (Type*)FakeCreate(#Create); } \
    void Destroy(Type* context) { FakeDestroy(#Destroy, context); }

FAKE_GAME_CLIENT(AcctCliContext, AcctCliCreate, AcctCliDestroy)
FAKE_GAME_CLIENT(CharCliContext, CharCliCreate, CharCliDestroy)
FAKE_GAME_CLIENT(CiCliContext, CiCliContextCreate, CiCliContextFree)
FAKE_GAME_CLIENT(GadgetCliContext, GadgetCliCreate, GadgetCliDestroy)
FAKE_GAME_CLIENT(GuildCliContext, GuildCliCreate, GuildCliDestroy)
FAKE_GAME_CLIENT(ItemCliContext, ItemCliContextCreate, ItemCliContextDestroy)
FAKE_GAME_CLIENT(MissionCliContext, MissionCliCreate, MissionCliDestroy)
FAKE_GAME_CLIENT(PartyCliContext, PartyCliCreate, PartyCliDestroy)
FAKE_GAME_CLIENT(TradeCliContext, TradeCliCreate, TradeCliDestroy)
