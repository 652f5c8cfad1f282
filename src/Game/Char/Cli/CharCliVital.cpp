// Agent vital records: three regenerating pools and a status word per agent id, changed by
// the agent value messages and the vital-flags messages, and the handlers of those messages.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Agent/AgApi.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Char/Cli/CharCliInt.h"

namespace {

// Integer codes of CharCliRecv9F. Only 32, 41 and 42 change pools, in CharCliVitalOnValue; the
// others are handled in CharCliRecv9F itself.
enum CharVitalCode : uint32_t {
    CHAR_VITAL_FACE_SOURCE = 4,
    CHAR_VITAL_PENDING_FLOAT = 10,
    CHAR_VITAL_FILL_POOL2 = 32,
    CHAR_VITAL_RANGE_POOLS01 = 41,
    CHAR_VITAL_RANGE_POOL2 = 42,
    CHAR_VITAL_FACE_SOURCE_50 = 50,
    CHAR_VITAL_FACE_SOURCE_60 = 60,
    CHAR_VITAL_APPEARANCE_PART_A = 14,
    CHAR_VITAL_APPEARANCE_PART_B = 15,
    CHAR_VITAL_MARK = 64,
    // A bound rather than an event: CharCliRecv9F hands codes up to and including 66 to
    // CharCliPresentValue.
    CHAR_VITAL_PRESENTED_LAST = 66,
};

// Codes of CharCliRecvA2. Their float is a share of the pool's maximum, never an absolute amount.
// 16 and 55 act alike, as do 52 and 62.
enum CharVitalFloatCode : uint32_t {
    CHAR_VITAL_ADD_POOL2 = 16,
    CHAR_VITAL_FRACTION_POOL0 = 33,
    CHAR_VITAL_FRACTION_POOL2 = 34,
    CHAR_VITAL_RATE_POOL0 = 43,
    CHAR_VITAL_RATE_POOL2 = 44,
    CHAR_VITAL_ADD_POOL0 = 52,
    CHAR_VITAL_ADD_POOL2_55 = 55,
    CHAR_VITAL_ADD_POOL0_62 = 62,
};

// A range of 0 is no maximum a pool can have: the message is wrong.
bool CharCliVitalRange(CharPool* pool, uint32_t now, uint32_t range, bool adjust) {
    if (!range) {
        LogMsgA(LOG_ERROR, "CharCliVitalOnValue: range 0");
        return false;
    }
    CharPoolSetRange(pool, now, range, adjust);
    return true;
}

}  // namespace

// Null when the agent has no owner or its owner is of another kind. The def check is what makes
// the cast valid, so it must come first. Handlers treat null as normal: the vital record still
// changes, only the character is not told.
CharCliChar* CharCliCharOf(uint32_t agent) {
    uint32_t def = 0;
    void* object = nullptr;
    if (!AgentGetOwner(agent, &def, &object) || def != TV_AGENTDEF_CHAR) return nullptr;
    return (CharCliChar*)object;
}

// Keeps CharCliVitalEnsure from growing the array to whatever id a message carries. The limit
// itself is already refused.
bool CharCliAgentIdValid(uint32_t agent, const char* operation) {
    if (agent < CHAR_CLI_AGENT_ID_LIMIT) return true;
    LogMsgA(LOG_ERROR, "%s: agent %u is past the agent limit %u", operation, agent, CHAR_CLI_AGENT_ID_LIMIT);
    return false;
}

// Makes sure a record exists for the agent; call it before indexing vitals. Growing may move the
// records, so take a record's address only afterwards.
bool CharCliVitalEnsure(CharCliContext* context, uint32_t agent, const char* operation) {
    if (!CharCliAgentIdValid(agent, operation)) return false;
    uint32_t count = context->vitals.Count();
    if (agent < count) return true;
    context->vitals.SetCount(agent + 1);
    // Only the new records are set up, so known agents keep their pools. With 3 records and agent
    // 5 the count becomes 6 and records 3, 4 and 5 are initialised, including the ids skipped
    // over.
    for (uint32_t i = count; i <= agent; ++i) {
        CharCliVital& vital = context->vitals[i];
        for (CharPool& pool : vital.pool) CharPoolInit(&pool);
        vital.status = 0;
    }
    return true;
}

