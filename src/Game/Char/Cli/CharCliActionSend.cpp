// The player's one-shot requests: dialogs, NPC trades, votes and the like. Each checks its
// guard (game map, controlled, alive), stops the character where the request needs it to
// stand, and sends its message with the arguments in field order.
#include "Base/Rtl/Log.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/Char/CharMsg.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Char/Cli/CharCliActionInt.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliMission.h"

namespace {

// For requests that need a living character but may go out while it moves.
bool CharCliAlive() { return CharCliActionAlive() != nullptr; }

// Alive, and stopped before the request goes.
bool CharCliAliveStopped() {
    // The stop is ordered here, inside the guard, so it always precedes the caller's message. With
    // no living character nothing is stopped and the caller sends nothing.
    CharCliChar* character = CharCliActionAlive();
    if (character) character->Stop();
    return character != nullptr;
}

}  // namespace

// The map type is the only condition: the message goes even with no controlled character or a dead
// one.
void CharCliSendMessage1a(uint32_t value, const AgentPoint& position) {
    if (CharCliOnGameMap()) CharMsgSend1A(value, position);
}
void CharCliSendMessage1b(const AgentPoint& position) {
    if (CharCliOnGameMap()) CharMsgSend1B(position);
}
// No guard applies to this request or to the ones that follow down to CharCliSendMessage25; those
// that have a message pass their arguments straight on.
void CharCliSendChoice20(uint32_t value) { CharMsgSend20(value); }
void CharCliSendMessage21(uint32_t a, uint32_t b) { CharMsgSend21(a, b); }
void CharCliSendMessage22(uint32_t a, uint32_t b) { CharMsgSend22(a, b); }
void CharCliSendAnnounce(uint32_t kind, uint32_t value) { CharMsgSend23(kind, value); }
// Callers get no sign that nothing was sent, since the only trace is a line at debug level.
void CharCliSendAnnounceEffect(uint32_t agent, uint32_t skill) {
    LogMsgA(LOG_DEBUG, "CharCliSendAnnounceEffect (agent %u, skill %u): not sent", agent, skill);
}
void CharCliSendAnnounceUpkeep(uint32_t sourceAgent, uint32_t buffId) {
    LogMsgA(LOG_DEBUG, "CharCliSendAnnounceUpkeep (agent %u, buffId %u): not sent", sourceAgent, buffId);
}
void CharCliDropUpkeep(uint32_t buffId) { LogMsgA(LOG_DEBUG, "CharCliDropUpkeep (buffId %u): not sent", buffId); }
// This goes out as the same message as CharCliSendMessage24, with the agent in the first field and
// the skill in the second.
void CharCliSendAnnounceSkill(uint32_t agent, uint32_t skill) { CharMsgSend24(agent, skill); }
void CharCliSendMessage24(uint32_t a, uint32_t b) { CharMsgSend24(a, b); }
void CharCliSendMessage25(uint32_t a, uint32_t record, uint32_t b) { CharMsgSend25(a, record, b); }

void CharCliSendMessage26(uint32_t a, uint32_t b) {
    CharCliChar* character = CharCliActionControlled();
    // Both conditions are tested before the stop, so a refused request leaves the character
    // moving. Being alive is not required.
    if (!CharCliOnGameMap() || !character) return;
    character->Stop();
    CharMsgSend26(a, b);
}

void CharCliSendMessage28() {
    if (CharCliAlive()) CharMsgSend28();
}
// A dead character still passes, because only control is tested.
void CharCliSendMessage29(uint32_t a) {
    if (CharCliActionControlled()) CharMsgSend29(a);
}
void CharCliSendMessage2b(uint32_t value, uint32_t count, const int32_t* points) {
    CharMsgSend2B(value, count, points);
}

