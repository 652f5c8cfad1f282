// The item data record the item client keeps for every item (ItemCliGetData). It lives below
// the item client so that the character client, which sits below it and reads an equipped
// item's look, can name its fields.
#pragma once

#include <cstdint>

// Bits of ItemCliData::flags the views read.
constexpr uint32_t ITEM_FLAG_COMPOSITE = 0x4;          // the file id names a composite item
constexpr uint32_t ITEM_FLAG_NO_COMPACT_LABEL = 0x8;  // the label always shows in full
constexpr uint32_t ITEM_FLAG_NO_GLINT = 0x2000;        // no glint over it on the ground

// Valid until the item is freed or replaced.
struct ItemCliData {
    uint32_t fileId;  // archive file of the model, bit 31 cleared
    uint8_t type;     // below 46
    uint8_t material;
    uint16_t color;
    uint32_t value;  // in gold
    uint32_t flags;  // the server's item flags
    uint32_t kindValue;
};

// An item with the name form a caller asks for (the item client's name getters).
struct ItemCliNameRef {
    uint32_t itemId;
    uint32_t nameFlags;
    uint32_t quantity;  // 0: the item's own
};
