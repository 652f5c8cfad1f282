#include "Game/Account/Cli/AcctCli.h"

// Its members come with the client's state; until then the slot holds an empty context.
struct AcctCliContext {};

AcctCliContext* AcctCliCreate() { return new AcctCliContext; }

void AcctCliDestroy(AcctCliContext* context) { delete context; }

// --- Least body until the account client's state lands: nothing is kept per connection yet.
void AcctCliReset() {}
