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

// What a character reads as while the server has not described its class (the server names
// classes before their rows, and may name one it never describes): no flags, level 0, model
// file 0, and the name of an unknown agent.
const uint32_t CHAR_CLI_UNKNOWN_RECORD[8] = {};

// The record of a class of either base; the unknown record for a row that never came or a
// class of neither base.
const uint32_t* CharCliClassRecord(uint32_t charClass) {
    const uint32_t* record = CharCliClassFind(charClass);
    return record ? record : CHAR_CLI_UNKNOWN_RECORD;
}

// The character the engine holds at the agent, or null when it holds none or another kind:
// agent ids reach these getters from server values (an item's owner) as well as from views.
const CharCliChar* CharCliCharacterOf(uint32_t agent) {
    uint32_t def = 0;
    void* object = nullptr;
    if (!AgentGetOwner(agent, &def, &object) || def != TV_AGENTDEF_CHAR) return nullptr;
    return (const CharCliChar*)object;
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

const uint32_t* CharCliClassFind(uint32_t charClass) {
    CharCliContext* context = CharCliGetContext();
    uint32_t index = charClass & ~CHAR_CLASS_BASE_MASK;
    switch (charClass & CHAR_CLASS_BASE_MASK) {
    case CHAR_CLASS_MONSTER_BASE: return index < context->npcs.Count() ? context->npcs[index]->data : nullptr;
    case CHAR_CLASS_PLAYER_BASE: return index < context->players.Count() ? context->players[index]->data : nullptr;
    default: return nullptr;
    }
}

const uint32_t* CharCliClassGetRecord(uint32_t charClass) {
    uint32_t base = charClass & CHAR_CLASS_BASE_MASK;
    if (base != CHAR_CLASS_MONSTER_BASE && base != CHAR_CLASS_PLAYER_BASE) FATAL_SWITCH(baseClass);
    const uint32_t* record = CharCliClassFind(charClass);
    ASSERT_TEXT(record, "index < m_count");
    return record;
}

// The character getters below answer an agent that is no character, or one whose class row
// never came, with the unknown forms rather than failing.
const uint32_t* CharCliCharacterGetRecord(uint32_t agent) {
    const CharCliChar* character = CharCliCharacterOf(agent);
    return CharCliClassRecord(character ? character->EffectiveClass() : 0);
}

const uint32_t* CharCliCharacterGetBaseRecord(uint32_t agent) {
    const CharCliChar* character = CharCliCharacterOf(agent);
    return CharCliClassRecord(character ? character->Class() : 0);
}

uint32_t CharCliCharacterEnumCompositeData(uint32_t agent, uint32_t* cursor, uint32_t* compositeId) {
    const CharCliChar* character = CharCliCharacterOf(agent);
    uint32_t charClass = character ? character->EffectiveClass() : 0;
    uint32_t index = charClass & ~CHAR_CLASS_BASE_MASK;
    CharCliContext* context = CharCliGetContext();
    if ((charClass & CHAR_CLASS_BASE_MASK) != CHAR_CLASS_MONSTER_BASE || index >= context->npcs.Count()) return 0;
    const Array<uint32_t>& ids = context->npcs[index]->composite;
    while (*cursor < ids.Count()) {
        uint32_t position = (*cursor)++;
        if (character->HiddenParts() & (1u << (position % 32))) continue;
        *compositeId = ids[position];
        return 1;
    }
    return 0;
}

uint32_t CharCliAgentGetModelFileId(uint32_t agent) {
    const CharCliChar* character = CharCliCharacterOf(agent);
    if (!character) return 0;
    uint32_t charClass = character->EffectiveClass();
    const uint32_t* record = CharCliClassRecord(charClass);
    if ((charClass & CHAR_CLASS_BASE_MASK) != CHAR_CLASS_MONSTER_BASE) return record[CHAR_PLAYER_MODEL_WORD];
    const CharCliAppearance* appearance = CharCliAppearanceOf(agent);
    if (appearance && (appearance->modelFile >> 24)) return appearance->modelFile;
    return record[CHAR_NPC_MODEL_WORD];
}

uint32_t CharCliAgentGetLevel(uint32_t agent) {
    const CharCliChar* character = CharCliCharacterOf(agent);
    if (!character) return 0;
    const CharCliAppearance* appearance = CharCliAppearanceOf(agent);
    if (appearance && appearance->level) return appearance->level;
    return CharCliClassRecord(character->EffectiveClass())[CHAR_CLASS_LEVEL_WORD];
}

const char16_t* CharCliAgentGetName(uint32_t agent) {
    CharCliContext* context = CharCliGetContext();
    if (context->overrideName.Count() && agent == CharCliAgentGetControlled()) return context->overrideName.Ptr();
    const CharCliAppearance* appearance = CharCliAppearanceOf(agent);
    if (appearance && appearance->name) return appearance->name;
    if (const char16_t* hero = CharCliHeroGetName(agent)) return hero;
    const CharCliChar* character = CharCliCharacterOf(agent);
    if (!character || !CharCliClassFind(character->Class())) return TextCode(CHAR_TEXT_UNKNOWN_AGENT);
    uint32_t charClass = character->Class();
    uint32_t index = charClass & ~CHAR_CLASS_BASE_MASK;
    const char16_t* name = (charClass & CHAR_CLASS_BASE_MASK) == CHAR_CLASS_MONSTER_BASE
                               ? CharCliNpcGetName(index)
                               : CharCliPlayerGetCodedNameRow(index);
    // A player row grown by another message before its join names nobody yet.
    return name ? name : TextCode(CHAR_TEXT_UNKNOWN_AGENT);
}

// --- Appearance records ------------------------------------------------------------------------

// The windows ask with agent ids the server sent (a dialogue's speaker, a doll's figure), so an
// agent with no record reads as having no appearance rather than failing.
uint32_t CharCliAgentGetAppearance(uint32_t agent) {
    const CharCliAppearance* record = CharCliAppearanceOf(agent);
    return record ? record->value : 0;
}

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
