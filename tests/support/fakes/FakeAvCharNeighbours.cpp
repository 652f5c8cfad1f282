// The character views' extra neighbours (FakeAvCharNeighbours.h).
#include "support/fakes/FakeAvCharNeighbours.h"

#include <cstdio>
#include <deque>

#include "Engine/Model/Model.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AvNeighbours.h"
#include "Game/Item/ItemData.h"
#include "support/CallLog.h"

// Answers the character views' questions to the item, character, guild, party and mission clients
// from tables a test fills, and turns model effect and sequence calls into call log lines. Lookups
// search the tables at each call, so a test can change them in between; an id not found gives
// null, false, 0 or a fixed default. Names are built by TextCodeFormat from a FAKE_AV_TEXT id and
// the arguments asked with, which lets a test see what was requested. Nothing here empties the
// tables, so a test has to undo what it set.
std::vector<std::pair<uint32_t, uint8_t>> g_fakeAvItems;
std::vector<std::pair<uint32_t, uint32_t>> g_fakeAvItemFlags;
uint32_t g_fakeAvEquipped[2];
FakeAvItemNameKnobs g_fakeAvItemName;
FakeAvCharClient g_fakeAvCharCli;

namespace {

std::deque<ItemCliData> s_itemData;  // records handed out stay where they are

// Numbers travel as doubles because a variadic call does no conversion to match %g; arguments the
// format doesn't use are ignored. %g keeps six significant digits, so an id of 1234567 is logged
// as 1.23457e+06.
void Record(const char* format, double a = 0, double b = 0, double c = 0, double d = 0, double e = 0,
            double f = 0) {
    char text[160];
    snprintf(text, sizeof text, format, a, b, c, d, e, f);
    CallLogAdd(text);
}

}  // namespace

uint32_t FakeAvCharNoteWords(uint32_t id) {
    switch (id) {
    case 0x10000009:
    case 0x1000001D:
    case 0x10000073:
        return 3;
    case 0x1000000A:
    case 0x1000000B:
    case 0x10000014:
    case 0x1000001F:
    case 0x10000024:
    case 0x10000026:
        return 2;
    case 0x10000020:  // the targets {shown, changed, auto, changed, manual, changed}
        return 6;
    case 0x10000027:
        return 4;
    case 0x1000000F:
        return 11;
    case 0x1000008D:
    case 0x100000F6:
        return 1;
    default:
        return 0;
    }
}

void ModelEffectAdd(HModel, uint32_t id) { Record("ModelEffectAdd %g", id); }
void ModelEffectRemove(HModel, uint32_t id) { Record("ModelEffectRemove %g", id); }
void ModelPlaySequence(HModel, uint32_t index, uint32_t flags) { Record("ModelPlaySequence %g %g", index, flags); }
void ModelBlendSequence(HModel, uint32_t index, float offset, float blendTime, float rampIn, float rampOut,
                        float blendRatio) {
    Record("ModelBlendSequence %g %g %g %g %g %g", index, offset, blendTime, rampIn, rampOut, blendRatio);
}

bool ItemCliValidate(uint32_t itemId) {
    for (const auto& item : g_fakeAvItems)
        if (item.first == itemId) return true;
    return false;
}

const ItemCliData* ItemCliGetData(uint32_t itemId) {
    for (const auto& item : g_fakeAvItems) {
        if (item.first != itemId) continue;
        // Each call appends a new record, so two calls for one item return different pointers, and
        // a later change to the tables doesn't show in a record already handed out.
        s_itemData.push_back({});
        s_itemData.back().type = item.second;
        // No break here: when an item is listed twice in the flags table the last entry wins,
        // while for its kind the first entry in g_fakeAvItems does.
        for (const auto& flags : g_fakeAvItemFlags)
            if (flags.first == itemId) s_itemData.back().flags = flags.second;
        return &s_itemData.back();
    }
    return nullptr;
}

bool ItemCliIsDetailed(uint32_t itemId) { return g_fakeAvItemName.detailed && ItemCliValidate(itemId); }

const char16_t* ItemCliGetName(const ItemCliNameRef& ref) {
    return TextCodeFormat(FAKE_AV_TEXT_ITEM_NAME, TEXT_PARAM_NUM1, ref.itemId, TEXT_PARAM_NUM2, ref.nameFlags,
                          TEXT_PARAM_END);
}

const char16_t* ItemCliGetNameShort(uint32_t itemId, uint32_t nameFlags, uint32_t) {
    if (!g_fakeAvItemName.shortName) return nullptr;
    return TextCodeFormat(FAKE_AV_TEXT_ITEM_SHORT, TEXT_PARAM_NUM1, itemId, TEXT_PARAM_NUM2, nameFlags, TEXT_PARAM_END);
}

const char16_t* CharCliAgentGetName(uint32_t agent) {
    return TextCodeFormat(FAKE_AV_TEXT_CHAR_NAME, TEXT_PARAM_NUM1, agent, TEXT_PARAM_END);
}