// Only map type 1 sends, with the second field fixed at 1. Any other type is handed back as the
// answer.
uint32_t CharCliSendMessage2c(uint32_t a) {
    uint32_t map = MissionCliGetMap();
    if (map != 1) return map;
    CharMsgSend2C(a, 1);
    return 0;
}
// The same message as CharCliSendMessage2c, but the caller chooses the second field and is not
// told when the map type held it back.
void CharCliSendMessage2cValue(uint32_t a, uint32_t b) {
    if (CharCliOnGameMap()) CharMsgSend2C(a, b);
}
// The bundle's id serves only as the test; the message names no item.
void CharCliDropBundle() {
    if (CharCliGetControlledBundle()) CharMsgSend2E();
}
void CharCliSendMessage2f(uint32_t a) { CharMsgSend2F(a); }
void CharCliSendMessage30(uint32_t a) { CharMsgSend30(a); }
void CharCliSendMessage31(uint32_t a, uint32_t b) { CharMsgSend31(a, b); }
void CharCliSendMessage32(uint32_t slot) { CharMsgSend32(slot); }

// The character is stopped before the message goes; when it is dead or missing, neither happens.
void CharCliSendMessage33(uint32_t a) {
    if (CharCliAliveStopped()) CharMsgSend33(a);
}
// The count and the array are passed on unchecked, so `items` must hold at least `itemCount`
// entries.
void CharCliSendMessage34(uint32_t selection, uint32_t value, uint32_t itemCount, const uint32_t* items) {
    if (CharCliAlive()) CharMsgSend34(selection, value, itemCount, items);
}
void CharCliSendMessage35(uint32_t a, uint32_t b, uint32_t c) {
    if (CharCliAlive()) CharMsgSend35(a, b, c);
}
void CharCliSendMessage36(uint32_t value, const char16_t* name, const char16_t* shortText) {
    if (CharCliAlive()) CharMsgSend36(value, name, shortText);
}
void CharCliSendMessage38(uint32_t value, const uint32_t record[7]) {
    if (CharCliAlive()) CharMsgSend38(value, record);
}
void CharCliSendMessage39(uint32_t a, uint32_t b) {
    if (CharCliAliveStopped()) CharMsgSend39(a, b);
}
void CharCliSendDialogChoice(uint32_t id) {
    if (CharCliAlive()) CharMsgSend3B(id);
}
void CharCliSendMessage3c(uint32_t a) {
    if (CharCliAlive()) CharMsgSend3C(a);
}
void CharCliSendMessage3f(uint32_t a, uint32_t b) {
    if (CharCliAliveStopped()) CharMsgSend3F(a, b);
}
// This request and the three after it go out whatever the state of the character or the map.
void CharCliSendSkillTemplate(uint32_t value, uint32_t byteValue) { CharMsgSend41(value, byteValue); }
void CharCliSendMessage42(uint32_t a) { CharMsgSend42(a); }
void CharCliSendMessage43(uint32_t a) { CharMsgSend43(a); }
void CharCliSendMessage44(uint32_t a) { CharMsgSend44(a); }

// The return value tells the caller whether the block went out, which CharCliSendPrefs turns into
// its own true or false. Control is enough, so a dead character's block is sent as well.
uint32_t CharCliSendMessage45(uint32_t bytes, const void* data) {
    if (!CharCliActionControlled()) return 0;
    CharMsgSend45(bytes, data);
    return 1;
}

// The character's preference block travels as 0x45; without a controlled character the
// preferences keep it waiting for the next change.
bool CharCliSendPrefs(uint32_t bytes, const void* data) { return CharCliSendMessage45(bytes, data) != 0; }

void CharCliSendMessage49(uint32_t a) {
    if (CharCliAliveStopped()) CharMsgSend49(a);
}
void CharCliSendMessage4b(uint32_t a) {
    if (CharCliAlive()) CharMsgSend4B(a);
}
void CharCliSendMessage4c(uint32_t byteValue, uint32_t flag, uint32_t giveValue, uint32_t giveCount,
                          const uint32_t* giveItems, uint32_t recvValue, uint32_t recvCount,
                          const uint32_t* recvItems) {
    // The whole trade is sent or dropped as one. It has no quantities for either side;
    // CharCliSendItemOffer is the entry point that takes them.
    if (CharCliAlive())
        CharMsgSend4C(byteValue, flag, giveValue, giveCount, giveItems, recvValue, recvCount, recvItems);
}

