// The player's movement, facing, skill use and hero commands: each checks the controlled
// character's state and the map, moves or stops the character object, and tells the server.
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Engine/Agent/AgApi.h"
#include "Engine/Map/MapPath.h"
#include "Game/Char/CharMsg.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliActionInt.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliMission.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Char/Cli/CharCliStoreInt.h"

namespace {

// Skills flagged so are used on the move.
constexpr uint32_t SKILLFLAG_KEEP_MOVING = 0x800000;
// Type 0, like type 17 below, makes CharCliSkillBarUseHotKey return before it stops the character
// or sends anything.
constexpr uint32_t SKILL_TYPE_NONE = 0;
constexpr uint32_t SKILL_TYPE_UNUSABLE = 17;
constexpr uint32_t SKILL_TYPE_14 = 14;  // goes to the server as 0x27

// The low edges belong to the map and the high edges do not: a point at x0 passes, one at x1
// fails. A NaN coordinate fails its comparisons, so it counts as outside.
bool CharCliInMap(const AgentPoint& point) {
    MathRect rect;
    MapGetRect(&rect);
    return point.x >= rect.x0 && point.x < rect.x1 && point.y >= rect.y0 && point.y < rect.y1;
}

// Direction codes by the signs of the forward and strafe inputs.
uint32_t CharCliDirectionCode(float forward, float strafe) {
    // Each sign, -1, 0 or 1, plus 1 gives an index from 0 to 2. Forward 0.3 with strafe -2 picks
    // row 2, column 0 and gives 2; backward alone picks row 0, column 1 and gives 4. No input at
    // all gives 1, the same code as plain forward.
    static const uint32_t s_codes[3][3] = {{5, 4, 6}, {7, 1, 8}, {2, 1, 3}};  // [forward][strafe]: -, 0, +
    return s_codes[(forward > 0) - (forward < 0) + 1][(strafe > 0) - (strafe < 0) + 1];
}

// After a move the map refused: the character stops, and when the map cannot place it where
// it stands the predicted world is given up for the server's.
void CharCliMoveFailed(CharCliChar* character, const AgentPoint& current) {
    character->Stop();
    if (!MapIsPathPointFree({current.x, current.y, current.plane, current.reserved})) AgentResyncAll();
}

// Map type 0 is the only one on which `send` is called. Any other type is returned unchanged, so a
// nonzero answer means that nothing went out.
uint32_t CharCliHeroSendOutpost(uint32_t hero, void (*send)(uint32_t)) {
    uint32_t map = MissionCliGetMap();
    if (map != 0) return map;
    send(hero);
    return 0;
}

}  // namespace

CharCliChar* CharCliActionControlled() { return CharCliGetContext()->playerControlledChar; }

// Testing the dead bit here gives callers a single null check for both cases, no character and a
// dead one. Those that must tell the two apart start from CharCliActionControlled and test the
// status themselves.
CharCliChar* CharCliActionAlive() {
    CharCliChar* character = CharCliActionControlled();
    return character && !(character->Status() & CHAR_STATUS_DEAD) ? character : nullptr;
}

// The shift brings the dead bit 0x10 down to bit 0 and clears the top four bits, which the
// complement then sets, so the result cannot be 0. A status of exactly 0x10 gives ~1, or
// 0xFFFFFFFE.
uint32_t CharCliActionRefusal(const CharCliChar* character) { return ~(character->Status() >> 4); }

// --- Movement and facing -------------------------------------------------------------------------

void CharCliMoveInDirection(float dirX, float dirY, float scale, float forward, float strafe, bool send) {
    CharCliChar* character = CharCliActionAlive();
    if (!character) return;
    // The character object gets both the direction as given and the scaled offset, while the
    // server gets the offset alone. Direction (0, 1) with scale 50 is sent as (0, 50).
    float offsetX = dirX * scale, offsetY = dirY * scale;
    uint32_t code = CharCliDirectionCode(forward, strafe);
    AgentPoint current;
    // The position is read before the move starts, because the same point serves as the move's
    // origin, as the place tested after a refusal and as the position in the message.
    AgentGetPosition(&current, character->Agent());
    if (!character->MoveInDirection(current, dirX, dirY, offsetX, offsetY, code)) CharCliMoveFailed(character, current);
    // The message depends on `send` alone: a move the map refused locally is still reported, with
    // the position from before the attempt.
    if (send) CharMsgSend3D(current, offsetX, offsetY, code);
}

