// The primary and secondary profession of each character agent, and the secondary
// professions open to it.
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Const/ConstChar.h"

namespace {

// Keeps one row per agent in an array sorted by agent id, which the getters search on each call.
// CharCliRecvB7 creates or updates a row, while CharCliRecvB6 only updates one, so B7 has to come
// first for an agent. Both broadcast the new values once they are stored.
constexpr uint32_t CHAR_NOTIFY_PROFESSION_BITS = 0x1000004d;
constexpr uint32_t CHAR_NOTIFY_PROFESSIONS = 0x1000004e;

CharCliProfession* CharCliProfessionOf(uint32_t agent) {
    return CharCliSortedGet(CharCliGetContext()->professions, &CharCliProfession::agent, agent);
}

}  // namespace

uint32_t CharCliAgentGetPrimaryProfession(uint32_t agent) {
    CharCliProfession* row = CharCliProfessionOf(agent);
    // CHAR_PROFESSIONS stands for "no row", so callers must test for it before they use the result
    // as an index.
    return row ? row->primary : CHAR_PROFESSIONS;
}

uint32_t CharCliAgentGetSecondaryProfession(uint32_t agent) {
    CharCliProfession* row = CharCliProfessionOf(agent);
    return row ? row->secondary : CHAR_PROFESSIONS;
}

uint32_t CharCliAgentGetSecondaryProfessionBits(uint32_t agent) {
    CharCliProfession* row = CharCliProfessionOf(agent);
    return row ? row->secondaryBits : 0;
}

uint32_t CharCliAgentGetProfessionValue3(uint32_t agent) { return CharCliAgentGetSecondaryProfessionBits(agent); }

uint32_t CharCliAgentGetProfessionFlag(uint32_t agent) {
    CharCliProfession* row = CharCliProfessionOf(agent);
    return row ? row->flag : 0;
}

bool CharCliAgentHasProfession(uint32_t agent, uint32_t profession) {
    CharCliProfession* row = CharCliProfessionOf(agent);
    return row && (row->primary == profession || row->secondary == profession);
}

bool CharCliRecvB7(uint32_t agent, uint32_t primary, uint32_t secondary, uint32_t flag) {
    Array<CharCliProfession>& rows = CharCliGetContext()->professions;
    CharCliProfession* row = CharCliSortedGet(rows, &CharCliProfession::agent, agent);
    // Inserted only after the search fails, which keeps one row per agent.
    if (!row) row = CharCliSortedInsert(rows, &CharCliProfession::agent, agent);
    // Any nonzero value is stored as 1.
    row->flag = flag != 0;
    row->primary = primary;
    // The secondary bits are left alone here; for an existing row they keep what CharCliRecvB6
    // last stored.
    row->secondary = secondary;
    uint32_t note[3] = {agent, primary, secondary};
    FrameBroadcastMsg(CHAR_NOTIFY_PROFESSIONS, note, nullptr);
    // Runs last, when the row already holds the new professions.
    CharCliAttribOnProfessions(agent);
    return true;
}

bool CharCliRecvB6(uint32_t agent, uint32_t bits) {
    CharCliProfession* row = CharCliProfessionOf(agent);
    if (!row) {
        LogMsgA(LOG_ERROR, "OnProfessionSecondaryBits (agent %d, secondaryBits %d): Agent not found in sort array",
                (int)agent, (int)bits);
        // Reported as handled although the bits are dropped; they are not kept for a row that
        // comes later.
        return true;
    }
    row->secondaryBits = bits;
    uint32_t note[2] = {agent, bits};
    FrameBroadcastMsg(CHAR_NOTIFY_PROFESSION_BITS, note, nullptr);
    return true;
}
