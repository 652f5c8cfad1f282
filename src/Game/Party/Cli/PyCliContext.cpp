// The context of slot 19: its creation, the reset when the player leaves an instance and its
// destruction.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Prop.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Party/Cli/PartyCliInt.h"

PartyCliContext* PartyCliGetContext() {
    PartyCliContext* context = (PartyCliContext*)PropGetSlot(PROP_SLOT_PARTY);
    ASSERT_TEXT(context, "context");
    return context;
}

void PartyCliFreeParties(PartyCliContext* context) {
    delete context->building;
    context->building = nullptr;
    for (uint32_t i = 0; i < context->parties.Count(); ++i) delete context->parties[i];
    context->parties.Free();
    context->own = nullptr;
}

PartyCliContext* PartyCliCreate() { return new PartyCliContext; }

void PartyCliDestroy(PartyCliContext* context) {
    if (!context) return;
    PartyCliFreeParties(context);
    delete context;
}

void PartyCliReset() {
    PartyCliContext* context = PartyCliGetContext();
    PartyCliFreeParties(context);
    context->signalOrder.Free();
    context->flags = 0;
    context->partyState = 0;
    context->membershipLockRefCount = 0;
    context->contextFlags = 0;
}
