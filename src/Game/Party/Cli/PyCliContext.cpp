// The context of slot 19: its creation, the reset when the player leaves an instance and its
// destruction.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Prop.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Party/Cli/PartyCliInt.h"

// Asserts that the slot is filled, so callers use the result without a null check; calling this
// before the context is installed in its slot fails here.
PartyCliContext* PartyCliGetContext() {
    PartyCliContext* context = (PartyCliContext*)PropGetSlot(PROP_SLOT_PARTY);
    ASSERT_TEXT(context, "context");
    return context;
}

// The context owns the party under construction and the parties in the slots. The two are deleted
// separately, so a record must never be in both places.
void PartyCliFreeParties(PartyCliContext* context) {
    delete context->building;
    context->building = nullptr;
    for (uint32_t i = 0; i < context->parties.Count(); ++i) delete context->parties[i];
    context->parties.Free();
    // Only borrows a record deleted above, as the invitation lists do, so all three are emptied
    // with the records.
    context->own = nullptr;
    context->incoming.Free();
    context->outgoing.Free();
}

void PartyCliFreeBattles(PartyCliContext* context) {
    for (uint32_t i = 0; i < context->battles.Count(); ++i) delete context->battles[i];
    context->battles.Free();
}

void PartyCliFreeSearchEntries(PartyCliContext* context) {
    Array<PartyCliSearchParty*>& entries = context->search.entries;
    for (uint32_t i = 0; i < entries.Count(); ++i) delete entries[i];
    entries.Free();
}

PartyCliContext* PartyCliCreate() { return new PartyCliContext; }

// The arrays hold raw pointers, so the records are freed before the context. Null is accepted.
void PartyCliDestroy(PartyCliContext* context) {
    if (!context) return;
    PartyCliFreeParties(context);
    PartyCliFreeBattles(context);
    PartyCliFreeSearchEntries(context);
    delete context;
}

void PartyCliReset() {
    PartyCliContext* context = PartyCliGetContext();
    PartyCliFreeParties(context);
    PartyCliFreeBattles(context);
    // The own listing's id and its relations stay until the server names the listing again.
    PartyCliFreeSearchEntries(context);
    context->formationIds.Free();
    context->formationRows.Free();
    context->signalOrder.Free();
    // Drops pending requests, ready state and leadership together; `serverValue` is left alone.
    context->flags = 0;
    context->partyState = 0;
    context->membershipLockRefCount = 0;
    context->contextFlags = 0;
}
