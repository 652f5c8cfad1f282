// Class records and display names of agents: what a character agent's class points at (an
// NPC row or a player row), the appearance records that override look, level and name, and
// the name shown for any agent.
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Text/Text.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Char/Cli/CharCliInt.h"

namespace {

constexpr uint32_t CHAR_TEXT_UNKNOWN_AGENT = 3;
constexpr uint32_t CHAR_NOTIFY_AGENT_NAME = 0x1000001e;
constexpr uint32_t CHAR_NPC_MODEL_WORD = 2;
constexpr uint32_t CHAR_CLASS_LEVEL_WORD = 7;
constexpr uint32_t CHAR_PLAYER_MODEL_WORD = 2;

const CharCliAppearance* CharCliAppearanceOf(uint32_t agent) {
    CharCliContext* context = CharCliGetContext();
    return agent < context->appearances.Count() ? &context->appearances[agent] : nullptr;
}

const CharCliAppearance* CharCliAppearanceRequired(uint32_t agent) {
    const CharCliAppearance* record = CharCliAppearanceOf(agent);
    ASSERT_TEXT(record, "index < m_count");
    return record;
}

// The record of a class of either base; `allowNpc` false asks for a player class.
const uint32_t* CharCliClassRecord(uint32_t charClass) {
    uint32_t base = charClass & CHAR_CLASS_BASE_MASK;
    uint32_t index = charClass & ~CHAR_CLASS_BASE_MASK;
    if (base == CHAR_CLASS_MONSTER_BASE) return CharCliNpcGetRecord(index);
    ASSERT_TEXT(base == CHAR_CLASS_PLAYER_BASE, "baseClass == CHAR_CLASS_PLAYER_BASE");
    CharCliContext* context = CharCliGetContext();
    ASSERT_TEXT(index < context->players.Count(), "index < m_count");
    return context->players[index]->data;
}

}  // namespace

CharCliChar* CharCliCharRequired(uint32_t agent) {
    uint32_t def = 0;
    void* object = nullptr;
    uint32_t result = AgentGetOwner(agent, &def, &object);
    ASSERT_TEXT(result, "result");
    ASSERT_TEXT(def == TV_AGENTDEF_CHAR, "targetDef == TV_AGENTDEF_CHAR");
    return (CharCliChar*)object;
}

CharCliAppearance* CharCliAppearanceEnsure(CharCliContext* context, uint32_t agent) {
    context->appearances.GrowCount(agent, true);
    return &context->appearances[agent];
}

const uint32_t* CharCliClassGetRecord(uint32_t charClass) {
    uint32_t base = charClass & CHAR_CLASS_BASE_MASK;
    if (base != CHAR_CLASS_MONSTER_BASE && base != CHAR_CLASS_PLAYER_BASE) FATAL_SWITCH(baseClass);
    return CharCliClassRecord(charClass);
}

const uint32_t* CharCliCharacterGetRecord(uint32_t agent) {
    return CharCliClassRecord(CharCliCharRequired(agent)->EffectiveClass());
}

const uint32_t* CharCliCharacterGetBaseRecord(uint32_t agent) {
    return CharCliClassRecord(CharCliCharRequired(agent)->Class());
}

uint32_t CharCliCharacterEnumCompositeData(uint32_t agent, uint32_t* cursor, uint32_t* compositeId) {
    CharCliChar* character = CharCliCharRequired(agent);
    uint32_t charClass = character->EffectiveClass();
    if ((charClass & CHAR_CLASS_BASE_MASK) != CHAR_CLASS_MONSTER_BASE) return 0;
    const Array<uint32_t>& ids = CharCliNpcGetComposite(charClass & ~CHAR_CLASS_BASE_MASK);
    while (*cursor < ids.Count()) {
        uint32_t position = (*cursor)++;
        if (character->HiddenParts() & (1u << (position % 32))) continue;
        *compositeId = ids[position];
        return 1;
    }
    return 0;
}

