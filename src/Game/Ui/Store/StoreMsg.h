// The store's bus messages: the store frame, its pages, its cart and its file cache talk
// over the frame message bus (FrameBroadcastMsg, FrameSubscribeMsg) with these codes. The
// range is the store's own while it is open; character creation reuses it with other
// meanings, which is safe only because the game root never shows both at once.
#pragma once

#include <cstdint>

enum StoreMsg : uint32_t {
    STORE_MSG_ADD_TO_CART = 0x20000000,        // p1 entry
    STORE_MSG_CATEGORY_CHANGED = 0x20000001,   // p1 category
    STORE_MSG_CHECKOUT_COMPLETE = 0x20000002,  // p1 1 success, 0 failure
    STORE_MSG_RESET = 0x20000003,
    STORE_MSG_GET_CART = 0x20000004,     // p2 CShopCart** out
    STORE_MSG_GET_CATEGORY = 0x20000005,  // p2 uint32_t* out
    STORE_MSG_FILE_READY = 0x20000006,    // p1 archive file id
    STORE_MSG_ITEM_SHOW_DETAILS = 0x20000007,  // p1 entry
    STORE_MSG_REMOVE_TO_CART = 0x20000008,     // p1 entry, or STORE_CART_EMPTIED
    STORE_MSG_UPDATE_TO_CART = 0x20000009,     // p1 const StoreCartUpdate*
    STORE_MSG_SET_CATEGORY = 0x2000000A,       // p1 category
    STORE_MSG_SHOW_PROMOTION = 0x2000000B,
    STORE_MSG_ITEM_REPLACED = 0x2000000C,   // p1 const StoreItemReplaced*
    STORE_MSG_ITEMS_REPLACED = 0x2000000D,
};

// The p1 of STORE_MSG_REMOVE_TO_CART once the whole cart was emptied.
constexpr uint32_t STORE_CART_EMPTIED = 0xFFFFFFFF;

struct StoreCartUpdate {
    uint32_t entry;
    uint32_t quantity;
};

struct StoreItemReplaced {
    uint32_t oldEntry;
    uint32_t newEntry;
};

// A number carried in a message's p1 and read back.
inline void* StoreMsgParam(uint32_t value) { return reinterpret_cast<void*>(static_cast<uintptr_t>(value)); }
inline uint32_t StoreMsgValue(const void* p1) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p1)); }
