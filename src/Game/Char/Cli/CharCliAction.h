// The local player's actions that the game server must hear of: each entry point checks the
// controlled character's state (controlled, alive, the map type), may stop its motion first,
// and sends one character message. A refused action sends nothing. Where an entry point
// answers a refusal for a dead character it is ~(status >> 4), never 0. Game thread.
#pragma once

#include <cstdint>

struct AgentPoint;

constexpr uint32_t CHAR_AI_MODES = 3;

// --- Movement and facing ----------------------------------------------------------------------

// forward and strafe inputs count by their sign only; the move goes to the server when `send`.
void CharCliMoveInDirection(float dirX, float dirY, float scale, float forward, float strafe, bool send);
void CharCliMoveToPoint(const AgentPoint& point);  // points outside the map are ignored
void CharCliSendMapPosition(const AgentPoint& point);
// Tells the server where the controlled character stands, unless it stands within a unit of
// where it was last reported: 0, nonzero when none is controlled, the refusal when dead.
uint32_t CharCliReportStop();
void CharCliTurn(float rotation);  // -1 to 1 (fatal otherwise)
uint32_t CharCliSetDesiredFacing(float x, float y);
void CharCliSetFirstPerson(bool on);

// --- Skill bar use ----------------------------------------------------------------------------

// On a game map, uses the ready skill in the slot of the bar (hot key below 8, fatal).
void CharCliSkillBarUseHotKey(uint32_t agent, uint32_t hotKey, uint32_t target, uint32_t extra);
void CharCliSendUseSkillBarSlot(uint32_t agent, uint32_t hotKey);

// --- Heroes (ids 1 to 37) ---------------------------------------------------------------------

// Outside an outpost these send nothing and answer the map type; else 0.
uint32_t CharCliHeroSendMessage1e(uint32_t hero);
uint32_t CharCliHeroSendMessage1f(uint32_t hero);  // also takes HEROES
void CharCliHeroDisableAndSend(uint32_t hero);
// The hero wears the player's look (lookFlags nonzero: what the own inventory's agent has
// equipped in slots 2 to 6, or the costume it shows) or its own (0). A hero not in the pool is
// logged and left alone.
void CharCliHeroSetLook(uint32_t hero, uint32_t lookFlags);
// The player's look from its composite's summary, then as CharCliHeroSendMessage1f, then the
// hero-look message {hero, value + 1}.
void CharCliHeroSetLookAndSend(uint32_t hero, uint32_t value);
void CharCliHeroSetAiMode(uint32_t agent, uint32_t mode);  // mode below CHAR_AI_MODES (fatal)
void CharCliHeroSendMessage16(uint32_t agent, uint32_t value);
void CharCliHeroSendMessage17(uint32_t agent);
// A hero's skill by the player's order, on a game map only: the use of its bar's slot (hot key
// below 8, fatal) on the target, or the cancel of the skill it is using there. Elsewhere they
// send nothing and answer the map type; else 0.
uint32_t CharCliHeroUseSkill(uint32_t heroAgent, uint32_t hotKey, uint32_t target);
uint32_t CharCliHeroCancelSkill(uint32_t heroAgent, uint32_t hotKey);

// --- Dialogs, NPC trades and one-shot requests (arguments in field order) ---------------------

