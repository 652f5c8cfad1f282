#include <cstdint>
#include <cstdio>
#include <iterator>

#include "Engine/Frame/FrameImageList.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Comm/CommCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Controls/UiInput.h"
#include "Game/Ui/Game/AgentText/AtImage.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmProximityInteraction.h"
#include "Game/Ui/Game/GmViewInternal.h"

// What follows a change of the targets: the trade button shows for a player the character can
// trade with, a manual choice takes the automatic target too and ends the camera's look at the
// one before, a game master in examine mode
// examines it, and a gamepad shows the button that acts on it over it (and over the agent the
// proximity list offers).

namespace {

enum : uint32_t {
    UI_MSG_SELECTION_CHANGED = 0x10000020,  // {shown, changed, automatic, changed, manual, changed}
};
constexpr uint32_t GM_VIEW_SELECTION_CODES[] = {UI_MSG_SELECTION_CHANGED, GM_PROXIMITY_MSG_GLYPH};

constexpr uint32_t GM_VIEW_CHILD_TRADE_BUTTON = 124;
constexpr uint32_t GM_VIEW_CHILD_TARGET_GLYPH = 80, GM_VIEW_CHILD_PROXIMITY_GLYPH = 81;
constexpr uint32_t KEY_INTERACT_TARGET = 128, KEY_INTERACT_PROXIMITY = 311;
constexpr uint32_t GLYPH_DEPTH = 6;
constexpr float GLYPH_SIZE = 16.0f;
constexpr uint32_t INTERACTION_NONE = 6;
constexpr uint32_t AV_TYPE_CHAR = 219;
constexpr uint32_t ALLEGIANCE_FOE = 3;

struct TargetsNote {
    uint32_t shown, shownChanged;
    uint32_t automatic, automaticChanged;
    uint32_t manual, manualChanged;
};

void Examine(uint32_t target) {
    if (!(IGmView::Get().flags & GM_VIEW_FLAG_EXAMINE) || !target || !MissionCliIsGameMaster()) return;
    char command[32];
    snprintf(command, sizeof(command), "/.examine %u", target);
    char16_t text[32] = {};
    for (uint32_t i = 0; command[i]; ++i) text[i] = (char16_t)command[i];
    CommCliSendText(text, 0);
}

void SelectionChanged(uint32_t view, const TargetsNote& note) {
    GmViewSetControlShown(view, GM_VIEW_CHILD_TRADE_BUTTON, IGmView::CanTradeWith(view, note.shown), GM_VIEW_SHOW_OWN);
    if (note.manualChanged && note.manual) {
        // A choice made: the pointer aims again only once it moves.
        IGmView::Get().flags &= ~GM_VIEW_FLAG_HOVER_PENDING;
        AvSelectSetAuto(note.shown);
    }
    // The camera's look agent was the manual target (key 301): a new manual target ends it. The
    // agent views' record has no word of its own for this; its "manual changed" word asks.
    if (note.manualChanged) GmCamToggleLookAgent(0);
    Examine(note.shown);
    GmViewShowKeyGlyph(view, note.shown, GM_VIEW_CHILD_TARGET_GLYPH, KEY_INTERACT_TARGET);
}

bool Handle(uint32_t view, uint32_t msgId, void* p1, void*) {
    switch (msgId) {
        case UI_MSG_SELECTION_CHANGED:
            if (IGmView::HasRecord(msgId, p1)) SelectionChanged(view, *(const TargetsNote*)p1);
            return true;
        case GM_PROXIMITY_MSG_GLYPH:
            if (IGmView::HasRecord(msgId, p1))
                GmViewShowKeyGlyph(view, *(const uint32_t*)p1, GM_VIEW_CHILD_PROXIMITY_GLYPH, KEY_INTERACT_PROXIMITY);
            return true;
        default: return false;
    }
}

}  // namespace

void GmViewShowKeyGlyph(uint32_t view, uint32_t agent, uint32_t childCode, uint32_t keyCommand) {
    GmViewDestroyChildren(view, childCode);
    if (!agent || !FrameIsGamepadActive()) return;
    const uint32_t code = GmViewGetInteraction(agent, 0, 0);
    if (code == INTERACTION_NONE) return;
    if (childCode == GM_VIEW_CHILD_TARGET_GLYPH && GmProximityAcceptsAction(code)) return;
    AtImageParam image = {agent, nullptr, 0, 0.0f, 0.0f, GLYPH_SIZE, GLYPH_SIZE};
    if (!UiInputGetKeyGlyph(keyCommand, &image.list, &image.image, nullptr, nullptr, nullptr)) return;
    const uint32_t frame = FrameCreate(view, 0, childCode, AtImageProc, &image, nullptr);
    FrameSetDepthLayer(frame, GLYPH_DEPTH);
}

// Another player's character, not a foe, while no trade window is open.
bool IGmView::CanTradeWith(uint32_t view, uint32_t agent) {
    if (!agent || !AvValidate(agent) || AvGetType(agent) != AV_TYPE_CHAR) return false;
    if (!AvCharGetPlayerId(agent) || agent == CharCliAgentGetControlled()) return false;
    if (AvCharGetAllegiance(agent) == ALLEGIANCE_FOE) return false;
    return !FrameGetChild(view, GM_VIEW_DIALOG_FIRST_CODE + GM_VIEW_DLG_TRADE);
}

const IGmView::DispatchFamily IGmView::DISPATCH_SELECTION = {GM_VIEW_SELECTION_CODES,
                                                             std::size(GM_VIEW_SELECTION_CODES), Handle};
