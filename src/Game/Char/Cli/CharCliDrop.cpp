#include "Base/Rtl/Log.h"
#include "Game/Char/Cli/CharCliAction.h"

// What the player lets go of in the world. The requests that carry these are not part of the
// protocol tables yet, so nothing goes out; the log keeps what the player asked for.

void CharCliDropItem(uint32_t item) { LogMsg(LOG_DEBUG, u"CharCli: drop of item %u not sent", item); }

void CharCliDropItemCount(uint32_t item, uint32_t count) {
    LogMsg(LOG_DEBUG, u"CharCli: drop of %u of item %u not sent", count, item);
}

void CharCliDropGold(uint32_t amount) { LogMsg(LOG_DEBUG, u"CharCli: drop of %u gold not sent", amount); }

void CharCliGiveToAgent(uint32_t agent, uint32_t thing) {
    LogMsg(LOG_DEBUG, u"CharCli: %u handed to agent %u not sent", thing, agent);
}
