// Inside the character client: the records of its per-agent stores (skill bars, skill
// inventory, attributes, buffs, pets, morale), kept in the context. Rows with inner arrays are
// owned pointers, sorted by agent. Included by CharCliInt.h (its table chunks). Game thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Hash.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstSkill.h"

struct CharCliContext;

struct CharCliSkillSlot {
    uint32_t adrenaline;
    uint32_t adrenalineShown;
    uint32_t rechargeEnd;  // TimeGetMs; 0 ready, 0xFFFFFFFF until further notice
    uint32_t skill;        // 0 empty
    uint32_t copy;
};

struct CharCliPendingCopy {
    uint32_t key;  // (skill << 16) + copy
    uint32_t refCount;
};

struct CharCliSkillBar {
    uint32_t agent = 0;
    CharCliSkillSlot hotKey[CHAR_SKILL_HOTKEYS] = {};
    uint32_t slotFlags = 0;
    Array<CharCliPendingCopy> pending{32};  // sorted by key
    uint32_t activeSlot = CHAR_SKILL_SLOT_NONE;
};

struct CharCliSkillCount {
    uint32_t skill;
    uint32_t copies;  // 2 or more, or 1 left by a replacement
};

struct CharCliAttribMod {
    uint32_t sequence;
    uint32_t attrib;
    int32_t rankDelta;
    int32_t pointsDelta;
};

struct CharCliAttribState {
    uint32_t agent = 0;
    CharCliAttribEntry attrib[CHAR_ATTRIBS] = {};
    Array<CharCliAttribMod> pending{16};  // in send order
    Array<uint32_t> freeSequences{64};    // reused last first
    uint32_t nextSequence = 0;
    Array<uint32_t> list{64};  // the agent's attribute ids, ascending
    int32_t attribPointsAvail = 0;
    uint32_t pointsTotal = 0;
};

struct CharCliBuffState {
    uint32_t agent = 0;
    Array<CharCliBuffSource> source{16};  // sorted by buff id
    Array<CharCliBuffTarget> target{10};  // sorted by buff id
};

struct CharCliMorale : THashKeyVal<uint32_t> {
    CHashLink m_hashLink;
    int32_t value = 0;
};

// The stores, a member of the context.
struct CharCliStores {
    Array<CharCliSkillBar*> skillBars{CHAR_CLI_CHUNK(CharCliSkillBar*)};
    Array<uint32_t> skillAdrenalineUpdateArray{CHAR_CLI_CHUNK(uint32_t)};
    Array<uint32_t> skillKnown{CHAR_CLI_CHUNK(uint32_t)};  // bit per skill id
    Array<uint32_t> skillWords{CHAR_CLI_CHUNK(uint32_t)};  // message 0xd3's; nothing reads them
    Array<CharCliSkillCount> m_inventoryCountSortArray{32};
    Array<CharCliAttribState*> attribStates{CHAR_CLI_CHUNK(CharCliAttribState*)};
    Array<CharCliBuffState*> buffStates{CHAR_CLI_CHUNK(CharCliBuffState*)};
    Array<CharCliPetInfo> pets{CHAR_CLI_CHUNK(CharCliPetInfo)};  // sorted; names owned
    Hash<CharCliMorale, THashKeyVal<uint32_t>> morale{LINK_OFFSET(CharCliMorale, m_hashLink), 8};
};

// Empties every store (the reset and the destroy).
void CharCliStoresFree(CharCliStores* stores);
// Message 0xf8 for each store, in the order the agent leaves them.
void CharCliAttribForget(uint32_t agent);
void CharCliBuffForget(uint32_t agent);
void CharCliPetForget(uint32_t agent);
void CharCliSkillBarForget(uint32_t agent);
// After the professions of an agent changed: drops and adds attributes to match.
void CharCliAttribOnProfessions(uint32_t agent);
// The pet store's side of messages 0x62 and 0x63, after the hero store's.
void CharCliPetSetAiMode(uint32_t agent, uint32_t aiMode);
void CharCliPetSetCommand(uint32_t agent, uint32_t value);
// The bar of an agent, or null.
CharCliSkillBar* CharCliSkillBarOf(uint32_t agent);
// The first slot holding (skill, copy), or CHAR_SKILL_SLOT_NONE.
uint32_t CharCliSkillBarFind(const CharCliSkillBar* bar, uint32_t skill, uint32_t copy);

// The position of the first owned row whose agent is not below `agent`.
template <typename T>
uint32_t CharCliRowFind(const Array<T*>& rows, uint32_t agent) {
    uint32_t low = 0, high = rows.Count();
    while (low < high) {
        uint32_t mid = (low + high) / 2;
        if (rows[mid]->agent < agent) low = mid + 1;
        else high = mid;
    }
    return low;
}
template <typename T>
T* CharCliRowGet(const Array<T*>& rows, uint32_t agent) {
    uint32_t at = CharCliRowFind(rows, agent);
    return at < rows.Count() && rows[at]->agent == agent ? rows[at] : nullptr;
}
// A new row for the agent at its sorted place.
template <typename T>
T* CharCliRowInsert(Array<T*>& rows, uint32_t agent) {
    uint32_t at = CharCliRowFind(rows, agent);
    rows.New();
    memmove(rows.At(at) + 1, rows.At(at), (rows.Count() - 1 - at) * sizeof(T*));
    T* row = new T;
    row->agent = agent;
    rows[at] = row;
    return row;
}
template <typename T>
void CharCliRowRemove(Array<T*>& rows, uint32_t agent) {
    uint32_t at = CharCliRowFind(rows, agent);
    if (at >= rows.Count() || rows[at]->agent != agent) return;
    delete rows[at];
    memmove(rows.At(at), rows.At(at) + 1, (rows.Count() - 1 - at) * sizeof(T*));
    rows.SetCount(rows.Count() - 1);
}
template <typename T>
void CharCliRowsFree(Array<T*>& rows) {
    for (uint32_t i = 0; i < rows.Count(); ++i) delete rows[i];
    rows.Free();
}

// Posts a UI notification whose payload is a record of these words (valid during the
// broadcast), or the value itself.
void CharCliPostWords(uint32_t code, std::initializer_list<uint32_t> words);
void CharCliPostValue(uint32_t code, uint32_t value);
uint32_t CharCliFloatBits(float value);
// Whether the current map is a game map / an outpost.
bool CharCliOnGameMap();
bool CharCliOnOutpost();
