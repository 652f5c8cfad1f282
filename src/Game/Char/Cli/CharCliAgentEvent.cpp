// What the agent value events show: once the vital record and the character object took an
// integer or float value, its code picks the character view entry that presents it. Damage
// and float values staged by earlier codes are used and cleared here.
#include "Engine/Frame/Frame.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliStore.h"

namespace {

// Turns numbered agent events into calls on the character views, with one switch for integer
// values and one for floats. Plain cases forward straight to a view entry, while codes 0, 14, 15,
// 36 and 37 first store the value in the agent's appearance record. Codes 23 to 27 show nothing
// and only stage a value in the context, which code 22 or 28 then plays and clears. The stage
// belongs to the context and not to an agent, so staged values go to whichever agent the next code
// 22 or 28 names. A code with no case is ignored.
constexpr uint32_t CHAR_NOTIFY_AGENT_VALUE_48 = 0x10000025;
constexpr uint32_t CHAR_DAMAGE_FLAG_STAGED = 0x10;  // code 28's mark on the pending value of code 23
constexpr float CHAR_KNOCKDOWN_SECONDS = 0.4f;
constexpr uint32_t CHAR_VALUE_PENDING_FIRST = 23;  // codes 23 to 27 stage pendingDamage[0..4]

// Slots of pendingDamage in the order of the codes: code 25 writes index 25 - 23 = 2, which is
// PENDING_25. The order must stay in step with CHAR_VALUE_PENDING_FIRST.
enum : uint32_t { PENDING_23, PENDING_24, PENDING_25, PENDING_26, PENDING_27 };

// Code 22 plays what the staged values chose; with none staged it is an emote.
void CharCliPresentStaged(CharCliContext* context, uint32_t agent, uint32_t value, uint32_t flags) {
    const uint32_t* pending = context->pendingDamage;
    // The first filled slot wins, in the order 26, 27, 25: with 26 and 27 both staged only 26 is
    // played. A set flag skips all three, so code 28 ends in the emote call whatever is staged,
    // with 0x10 or-ed into the value of code 23.
    if (!flags && pending[PENDING_26]) AvCharPlayGhostSequence(agent, value, pending[PENDING_26]);
    else if (!flags && pending[PENDING_27]) AvCharPlayGhostSequence2(agent, value, pending[PENDING_27]);
    else if (!flags && pending[PENDING_25]) AvCharVictory(agent, value, pending[PENDING_25]);
    else AvCharEmote(agent, value, pending[PENDING_24], pending[PENDING_23] | flags);
    // All five slots go, played or not. A leftover would choose what the next code 22 shows,
    // perhaps for another agent.
    memset(context->pendingDamage, 0, sizeof(context->pendingDamage));
}

}  // namespace

// The present functions below do not ask this themselves, so the caller has to.
bool CharCliPresentsEvents(const CharCliContext* context) { return !(context->clientFlags & CHAR_CLIENT_FLAG_SYNTH); }

