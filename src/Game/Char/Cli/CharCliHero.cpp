// The heroes the account owns (the hero pool) and the ones present as agents (the active
// heroes), with their AI modes and commanded move points.
#include <cmath>
#include <cstring>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstChar.h"

namespace {

// Two tables drive everything here: the pool, sorted by hero id, and the active heroes, sorted by
// agent id. An agent leads to its active row, whose hero field leads to the pool row; the pool
// row's agent field points back and is 0 while the hero is not active. Messages change a row first
// and broadcast after, so listeners see the new state. Pool notices carry the pool row, active
// notices the active row, and a move point its own five-word record.
enum : uint32_t {
    CHAR_NOTIFY_HERO_ACTIVATED = 0x10000038,
    CHAR_NOTIFY_HERO_ADDED = 0x10000039,
    CHAR_NOTIFY_HERO_AI_MODE = 0x1000003a,
    CHAR_NOTIFY_HERO_DEACTIVATED = 0x1000003b,
    CHAR_NOTIFY_HERO_DISABLED = 0x1000003c,
    CHAR_NOTIFY_HERO_ENABLED = 0x1000003d,
    CHAR_NOTIFY_HERO_VALUE = 0x1000003e,
    CHAR_NOTIFY_HERO_COMMAND = 0x1000003f,
    CHAR_NOTIFY_HERO_MOVE_POINT = 0x100000a0,
};

// Binary search, null when the hero is not pooled. The pointer goes into the array, so adding a
// pool row can invalidate it.
CharCliHeroData* CharCliHeroDataOf(uint32_t hero) {
    return CharCliSortedGet(CharCliGetContext()->heroData, &CharCliHeroData::hero, hero);
}

CharCliHeroActive* CharCliHeroActiveOf(uint32_t agent) {
    return CharCliSortedGet(CharCliGetContext()->heroActive, &CharCliHeroActive::agent, agent);
}

// Removes the active row; listeners get the row as it was.
void CharCliHeroDeactivate(CharCliHeroActive* active) {
    // The removal shifts later rows down over this one, so afterwards the pointer would show the
    // next hero or lie past the end. The copy keeps the values for the broadcast.
    CharCliHeroActive copy = *active;
    if (CharCliHeroData* data = CharCliHeroDataOf(active->hero)) data->agent = 0;
    CharCliSortedRemove(CharCliGetContext()->heroActive, active);
    FrameBroadcastMsg(CHAR_NOTIFY_HERO_DEACTIVATED, &copy, nullptr);
}

// An unknown hero is logged but still returns true, so the message counts as handled. The
// broadcast goes out even when the flag already had the requested state.
bool CharCliHeroSetDisabled(uint32_t hero, bool disabled, const char* operation) {
    CharCliHeroData* data = CharCliHeroDataOf(hero);
    if (!data) {
        LogMsgA(LOG_ERROR, "%s (hero %d): Hero not in hero pool", operation, (int)hero);
        return true;
    }
    // Only the disabled bit changes; other flag bits keep their values.
    data->flags = disabled ? data->flags | CHAR_HERO_FLAG_DISABLED : data->flags & ~CHAR_HERO_FLAG_DISABLED;
    FrameBroadcastMsg(disabled ? CHAR_NOTIFY_HERO_DISABLED : CHAR_NOTIFY_HERO_ENABLED, data, nullptr);
    return true;
}

}  // namespace

// The name comes from the constant hero table, not from the name stored in the pool row. Null
// means the agent is no active hero.
const char16_t* CharCliHeroGetName(uint32_t agent) {
    CharCliHeroActive* active = CharCliHeroActiveOf(agent);
    if (!active) return nullptr;
    const ConstHeroClientData* hero = ConstHeroGetClientData(active->hero);
    ASSERT_TEXT(hero->hero, "hero->hero");
    return TextCode(hero->nameText);
}

// The level is kept in the pool row, so it outlasts the deactivation. Nothing is broadcast.
void CharCliHeroOnLevel(uint32_t agent, uint32_t level) {
    CharCliHeroActive* active = CharCliHeroActiveOf(agent);
    CharCliHeroData* data = active ? CharCliHeroDataOf(active->hero) : nullptr;
    if (data) data->level = level;
}

