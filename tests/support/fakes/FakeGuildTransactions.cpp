// The guild transactions for tests of the guild window's frames: the manager's life and the
// results handed to it go to the call log as "GuildTransactionMgrCreate",
// "GuildTransactionMgrDestroy" and "GuildTransactionResult(id,code)"; a transaction begun goes
// there as "GuildTransactionBegin(type,operand,text)" (the operand a name for the types that
// take one, else a number) and gets the next id from 1 (g_fakeGuildTransactionNextId; 0 stands
// for a refusal the result of which came at once).
#include <string>

#include "Game/Ui/Game/Guild/GuildTransaction.h"
#include "support/CallLog.h"

uint32_t g_fakeGuildTransactionNextId = 1;

uint32_t GuildTransactionBegin(uint32_t type, uintptr_t operand, const char16_t* text) {
    static const bool NAMED[TRANSACTIONS] = {false, true, true, false, false, false, true, false, false, true,
                                             true,  true, false, true, false, false, true, true, true};
    const std::string shown = type < TRANSACTIONS && NAMED[type] ? CallLogUtf8((const char16_t*)operand)
                                                                  : std::to_string(operand);
    CallLogAdd("GuildTransactionBegin(" + std::to_string(type) + "," + shown + "," + CallLogUtf8(text ? text : u"") +
               ")");
    return g_fakeGuildTransactionNextId ? g_fakeGuildTransactionNextId++ : 0;
}

void GuildTransactionMgrCreate() { CallLogAdd("GuildTransactionMgrCreate"); }
void GuildTransactionMgrDestroy() { CallLogAdd("GuildTransactionMgrDestroy"); }
void GuildTransactionMgrOnResult(const GuildTransactionResult* result) {
    CallLogAdd("GuildTransactionResult(" + std::to_string(result->transactionId) + "," +
               std::to_string(result->code) + ")");
}