uint32_t CharCliAgentGetEquippedItem(uint32_t, uint32_t prop) { return prop < 2 ? g_fakeAvEquipped[prop] : 0; }

uint32_t FrameIsGamepadActive() { return 0; }
uint32_t MissionCliGetTeamCount() { return 2; }

const uint32_t* CharCliGetDefinition(uint32_t definition) {
    // Uses find rather than operator[], so that asking for an unknown id adds no entry; the
    // pointer stays good until that entry is erased.
    auto found = g_fakeAvCharCli.definitions.find(definition);
    return found == g_fakeAvCharCli.definitions.end() ? nullptr : found->second.data();
}

const uint32_t* CharCliGetAppearance(uint32_t agent) {
    auto found = g_fakeAvCharCli.appearances.find(agent);
    return found == g_fakeAvCharCli.appearances.end() ? nullptr : found->second.data();
}

uint32_t CharCliGetAppearanceItem(uint32_t agent, uint32_t i) {
    const uint32_t* record = CharCliGetAppearance(agent);
    // Word 0 is the packed appearance, so items sit in words 1 to 5 and dyes in 6 to 10: i = 4
    // reads word 5 here and word 10, the last, in CharCliGetAppearanceDye.
    return record && i < 5 ? record[1 + i] : 0;
}

uint32_t CharCliGetAppearanceDye(uint32_t agent, uint32_t i) {
    const uint32_t* record = CharCliGetAppearance(agent);
    return record && i < 5 ? record[6 + i] : 0;
}

// The kind is the packed word's lowest bit; the views read no other field.
uint32_t CharCliAppearanceUnpack(uint32_t slot, uint32_t packed) { return slot == 6 ? packed & 1 : 0; }
// Only the lowest bit is kept, matching what CharCliAppearanceUnpack takes out for slot 6: kind 3
// packs to 1 and reads back as 1.
uint32_t FakeAvAppearanceOfKind(uint32_t kind) { return kind & 1; }

const uint32_t* GuildCliGetGuildCape(uint32_t guildId) {
    auto found = g_fakeAvCharCli.capes.find(guildId);
    return found == g_fakeAvCharCli.capes.end() ? nullptr : found->second.data();
}

// Players and guilds as a client that heard nothing of them: no group, no tag; the title a test
// gives.
const uint32_t* CharCliPlayerGetRecord(uint32_t) {
    // Static, so the pointer stays valid after the return; one zeroed record serves every player.
    static const uint32_t NONE[8] = {};
    return NONE;
}
uint32_t CharCliPlayerGetExtraValue(uint32_t) { return g_fakeAvCharCli.titleTier; }
const char16_t* CharCliGetTitleText(uint32_t index, uint32_t flag, uint32_t) {
    return TextCodeFormat(FAKE_AV_TEXT_TITLE, TEXT_PARAM_NUM1, index, TEXT_PARAM_NUM2, flag, TEXT_PARAM_END);
}
const CharCliPlayerGroup* CharCliPlayerGetLinkedRecord(uint32_t) { return nullptr; }
uint32_t CharCliGuildTagHidden() { return 0; }
const char16_t* GuildCliGetGuildTag(uint32_t) { return nullptr; }
uint32_t GuildCliGetOwnGuildId() { return 0; }
uint32_t GuildCliIsInAlliance(uint32_t) { return 0; }
uint32_t GuildCliGetAllianceRank(uint32_t) { return 0; }
// A party client that knows of no party, and no pets.
uint32_t CharCliIsOwnAgent(uint32_t) { return 0; }
bool PartyCliFindPlayer(uint32_t, uint32_t, uint32_t* index) {
    // The output is written even though the answer is false, so a caller that reads it anyway
    // finds 0; null means it isn't wanted.
    if (index) *index = 0;
    return false;
}
bool PartyCliFindHenchman(uint32_t, uint32_t, uint32_t* index) {
    if (index) *index = 0;
    return false;
}
bool PartyCliFindHeroOwner(uint32_t, uint32_t, uint32_t* owner) {
    if (owner) *owner = 0;
    return false;
}
// Preferences at their defaults: every flag off unless a test turns it on.
uint32_t PrGetFlag(uint32_t pref) { return g_fakeAvCharCli.prefFlags.count(pref) ? 1 : 0; }
// Items carry the modifiers a test gives them (none: the item client's defaults).
uint32_t ItemCliGetModifier587(uint32_t itemId) {
    auto found = g_fakeAvCharCli.weaponTypes.find(itemId);
    // A listed 0 is returned as 0; only an item missing from the map gets 14.
    return found == g_fakeAvCharCli.weaponTypes.end() ? 14 : found->second;
}
uint32_t ItemCliGetModifier598(uint32_t itemId) { return g_fakeAvCharCli.stanceTested.count(itemId) ? 1 : 0; }