void CharCliMoveToPoint(const AgentPoint& point) {
    // A point off the map is dropped before the character is looked at, so a motion already under
    // way goes on undisturbed.
    if (!CharCliInMap(point)) return;
    CharCliChar* character = CharCliActionAlive();
    if (!character) return;
    if (!character->MoveToPoint(point)) {
        AgentPoint current;
        AgentGetPosition(&current, character->Agent());
        CharCliMoveFailed(character, current);
    }
    // This is reached after a refused move as well, so the server gets the requested point even
    // when the character was stopped locally.
    CharMsgSend3E(point);
}

// Unlike CharCliMoveToPoint this leaves the character's motion alone and only sends the point.
void CharCliSendMapPosition(const AgentPoint& point) {
    if (CharCliInMap(point) && CharCliActionAlive()) CharMsgSend48(point);
}

uint32_t CharCliReportStop() {
    CharCliContext* context = CharCliGetContext();
    CharCliChar* character = CharCliActionControlled();
    if (!character) return 1;
    if (character->Status() & CHAR_STATUS_DEAD) return CharCliActionRefusal(character);
    AgentPoint position;
    AgentGetPosition(&position, character->Agent());
    const AgentPoint& reported = context->reportedStop;
    // The tolerance holds for each axis separately: a shift of 0.9 on both still counts as the
    // same place, a shift of exactly 1 on either does not. A change of plane forces a report.
    // While no stop is on record the stored coordinates are +inf, so the differences are infinite
    // and the report goes out.
    if (std::fabs(position.x - reported.x) < 1 && std::fabs(position.y - reported.y) < 1 &&
        position.plane == reported.plane)
        return 0;
    ASSERT_TEXT(character == context->playerControlledChar, "character == context->playerControlledChar");
    // Storing the position is what keeps repeated calls quiet: the next call from the same spot
    // matches it above and returns 0 without another message.
    context->reportedStop = position;
    character->CancelEngineMove();
    CharMsgSend47(position);
    return 0;
}

void CharCliTurn(float rotation) {
    // Both ends are allowed. The check comes before the character is looked up, so a value out of
    // range is fatal even when nothing is controlled.
    ASSERT_TEXT((rotation >= -1.0f) && (rotation <= 1.0f), "(rotation >= -1.0f) && (rotation <= 1.0f)");
    if (CharCliChar* character = CharCliActionAlive()) character->Turn(rotation);
}

// The answer is 1 without a controlled character, the refusal when it is dead, and 0 once the
// facing has been handed to the character object.
uint32_t CharCliSetDesiredFacing(float x, float y) {
    CharCliChar* character = CharCliActionControlled();
    if (!character) return 1;
    if (character->Status() & CHAR_STATUS_DEAD) return CharCliActionRefusal(character);
    character->SetDesiredFacing(x, y);
    return 0;
}

// Only control is required here, so the view mode can also change while the character is dead.
void CharCliSetFirstPerson(bool on) {
    if (CharCliChar* character = CharCliActionControlled()) character->SetFirstPerson(on);
}

// --- Skill bar use -------------------------------------------------------------------------------

void CharCliSkillBarUseHotKey(uint32_t agent, uint32_t hotKey, uint32_t target, uint32_t extra) {
    ASSERT_TEXT(hotKey < CHAR_SKILL_HOTKEYS, "hotKey < CHAR_SKILL_HOTKEYS");
    if (!CharCliOnGameMap()) return;
    // The alive check concerns the controlled character, whereas the slot, the recharge and the
    // noted use below belong to the bar of `agent`.
    CharCliChar* character = CharCliActionAlive();
    if (!character) return;
    uint32_t skill, copy;
    CharCliSkillBarGetSlot(agent, hotKey, &skill, &copy);
    // Skill 0 stands for an empty slot, and it must be turned away before the row lookup below. A
    // nonzero recharge means the skill is not ready yet.
    if (!skill || CharCliSkillBarGetRecharge(agent, hotKey)) return;
    const ConstSkill* row = ConstSkillGet(skill);
    if (row->type == SKILL_TYPE_NONE || row->type == SKILL_TYPE_UNUSABLE) return;
    // The character keeps moving if either condition holds, a special type or the flag; it is
    // stopped only when both are missing. All refusals lie above this line, so a refused use never
    // interrupts a move.
    if (!ConstSkillIsTypeSpecial(row->type) && !(row->flags & SKILLFLAG_KEEP_MOVING)) character->Stop();
    CharCliSkillBarNoteUse(agent, skill, copy);
    if (row->type == SKILL_TYPE_14) CharMsgSend27(skill, copy, target, extra);
    else CharMsgSend46(skill, copy, target, extra);
}

