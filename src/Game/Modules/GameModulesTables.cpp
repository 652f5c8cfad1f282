#include "Game/Modules/GameModules.h"

#include "Engine/Agent/AgMsg.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Char/CharMsg.h"
#include "Game/Cinematic/CiMsg.h"
#include "Game/Comm/CommCli.h"
#include "Game/Gadget/Cli/GadgetCli.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Msg/GameMsg.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Trade/Cli/TradeCli.h"

void GameModulesRegisterTables() {
    const GameMsgTable* const tables[] = {
        TradeCliGetMsgTable(),   AcctCliGetMsgTable(),   CharMsgGetMsgTable(),  CiMsgGetMsgTable(),
        CommCliGetMsgTable(),    GadgetCliGetMsgTable(), GuildCliGetMsgTable(), ItemCliGetMsgTable(),
        MissionCliGetMsgTable(), PartyCliGetMsgTable(),
    };
    for (const GameMsgTable* table : tables) GameMsgRegister(table);
    // The agent protocol belongs to the agent engine, which registers it itself.
    AgMsgRegister();
}
