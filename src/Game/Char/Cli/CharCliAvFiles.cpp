// What the creature composites and the character views read of a character: its class's
// model and skin files and its tint, its definition record and its appearance record. The
// server sends no tint and no skin file yet: every creature shows its model file's own skin at
// scale 100, unshifted.
#include "Game/AgentView/AvNeighbours.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliChar.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Composite/CpsNeighbours.h"

namespace {

constexpr uint32_t CHAR_NPC_MODEL_WORD = 2;
constexpr uint32_t CHAR_TINT_NONE = 100u << 24;  // scale 100/100, no hue, saturation or value shift

}  // namespace

uint32_t CharCliCharacterGetTint(uint32_t) { return CHAR_TINT_NONE; }

// Null for a class the server never described.
const uint32_t* CharCliClassGetFiles(uint32_t classId) {
    const uint32_t* record = CharCliClassFind(classId);
    if (!record) return nullptr;
    // Game thread only: the row is rebuilt on every call.
    static uint32_t s_files[2];
    s_files[0] = record[CHAR_NPC_MODEL_WORD];
    s_files[1] = 0;
    return s_files;
}

// --- What the character views read of a definition and of an agent's look ----------------------

// A definition the client never heard of (the server names classes before their rows) has no
// record: the view shows the creature or player plainly instead of failing.
const uint32_t* CharCliGetDefinition(uint32_t definition) { return CharCliClassFind(definition); }

// The table grows with zeroed rows up to the highest agent given a look, so a row whose
// appearance word is 0 is no record.
const uint32_t* CharCliGetAppearance(uint32_t agent) {
    CharCliContext* context = CharCliGetContext();
    if (agent >= context->appearances.Count() || !context->appearances[agent].value) return nullptr;
    return &context->appearances[agent].value;
}

uint32_t CharCliGetAppearanceItem(uint32_t agent, uint32_t i) {
    return CharCliGetAppearance(agent) && i < CHAR_APPEARANCE_PARTS ? CharCliAgentGetAppearancePartA(agent, i) : 0;
}

uint32_t CharCliGetAppearanceDye(uint32_t agent, uint32_t i) {
    return CharCliGetAppearance(agent) && i < CHAR_APPEARANCE_PARTS ? CharCliAgentGetAppearancePartB(agent, i) : 0;
}
