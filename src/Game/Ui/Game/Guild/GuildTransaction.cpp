/*
 * Carries each guild request from the page that asks for it to the message that reports its
 * outcome. Beginning a transaction stores a numbered record and then calls the guild client with
 * that number; the result comes back with the same number, which finds and removes the record and
 * picks a chat line or an error box. All of it shares one manager, which must be created before
 * the first request. Because a result can arrive while the request is still being made, records
 * are stored before the call and looked up afresh after it.
 */
#include "Game/Ui/Game/Guild/GuildTransaction.h"

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Str.h"
#include "Engine/Text/Text.h"
#include "Game/Comm/CommCli.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiError.h"

namespace {

constexpr uint32_t GUILD_CHAT_CHANNEL = 10;
constexpr uint32_t GUILD_JOINED_SOUND = 134892;  // a member invitation accepted
constexpr uint32_t GUILD_ERROR_BOX = 9;          // the root's child that shows a failed request
constexpr uint32_t TEXT_NONE = 100298;
constexpr uint32_t TEXT_RESULT_BUSY = 71292;      // result 11, whatever the request
constexpr uint32_t TEXT_RESULT_GENERIC = 617;     // {type's name, name, code}
constexpr uint32_t RESULT_BUSY = 11;
constexpr uint32_t ANY_CODE = 0xFFFFFFFF;
constexpr uint32_t RECORD_CHUNK = 3;

// The guild client's invitation kinds.
constexpr uint32_t INVITE_ALLIANCE = 0, INVITE_GUEST = 1, INVITE_MEMBER = 2;

struct Manager {
    // Starts at 1 because GuildTransactionBegin returns 0 for a transaction that is already over.
    uint32_t nextId = 1;
    Array<GuildTransaction> records{RECORD_CHUNK};
};

Manager* s_transactionMgr = nullptr;

// By type: the text that names it, and the chat text of its success.
constexpr uint32_t NAME_TEXTS[TRANSACTIONS] = {TEXT_NONE, 595, 596, 605, 593, 592, 599, 594, 607, 598,
                                               600,       602, 603, 604, 610, 624, 606, 27532, 27533};
constexpr uint32_t SUCCESS_TEXTS[TRANSACTIONS] = {0,    1836, 1837, 27934, 1846,  1845,  27935, 27932, 27933, 1840,
                                                  1841, 1847, 1848, 1849,  27936, 27937, 1851,  27938, 27939};

struct ErrorText {
    uint32_t type;
    // The value is a marker in the table, not a code to match: such a row serves as the type's
    // fallback.
    uint32_t code;  // ANY_CODE: every code the type's other rows lack
    uint32_t text;
};
// clang-format off
constexpr ErrorText ERROR_TEXTS[] = {
    {1, 25, 619}, {1, 26, 620}, {1, 29, 621},
    {2, 25, 622}, {2, 26, 623},
    {3, 10, 1852}, {3, 19, 643}, {3, ANY_CODE, 641},
    {4, 3, 34372}, {4, 17, 642}, {7, 3, 34372}, {7, 17, 642},
    {5, 17, 1835}, {8, 17, 1835},
    {6, 3, 1842}, {6, 4, 32230}, {6, 5, 1843}, {6, 6, 32926}, {6, 7, 28236}, {6, 13, 28234}, {6, 15, 28235},
    {6, 22, 31698}, {6, 23, 28237}, {6, 25, 632},
    {9, 12, 629}, {9, 14, 625}, {9, 15, 626}, {9, 16, 628}, {9, 18, 627}, {9, 21, 630}, {9, 23, 631}, {9, 25, 632},
    {9, 26, 633},
    {10, 12, 629}, {10, 14, 625}, {10, 15, 626}, {10, 16, 628}, {10, 18, 627}, {10, 21, 630}, {10, 23, 631},
    {10, 25, 632}, {10, 26, 633},
    {11, 19, 643}, {11, 25, 634}, {11, 26, 635}, {13, 19, 643}, {13, 25, 634}, {13, 26, 635},
    {12, 13, 28239}, {12, 25, 28238},
    {14, 20, 28240},
    {15, 19, 643}, {15, 20, 28241},
    {16, 25, 637}, {16, 26, 638}, {16, 29, 639},
    {17, 17, 1838}, {17, 25, 1839},
    {18, 17, 27928}, {18, 25, 27929},
};
// clang-format on

// The table's text for the pair, 0 when it has none.
uint32_t GuildTransactionErrorText(uint32_t type, uint32_t code) {
    // An exact row wins wherever it stands, as the fallback is used only after the whole table was
    // searched. Type 3 with code 19 gives 643, with code 4 it gives 641; type 1 with code 4 gives
    // 0.
    uint32_t fallback = 0;
    for (const ErrorText& row : ERROR_TEXTS) {
        if (row.type != type) continue;
        if (row.code == code) return row.text;
        if (row.code == ANY_CODE) fallback = row.text;
    }
    return fallback;
}

const char16_t* Name(uintptr_t operand) { return (const char16_t*)operand; }

// The type decides how the operand is read: as a pointer to a name, or as a number cut to 32 bits.
// A wrong pairing compiles, so callers must follow the operand listed beside each enum value.
void GuildTransactionCallClient(uint32_t type, uintptr_t operand, uint32_t id) {
    switch (type) {
        case TRANSACTION_MEMBER_DEMOTE: return GuildCliSendB3(Name(operand), id);
        case TRANSACTION_MEMBER_MAKE_LEADER: return GuildCliSendB4(Name(operand), id);
        // Both leave types send the same request; they stay separate so that the result can be
        // reported with different texts.
        case TRANSACTION_GUILD_LEAVE_LAST:
        case TRANSACTION_GUILD_LEAVE: ASSERT(!operand); return GuildCliSendBB(id);
        // Alliance and member invitations are answered by the same call, with the index alone
        // naming the invitation. The type in the record still tells them apart when the result
        // arrives.
        case TRANSACTION_ALLIANCE_INVITE_ACCEPT:
        case TRANSACTION_MEMBER_INVITE_ACCEPT: return GuildCliAnswerInviteA((uint32_t)operand, id);
        case TRANSACTION_ALLIANCE_INVITE_DECLINE:
        case TRANSACTION_MEMBER_INVITE_DECLINE: return GuildCliAnswerInviteB((uint32_t)operand, id);
        case TRANSACTION_ALLIANCE_INVITE: return GuildCliSendB5(Name(operand), INVITE_ALLIANCE, id);
        case TRANSACTION_GUEST_INVITE: return GuildCliSendB5(Name(operand), INVITE_GUEST, id);
        case TRANSACTION_MEMBER_INVITE: return GuildCliSendB5(Name(operand), INVITE_MEMBER, id);
        case TRANSACTION_GUEST_REMOVE: return GuildCliSendB8(Name(operand), id);
        case TRANSACTION_ALLIANCE_KICK: return GuildCliSendB9((uint32_t)operand, id);
        case TRANSACTION_MEMBER_KICK: return GuildCliSendBA(Name(operand), id);
        case TRANSACTION_ALLIANCE_LEAVE: ASSERT(!operand); return GuildCliLeaveAlliance(id);
        case TRANSACTION_MEMBER_PROMOTE: return GuildCliSendBD(Name(operand), id);
        case TRANSACTION_ALLIANCE_INVITE_CANCEL: return GuildCliSendBF(Name(operand), INVITE_ALLIANCE, id);
        case TRANSACTION_MEMBER_INVITE_CANCEL: return GuildCliSendBF(Name(operand), INVITE_MEMBER, id);
        default: ASSERT_TEXT(false, "No valid case for switch variable 'type'");
    }
}

// The record's index, or the count when there is none.
uint32_t GuildTransactionFind(uint32_t id) {
    // Callers compare the result with Count() to detect a missing id, and must have checked that
    // the manager exists.
    uint32_t count = s_transactionMgr->records.Count();
    for (uint32_t i = 0; i < count; ++i)
        if (s_transactionMgr->records[i].transactionId == id) return i;
    return count;
}

}  // namespace

