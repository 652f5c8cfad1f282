// The item client: items, bags and inventories, kept in slot 16 of the game's event context and
// fed by the item protocol. Game thread.
#pragma once

struct ItemCliContext;
struct GameMsgTable;

// The context of slot 16: created when the game's event context is created (with it current)
// and freed when it is destroyed. Never null.
ItemCliContext* ItemCliContextCreate();
void ItemCliContextDestroy(ItemCliContext* context);

// The protocol's table, registered once on the game-server channel at start-up.
const GameMsgTable* ItemCliGetMsgTable();

// Clears the item state of the context without freeing it; the mission client calls it when
// play ends.
void ItemCliReset();
// Sets the file notify flag (the mission client, on its account message 0x1ab); the reset
// clears it.
void ItemCliSetFileNotify();