// Never creates a record: null for an id past the array. A record that is returned may still be in
// its initial state, if it was only made to fill the gap below a higher id.
const CharCliVital* CharCliVitalGet(uint32_t agent) {
    CharCliContext* context = CharCliGetContext();
    return agent < context->vitals.Count() ? &context->vitals[agent] : nullptr;
}

// Both arguments are shares of the maximum: with a maximum of 200, a fraction of 0.25 and a rate
// of 0.01 set the value to 50 and the rate to 2.
bool CharCliVitalSetPool1(CharCliVital* vital, float fraction, float rate) {
    uint32_t now = AgentGetTime();
    CharPool* pool = &vital->pool[1];
    CharPoolSetValue(pool, now, fraction * pool->max);
    CharPoolSetRate(pool, now, rate * pool->max);
    return true;
}

// False refuses the message, and CharCliRecv9F then stops before the character or the views hear
// of it. A code not listed here succeeds without touching a pool, so the handler goes on with it.
bool CharCliVitalOnValue(CharCliVital* vital, uint32_t code, uint32_t value) {
    uint32_t now = AgentGetTime();
    // Read from the last flags message, so a range that arrives for a dead agent is set with
    // adjust off.
    bool adjust = !(vital->status & CHAR_STATUS_DEAD);
    switch (code) {
        case CHAR_VITAL_FILL_POOL2:
            CharPoolSetFraction(&vital->pool[2], now, 1.0f);
            CharPoolSetRate(&vital->pool[2], now, 0.0f);
            return true;
        case CHAR_VITAL_RANGE_POOLS01:
            // Both pools get the same range, so a 0 already fails at pool 0 and neither pool
            // changes.
            return CharCliVitalRange(&vital->pool[0], now, value, adjust) &&
                   CharCliVitalRange(&vital->pool[1], now, value, adjust);
        case CHAR_VITAL_RANGE_POOL2: return CharCliVitalRange(&vital->pool[2], now, value, adjust);
        default: return true;
    }
}

bool CharCliVitalOnFloatValue(CharCliVital* vital, uint32_t code, float x) {
    uint32_t now = AgentGetTime();
    CharPool* pools = vital->pool;
    switch (code) {
        case CHAR_VITAL_ADD_POOL2:
        case CHAR_VITAL_ADD_POOL2_55:
            // The current value is the base and x scales the maximum: at a maximum of 40, an x of
            // 0.25 passes 10 as the amount to add.
            CharPoolAdd(&pools[2], now, CharPoolGet(&pools[2], now), x * pools[2].max, true);
            return true;
        // The two fraction codes pass on the result of CharPoolSetFraction, so they alone can make
        // this method fail.
        case CHAR_VITAL_FRACTION_POOL0: return CharPoolSetFraction(&pools[0], now, x);
        case CHAR_VITAL_FRACTION_POOL2: return CharPoolSetFraction(&pools[2], now, x);
        case CHAR_VITAL_RATE_POOL0: CharPoolSetRate(&pools[0], now, x * pools[0].max); return true;
        case CHAR_VITAL_RATE_POOL2: CharPoolSetRate(&pools[2], now, x * pools[2].max); return true;
        case CHAR_VITAL_ADD_POOL0:
        case CHAR_VITAL_ADD_POOL0_62: {
            float base0 = CharPoolGet(&pools[0], now);
            float base1 = CharPoolGet(&pools[1], now);
            // The lower of pools 0 and 1 is the base, but only pool 0 is written. With pool 0 at
            // 300, pool 1 at 250, a maximum of 500 and an x of -0.1, the base is 250 and the
            // amount -50.
            CharPoolAdd(&pools[0], now, base1 < base0 ? base1 : base0, x * pools[0].max, true);
            return true;
        }
        default: return true;
    }
}

// Replaces the whole status word, so a bit missing from flags is cleared. Clearing the dead bit
// leaves the pools as they are; new values have to come by message.
void CharCliVitalSetFlags(CharCliVital* vital, uint32_t flags) {
    uint32_t now = AgentGetTime();
    vital->status = flags;
    if (!(flags & CHAR_STATUS_DEAD)) return;
    static const uint32_t ORDER[] = {2, 0, 1};
    for (uint32_t pool : ORDER) {
        CharPoolSetFraction(&vital->pool[pool], now, 0.0f);
        // The rate goes to zero as well, otherwise an emptied pool would start to refill.
        CharPoolSetRate(&vital->pool[pool], now, 0.0f);
    }
}