uint32_t CharCliAgentGetModelFileId(uint32_t agent) {
    uint32_t charClass = CharCliCharRequired(agent)->EffectiveClass();
    const uint32_t* record = CharCliClassRecord(charClass);
    if ((charClass & CHAR_CLASS_BASE_MASK) != CHAR_CLASS_MONSTER_BASE) return record[CHAR_PLAYER_MODEL_WORD];
    const CharCliAppearance* appearance = CharCliAppearanceOf(agent);
    if (appearance && (appearance->modelFile >> 24)) return appearance->modelFile;
    return record[CHAR_NPC_MODEL_WORD];
}

uint32_t CharCliAgentGetLevel(uint32_t agent) {
    uint32_t charClass = CharCliCharRequired(agent)->EffectiveClass();
    const CharCliAppearance* appearance = CharCliAppearanceOf(agent);
    if (appearance && appearance->level) return appearance->level;
    return CharCliClassRecord(charClass)[CHAR_CLASS_LEVEL_WORD];
}

const char16_t* CharCliAgentGetName(uint32_t agent) {
    CharCliContext* context = CharCliGetContext();
    if (context->overrideName.Count() && agent == CharCliAgentGetControlled()) return context->overrideName.Ptr();
    const CharCliAppearance* appearance = CharCliAppearanceOf(agent);
    if (appearance && appearance->name) return appearance->name;
    if (const char16_t* hero = CharCliHeroGetName(agent)) return hero;
    uint32_t def = 0;
    void* object = nullptr;
    if (!AgentGetOwner(agent, &def, &object)) return TextCode(CHAR_TEXT_UNKNOWN_AGENT);
    ASSERT_TEXT(def == TV_AGENTDEF_CHAR, "targetDef == TV_AGENTDEF_CHAR");
    uint32_t charClass = ((CharCliChar*)object)->Class();
    uint32_t index = charClass & ~CHAR_CLASS_BASE_MASK;
    if ((charClass & CHAR_CLASS_BASE_MASK) == CHAR_CLASS_MONSTER_BASE) return CharCliNpcGetName(index);
    ASSERT_TEXT((charClass & CHAR_CLASS_BASE_MASK) == CHAR_CLASS_PLAYER_BASE, "baseClass == CHAR_CLASS_PLAYER_BASE");
    return CharCliPlayerGetCodedNameRow(index);
}

// --- Appearance records ------------------------------------------------------------------------

uint32_t CharCliAgentGetAppearance(uint32_t agent) { return CharCliAppearanceRequired(agent)->value; }

uint32_t CharCliAgentGetAppearancePartA(uint32_t agent, uint32_t id) {
    ASSERT_TEXT(id < CHAR_APPEARANCE_PARTS, "id < 5");
    return CharCliAppearanceRequired(agent)->partA[id];
}

uint32_t CharCliAgentGetAppearancePartB(uint32_t agent, uint32_t id) {
    ASSERT_TEXT(id < CHAR_APPEARANCE_PARTS, "id < 5");
    return CharCliAppearanceRequired(agent)->partB[id];
}

bool CharCliRecv9A(uint32_t agent, uint32_t value) {
    CharCliContext* context = CharCliGetContext();
    if (!CharCliAgentIdValid(agent, "CharCliRecv9A")) return false;
    CharCliAppearanceEnsure(context, agent)->modelFile = value;
    return true;
}

bool CharCliRecv9B(uint32_t agent, const char16_t* name) {
    CharCliContext* context = CharCliGetContext();
    if (!CharCliAgentIdValid(agent, "CharCliRecv9B")) return false;
    CharCliAppearance* record = CharCliAppearanceEnsure(context, agent);
    uint32_t length = 0;
    while (name[length]) ++length;
    bool differs = !record->name;
    for (uint32_t i = 0; !differs && i <= length; ++i) differs = record->name[i] != name[i];
    char16_t* copy = new char16_t[length + 1];
    memcpy(copy, name, (length + 1) * sizeof(char16_t));
    delete[] record->name;
    record->name = copy;
    if (differs && CharCliAgentIsDisplayed(agent)) {
        struct {
            uint32_t agent;
            const char16_t* name;
        } note = {agent, copy};
        FrameBroadcastMsg(CHAR_NOTIFY_AGENT_NAME, &note, nullptr);
    }
    return true;
}

uint32_t CharCliAgentIsDisplayed(uint32_t agent) {
    return CharCliSortedGet(CharCliGetContext()->displayed, &CharCliDisplayRow::agent, agent) != nullptr;
}
