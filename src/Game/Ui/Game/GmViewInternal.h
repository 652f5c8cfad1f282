// The game view's files share this: the view's state and the steps one file runs for
// another. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Game/Ui/Game/GmView.h"

// s_viewFlags bits this module sets.
constexpr uint32_t GM_VIEW_FLAG_HOVER_PENDING = 0x1;
constexpr uint32_t GM_VIEW_FLAG_HOVER_LOCKED = 0x2;  // another window holds the hover (0x1000018a)
constexpr uint32_t GM_VIEW_FLAG_MATCH_CREATED = 0x10;
constexpr uint32_t GM_VIEW_FLAG_HIDDEN_START = 0x20;
constexpr uint32_t GM_VIEW_FLAG_LABEL_DEFERRED = 0x40;
constexpr uint32_t GM_VIEW_FLAG_NO_SINGLE_CLICK = 0x80;
constexpr uint32_t GM_VIEW_FLAG_NO_CLICK_TO_MOVE = 0x400;
constexpr uint32_t GM_VIEW_FLAG_MAP_PICKING = 0x800;
constexpr uint32_t GM_VIEW_FLAG_MAP_STATE = 0x1000;
constexpr uint32_t GM_VIEW_FLAG_POINTER_OVER = 0x100;  // the pointer is over the world: hover picks
constexpr uint32_t GM_VIEW_FLAG_DRAG_OVER = 0x200;     // a drag is over the world: picks take the drag mask
constexpr uint32_t GM_VIEW_FLAG_NAMES_A = 0x4000;
constexpr uint32_t GM_VIEW_FLAG_NAMES_B = 0x8000;
constexpr uint32_t GM_VIEW_FLAG_HIDDEN_PENDING = 0x40000;
constexpr uint32_t GM_VIEW_FLAG_WORLD_MAP_FULL = 0x80000;

// The key commands (GmViewKeys.cpp, GmViewDevKeys.cpp): the bits they hold and their entry
// points, which only the view calls.
constexpr uint32_t GM_VIEW_FLAG_SKILL_LOG = 0x4;
constexpr uint32_t GM_VIEW_FLAG_EXAMINE = 0x8;
constexpr uint32_t GM_VIEW_FLAG_ACTIONS_SUPPRESSED = 0x10000;
constexpr uint32_t GM_VIEW_FLAG_QUICK_TOGGLE = 0x20000;
constexpr uint32_t GM_VIEW_FLAG_ALL_NAMES = 0x100000;
struct FrameKeyMsg;
// Registers the view's key commands: the players' and everyone's, the developer keys for a
// player with the game-master privilege, the free camera's while it flies.
void GmViewRegisterKeys(uint32_t view);
void GmViewKeyCommand(uint32_t view, const FrameKeyMsg* key);  // frame message 32
void GmViewKeyRelease(uint32_t view, const FrameKeyMsg* key);  // frame message 34
// The hero and henchmen command keys (214-217, 219, 258-261 and 175); fatal for another.
void GmViewHeroCommandKey(uint32_t view, uint32_t key);
// The name classes the player holds on (0x4000, 0x8000, 0x100000) to the agent views.
void GmViewApplyNameMask();
// The developer keys: registered only with the game-master privilege; a key acts only with
// the modifiers exactly Ctrl and Shift and the privilege still held. Returns whether the key
// was one of them.
void GmViewRegisterDevKeys(uint32_t view);
bool GmViewDevKey(uint32_t view, uint32_t key, uint32_t modifiers);
void GmViewDevKeyRelease(uint32_t view, uint32_t key);

