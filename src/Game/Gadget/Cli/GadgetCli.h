// The gadget client: the gadget kinds the server describes and the gadget agents, kept in slot
// 14 of the game's event context and fed by the gadget protocol (receive only). Game thread.
#pragma once

struct GadgetCliContext;
struct GameMsgTable;

// The context of slot 14: created when the game's event context is created (with it current)
// and freed when it is destroyed. Never null.
GadgetCliContext* GadgetCliCreate();
void GadgetCliDestroy(GadgetCliContext* context);

// The protocol's table, registered once on the game-server channel at start-up.
const GameMsgTable* GadgetCliGetMsgTable();
