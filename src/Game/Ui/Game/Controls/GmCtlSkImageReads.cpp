// What the skill image reads of the client modules below it. Ids reach here from the
// character client's notifications: each is checked before it indexes a table.
#include "Game/Ui/Game/Controls/GmCtlSkImageInternal.h"

#include "Base/Rtl/Exe/File.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Gr/Gr.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Const/ConstSkill.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Item/ItemData.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiInput.h"
#include "Game/Ui/Game/Item/GmItem.h"
#include "Game/Ui/UiIcon.h"

namespace IGmCtlSkImage {

bool ReadSkill(uint32_t skillId, SkillInfo* out) {
    if (!skillId || skillId >= SKILLS) return false;
    const ConstSkill* row = ConstSkillGet(skillId);
    *out = SkillInfo{row->type, (row->flags & SKILLFLAG_ELITE) ? 1u : 0u, row->profession,
                     // The combo byte and the two requirement sets, as the skill table keeps them.
                     row->bits[2] & 0xFF, row->stipulations, row->bits[0] & 0xFF};
    return true;
}

uint32_t ReadIconFileId(uint32_t skillId) { return UiSkillGetIconFileId(skillId, true); }

bool ReadFileExists(uint32_t fileId) { return FileExistsId(nullptr, fileId, 0); }

uint32_t ReadControlledAgent() { return CharCliAgentGetControlled(); }

bool ReadAgentKnown(uint32_t agentId) { return agentId == CharCliAgentGetControlled() || AvValidate(agentId); }

void ReadTarget(TargetState* out) {
    *out = TargetState{};
    uint32_t agent = AvSelectGetTarget();
    if (!agent || !AvValidate(agent)) return;
    // The agent views keep no combo state of their own yet: no combo requirement is met.
    *out = TargetState{agent, AvCharGetAllegiance(agent), 0, AvCharGetFlags(agent)};
}

bool ReadObserver() { return MissionCliIsObserver(); }

uint32_t ReadAgentInventory(uint32_t agentId) { return agentId ? GmItemGetAgentInventory(agentId) : 0; }

uint32_t ReadEquippedItemType(uint32_t inventoryId) {
    if (!inventoryId) return 0;
    uint32_t state = 0;
    uint32_t item = ItemCliInventoryGetEquipped(inventoryId, 0, &state);
    const ItemCliData* data = item ? ItemCliGetData(item) : nullptr;
    return data ? data->type : 0;
}

uint32_t ReadDeviceCaps() { return GrDeviceGetMetric(nullptr, GR_METRIC_CAPS); }

bool ReadKeyGlyph(uint32_t action, KeyGlyph* out) {
    constexpr uint32_t KIND_KEY = 1;
    *out = KeyGlyph{nullptr, 0, 0.0f};
    uint32_t kind = 0;
    if (!UiInputGetKeyGlyph(action, &out->list, &out->index, nullptr, nullptr, &kind) || !out->list) return false;
    FrameGamepadBindingPos pos = {};
    const bool inForce =
        kind == KIND_KEY || (FrameGamepadFindBinding(action, &pos) && FrameGamepadIsModifierActive(pos.page));
    out->opacity = inForce ? 1.0f : 0.5f;
    return true;
}

}  // namespace IGmCtlSkImage
