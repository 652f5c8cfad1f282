/*
 * Feeds the skill image from g_fakeSkImage, which a test fills before the image reads it. Lookups
 * by skill or action fall back to a failure or default when no entry exists; the other reads hand
 * back single knobs, some ignoring their argument.
 */
#include "support/fakes/FakeSkImageReads.h"

FakeSkImageKnobs g_fakeSkImage;

void FakeSkImageReset() { g_fakeSkImage = FakeSkImageKnobs{}; }

namespace IGmCtlSkImage {

bool ReadSkill(uint32_t skillId, SkillInfo* out) {
    auto it = g_fakeSkImage.skills.find(skillId);
    if (it == g_fakeSkImage.skills.end()) return false;
    *out = it->second;
    return true;
}
uint32_t ReadIconFileId(uint32_t skillId) {
    auto it = g_fakeSkImage.icons.find(skillId);
    // The default is distinct for each skill, so skill 5 without an entry gives 0x60005.
    return it == g_fakeSkImage.icons.end() ? 0x60000 + skillId : it->second;
}
bool ReadFileExists(uint32_t) { return g_fakeSkImage.filesExist; }
uint32_t ReadControlledAgent() { return g_fakeSkImage.controlled; }
bool ReadAgentKnown(uint32_t agentId) {
    return agentId == g_fakeSkImage.controlled || g_fakeSkImage.agents.count(agentId);
}
void ReadTarget(TargetState* out) { *out = g_fakeSkImage.target; }
bool ReadObserver() { return g_fakeSkImage.observer; }
uint32_t ReadAgentInventory(uint32_t) { return g_fakeSkImage.inventory; }
uint32_t ReadEquippedItemType(uint32_t inventoryId) {
    // Inventory 0 means none; without the first check it would match the knob's default of 0 and
    // report a weapon type.
    return inventoryId && inventoryId == g_fakeSkImage.inventory ? g_fakeSkImage.equippedItemType : 0;
}
uint32_t ReadDeviceCaps() { return g_fakeSkImage.deviceCaps; }
bool ReadKeyGlyph(uint32_t action, KeyGlyph* out) {
    auto it = g_fakeSkImage.keyGlyphs.find(action);
    *out = it == g_fakeSkImage.keyGlyphs.end() ? KeyGlyph{nullptr, 0, 0.0f} : it->second;
    // The output is written even on failure, so the caller then holds a null list.
    return out->list != nullptr;
}

}  // namespace IGmCtlSkImage
