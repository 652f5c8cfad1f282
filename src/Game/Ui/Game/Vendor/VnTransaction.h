// The outcome of a vendor page's request: the character client posts the service offers and
// both results by kind; a page takes a result only for its own kind while its request is
// pending, and shows a failure's code as the text of an error box. Interactive thread only.
#pragma once

#include <cstdint>

// Service kinds: the offer record's word 0 and the tag of both results.
enum : uint32_t {
    CHAR_TRANSACTION_ACCOUNT_NAME = 0,
    CHAR_TRANSACTION_BUY = 1,
    CHAR_TRANSACTION_COLLECT = 2,
    CHAR_TRANSACTION_CRAFT = 3,
    CHAR_TRANSACTION_CUSTOMIZE = 4,
    CHAR_TRANSACTION_GUILD_ADD_SERVICE = 5,
    CHAR_TRANSACTION_GUILD_ADJUST_FACTION = 6,
    CHAR_TRANSACTION_GUILD_NO_PAGE = 7,
    CHAR_TRANSACTION_GUILD_REGISTER = 8,
    CHAR_TRANSACTION_GUILD_TABARD = 9,
    CHAR_TRANSACTION_LEARN_SKILL = 10,
    CHAR_TRANSACTION_SELL = 11,
    CHAR_TRANSACTION_TRADE_BUY = 12,
    CHAR_TRANSACTION_TRADE_SELL = 13,
    CHAR_TRANSACTION_UNLOCK_HERO = 14,
    CHAR_TRANSACTION_UNLOCK_ITEM = 15,
    CHAR_TRANSACTION_UNLOCK_SKILL = 16,
    CHAR_TRANSACTIONS = 17,
};

// What the vendor windows read of the character client's notifications (the client posts
// them under its own names): an offer of one service (p1 -> VnServiceRecord), a failure
// {kind, error code} and a success {kind}.
constexpr uint32_t UI_MSG_VENDOR_SERVICE = 0x100000b5;
constexpr uint32_t UI_MSG_VENDOR_TRANSACTION_FAILED = 0x100000b6;
constexpr uint32_t UI_MSG_VENDOR_TRANSACTION_DONE = 0x100000bb;
// The guild and item clients' notifications the guild pages follow: the player joined a
// guild, left it, the own guild's faction values changed; the carried gold changed.
constexpr uint32_t UI_MSG_VENDOR_GUILD_JOINED = 0x100000cb;
constexpr uint32_t UI_MSG_VENDOR_GUILD_LEFT = 0x100000cc;
constexpr uint32_t UI_MSG_VENDOR_GUILD_FACTION = 0x100000d4;
constexpr uint32_t UI_MSG_VENDOR_GOLD_CHANGED = 0x100000ec;

// The words every service record begins with; the words after them depend on the kind.
struct VnServiceRecord {
    uint32_t kind;
    uint32_t agent;  // the NPC that offers the service
    uint32_t value;
    uint32_t newInteraction;
};

// The error box's text id for a failure of a kind.
uint32_t VnGetTransactionErrorText(uint32_t kind, uint32_t code);

// Whether a result notification (p1 -> {kind, ...}) is the one a page waits for: its own kind
// while its request is pending. Clears pending when it is.
bool VnTakeResult(const void* payload, uint32_t kind, bool* pending);

// Replaces the page's error box (child code) with one showing the failure's text.
void VnShowTransactionError(uint32_t page, uint32_t childCode, const void* failurePayload);