void CharCliSendMessage1a(uint32_t value, const AgentPoint& position);  // game map
void CharCliSendMessage1b(const AgentPoint& position);                  // game map
void CharCliSendChoice20(uint32_t value);
void CharCliSendMessage21(uint32_t a, uint32_t b);
void CharCliSendMessage22(uint32_t a, uint32_t b);
void CharCliSendAnnounce(uint32_t kind, uint32_t value);
// Announcing an effect on an agent or an upkeep, and ending an upkeep: until their messages
// are wired these log the request and send nothing.
void CharCliSendAnnounceEffect(uint32_t agent, uint32_t skill);
void CharCliSendAnnounceUpkeep(uint32_t sourceAgent, uint32_t buffId);
// Tells the party which skill the agent is using (game message 0x24).
void CharCliSendAnnounceSkill(uint32_t agent, uint32_t skill);
void CharCliDropUpkeep(uint32_t buffId);
void CharCliSendMessage24(uint32_t a, uint32_t b);
void CharCliSendMessage25(uint32_t a, uint32_t record, uint32_t b);
void CharCliSendMessage26(uint32_t a, uint32_t b);  // game map, controlled; stops
void CharCliSendMessage28();                        // alive
void CharCliSendMessage29(uint32_t a);              // controlled
void CharCliSendMessage2b(uint32_t value, uint32_t count, const int32_t* points);
uint32_t CharCliSendMessage2c(uint32_t a);  // the map type off a game map, else 0
void CharCliSendMessage2cValue(uint32_t a, uint32_t b);
void CharCliDropBundle();  // while the controlled character carries a bundle
// Items and gold the player lets go of in the world, and a thing handed to an agent. Which
// requests carry them is not settled yet: these log the request and send nothing.
void CharCliDropItem(uint32_t item);
void CharCliDropItemCount(uint32_t item, uint32_t count);  // part of a stack
void CharCliDropGold(uint32_t amount);
void CharCliGiveToAgent(uint32_t agent, uint32_t thing);
void CharCliSendMessage2f(uint32_t a);
void CharCliSendMessage30(uint32_t a);
void CharCliSendMessage31(uint32_t a, uint32_t b);
void CharCliSendMessage32(uint32_t slot);
// Alive only, from here to 0x53 (those marked "stops" stop the character first).
void CharCliSendMessage33(uint32_t a);  // stops
void CharCliSendMessage34(uint32_t selection, uint32_t value, uint32_t itemCount, const uint32_t* items);
void CharCliSendMessage35(uint32_t a, uint32_t b, uint32_t c);
void CharCliSendMessage36(uint32_t value, const char16_t* name, const char16_t* shortText);
void CharCliSendMessage38(uint32_t value, const uint32_t record[7]);
void CharCliSendMessage39(uint32_t a, uint32_t b);  // stops
void CharCliSendDialogChoice(uint32_t id);
void CharCliSendMessage3c(uint32_t a);
void CharCliSendMessage3f(uint32_t a, uint32_t b);                  // stops
void CharCliSendSkillTemplate(uint32_t value, uint32_t byteValue);  // any time
void CharCliSendMessage42(uint32_t a);                              // any time
void CharCliSendMessage43(uint32_t a);                              // any time
void CharCliSendMessage44(uint32_t a);                              // any time
uint32_t CharCliSendMessage45(uint32_t bytes, const void* data);    // controlled: 1 sent
void CharCliSendMessage49(uint32_t a);                              // stops
void CharCliSendMessage4b(uint32_t a);
void CharCliSendMessage4c(uint32_t byteValue, uint32_t flag, uint32_t giveValue, uint32_t giveCount,
                          const uint32_t* giveItems, uint32_t recvValue, uint32_t recvCount, const uint32_t* recvItems);
// An offer of items to an NPC trader. The given quantities go only when one differs from its
// item's stack size; the received quantities (a count of goods bought) go whenever given. 0 sent
// or not controlled, the refusal when dead.
uint32_t CharCliSendItemOffer(uint32_t byteValue, uint32_t giveValue, uint32_t itemCount, const uint32_t* items,
                              const uint32_t* quantities, uint32_t recvValue, uint32_t recvCount,
                              const uint32_t* recvItems, const uint32_t* recvQuantities = nullptr);
void CharCliSendMessage4e(uint32_t value, const char16_t* text);
void CharCliSendMessage4f(uint32_t a, uint32_t b, uint32_t c);              // any time
void CharCliSendMessage50(uint32_t a, uint32_t b, uint32_t c, uint32_t d);  // any time
void CharCliSendMessage51(uint32_t a, uint32_t b);                          // stops
void CharCliSendMessage52(uint32_t a, uint32_t b);                          // stops
void CharCliSendMessage53(uint32_t a);
// Any time.
void CharCliSendMessage55(uint32_t a);
void CharCliSendMessage57(uint32_t a, uint32_t b);
void CharCliSendMessage58(uint32_t a);
// The stylist's change to a packed appearance. The character protocol's table names no
// message for it yet: logged and not sent until the message is known.
void CharCliChangeAppearance(uint32_t appearance);
void CharCliSendMessage59();
void CharCliSendMessage5a();
void CharCliSendMessage5b(uint32_t a);
void CharCliSendMessage60(uint32_t a, uint32_t b);
// The provisional character of creation: its chapter (0 for a player-versus-player character)
// and profession; the server answers with the professions notification of the own agent.
void CharCliRequestProfession(uint32_t chapter, uint32_t profession);
void CharCliSendMessagec1(uint32_t a, uint32_t b);