void GuildTransactionMgrCreate() {
    ASSERT(!s_transactionMgr);
    s_transactionMgr = new Manager();
}

void GuildTransactionMgrDestroy() {
    delete s_transactionMgr;
    // The null pointer is how results and returning requests notice that the manager has gone.
    s_transactionMgr = nullptr;
}

uint32_t GuildTransactionBegin(uint32_t type, uintptr_t operand, const char16_t* text) {
    ASSERT(type > TRANSACTION_NONE && type < TRANSACTIONS);
    ASSERT(s_transactionMgr);
    GuildTransaction record = {};
    record.type = type;
    record.transactionId = s_transactionMgr->nextId++;
    // The record was zeroed, so a null text leaves an empty name, which later selects the success
    // text without a parameter.
    if (text) StrCopy(record.text, text, GUILD_TRANSACTION_TEXT_CHARS);
    // Must come before the client call: a result reported during that call would otherwise find no
    // record and go untold.
    s_transactionMgr->records.Add(record);
    // A refusal comes back through the window before the client returns.
    GuildTransactionCallClient(type, operand, record.transactionId);
    // Handling a result inside the call may have closed the window and deleted the manager, so it
    // is tested again before use.
    if (!s_transactionMgr) return 0;
    // The local copy still holds the id after the stored record is gone. If request 1 is refused
    // at once, its record is already removed and 0 is returned; the next request gets id 2.
    return GuildTransactionFind(record.transactionId) < s_transactionMgr->records.Count() ? record.transactionId : 0;
}

