#include "FuzzGameClients.h"

#include "Base/Rtl/Prop.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "Game/Comm/CommCli.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/GcTrans.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Trade/Cli/TradeCli.h"

void FuzzGameClientsReset() {
    MissionCliReset();
    CiCliReset();
    // A new character record: the client's reset keeps what describes the account and the
    // character (explored map, mission and challenge bits, titles, unlocks), which the next
    // input would find.
    CharCliDestroy((CharCliContext*)PropGetSlot(PROP_SLOT_CHARACTER));
    PropSetSlot(PROP_SLOT_CHARACTER, CharCliCreate());
    ItemCliReset();
    PartyCliReset();
    GuildCliReset();
    TradeCliReset();
    CommCliReset();
    GcTransDestroyAll();
    AcctCliDestroy((AcctCliContext*)PropGetSlot(PROP_SLOT_ACCOUNT));
    PropSetSlot(PROP_SLOT_ACCOUNT, AcctCliCreate());
}
