/*
 * Ties each module's context to a property slot by registering a create and a destroy procedure
 * for it. A constant table pairs slots with procedures, and registration walks it once. No context
 * is created here; the procedures are only handed over.
 */
#include "Game/Modules/GameModules.h"

#include "Base/Rtl/Prop.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "Game/Gadget/Cli/GadgetCli.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Trade/Cli/TradeCli.h"

// Thin forwarders: a slot's entry takes and gives the module's own context type.

namespace {

struct MainSlot {
    uint32_t slot;
    PropCreateProc create;
    PropDestroyProc destroy;
};

// The module's functions are template arguments, so a mismatch between context type and procedures
// fails to compile.
template <typename T, T* (*Create)(), void (*Destroy)(T*)>
constexpr MainSlot MainSlotOf(uint32_t slot) {
    // The lambdas capture nothing, which lets them convert to plain function pointers. The cast
    // back to T* is right only for a pointer that the same row's create returned, so a slot's two
    // procedures must stay paired.
    return {slot, []() -> void* { return Create(); }, [](void* context) { Destroy((T*)context); }};
}

const MainSlot SLOTS[] = {
    MainSlotOf<AcctCliContext, AcctCliCreate, AcctCliDestroy>(PROP_SLOT_ACCOUNT),
    MainSlotOf<CharCliContext, CharCliCreate, CharCliDestroy>(PROP_SLOT_CHARACTER),
    MainSlotOf<CiCliContext, CiCliContextCreate, CiCliContextFree>(PROP_SLOT_CINEMATIC),
    MainSlotOf<GadgetCliContext, GadgetCliCreate, GadgetCliDestroy>(PROP_SLOT_GADGET),
    MainSlotOf<GuildCliContext, GuildCliCreate, GuildCliDestroy>(PROP_SLOT_GUILD),
    MainSlotOf<ItemCliContext, ItemCliContextCreate, ItemCliContextDestroy>(PROP_SLOT_ITEM),
    MainSlotOf<MissionCliContext, MissionCliCreate, MissionCliDestroy>(PROP_SLOT_MISSION),
    MainSlotOf<PartyCliContext, PartyCliCreate, PartyCliDestroy>(PROP_SLOT_PARTY),
    MainSlotOf<TradeCliContext, TradeCliCreate, TradeCliDestroy>(PROP_SLOT_TRADE),
};

}  // namespace

void GameModulesRegisterSlots() {
    for (const MainSlot& entry : SLOTS) {
        PropRegisterCreate(entry.slot, entry.create);
        PropRegisterDestroy(entry.slot, entry.destroy);
    }
}