void GuildTransactionMgrOnResult(const GuildTransactionResult* result) {
    if (!s_transactionMgr) return;
    uint32_t index = GuildTransactionFind(result->transactionId);
    if (index == s_transactionMgr->records.Count()) return;
    // The record is copied out: the messages below may start or end transactions.
    GuildTransaction record = s_transactionMgr->records[index];
    s_transactionMgr->records.RemoveSwap(index);
    // Any nonzero code is a failure and ends here, so the chat line and the sound below belong to
    // success only.
    if (result->code) return GuildTransactionReportError(&record, result->code);
    uint32_t textId = SUCCESS_TEXTS[record.type];
    const char16_t* coded = record.text[0] ? TextCodeFormat(textId, TEXT_PARAM_STR1, record.text, TEXT_PARAM_END)
                                           : TextCode(textId);
    CommCliShowCodedMessage(GUILD_CHAT_CHANNEL, coded);
    // Only type 5 plays the sound; an accepted alliance invitation, type 4, shows just its chat
    // line.
    if (record.type == TRANSACTION_MEMBER_INVITE_ACCEPT) {
        char16_t sound[3];
        MakeArchiveFilePath(GUILD_JOINED_SOUND, sound);
        UiPlaySound(sound, false);
    }
}

void GuildTransactionReportError(const GuildTransaction* record, uint32_t code) {
    // Guards the index into NAME_TEXTS below.
    ASSERT(record->type < TRANSACTIONS);
    const char16_t* coded;
    // The table is asked first, then the busy text, then the generic one. Type 1 with code 12 has
    // no row and shows 617 with name text 595, the record's name and 12; type 3 has a fallback row
    // and so never gets past the table.
    if (uint32_t textId = GuildTransactionErrorText(record->type, code))
        coded = TextCodeFormat(textId, TEXT_PARAM_STR1, record->text, TEXT_PARAM_END);
    else if (code == RESULT_BUSY)
        coded = TextCodeFormat(TEXT_RESULT_BUSY, TEXT_PARAM_STR1, record->text, TEXT_PARAM_END);
    else
        coded = TextCodeFormat(TEXT_RESULT_GENERIC, TEXT_PARAM_CODED1, TextCode(NAME_TEXTS[record->type]),
                               TEXT_PARAM_STR2, record->text, TEXT_PARAM_NUM1, code, TEXT_PARAM_END);
    UiErrorBoxCreate(0, GUILD_ERROR_BOX, coded, false, false);
}
