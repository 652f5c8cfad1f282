#include "Game/Guild/Cli/GuildCli.h"

// Its members come with the client's state; until then the slot holds an empty context.
struct GuildCliContext {};

GuildCliContext* GuildCliCreate() { return new GuildCliContext; }

void GuildCliDestroy(GuildCliContext* context) { delete context; }
