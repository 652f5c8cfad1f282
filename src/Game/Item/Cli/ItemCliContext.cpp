#include "Game/Item/Cli/ItemCli.h"

// Its members come with the client's state; until then the slot holds an empty context.
struct ItemCliContext {};

ItemCliContext* ItemCliContextCreate() { return new ItemCliContext; }

void ItemCliContextDestroy(ItemCliContext* context) { delete context; }

// --- Least bodies until the item client's state lands: nothing to clear, no flag to keep.
void ItemCliReset() {}
void ItemCliSetFileNotify() {}
