/*
 * Gathers the game modules' message tables into one list and registers them on the game-server
 * channel, followed by the agent engine's. The list can also be read without registering anything.
 */
#include "Game/Modules/GameModules.h"

#include "Base/Rtl/Err.h"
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

const GameMsgTable* const* GameModulesGetTables(uint32_t* count) {
    // Filled on the first call and kept for the process, so callers may hold the returned pointer
    // but must not free it.
    static const GameMsgTable* const s_tables[] = {
        TradeCliGetMsgTable(),   AcctCliGetMsgTable(),   CharMsgGetMsgTable(),  CiMsgGetMsgTable(),
        CommCliGetMsgTable(),    GadgetCliGetMsgTable(), GuildCliGetMsgTable(), ItemCliGetMsgTable(),
        MissionCliGetMsgTable(), PartyCliGetMsgTable(),
    };
    *count = arrsize(s_tables);
    return s_tables;
}

// Must run only once, since a message id registered twice in one direction is fatal.
void GameModulesRegisterTables() {
    uint32_t count;
    const GameMsgTable* const* tables = GameModulesGetTables(&count);
    for (uint32_t i = 0; i < count; ++i) GameMsgRegister(tables[i]);
    // The agent protocol belongs to the agent engine, which registers it itself.
    AgMsgRegister();
}
