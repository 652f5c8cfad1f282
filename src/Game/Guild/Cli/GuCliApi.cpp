#include "Game/Guild/Cli/GuildCli.h"

// Its members come with the client's state; until then the slot holds an empty context.
struct GuildCliContext {};

GuildCliContext* GuildCliCreate() { return new GuildCliContext; }

void GuildCliDestroy(GuildCliContext* context) { delete context; }

// --- Least bodies until the guild client's state lands: no guild is known, its value is 0.
void GuildCliReset() {}
void GuildCliClearOwnGuild() {}
uint32_t GuildCliGetMaxValue() { return 0; }
