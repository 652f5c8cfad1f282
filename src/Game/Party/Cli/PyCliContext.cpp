#include "Game/Party/Cli/PartyCli.h"

// Its members come with the client's state; until then the slot holds an empty context.
struct PartyCliContext {};

PartyCliContext* PartyCliCreate() { return new PartyCliContext; }

void PartyCliDestroy(PartyCliContext* context) { delete context; }

// --- Least body until the party client's state lands: no party is kept yet.
void PartyCliReset() {}