// --- Handlers ----------------------------------------------------------------------------------

bool CharCliRecv9D(uint32_t agent, float fraction, float rate) {
    CharCliContext* context = CharCliGetContext();
    if (!CharCliVitalEnsure(context, agent, "CharCliRecv9D")) return false;
    // The record takes amounts scaled by its maximum, while the view below gets the unscaled
    // shares.
    CharCliVitalSetPool1(&context->vitals[agent], fraction, rate);
    AvCharStatSet(agent, 0, fraction, rate);
    return true;
}

bool CharCliRecv9F(uint32_t code, uint32_t agent, uint32_t source, uint32_t value) {
    CharCliContext* context = CharCliGetContext();
    // The appearance parts are five: a source naming another part is no event of this client.
    if ((code == CHAR_VITAL_APPEARANCE_PART_A || code == CHAR_VITAL_APPEARANCE_PART_B) &&
        source >= CHAR_APPEARANCE_PARTS) {
        // Refused before CharCliVitalEnsure, so a bad part neither creates a record nor changes
        // one.
        LogMsgA(LOG_ERROR, "CharCliRecv9F: code %u for agent %u names part %u", code, agent, source);
        return false;
    }
    if (!CharCliVitalEnsure(context, agent, "CharCliRecv9F")) return false;
    if (!CharCliVitalOnValue(&context->vitals[agent], code, value)) return false;
    CharCliChar* character = CharCliCharOf(agent);
    // Told after the record has changed, so a read through CharCliVitalGet sees the new state.
    if (character) character->OnAgentValue(code, source, value);
    switch (code) {
        case CHAR_VITAL_FACE_SOURCE:
        case CHAR_VITAL_FACE_SOURCE_50:
        case CHAR_VITAL_FACE_SOURCE_60:
            // A source of 0 names no agent to face.
            if (character && source) character->FaceAgent(source);
            break;
        case CHAR_VITAL_PENDING_FLOAT: context->pendingFloat = value; break;
        case CHAR_VITAL_MARK: context->markedAgent = agent; break;
        default: break;
    }
    // Codes above 66 have already had their effect on the state and are just not presented.
    if (CharCliPresentsEvents(context) && code <= CHAR_VITAL_PRESENTED_LAST)
        CharCliPresentValue(context, code, agent, source, value);
    return true;
}

// Follows the same order as CharCliRecv9F: record, character, presentation. Here no upper code
// limit applies, and the argument a serves the presentation alone.
bool CharCliRecvA2(uint32_t code, uint32_t agent, uint32_t a, float value) {
    CharCliContext* context = CharCliGetContext();
    if (!CharCliVitalEnsure(context, agent, "CharCliRecvA2")) return false;
    if (!CharCliVitalOnFloatValue(&context->vitals[agent], code, value)) return false;
    if (CharCliChar* character = CharCliCharOf(agent)) character->OnAgentFloatValue(code, value);
    if (CharCliPresentsEvents(context)) CharCliPresentFloat(context, code, agent, a, value);
    return true;
}

namespace {

// The common part of F0 and F1. Both write the same status word, so the later message wins
// whichever kind it is.
bool CharCliVitalFlagsMessage(uint32_t agent, uint32_t flags, const char* operation) {
    CharCliContext* context = CharCliGetContext();
    if (!CharCliVitalEnsure(context, agent, operation)) return false;
    CharCliVitalSetFlags(&context->vitals[agent], flags);
    if (CharCliChar* character = CharCliCharOf(agent)) character->OnVitalFlags(flags);
    return true;
}

}  // namespace

bool CharCliRecvF0(uint32_t agent, uint32_t flags) {
    if (!CharCliVitalFlagsMessage(agent, flags, "CharCliRecvF0")) return false;
    AvCharSetStatus(agent, flags);
    return true;
}

// Differs from CharCliRecvF0 only in the view call that follows a successful change.
bool CharCliRecvF1(uint32_t agent, uint32_t flags) {
    if (!CharCliVitalFlagsMessage(agent, flags, "CharCliRecvF1")) return false;
    AvCharSetStatus2(agent, flags);
    return true;
}