void CharCliPresentValue(CharCliContext* context, uint32_t code, uint32_t agent, uint32_t source, uint32_t value) {
    switch (code) {
        case 0:
            // The record is written before the view is told, because the views read an agent's
            // look back from this table.
            CharCliAppearanceEnsure(context, agent)->value = value;
            AvCharSetAppearance(agent, value);
            break;
        case 14:
        case 15: {
            CharCliAppearance* record = CharCliAppearanceEnsure(context, agent);
            (code == 14 ? record->partA : record->partB)[source] = value;
            AvCharSetAppearance(agent, value);
            break;
        }
        case 1: AvCharQueueAction0(agent); break;
        case 2: AvCharQueueAction1(agent); break;
        case 3: AvCharInterrupt(agent); break;
        case 4: AvCharAttack(agent, source, 0); break;
        case 6: AvCharAura(agent, value, 1); break;
        case 7: AvCharAura(agent, value, 0); break;
        case 9: AvCharEffectNotify(agent); break;
        case 11: AvCharAttachItem(agent, value); break;
        case 12: AvCharDetachItem(agent); break;
        case 13: AvCharRefreshComposite(agent); break;
        case 19: AvCharMarkVariant(agent); break;
        case 20: AvCharEffectGhost(agent, source, value); break;
        // The agent is passed as its own source, where code 20 passes the source of the event.
        case 21: AvCharEffectGhost(agent, agent, value); break;
        case 22: CharCliPresentStaged(context, agent, value, 0); break;
        case 23:
        case 24:
        case 25:
        case 26:
        // Code 26 with value 7 puts 7 in slot 3, and a following code 22 plays the ghost sequence
        // with it. A second value for the same code before that replaces the first.
        case 27: context->pendingDamage[code - CHAR_VALUE_PENDING_FIRST] = value; break;
        case 28: CharCliPresentStaged(context, agent, value, CHAR_DAMAGE_FLAG_STAGED); break;
        case 29: AvCharGlow(agent, value); break;
        case 30: AvCharSetGuild(agent, value); break;
        case 31: AvCharSetGuildForce(agent, value); break;
        case 35: AvCharKnockDown(agent, CHAR_KNOCKDOWN_SECONDS); break;
        case 36:
            CharCliAppearanceEnsure(context, agent)->level = value;
            AvCharSetLevelQuiet(agent, value);
            break;
        // Stores the level as code 36 does, but also tells the hero code and uses the view entry
        // that is not the quiet one.
        case 37:
            CharCliAppearanceEnsure(context, agent)->level = value;
            CharCliHeroOnLevel(agent, value);
            AvCharSetLevel(agent, value);
            break;
        case 38: AvCharResult(agent, source, value); break;
        case 39: AvCharPickUp(agent, value); break;
        case 41: AvCharStatMaximum(agent, 0, value); break;
        case 42: AvCharStatMaximum(agent, 1, value); break;
        case 45:
        case 57: AvCharFind(agent); break;
        case 46: AvCharQueueAction17(agent); break;
        case 47: AvCharQueueAction18(agent); break;
        case 48: {
            // The pair is local to this case, so a receiver must copy what it wants to keep.
            uint32_t note[2] = {agent, value};
            FrameBroadcastMsg(CHAR_NOTIFY_AGENT_VALUE_48, note, nullptr);
            break;
        }
        case 49: AvCharCancelSkill(agent); break;
        case 50: AvCharSkillActivate(agent, source, value); break;
        case 54: AvCharFloatingNumber(agent, 0, value); break;
        case 58: AvCharParkedHit(agent); break;
        case 59: AvCharEndSkill(agent); break;
        case 60: AvCharSkillUse(agent, source, value); break;
        case 65: AvCharSetTeamColor(agent, value); break;
        case 66: AvCharSetSeatPose(agent, value); break;
        default: break;
    }
}

void CharCliPresentFloat(CharCliContext* context, uint32_t code, uint32_t agent, uint32_t a, float x) {
    switch (code) {
        case 16:
        case 17:
        case 18:
            // The last argument is 0, 1 or 2 for codes 16, 17 and 18. The pending float goes along
            // and is then zeroed, so it counts for one event only.
            AvCharDamage(agent, a, x, context->pendingFloat, code - 16);
            context->pendingFloat = 0;
            break;
        case 33: AvCharStatRateA(agent, 0, x); break;
        case 34: AvCharStatRateA(agent, 1, x); break;
        case 43: AvCharStatRateB(agent, 0, x); break;
        case 44: AvCharStatRateB(agent, 1, x); break;
        // Codes 52 and 53 pass 0 where 55 and 56 pass the pending float, and they leave a staged
        // float in place for a later code.
        case 52: AvCharStatChange(agent, a, 0, x, 0, 0); break;
        case 53: AvCharStatChange(agent, a, 0, x, 0, 1); break;
        case 55:
        case 56:
            AvCharStatChange(agent, a, 1, x, context->pendingFloat, code - 55);
            context->pendingFloat = 0;
            break;
        case 61: AvCharActivationTime(agent, x); break;
        case 62: AvCharStatAdd(agent, 0, x); break;
        // The same view entry as code 35, with the seconds taken from the event instead of the
        // fixed 0.4.
        case 63: AvCharKnockDown(agent, x); break;
        default: break;
    }
}
