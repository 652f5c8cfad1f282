// Guild transactions: every change the player asks of the guild is numbered, remembered with
// its type and the name it concerns, and handed to the guild client; when the client reports
// the result the player reads it in the chat (success) or in an error box (failure). Pages
// that wait for a result keep the id they started and compare it with the reported one.
// The manager exists exactly while the guild window does. Game thread only.
#pragma once

#include <cstdint>

enum GuildTransactionType : uint32_t {
    TRANSACTION_NONE = 0,
    TRANSACTION_MEMBER_DEMOTE = 1,           // member name
    TRANSACTION_MEMBER_MAKE_LEADER = 2,      // member name
    TRANSACTION_GUILD_LEAVE_LAST = 3,        // no operand
    TRANSACTION_ALLIANCE_INVITE_ACCEPT = 4,  // invitation index
    TRANSACTION_MEMBER_INVITE_ACCEPT = 5,    // invitation index
    TRANSACTION_ALLIANCE_INVITE = 6,         // guild name
    TRANSACTION_ALLIANCE_INVITE_DECLINE = 7, // invitation index
    TRANSACTION_MEMBER_INVITE_DECLINE = 8,   // invitation index
    TRANSACTION_GUEST_INVITE = 9,            // character name
    TRANSACTION_MEMBER_INVITE = 10,          // character name
    TRANSACTION_GUEST_REMOVE = 11,           // member name
    TRANSACTION_ALLIANCE_KICK = 12,          // guild id
    TRANSACTION_MEMBER_KICK = 13,            // member name
    TRANSACTION_ALLIANCE_LEAVE = 14,         // no operand
    TRANSACTION_GUILD_LEAVE = 15,            // no operand
    TRANSACTION_MEMBER_PROMOTE = 16,         // member name
    TRANSACTION_ALLIANCE_INVITE_CANCEL = 17, // guild name
    TRANSACTION_MEMBER_INVITE_CANCEL = 18,   // member name
    TRANSACTIONS
};

constexpr uint32_t GUILD_TRANSACTION_TEXT_CHARS = 32;  // with the terminator
constexpr uint32_t GUILD_MSG_TRANSACTION_RESULT = 0x100000DF;

struct GuildTransaction {
    uint32_t type;
    uint32_t transactionId;
    char16_t text[GUILD_TRANSACTION_TEXT_CHARS];  // the name shown in the results; may be empty
};

// The payload of GUILD_MSG_TRANSACTION_RESULT; code 0 is success.
struct GuildTransactionResult {
    uint32_t transactionId;
    uint32_t code;
};

// The guild window creates the manager with itself and destroys it with itself; records whose
// result never came go with it, and a result arriving later is not reported.
void GuildTransactionMgrCreate();
void GuildTransactionMgrDestroy();  // no manager: nothing

// Starts a transaction of `type` (fatal outside 1..TRANSACTIONS-1): operand is the name
// (const char16_t*), the invitation index or the guild id the type takes, 0 for the types
// that take none; text (null: none) is the name the result messages show, cut to 31
// characters. Returns the transaction id, or 0 when the result came before the call returned
// (the guild client refuses a rank that may not ask at once).
uint32_t GuildTransactionBegin(uint32_t type, uintptr_t operand, const char16_t* text);
// The result the guild client posted: told to the player and the record dropped; an id
// without a record (or no manager) is ignored.
void GuildTransactionMgrOnResult(const GuildTransactionResult* result);
// The error box of a failed transaction, under the root.
void GuildTransactionReportError(const GuildTransaction* record, uint32_t code);