void CharCliHeroOnAgentGone(uint32_t agent) {
    if (CharCliHeroActive* active = CharCliHeroActiveOf(agent)) CharCliHeroDeactivate(active);
}

// The cursor is a plain row index that starts at 0 and stays put at the end. Removing a row during
// the walk moves later rows down, so the one after it can be skipped.
const CharCliHeroActive* CharCliHeroEnum(uint32_t* cursor) {
    Array<CharCliHeroActive>& rows = CharCliGetContext()->heroActive;
    return *cursor < rows.Count() ? &rows[(*cursor)++] : nullptr;
}

const CharCliHeroData* CharCliHeroDataEnum(uint32_t* cursor) {
    Array<CharCliHeroData>& rows = CharCliGetContext()->heroData;
    return *cursor < rows.Count() ? &rows[(*cursor)++] : nullptr;
}

const CharCliHeroData* CharCliHeroGet(uint32_t hero) { return CharCliHeroDataOf(hero); }
const CharCliHeroActive* CharCliHeroFind(uint32_t agent) { return CharCliHeroActiveOf(agent); }

uint32_t CharCliHeroCount() { return CharCliGetContext()->heroActive.Count(); }

uint32_t CharCliHeroDataCount() { return CharCliGetContext()->heroData.Count(); }

uint32_t CharCliHeroGetLimit() { return CHAR_HERO_PARTY_LIMIT; }

// Answers 0 for a hero outside the pool, the same as for an enabled one.
uint32_t CharCliHeroIsDisabled(uint32_t hero) {
    const CharCliHeroData* data = CharCliHeroDataOf(hero);
    return data ? data->flags & CHAR_HERO_FLAG_DISABLED : 0;
}

// 0x73 and 0x74 (see the stubs): 0x74 brings the look and a name, 0x73 the words.
bool CharCliRecv73(uint32_t hero, uint32_t level, uint32_t valueA, uint32_t valueB, uint32_t valueC, uint32_t valueD,
                   uint32_t count, const uint32_t* words, uint32_t valueE, uint32_t disabled, uint32_t lookFlags,
                   const uint32_t* look, const uint32_t* colours, const char16_t* name) {
    Array<CharCliHeroData>& rows = CharCliGetContext()->heroData;
    // The hero's name comes from the hero table: a hero it does not list cannot be pooled.
    if (hero >= HEROES || !ConstHeroGetClientData(hero)->hero) {
        LogMsgA(LOG_ERROR, "HeroDataAdd (hero %u, level %u): no such hero", hero, level);
        return false;
    }
    // The sorted insert does not look for an equal key, so without this test a repeated hero would
    // get a second row. The first row stays unchanged.
    if (CharCliSortedGet(rows, &CharCliHeroData::hero, hero)) {
        LogMsgA(LOG_ERROR, "HeroDataAdd (hero %d, level %d): Hero already added", (int)hero, (int)level);
        return true;
    }
    // The new row is zeroed, which leaves agent at 0 (not active) and the unused words and name
    // units at 0.
    CharCliHeroData* data = CharCliSortedInsert(rows, &CharCliHeroData::hero, hero);
    data->level = level;
    data->valueA = valueA;
    data->valueB = valueB;
    data->valueC = valueC;
    data->valueD = valueD;
    data->valueE = valueE;
    // Words past the row's room are dropped: a count of 10 stores 8, and wordCount then says 8.
    data->wordCount = count < CHAR_HERO_WORDS ? count : CHAR_HERO_WORDS;
    if (data->wordCount) memcpy(data->words, words, data->wordCount * sizeof(uint32_t));
    data->flags = disabled ? CHAR_HERO_FLAG_DISABLED : 0;
    data->lookFlags = lookFlags;
    memcpy(data->look, look, sizeof(data->look));
    memcpy(data->lookColours, colours, sizeof(data->lookColours));
    // Copies at most 19 of the 20 units, so the last one keeps its zero from the insert as
    // terminator. Without look flags or a name the stored name stays empty.
    for (uint32_t i = 0; lookFlags && name && i + 1 < CHAR_HERO_NAME_UNITS && name[i]; ++i) data->name[i] = name[i];
    FrameBroadcastMsg(CHAR_NOTIFY_HERO_ADDED, data, nullptr);
    return true;
}

