// The character view's effect ghosts: impacts where a blow lands, the ghosts of heals, hurts
// and levels gained, of skills activated, used, cancelled and ended, and the magnitude ghosts
// of played sequences. All wait for their model file as pending ghosts (AvCharSound.h).
#include <cmath>

#include "Base/Rtl/Exe/File.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvCharProps.h"
#include "Game/AgentView/AvCharSound.h"
#include "Game/Const/ConstAgent.h"
#include "Game/Const/ConstSkill.h"

namespace {

constexpr uint32_t OPTION_CONTROLLED = 0x4;  // the ghost sounds as the player's own
constexpr float IMPACT_HEIGHT = 0.45f;       // of the victim's height, up from the ground
constexpr uint32_t SKILL_TYPE_ACTIVATION_GHOST = 27;
constexpr uint32_t SKILL_TYPE_ATTACK = 14;
constexpr uint32_t EFFECT_ACTIVATION_SHORT = 1587;  // activations below 1.5 s
constexpr uint32_t EFFECT_ACTIVATION_LONG = 1588;
constexpr float ACTIVATION_SHORT = 1.5f;
constexpr uint32_t EFFECT_ATTACK_SKILL = 620;
constexpr uint32_t DEFINITION_HERO = 0x20;

}  // namespace

PendingGhost* AvChar::NewFileGhost(uint32_t file) {
    PendingGhost* pending = AvCharNewPendingGhost(this, nullptr);
    MakeArchiveFilePath(file, pending->idPath);
    pending->filename = pending->idPath;
    return pending;
}

void AvChar::ImpactGhost(uint32_t attacker, uint32_t kind) {
    AvChar* source = AvCharFind(attacker);
    uint32_t file = AvCharImpactGhostFile(kind);
    if (!source || !file) return;
    // From the victim towards the attacker, on the ground.
    float dx = source->m_pos[0] - m_pos[0], dy = source->m_pos[1] - m_pos[1];
    float length = std::sqrt(dx * dx + dy * dy);
    if (length > 0) {
        dx /= length;
        dy /= length;
    } else {
        dx = 1;
        dy = 0;
    }
    PendingGhost* pending = NewFileGhost(file);
    pending->ghostFlags = AV_PENDING_WORLD;
    pending->duration = 0;  // once through its sequence
    pending->position[0] = m_pos[0] + dx * Radius() * 0.5f;
    pending->position[1] = m_pos[1] + dy * Radius() * 0.5f;
    pending->position[2] = m_pos[2] - IMPACT_HEIGHT * Height();
    pending->options = IsControlled() || source->IsControlled() ? OPTION_CONTROLLED : 0;
    AvCharQueueGhost(pending);
}

void AvChar::StatGhost(bool hurt, bool sourceControlled) {
    PendingGhost* pending = NewFileGhost(AvCharStatGhostFile(hurt));
    pending->ghostFlags = AV_PENDING_SCALE | AV_PENDING_FOLLOW;
    pending->duration = 0;
    pending->options = IsControlled() || sourceControlled ? OPTION_CONTROLLED : 0;
    AvCharQueueGhost(pending);
}

void AvChar::LevelGhost() {
    PendingGhost* pending = NewFileGhost(AvCharLevelGhostFile());
    pending->duration = 0;
    pending->options = IsControlled() ? 5 : 1;
    AvCharQueueGhost(pending);
}

// A ghost on the view from one of the module's files, linked where its file asks.
void AvChar::AddFileGhost(uint32_t file, uint32_t target) {
    if (!file) return;
    char16_t path[3];
    MakeArchiveFilePath(file, path);
    AddGhost(path, target);
}

// Skill activation and use: the activation ghost of type-27 skills of players, henchmen and
// heroes, the skill's own effect, and the attack ghost of type-14 skills.
void AvChar::SkillGhosts(const ConstSkill* skill, float activation) {
    if (skill->type == SKILL_TYPE_ACTIVATION_GHOST &&
        (m_playerId || m_definitionFlags & (AV_DEFINITION_HENCHMAN | DEFINITION_HERO))) {
        uint32_t effect = activation < ACTIVATION_SHORT ? EFFECT_ACTIVATION_SHORT : EFFECT_ACTIVATION_LONG;
        AddGhostFromData(ConstEffectGet(effect), 0);
    }
    uint32_t effect = skill->effects[0];
    if (effect >= 1 && effect < EFFECTS) AddGhostFromData(ConstEffectGet(effect), 0);
    if (skill->type == SKILL_TYPE_ATTACK) AddGhostFromData(ConstEffectGet(EFFECT_ATTACK_SKILL), 0);
}

// Actions 7 and 8: the first table by (magnitude - 3) / 3 within 0 to 4, the second by the
// magnitude within 1 to 12 (none for 0).
void AvChar::MagnitudeGhost(uint32_t code, uint32_t magnitude) {
    uint32_t table, number;
    if (code == 7) {
        int32_t n = ((int32_t)magnitude - 3) / 3;
        table = 0;
        number = n < 1 ? 0 : n > 4 ? 4 : (uint32_t)n;
    } else {
        if (!magnitude) return;
        table = 1;
        number = magnitude < 2 ? 1 : magnitude > 12 ? 12 : magnitude;
    }
    PendingGhost* pending = NewFileGhost(AvCharMagnitudeGhostFile(table, number));
    pending->ghostFlags = AV_PENDING_LINK;
    pending->duration = 0;
    pending->buildFlags = IsControlled() ? MODEL_FLAG_INTERFACE_SOUND : 0;
    AvCharQueueGhost(pending);
}