uint32_t CharCliSendItemOffer(uint32_t byteValue, uint32_t giveValue, uint32_t itemCount, const uint32_t* items,
                              const uint32_t* quantities, uint32_t recvValue, uint32_t recvCount,
                              const uint32_t* recvItems, const uint32_t* recvQuantities) {
    CharCliChar* character = CharCliActionControlled();
    // This 0 equals the answer for an offer that was sent, so only the dead character's refusal
    // can be told apart by the result.
    if (!character) return 0;
    if (character->Status() & CHAR_STATUS_DEAD) return CharCliActionRefusal(character);
    // Whole stacks need no quantities: the server then takes each item as it is.
    bool partial = false;
    // Null quantities skip the loop and leave `partial` false. Otherwise a single difference is
    // enough: against stacks of 5 and 250, quantities 5 and 250 leave it false, while 5 and 100
    // set it.
    for (uint32_t i = 0; quantities && i < itemCount; ++i) partial |= quantities[i] != ItemCliGetQuantity(items[i]);
    // Once one stack is partial the full array goes, including the entries that match their
    // stacks, so it stays parallel to `items`. The received quantities are not compared with
    // anything and go as given, null by default.
    CharMsgSend4D(byteValue, giveValue, itemCount, items, partial ? quantities : nullptr, recvValue, recvCount,
                  recvItems, recvQuantities);
    return 0;
}

void CharCliSendMessage4e(uint32_t value, const char16_t* text) {
    if (CharCliAlive()) CharMsgSend4E(value, text);
}
void CharCliSendMessage4f(uint32_t a, uint32_t b, uint32_t c) { CharMsgSend4F(a, b, c); }
void CharCliSendMessage50(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { CharMsgSend50(a, b, c, d); }
// This request and CharCliSendMessage52 need the character standing; CharCliSendMessage53 needs it
// only alive and lets it move on.
void CharCliSendMessage51(uint32_t a, uint32_t b) {
    if (CharCliAliveStopped()) CharMsgSend51(a, b);
}
void CharCliSendMessage52(uint32_t a, uint32_t b) {
    if (CharCliAliveStopped()) CharMsgSend52(a, b);
}
void CharCliSendMessage53(uint32_t a) {
    if (CharCliAlive()) CharMsgSend53(a);
}
// From here to the end nothing checks the map or the character, so these requests also work while
// no character is controlled.
void CharCliSendMessage55(uint32_t a) { CharMsgSend55(a); }
void CharCliSendMessage57(uint32_t a, uint32_t b) { CharMsgSend57(a, b); }
void CharCliSendMessage58(uint32_t a) { CharMsgSend58(a); }
// Logged as an error, unlike the debug lines of the other unsent requests, so a lost appearance
// change stands out in the log.
void CharCliChangeAppearance(uint32_t appearance) {
    LogMsg(LOG_ERROR, u"CharCli: no message carries the appearance change 0x%x; not sent", appearance);
}
void CharCliSendMessage59() { CharMsgSend59(); }
void CharCliSendMessage5a() { CharMsgSend5A(); }
void CharCliSendMessage5b(uint32_t a) { CharMsgSend5B(a); }
void CharCliSendMessage60(uint32_t a, uint32_t b) { CharMsgSend60(a, b); }
// This shares message 0x60 with CharCliSendMessage60: the chapter fills the first field and the
// profession the second.
void CharCliRequestProfession(uint32_t chapter, uint32_t profession) { CharMsgSend60(chapter, profession); }
// CharCliSendTarget sends this same message, with the target first and the secondary target
// second.
void CharCliSendMessagec1(uint32_t a, uint32_t b) { CharMsgSendC1(a, b); }
// The agent views' report of a new target and secondary target.
void CharCliSendTarget(uint32_t target, uint32_t secondary) { CharMsgSendC1(target, secondary); }
