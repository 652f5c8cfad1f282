// Guild emblems, capes and service prices. The emblem and cape accessors take any id: one
// out of range is the first entry, as the guild windows expect of unknown ids.
#include "Game/Const/ConstGuild.h"

#include "Game/Const/ConstInternal.h"

using namespace IConst;

namespace {

// The last two emblems are not offered to guilds.
constexpr uint32_t GUILD_EMBLEMS_RESERVED = 2;

}  // namespace

const uint32_t* ConstGuildGetEmblemFileId(uint32_t emblem) {
    return &s_guildEmblem[emblem < GUILD_EMBLEMS ? emblem : 0];
}

uint32_t ConstGuildGetEmblemCount() { return GUILD_EMBLEMS; }
uint32_t ConstGuildGetValidEmblemCount() { return ConstGuildGetEmblemCount() - GUILD_EMBLEMS_RESERVED; }

const ConstGuildCapeShape* ConstGuildGetCapeShape(uint32_t shape) {
    return &s_guildCapeShape[shape < GUILD_CAPE_SHAPES ? shape : 0];
}

uint32_t ConstGuildGetCapeShapeCount() { return GUILD_CAPE_SHAPES; }

const uint32_t* ConstGuildGetCapeDesign(uint32_t design) {
    return &s_guildCapeDesign[design < GUILD_CAPE_DESIGNS ? design : 0];
}

uint32_t ConstGuildGetCapeDesignCount() { return GUILD_CAPE_DESIGNS; }

void ConstGuildGetService(uint32_t service, uint32_t* price, uint32_t* second) {
    ASSERT(service < GUILD_SERVICES);
    *price = s_guildServicePrice[service];
    *second = 0;
}