// Only the hot key's range is checked: neither the map, the character's state nor the recharge
// holds this message back.
void CharCliSendUseSkillBarSlot(uint32_t agent, uint32_t hotKey) {
    ASSERT_TEXT(hotKey < CHAR_SKILL_HOTKEYS, "hotKey < CHAR_SKILL_HOTKEYS");
    CharMsgSend19(agent, hotKey);
}

// --- Heroes --------------------------------------------------------------------------------------

uint32_t CharCliHeroSendMessage1e(uint32_t hero) {
    // The accepted ids run from 1 to HEROES - 1; CharCliHeroSendMessage1f also accepts HEROES
    // itself.
    ASSERT_TEXT(hero < HEROES, "hero < HEROES");
    ASSERT_TEXT(hero != 0, "hero != HERO_UNUSED");
    return CharCliHeroSendOutpost(hero, CharMsgSend1E);
}

uint32_t CharCliHeroSendMessage1f(uint32_t hero) {
    ASSERT_TEXT(hero <= HEROES, "hero <= HEROES");
    ASSERT_TEXT(hero != 0, "hero != HERO_UNUSED");
    return CharCliHeroSendOutpost(hero, CharMsgSend1F);
}

uint32_t CharCliHeroUseSkill(uint32_t heroAgent, uint32_t hotKey, uint32_t target) {
    ASSERT_TEXT(hotKey < CHAR_SKILL_HOTKEYS, "hotKey < CHAR_SKILL_HOTKEYS");
    if (!CharCliOnGameMap()) return MissionCliGetMap();
    CharCliSkillBarUseSlot(heroAgent, hotKey, target);
    return 0;
}

uint32_t CharCliHeroCancelSkill(uint32_t heroAgent, uint32_t hotKey) {
    ASSERT_TEXT(hotKey < CHAR_SKILL_HOTKEYS, "hotKey < CHAR_SKILL_HOTKEYS");
    if (!CharCliOnGameMap()) return MissionCliGetMap();
    CharCliSkillBarSlotAction(heroAgent, hotKey);
    return 0;
}

void CharCliHeroDisableAndSend(uint32_t hero) {
    CharCliContext* context = CharCliGetContext();
    // The record is edited in place in the context's pool, so the change shows locally before any
    // message is sent.
    CharCliHeroData* data = CharCliSortedGet(context->heroData, &CharCliHeroData::hero, hero);
    if (data) {
        data->flags |= CHAR_HERO_FLAG_DISABLED;
        // A disabled hero wears its own look again.
        data->lookFlags = 0;
        for (uint32_t i = 0; i < CHAR_HERO_LOOK_SLOTS; ++i) data->look[i] = data->lookColours[i] = 0;
    } else {
        LogMsgA(LOG_ERROR, "HeroSetLook (hero %d): Hero not in hero pool", (int)hero);
    }
    // The answer is ignored: off an outpost this message is held back, yet the one after it still
    // goes. Both are attempted for a hero missing from the pool too. An id of 0 or above HEROES is
    // fatal here, after the pool has been handled.
    CharCliHeroSendMessage1f(hero);
    CharMsgSend56(hero, 0);
}

void CharCliHeroSetAiMode(uint32_t agent, uint32_t mode) {
    // With CHAR_AI_MODES at 3 the valid modes are 0, 1 and 2.
    ASSERT_TEXT(mode < CHAR_AI_MODES, "mode < CHAR_AI_MODES");
    CharMsgSend15(agent, mode);
}

void CharCliHeroSendMessage16(uint32_t agent, uint32_t value) { CharMsgSend16(agent, value); }

void CharCliHeroSendMessage17(uint32_t agent) { CharMsgSend17(agent); }
