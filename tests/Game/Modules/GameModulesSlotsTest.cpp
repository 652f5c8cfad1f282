/*
 * Registers the modules' slots, creates an interactive context and destroys it, and reads from the
 * call log which functions ran and in what order. A destroy line names in parentheses the create
 * function whose object it was given, so the log also proves that each module gets its own context
 * back.
 */
#include "Game/Modules/GameModules.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Prop.h"
#include "support/CallLog.h"

namespace {

TEST(GameModules, ContextsAreCreatedInSlotOrderAndDestroyedInReverse) {
    GameModulesRegisterSlots();
    // Drops whatever registration logged, so the next comparison sees the creation alone.
    CallLogTake();
    PropContext* context = PropContextCreate(PROP_CONTEXT_INTERACTIVE);
    EXPECT_EQ(CallLogText(CallLogTake()),
              CallLogText({"AcctCliCreate", "CharCliCreate", "CiCliContextCreate", "GadgetCliCreate", "GuildCliCreate",
                           "ItemCliContextCreate", "MissionCliCreate", "PartyCliCreate", "TradeCliCreate"}));
    for (uint32_t slot : {PROP_SLOT_ACCOUNT, PROP_SLOT_CHARACTER, PROP_SLOT_CINEMATIC, PROP_SLOT_GADGET,
                          PROP_SLOT_GUILD, PROP_SLOT_ITEM, PROP_SLOT_MISSION, PROP_SLOT_PARTY, PROP_SLOT_TRADE})
        EXPECT_NE(context->slots[slot], nullptr) << slot;
    // The slots are read before this call because the context is gone after it.
    PropContextDestroy(context);
    EXPECT_EQ(CallLogText(CallLogTake()),
              CallLogText({"TradeCliDestroy(TradeCliCreate)", "PartyCliDestroy(PartyCliCreate)",
                           "MissionCliDestroy(MissionCliCreate)", "ItemCliContextDestroy(ItemCliContextCreate)",
                           "GuildCliDestroy(GuildCliCreate)", "GadgetCliDestroy(GadgetCliCreate)",
                           "CiCliContextFree(CiCliContextCreate)", "CharCliDestroy(CharCliCreate)",
                           "AcctCliDestroy(AcctCliCreate)"}));
}

}  // namespace