bool CharCliRecv72(uint32_t hero, uint32_t agent, uint32_t inventory, uint32_t aiMode) {
    CharCliContext* context = CharCliGetContext();
    if (CharCliHeroActiveOf(agent)) {
        LogMsgA(LOG_ERROR, "HeroActivate (hero %d, agent %d, inventoryId %d, aiMode %d): Hero already activated",
                (int)hero, (int)agent, (int)inventory, (int)aiMode);
        return true;
    }
    CharCliHeroData* data = CharCliHeroDataOf(hero);
    if (!data) {
        LogMsgA(LOG_ERROR, "CharCliRecv72: hero %u is not in the hero pool (agent %u)", hero, agent);
        return false;
    }
    // This pointer stays good across the insert below, which grows the other table.
    data->agent = agent;
    CharCliHeroActive* active = CharCliSortedInsert(context->heroActive, &CharCliHeroActive::agent, agent);
    active->hero = hero;
    active->inventory = inventory;
    active->aiMode = aiMode;
    // The inserted row is zeroed, and (0, 0) would read as a commanded point, so infinity has to
    // be set before listeners see the row.
    active->moveX = active->moveY = INFINITY;
    FrameBroadcastMsg(CHAR_NOTIFY_HERO_ACTIVATED, active, nullptr);
    return true;
}

// Unlike the agent-gone path, an agent without an active row is logged here.
bool CharCliRecv75(uint32_t agent) {
    CharCliHeroActive* active = CharCliHeroActiveOf(agent);
    if (!active) {
        LogMsgA(LOG_ERROR, "HeroDeactivate (agent %d): Hero not activated", (int)agent);
        return true;
    }
    CharCliHeroDeactivate(active);
    return true;
}

bool CharCliRecv76(uint32_t hero) { return CharCliHeroSetDisabled(hero, true, "HeroDisable"); }
bool CharCliRecv77(uint32_t hero) { return CharCliHeroSetDisabled(hero, false, "HeroEnable"); }

// Overwrites the valueD that 0x73 first filled; the row's other values stay.
bool CharCliRecv79(uint32_t hero, uint32_t value) {
    CharCliHeroData* data = CharCliHeroDataOf(hero);
    if (!data) {
        LogMsgA(LOG_ERROR, "HeroSetValue (hero %d): Hero not in hero pool", (int)hero);
        return true;
    }
    data->valueD = value;
    FrameBroadcastMsg(CHAR_NOTIFY_HERO_VALUE, data, nullptr);
    return true;
}

// The agent may be a hero or a pet, so a missing hero row is no error and the pet side is told in
// either case.
bool CharCliRecv62(uint32_t agent, uint32_t aiMode) {
    if (CharCliHeroActive* active = CharCliHeroActiveOf(agent)) {
        active->aiMode = aiMode;
        FrameBroadcastMsg(CHAR_NOTIFY_HERO_AI_MODE, active, nullptr);
    }
    CharCliPetSetAiMode(agent, aiMode);
    return true;
}

bool CharCliRecv63(uint32_t agent, uint32_t value) {
    if (CharCliHeroActive* active = CharCliHeroActiveOf(agent)) {
        active->commandValue = value;
        FrameBroadcastMsg(CHAR_NOTIFY_HERO_COMMAND, active, nullptr);
    }
    CharCliPetSetCommand(agent, value);
    return true;
}

// Only active heroes take a move point; for another agent the message is logged and still counts
// as handled.
bool CharCliRecv66(uint32_t agent, const AgentPoint* point) {
    CharCliHeroActive* active = CharCliHeroActiveOf(agent);
    if (!active) {
        LogMsgA(LOG_ERROR, "CommandMoveToPoint (agent %d, point %f, %f): Hero not activated", (int)agent,
                (double)point->x, (double)point->y);
        return true;
    }
    active->moveX = point->x;
    active->moveY = point->y;
    active->movePlane = point->plane;
    // Listeners get this record instead of the active row, with the point's plane fourth and a
    // zero last.
    struct {
        uint32_t agent;
        float x;
        float y;
        uint32_t plane;
        uint32_t zero;
    } note = {agent, point->x, point->y, point->plane, 0};
    FrameBroadcastMsg(CHAR_NOTIFY_HERO_MOVE_POINT, &note, nullptr);
    return true;
}
