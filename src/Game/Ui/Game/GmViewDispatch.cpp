#include <cstdint>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Comm/CommCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Ui/Game/AgentText/AtFloat.h"
#include "Game/Ui/Game/AgentText/AtMonolog.h"
#include "Game/Ui/Game/AgentText/AtName.h"
#include "Game/Ui/Game/GmAnim.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmLabel.h"
#include "Game/Ui/Game/GmOverlay.h"
#include "Game/Ui/Game/GmAgentStatus.h"
#include "Game/Ui/Game/GmEffect.h"
#include "Game/Ui/Game/GmSkBar.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/Game/GmViewWorldMap.h"

// What the view does with the client modules' UI notifications: the per-agent frames over the
// world, the screen flash, labels and the HUD's part in a cinematic. Every code arrives after
// the client module's handler took the server's message, so a value the view cannot use is
// logged at Error and dropped here, never asserted.

namespace {

enum : uint32_t {
    UI_MSG_AGENT_CHAR_CREATED = 0x10000007,
    UI_MSG_AGENT_CHAR_CHANGED = 0x10000009,
    UI_MSG_AGENT_FLOAT_TEXT = 0x1000000d,
    UI_MSG_AGENT_FLOAT_TEXT_REMOVE = 0x1000000e,
    UI_MSG_AGENT_FLOAT_NUMBER = 0x1000000f,
    UI_MSG_AGENT_FLOAT_NUMBER_REMOVE = 0x10000010,
    UI_MSG_AGENT_FLOAT_MODEL_TEXT = 0x10000011,
    UI_MSG_AGENT_FLOAT_MODEL_TEXT_REMOVE = 0x10000012,
    UI_MSG_AGENT_MONOLOG = 0x10000017,
    UI_MSG_AGENT_MONOLOG_REMOVE = 0x10000018,
    UI_MSG_AGENT_NAME_ADD = 0x10000019,
    UI_MSG_AGENT_NAME_REMOVE = 0x1000001a,
    UI_MSG_AGENT_NAME_UPDATE = 0x1000001b,
    UI_MSG_SCREEN_FLASH = 0x1000001f,
    UI_MSG_PLAYER_ID_SET = 0x10000021,
    UI_MSG_LABEL_SHOW = 0x10000029,
    UI_MSG_HERO_BEHAVIOUR = 0x1000003a,
    UI_MSG_PLAYER_JOINED = 0x10000048,
    UI_MSG_CINEMATIC_START = 0x10000076,
    UI_MSG_CINEMATIC_END = 0x1000007a,
    UI_MSG_AGENT_SPEECH = 0x10000080,
    UI_MSG_WHISPER_TO = 0x10000092,
    UI_MSG_HINT_REMOVE = 0x100000e2,
    // Subscribed by the input and the camera; the view's own part is the rebuild in place.
    UI_MSG_GAME_REBUILD = 0x10000086,
    // Heard but left alone: the mission clock's end and change (the clock windows show it), the
    // view's own farewell, and the gadget client's one interaction notice, which the view never
    // expects (each gadget interaction reaches it as a selection instead).
    UI_MSG_CLOCK_ENDED = 0x10000093,
    UI_MSG_CLOCK_CHANGED = 0x10000094,
    UI_MSG_GAME_VIEW_GONE = 0x1000009d,
    UI_MSG_GADGET_INTERACT = 0x100000a4,
};

constexpr uint32_t GM_VIEW_DISPATCH_CODES[] = {
    UI_MSG_AGENT_CHAR_CREATED, UI_MSG_AGENT_CHAR_CHANGED, UI_MSG_AGENT_FLOAT_TEXT, UI_MSG_AGENT_FLOAT_TEXT_REMOVE,
    UI_MSG_AGENT_FLOAT_NUMBER, UI_MSG_AGENT_FLOAT_NUMBER_REMOVE, UI_MSG_AGENT_FLOAT_MODEL_TEXT, UI_MSG_AGENT_FLOAT_MODEL_TEXT_REMOVE,
    UI_MSG_AGENT_MONOLOG, UI_MSG_AGENT_MONOLOG_REMOVE, UI_MSG_AGENT_NAME_ADD, UI_MSG_AGENT_NAME_REMOVE,
    UI_MSG_AGENT_NAME_UPDATE, UI_MSG_SCREEN_FLASH, UI_MSG_LABEL_SHOW, UI_MSG_PLAYER_JOINED, UI_MSG_HERO_BEHAVIOUR, UI_MSG_CINEMATIC_START,
    UI_MSG_CINEMATIC_END, UI_MSG_AGENT_SPEECH, UI_MSG_WHISPER_TO, UI_MSG_HINT_REMOVE, UI_MSG_ANIM_MONITOR,
    UI_MSG_CLOCK_ENDED, UI_MSG_CLOCK_CHANGED, UI_MSG_GAME_VIEW_GONE, UI_MSG_GADGET_INTERACT,
};

constexpr uint32_t GM_VIEW_REBUILD_STATE = 3;  // the rebuild's state that builds the view anew
constexpr uint32_t GM_VIEW_CHILD_ANIM_MONITOR = 0;

// A developer aid: game masters get the animation monitor with the first record; afterwards it
// hears the records itself.
void AnimMonitor(uint32_t view, void* record) {
    if (FrameGetChild(view, GM_VIEW_CHILD_ANIM_MONITOR) || !MissionCliIsGameMaster()) return;
    const uint32_t monitor =
        FrameCreate(view, 0, GM_VIEW_CHILD_ANIM_MONITOR, GmAnimMonitorProc, nullptr, u"AnimMonitor");
    FrameSendMsg(monitor, UI_MSG_ANIM_MONITOR, record, nullptr);
}

// Every per-agent frame sits in the lowest HUD layer; name tags rise with their kind.
constexpr int32_t GM_VIEW_AGENT_DEPTH = -8;
constexpr uint32_t GM_VIEW_NAME_TAG_STYLE = 256;

constexpr uint32_t GM_VIEW_CHILD_OVERLAY = 9;
constexpr int32_t GM_VIEW_OVERLAY_DEPTH = 1;
constexpr float GM_VIEW_FLASH_OPACITY = 0.5f;
constexpr float GM_VIEW_FLASH_SECONDS = 0.25f;

// Speech that becomes a bubble: the kinds an agent says aloud, for three seconds; not in an
// explorable map whose mission keeps its speech to chat.
constexpr uint32_t SPEECH_KIND_SAY = 1;
constexpr uint32_t SPEECH_KIND_SHOUT = 11;
constexpr uint32_t SPEECH_BUBBLE_MS = 3000;
constexpr uint32_t MISSION_FLAG_NO_BUBBLES = 0x40000;

// A hero's new behaviour goes to the hero channel: its name, then what it does now.
constexpr uint32_t COMM_CHANNEL_HEROES = 11;
constexpr uint32_t TEXT_HERO_NAME = 1643;
constexpr uint32_t TEXT_HERO_BEHAVIOUR_FIRST = 56359;  // fight, guard, avoid combat
constexpr uint32_t HERO_BEHAVIOURS = 3;

// HUD children that take a notification on, and what they are told.
constexpr uint32_t GM_VIEW_CHILD_CHAT = 13;
constexpr uint32_t GM_VIEW_CHILD_SKILL_BAR = 112;
constexpr uint32_t GM_VIEW_CHILD_EFFECTS = 77, GM_VIEW_CHILD_UPKEEP = 114;
constexpr uint32_t GM_VIEW_CHILD_ENERGY = 119, GM_VIEW_CHILD_HEALTH = 120;
constexpr uint32_t GM_VIEW_CHILD_HINTS = 106;
constexpr uint32_t GM_VIEW_MSG_CHILD_ADD = 90;
constexpr uint32_t GM_VIEW_MSG_HINT_REMOVE = 89;

using IGmView::HasRecord;
using IGmView::HudChild;

// The families in files of their own, after this file's.
const IGmView::DispatchFamily* const GM_VIEW_FAMILIES[] = {
    &IGmView::DISPATCH_NOTICES, &IGmView::DISPATCH_ERRORS, &IGmView::DISPATCH_QUERIES, &IGmView::DISPATCH_EFFECTS,
    &IGmView::DISPATCH_PARTY, &IGmView::DISPATCH_SKILLS, &IGmView::DISPATCH_DIALOGS, &IGmView::DISPATCH_NOTIFY,
    &IGmView::DISPATCH_INTERACT, &IGmView::DISPATCH_PARTY_WINDOW, &IGmView::DISPATCH_START_MENU,
    &IGmView::DISPATCH_WORLD_MAP, &IGmView::DISPATCH_PET_COMMANDERS, &IGmView::DISPATCH_SELECTION,
    &IGmView::DISPATCH_WINDOWS, &IGmView::DISPATCH_ITEMS, &IGmView::DISPATCH_PERSONS, &IGmView::DISPATCH_DIALOG_NOTIFY};

uint32_t Value(const void* p1) { return (uint32_t)(uintptr_t)p1; }

// A character's view came: another player's character gets its party marker.
void CharCreated(uint32_t view, uint32_t agent) {
    if (const uint32_t player = AvCharGetPlayerId(agent)) GmViewCreatePartyMarker(view, player);
}

void DestroyAgentFrames(uint32_t view, uint32_t range, uint32_t id) {
    uint32_t code;
    if (GmViewAgentCode(range, id, &code)) GmViewDestroyChildren(view, code);
}

void CreateFloat(uint32_t view, FrameProc proc, uint32_t msg, void* record) {
    uint32_t code;
    if (!HasRecord(msg, record) || !GmViewAgentCode(GM_VIEW_RANGE_FLOATING_TEXT, *(const uint32_t*)record, &code))
        return;
    FrameSetDepthLayer(FrameCreate(view, 0, code, proc, record, nullptr), GM_VIEW_AGENT_DEPTH);
}

uint32_t NameTag(uint32_t view, uint32_t agent) {
    uint32_t code;
    return GmViewAgentCode(GM_VIEW_RANGE_NAME_TAG, agent, &code) ? FrameGetChild(view, code) : 0;
}

void SetNameDepth(uint32_t tag, const AtNameNote* note) {
    uint32_t kind = note->kind;
    if (kind >= AT_NAME_KINDS) {
        LogMsg(LOG_ERROR, u"GmView: name tag kind %u of agent %u is not known; lowest layer", kind, note->agent);
        kind = 0;
    }
    FrameSetDepthLayer(tag, GM_VIEW_AGENT_DEPTH + (int32_t)kind);
}

void NameAdd(uint32_t view, void* p1) {
    if (!HasRecord(UI_MSG_AGENT_NAME_ADD, p1)) return;
    const AtNameNote* note = (const AtNameNote*)p1;
    uint32_t code;
    if (!GmViewAgentCode(GM_VIEW_RANGE_NAME_TAG, note->agent, &code)) return;
    SetNameDepth(FrameCreate(view, GM_VIEW_NAME_TAG_STYLE, code, AtNameProc, p1, nullptr), note);
}

void NameUpdate(uint32_t view, void* p1) {
    if (!HasRecord(UI_MSG_AGENT_NAME_UPDATE, p1)) return;
    const AtNameNote* note = (const AtNameNote*)p1;
    if (uint32_t tag = NameTag(view, note->agent)) {
        FrameSendMsg(tag, AT_NAME_MSG_UPDATE, p1, nullptr);
        SetNameDepth(tag, note);
    }
}

// {agent, a, b}: a change with b below 0 is the tag's to show.
void CharChanged(uint32_t view, void* p1, void* p2) {
    if (!HasRecord(UI_MSG_AGENT_CHAR_CHANGED, p1)) return;
    const uint32_t* words = (const uint32_t*)p1;
    if ((int32_t)words[2] >= 0) return;
    if (uint32_t tag = NameTag(view, words[0])) FrameSendMsg(tag, UI_MSG_AGENT_CHAR_CHANGED, p1, p2);
}

void AgentSpeech(uint32_t view, const void* p1) {
    if (!HasRecord(UI_MSG_AGENT_SPEECH, p1)) return;
    const CharCliNoteText80* speech = (const CharCliNoteText80*)p1;
    if (speech->zero != 0 || (speech->b != SPEECH_KIND_SAY && speech->b != SPEECH_KIND_SHOUT)) return;
    if (MissionCliGetMap() == MISSION_MAP_GAME && (MissionCliGetMissionFlags() & MISSION_FLAG_NO_BUBBLES)) return;
    AtMonologParam bubble = {speech->a, speech->text, SPEECH_BUBBLE_MS, 0};
    GmViewCreateMonolog(view, &bubble);
}

// {hero, agent, -, mode}: the mode is the server's, so one the client has no text for is
// dropped.
void HeroBehaviour(const void* p1) {
    if (!HasRecord(UI_MSG_HERO_BEHAVIOUR, p1)) return;
    const uint32_t* words = (const uint32_t*)p1;
    const uint32_t agent = words[1], mode = words[3];
    if (mode >= HERO_BEHAVIOURS) {
        LogMsg(LOG_ERROR, u"GmView: hero behaviour %u of agent %u is not known; dropped", mode, agent);
        return;
    }
    const char16_t* name = TextCodeFormat(TEXT_HERO_NAME, TEXT_PARAM_CODED1, CharCliAgentGetName(agent), 0);
    CommCliShowCodedMessage(COMM_CHANNEL_HEROES, TextConcat(name, TEXT_HERO_BEHAVIOUR_FIRST + mode));
}

void WhisperTo(uint32_t view, void* p1) {
    if (!HasRecord(UI_MSG_WHISPER_TO, p1)) return;
    if (uint32_t chat = HudChild(view, GM_VIEW_CHILD_CHAT, UI_MSG_WHISPER_TO))
        FrameSendMsg(chat, GM_VIEW_MSG_CHILD_ADD, p1, nullptr);
}

// {id}: nothing while the player keeps the hints hidden.
void HintRemove(uint32_t view, const void* p1) {
    if (!HasRecord(UI_MSG_HINT_REMOVE, p1)) return;
    if (GmViewGetHideReasons(GM_VIEW_CHILD_HINTS) & (1u << GM_VIEW_SHOW_CUSTOMIZE)) return;
    if (uint32_t hints = HudChild(view, GM_VIEW_CHILD_HINTS, UI_MSG_HINT_REMOVE))
        FrameSendMsg(hints, GM_VIEW_MSG_HINT_REMOVE, (void*)(uintptr_t)*(const uint32_t*)p1, nullptr);
}

// The server may hand the player a character after the HUD was built: the skill bar, told the
// controlled agent at the build, shows the new one's skills.
void FollowControlled(uint32_t view) {
    const uint32_t agent = CharCliAgentGetControlled();
    IGmView::Get().situation.agent = agent;
    if (uint32_t bar = FrameGetChild(view, GM_VIEW_CHILD_SKILL_BAR))
        FrameSendMsg(bar, GM_SK_BAR_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
    // The effects and upkeep monitors and the two status bars were told the agent of the build
    // as well: they follow the character too.
    for (uint32_t code : {GM_VIEW_CHILD_EFFECTS, GM_VIEW_CHILD_UPKEEP})
        if (uint32_t monitor = FrameGetChild(view, code))
            FrameSendMsg(monitor, GM_EFFECT_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
    for (uint32_t code : {GM_VIEW_CHILD_ENERGY, GM_VIEW_CHILD_HEALTH})
        if (uint32_t bars = FrameGetChild(view, code))
            FrameSendMsg(bars, GM_AGENT_STATUS_MSG_SET_AGENT, (void*)(uintptr_t)agent, nullptr);
}

void ScreenFlash(uint32_t view, uint32_t colour) {
    const uint32_t overlay = FrameCreate(view, 0, GM_VIEW_CHILD_OVERLAY, GmOverlayProc, &colour, nullptr);
    ASSERT(overlay);
    FrameSetDepthLayer(overlay, GM_VIEW_OVERLAY_DEPTH);
    FrameFadeOpacity(overlay, GM_VIEW_FLASH_OPACITY, 0.0f, GM_VIEW_FLASH_SECONDS,
                     FRAME_FADE_DESTROY | FRAME_FADE_FROM_SOURCE);
}

// The HUD steps aside for a cinematic: no bubbles, no controls, no labels; the camera is the
// cinematic's.
void CinematicStart(uint32_t view) {
    IGmView::State& s = IGmView::Get();
    if (s.flags & GM_VIEW_FLAG_HIDDEN_PENDING) {
        s.flags &= ~GM_VIEW_FLAG_HIDDEN_PENDING;
        IGmView::Layout(view, s.clientSize.x, s.clientSize.y);
    }
    GmCamSetSwitch(GM_CAM_SWITCH_CINEMATIC, true);
    FrameUnsubscribeMsg(view, UI_MSG_AGENT_MONOLOG);
    GmCamSetStickRate(0.0f, 0.0f);
    GmViewShowAllControls(view, GM_VIEW_SHOW_HUD, false);
    GmLabelClear();
    GmViewUpdateProximity(view, false);
}

void CinematicEnd(uint32_t view) {
    IGmView::State& s = IGmView::Get();
    GmCamSetSwitch(GM_CAM_SWITCH_CINEMATIC, false);
    FrameSubscribeMsg(view, UI_MSG_AGENT_MONOLOG);
    GmViewShowAllControls(view, GM_VIEW_SHOW_HUD, true);
    IGmView::CreateMatchWindow(view);
    // A map entered behind a cinematic shows its arrival label now, unless the label waits
    // for the guild's data.
    if (s.flags & GM_VIEW_FLAG_HIDDEN_START) {
        s.flags &= ~GM_VIEW_FLAG_HIDDEN_START;
        if (!(s.flags & GM_VIEW_FLAG_LABEL_DEFERRED)) GmLabelShowMap(view);
    }
    GmViewUpdateProximity(view, true);
}

}  // namespace

void GmViewSubscribe(uint32_t view) {
    for (uint32_t code : GM_VIEW_DISPATCH_CODES) FrameSubscribeMsg(view, code);
    IGmView::SubscribeCamera(view);
    for (const IGmView::DispatchFamily* family : GM_VIEW_FAMILIES)
        for (uint32_t i = 0; i < family->count; ++i) FrameSubscribeMsg(view, family->codes[i]);
}

uint32_t GmViewCreateMonolog(uint32_t view, const AtMonologParam* monolog) {
    uint32_t code;
    if (!GmViewAgentCode(GM_VIEW_RANGE_SPEECH, monolog->agent, &code)) return 0;
    GmViewDestroyChildren(view, code);
    const uint32_t bubble = FrameCreate(view, 0, code, AtMonologProc, (void*)monolog, nullptr);
    FrameSetDepthLayer(bubble, GM_VIEW_AGENT_DEPTH);
    return bubble;
}

namespace IGmView {

bool HasRecord(uint32_t code, const void* p1) {
    if (p1) return true;
    LogMsg(LOG_ERROR, u"GmView: UI message 0x%x without its record; dropped", code);
    return false;
}

// A view built without the child (an observer's, a mobile one) drops what was meant for it.
uint32_t HudChild(uint32_t view, uint32_t code, uint32_t msg) {
    if (uint32_t child = FrameGetChild(view, code)) return child;
    LogMsg(LOG_ERROR, u"GmView: UI message 0x%x for HUD child %u, which the view lacks; dropped", msg, code);
    return 0;
}

bool Dispatch(uint32_t view, uint32_t msgId, void* p1, void* p2) {
    // Walking takes the player id in the input's handler; the HUD follows the character.
    if (msgId == UI_MSG_PLAYER_ID_SET) FollowControlled(view);
    // The rebuild goes first: walking and the camera restart on the new HUD in their handlers.
    if (msgId == UI_MSG_GAME_REBUILD && HasRecord(msgId, p1) && *(const uint32_t*)p1 == GM_VIEW_REBUILD_STATE)
        IGmView::RebuildInPlace(view);
    if (Input(view, msgId, p1, p2)) return true;
    if (DispatchCamera(view, msgId, p1, p2)) return true;
    switch (msgId) {
        case UI_MSG_AGENT_CHAR_CREATED: CharCreated(view, Value(p1)); return true;
        case UI_MSG_AGENT_CHAR_CHANGED: CharChanged(view, p1, p2); return true;
        case UI_MSG_AGENT_FLOAT_TEXT: CreateFloat(view, AtFloatProc, msgId, p1); return true;
        case UI_MSG_AGENT_FLOAT_NUMBER: CreateFloat(view, AtModelNumberProc, msgId, p1); return true;
        case UI_MSG_AGENT_FLOAT_MODEL_TEXT: CreateFloat(view, AtModelTextProc, msgId, p1); return true;
        case UI_MSG_AGENT_FLOAT_TEXT_REMOVE:
        case UI_MSG_AGENT_FLOAT_NUMBER_REMOVE:
        case UI_MSG_AGENT_FLOAT_MODEL_TEXT_REMOVE:
            DestroyAgentFrames(view, GM_VIEW_RANGE_FLOATING_TEXT, Value(p1));
            return true;
        case UI_MSG_AGENT_MONOLOG:
            if (HasRecord(msgId, p1)) GmViewCreateMonolog(view, (const AtMonologParam*)p1);
            return true;
        case UI_MSG_AGENT_MONOLOG_REMOVE: DestroyAgentFrames(view, GM_VIEW_RANGE_SPEECH, Value(p1)); return true;
        case UI_MSG_AGENT_NAME_ADD: NameAdd(view, p1); return true;
        case UI_MSG_AGENT_NAME_REMOVE: DestroyAgentFrames(view, GM_VIEW_RANGE_NAME_TAG, Value(p1)); return true;
        case UI_MSG_AGENT_NAME_UPDATE: NameUpdate(view, p1); return true;
        case UI_MSG_PLAYER_JOINED: GmViewCreatePartyMarker(view, Value(p1)); return true;
        case UI_MSG_AGENT_SPEECH: AgentSpeech(view, p1); return true;
        case UI_MSG_HERO_BEHAVIOUR: HeroBehaviour(p1); return true;
        case UI_MSG_WHISPER_TO: WhisperTo(view, p1); return true;
        case UI_MSG_HINT_REMOVE: HintRemove(view, p1); return true;
        case UI_MSG_SCREEN_FLASH: ScreenFlash(view, Value(p1)); return true;
        case UI_MSG_ANIM_MONITOR: AnimMonitor(view, p1); return true;
        case UI_MSG_LABEL_SHOW:
            if (HasRecord(msgId, p1)) GmLabelShow(view, 0, (const GmLabelRequest*)p1);
            return true;
        case UI_MSG_CINEMATIC_START: CinematicStart(view); return true;
        case UI_MSG_CINEMATIC_END: CinematicEnd(view); return true;
        case UI_MSG_CLOCK_ENDED:
        case UI_MSG_CLOCK_CHANGED:
        case UI_MSG_GAME_VIEW_GONE:
        case UI_MSG_GADGET_INTERACT: return true;
        default:
            for (const DispatchFamily* family : GM_VIEW_FAMILIES)
                if (family->handle(view, msgId, p1, p2)) return true;
            return false;
    }
}

}  // namespace IGmView
