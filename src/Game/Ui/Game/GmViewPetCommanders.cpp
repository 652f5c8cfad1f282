// The pet commanders the game view opens, toggles and closes for a pet's agent: dialog 31 for
// the controlled character's pet, 32-38 for a hero's by the hero's commander slot. Each window
// tells its pet (message 85 with an answer). Interactive thread only.
#include <cstdint>
#include <iterator>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Ui/Game/GmAgentCommander.h"
#include "Game/Ui/Game/GmContext.h"
#include "Game/Ui/Game/GmViewInternal.h"

namespace {

enum : uint32_t {
    UI_MSG_PET_COMMANDER_CLOSE = 0x100001b0,
    UI_MSG_PET_COMMANDER_IS_OPEN = 0x100001b2,  // p1 the pet, p2 -> u32 open (answered here)
    UI_MSG_PET_COMMANDER_OPEN = 0x100001b3,
    UI_MSG_PET_COMMANDER_TOGGLE = 0x100001b5,
};
constexpr uint32_t GM_VIEW_PET_COMMANDER_CODES[] = {UI_MSG_PET_COMMANDER_CLOSE, UI_MSG_PET_COMMANDER_IS_OPEN,
                                                    UI_MSG_PET_COMMANDER_OPEN, UI_MSG_PET_COMMANDER_TOGGLE};

uint32_t DialogFrame(uint32_t view, uint32_t index) { return FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + index); }

constexpr uint32_t GM_VIEW_DLG_PET_COMMANDER_PLAYER = 31, GM_VIEW_DLG_PET_COMMANDER_HERO = 32;

uint32_t PetCommanderOf(uint32_t view, uint32_t pet) {
    for (uint32_t index = GM_VIEW_DLG_PET_COMMANDER_PLAYER;
         index < GM_VIEW_DLG_PET_COMMANDER_HERO + GM_VIEW_DLG_AGENT_COMMANDERS; ++index) {
        const uint32_t dialog = DialogFrame(view, index);
        uint32_t shown = 0;
        if (dialog) FrameSendMsg(dialog, GM_COMMANDER_MSG_SET_AGENT, nullptr, &shown);
        if (dialog && shown == pet) return dialog;
    }
    return 0;
}

// value: the pet's agent. The pet and its owner are the server's: a pet the character client
// does not know, or one whose owner is neither the controlled character nor a hero with a
// commander slot, is logged and dropped.
void PetCommanderOpen(uint32_t view, uint32_t pet) {
    CharCliPetInfo info = {};
    if (!pet || !CharCliFindAgentInfo(pet, &info)) {
        LogMsg(LOG_ERROR, u"GmView: a pet commander for agent %u, which is no known pet; dropped", pet);
        return;
    }
    uint32_t index = GM_VIEW_DLG_PET_COMMANDER_PLAYER;
    if (info.ownerValue != CharCliAgentGetControlled()) {
        const CharCliHeroActive* hero = info.ownerValue ? CharCliHeroFind(info.ownerValue) : nullptr;
        const GmContextCommander* commander = hero ? GmHeroCommanderFind(hero->hero) : nullptr;
        if (!commander || commander->slotIndex >= GM_VIEW_DLG_AGENT_COMMANDERS) {
            LogMsg(LOG_ERROR, u"GmView: pet %u belongs to agent %u, which has no commander slot; dropped", pet,
                   info.ownerValue);
            return;
        }
        index = GM_VIEW_DLG_PET_COMMANDER_HERO + commander->slotIndex;
    }
    GmViewDialogOpen(view, index, true, &pet);
}

void PetCommander(uint32_t view, uint32_t msg, uint32_t pet, void* p2) {
    switch (msg) {
        case UI_MSG_PET_COMMANDER_IS_OPEN:
            if (p2 && PetCommanderOf(view, pet)) *(uint32_t*)p2 = 1;
            return;
        case UI_MSG_PET_COMMANDER_OPEN: PetCommanderOpen(view, pet); return;
        case UI_MSG_PET_COMMANDER_TOGGLE: {
            uint32_t open = 0;
            FrameBroadcastMsg(UI_MSG_PET_COMMANDER_IS_OPEN, (void*)(uintptr_t)pet, &open);
            if (!open) {
                PetCommanderOpen(view, pet);
                return;
            }
            break;
        }
        default: break;
    }
    // Closing: every window showing the pet.
    for (uint32_t index = GM_VIEW_DLG_PET_COMMANDER_PLAYER;
         index < GM_VIEW_DLG_PET_COMMANDER_HERO + GM_VIEW_DLG_AGENT_COMMANDERS; ++index) {
        const uint32_t dialog = DialogFrame(view, index);
        uint32_t shown = 0;
        if (dialog) FrameSendMsg(dialog, GM_COMMANDER_MSG_SET_AGENT, nullptr, &shown);
        if (dialog && shown == pet) FrameClose(dialog);
    }
}

bool Handle(uint32_t view, uint32_t msgId, void* p1, void* p2) {
    switch (msgId) {
        case UI_MSG_PET_COMMANDER_CLOSE:
        case UI_MSG_PET_COMMANDER_IS_OPEN:
        case UI_MSG_PET_COMMANDER_OPEN:
        case UI_MSG_PET_COMMANDER_TOGGLE: PetCommander(view, msgId, (uint32_t)(uintptr_t)p1, p2); return true;
        default: return false;
    }
}

}  // namespace

const IGmView::DispatchFamily IGmView::DISPATCH_PET_COMMANDERS = {GM_VIEW_PET_COMMANDER_CODES,
                                                                  std::size(GM_VIEW_PET_COMMANDER_CODES), Handle};
