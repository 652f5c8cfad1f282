#include "Game/Gadget/Cli/GadgetCli.h"

// Its members come with the client's state; until then the slot holds an empty context.
struct GadgetCliContext {};

GadgetCliContext* GadgetCliCreate() { return new GadgetCliContext; }

void GadgetCliDestroy(GadgetCliContext* context) { delete context; }