// The interaction with an agent after a selection, in mode 0 (the default action) or 1;
// selectFlags as the selection message's.
void GmViewInteract(uint32_t agent, uint32_t mode, uint32_t selectFlags);
// The world action code (0 to 5, 6 none) that interaction would perform; mode 1 turns the
// actions that reach the agent into approaching it. Fatal: FLAG_NO_INTERACT, or a double
// click without FLAG_DUE_TO_CLICK.
uint32_t GmViewGetInteraction(uint32_t agent, uint32_t mode, uint32_t selectFlags);
// The gamepad's glyph of keyCommand over the agent as child childCode (80: the target's, 81:
// the proximity list's), in place of the one before; none without an active gamepad, for an
// agent the player cannot act on, or (child 80) one the proximity list acts on.
void GmViewShowKeyGlyph(uint32_t view, uint32_t agent, uint32_t childCode, uint32_t keyCommand);
// An item dropped on the world: at once, or after a question when it may have been meant for
// a trade (offered, or the trade window changed within the last minute).
void GmViewDropItem(uint32_t view, uint32_t item);
// The amount dialogs of items and gold leaving the player (GmViewItemAmount.cpp): how much of
// the carried gold to drop, how many of a stack to drop, and how many of a stack to move to a
// bag's slot. Each replaces one already open.
void GmViewAskGoldDrop(uint32_t view);
void GmViewAskDropCount(uint32_t view, uint32_t item);
void GmViewItemQuantity(uint32_t view, uint32_t item, uint32_t bag, uint32_t slot);
// Player ids of the server's messages index the character client's player table, whose
// lookups are fatal from here on: a handler checks an id against it before using it.
constexpr uint32_t GM_VIEW_PLAYER_IDS = 0x10000;

