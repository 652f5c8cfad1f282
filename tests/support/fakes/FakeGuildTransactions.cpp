// The guild transactions for tests of the guild window's frames: the manager's life and the
// results handed to it go to the call log as "GuildTransactionMgrCreate",
// "GuildTransactionMgrDestroy" and "GuildTransactionResult(id,code)".
#include <string>

#include "Game/Ui/Game/Guild/GuildTransaction.h"
#include "support/CallLog.h"

void GuildTransactionMgrCreate() { CallLogAdd("GuildTransactionMgrCreate"); }
void GuildTransactionMgrDestroy() { CallLogAdd("GuildTransactionMgrDestroy"); }
void GuildTransactionMgrOnResult(const GuildTransactionResult* result) {
    CallLogAdd("GuildTransactionResult(" + std::to_string(result->transactionId) + "," +
               std::to_string(result->code) + ")");
}
