// Guild emblems, cape shapes and designs (each clamps an id out of range to entry 0) and
// the prices of guild services. Read only; any thread.
#pragma once

#include <cstdint>

constexpr uint32_t GUILD_EMBLEMS = 174;
constexpr uint32_t GUILD_CAPE_SHAPES = 9;
constexpr uint32_t GUILD_CAPE_DESIGNS = 32;
constexpr uint32_t GUILD_SERVICES = 15;

struct ConstGuildCapeShape {
    uint32_t file;
    uint32_t styleFile;
};

const uint32_t* ConstGuildGetEmblemFileId(uint32_t emblem);
uint32_t ConstGuildGetEmblemCount();       // GUILD_EMBLEMS
uint32_t ConstGuildGetValidEmblemCount();  // the emblems a guild may choose: all but two
const ConstGuildCapeShape* ConstGuildGetCapeShape(uint32_t shape);
uint32_t ConstGuildGetCapeShapeCount();
const uint32_t* ConstGuildGetCapeDesign(uint32_t design);
uint32_t ConstGuildGetCapeDesignCount();
// A service's price in gold and a second value, always 0 ("service < GUILD_SERVICES").
void ConstGuildGetService(uint32_t service, uint32_t* price, uint32_t* second);