namespace IGmView {

// GmViewItemAmount.cpp: an amount dialog's answer (true when the notification was one of
// theirs).
bool ItemAmountNote(uint32_t view, const FrameNotifyMsg* n);

// What a build reads of the mission once, for the HUD table and the layout.
struct Situation {
    bool observer;
    bool outpost;
    bool mobile;
    bool explorableChapter5;  // an explorable map of the fifth chapter
    bool gamepad;             // the "Gamepad" feature
    uint32_t agent;           // the controlled agent
};

constexpr uint32_t GM_VIEW_UPGRADE_WORDS = 4;

struct State {
    uint32_t view;
    uint32_t flags;  // s_viewFlags
    uint8_t hideReasons[GM_VIEW_CONTROLS];
    Situation situation;
    uint64_t lastFrameTime;  // file time, 100 ns
    MathVec2 clientSize;
    float idleClickCount;
    MathVec2 cursorPos;  // the pointer's last place over the view (client units)
    // The camera of the last frame: a change sets the 3-D view again.
    MathVec3 cameraPosition, cameraTarget;
    float cameraFov;
    bool cameraKnown;
    // The world's time the last prepared frame handed on, for the next one's elapsed time.
    float worldElapsed;
    uint32_t interactingNpc;  // the agent of the NPC the player interacts with (vendor, skills)
    // The upgrade the item client and the inventory announced, as the upgrade window takes it
    // (GmViewDispatchItems.cpp).
    uint32_t upgrade[GM_VIEW_UPGRADE_WORDS];
};
State& Get();

// GmView.cpp: the team-match window, once a view.
void CreateMatchWindow(uint32_t view);
// GmViewDispatch.cpp: a UI notification of GmViewSubscribe's; false for any other message.
bool Dispatch(uint32_t view, uint32_t msgId, void* p1, void* p2);
// A family of the dispatch in a file of its own (GmViewDispatch<Family>.cpp): the UI codes it
// subscribes the view to and its handler, which answers false for a message not its own (it
// may take frame messages of the view besides its codes).
struct DispatchFamily {
    const uint32_t* codes;
    uint32_t count;
    bool (*handle)(uint32_t view, uint32_t msgId, void* p1, void* p2);
};
extern const DispatchFamily DISPATCH_NOTICES, DISPATCH_ERRORS, DISPATCH_QUERIES, DISPATCH_EFFECTS, DISPATCH_PARTY,
    DISPATCH_SKILLS, DISPATCH_DIALOGS, DISPATCH_NOTIFY, DISPATCH_INTERACT, DISPATCH_PARTY_WINDOW, DISPATCH_START_MENU,
    DISPATCH_PET_COMMANDERS, DISPATCH_SELECTION, DISPATCH_WINDOWS, DISPATCH_ITEMS, DISPATCH_PERSONS,
    DISPATCH_DIALOG_NOTIFY;
// GmViewSelection.cpp: whether the trade button offers a trade with the agent: another
// player's character, not a foe, while no trade window stands.
bool CanTradeWith(uint32_t view, uint32_t agent);
// GmViewPartyMarker.cpp: the party markers over the characters already there at a build.
void PartyMarkersBuild(uint32_t view);
// GmViewPartyWindow.cpp: the party windows a build starts with.
void PartyWindowsBuild(uint32_t view);
// GmViewInteract.cpp: the selection, interaction and item drop state a build starts afresh.
void InteractBuild();
// The question whether to stop observing (child 97); its yes tells the mission client.
void LeaveObservingQuestion(uint32_t view);
// GmViewDispatchNotify.cpp: the notices about the player's heroes at a build (unspent
// attribute points, the story hero, and in an explorable map a hero without skills).
void HeroNoticesBuild();
// GmViewDispatchNotify.cpp: in an outpost, the guild client's texts shown in the chat.
void GuildTextsBuild();
// GmViewDispatchNotify.cpp: the agents whose names always show, from the map, the mission
// and flag preference 59, to the agent views.
void ApplyNameMask();
// GmViewDispatchQueries.cpp: the agent views' display switches from the flag preferences,
// the map and whether the gamepad drives the UI.
void ApplyDisplaySwitches(bool gamepad);
// GmViewDispatchEffects.cpp: post-processing preset 0-8 at a strength (0 fades the effect
// out); an unknown preset is logged and dropped. Nothing without post-processing.
void ApplyPostPreset(uint32_t preset, float strength);
// The player's defeat (true) or revival: the world fades to a dark tint over 4 s, or back over
// 1 s, with the sound of each; nothing for an observer.
void DefeatFade(bool defeated);
// A notification's record: false, logged, when the poster sent none.
bool HasRecord(uint32_t code, const void* p1);
// The HUD child that shows a notification's data; 0, logged, when the view lacks it.
uint32_t HudChild(uint32_t view, uint32_t code, uint32_t msg);
// GmViewHud.cpp
void CreateHud(uint32_t view, const Situation& situation, bool hiddenStart);
// The shortcut buttons of the start menu's items that show one and have none yet (children
// 126 to 142).
constexpr uint32_t GM_VIEW_CHILD_START_BUTTON_FIRST = 126;
void CreateStartMenuButtons(uint32_t view);
// GmView.cpp: the game's rebuild (0x10000086, state 3): every child goes and the HUD comes again.
void RebuildInPlace(uint32_t view);
// GmViewProximity.cpp: the view goes; the select mask is given back if the list took it.
void ProximityForget();
// GmViewLayout.cpp
void Layout(uint32_t view, float width, float height);
// GmViewFrame.cpp
uint64_t Now();  // the file time of the frame
void AfterTick(uint32_t view, float elapsed);
void Tick(float elapsed, float raw);  // the frame tick's smoothed and raw seconds
void Render3d(const void* msg);
void CameraMoved(uint32_t view);
void Forget();
// GmViewCamera.cpp: the camera's UI notifications; true when the notice was the camera's alone.
void SubscribeCamera(uint32_t view);
bool DispatchCamera(uint32_t view, uint32_t msgId, void* p1, void* p2);
// GmViewInput.cpp: the pointer, stick and frame-time input and walking's part of the build,
// the end and the notifications (Input: true when the message was only the input's).
void InputBuild(uint32_t view);
void InputDestroy();
void InputTick(float elapsed);
bool Input(uint32_t view, uint32_t msgId, void* p1, void* p2);
const MathVec2& CursorPosition();
// The pointer's place over the view from a message that carries it: hover pending (0x1) when it
// moved.
void NotePointer(const MathVec2& at);
// The mouse buttons held over the view (bit n: button n), as its last pointer message said.
uint32_t ButtonsHeld();
// GmViewHover.cpp: the agent under the pointer, chosen on every fourth prepared frame: the
// agent views' hover, the automatic target while the pointer moves freely, and the world's
// cursor by what is under it. During a cinematic the cursor is the default and nothing is
// picked. Reset starts the count and the cursor afresh for a new view.
void HoverFrame(uint32_t view);
void HoverReset();
// GmViewKeysParty.cpp: the party keys (member slots and cycling, the commanders, the heroes'
// skills); false for another key.
bool PartyKey(uint32_t key, uint32_t modifiers);

}  // namespace IGmView
