// The game view: the frame over the whole window through which the player sees and acts in
// the world while a map is loaded (GmViewProc, UiScreens.h, made by the game root). It builds
// the HUD children by fixed child codes, keeps why each is hidden, lays them out, and drives
// the world's frame: the camera's view handed to the map, the models and the agent views, and
// the text cache, scratch text and network flush. One view at a time; its state is the
// module's own. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Game/Ui/UiScreens.h"

// Child codes below GM_VIEW_CONTROLS are the HUD children and floating dialogs, each with a
// byte of hide reasons; GM_VIEW_CONTROL_PARTY_SPAWNED marks every extra party frame of an
// observed match.
constexpr uint32_t GM_VIEW_CONTROLS = 146;  // CONTROL_DIRECTLY_MAPPED_TERM
constexpr uint32_t GM_VIEW_CONTROL_PARTY_SPAWNED = 146;
constexpr uint32_t GM_VIEW_CONTROL_PARTY_MAIN = 99;

// Why a child is hidden (bit t of its byte): its own state, the HUD hidden (a cinematic), the
// world map over the view, the player's HUD customisation. A child shows when its byte is 0.
enum GmViewShowType : uint32_t {
    GM_VIEW_SHOW_OWN = 0,
    GM_VIEW_SHOW_HUD = 1,
    GM_VIEW_SHOW_WORLD_MAP = 2,
    GM_VIEW_SHOW_CUSTOMIZE = 3,
    GM_VIEW_SHOW_TYPES
};

// The code ranges of the per-agent frames: range + an agent or event id below
// GM_VIEW_AGENT_RANGE.
constexpr uint32_t GM_VIEW_AGENT_RANGE = 0x1000000;
constexpr uint32_t GM_VIEW_RANGE_FLOATING_TEXT = 0x1000000;
constexpr uint32_t GM_VIEW_RANGE_SPEECH = 0x2000000;
constexpr uint32_t GM_VIEW_RANGE_NAME_TAG = 0x3000000;
constexpr uint32_t GM_VIEW_RANGE_PARTY_MARKER = 0x4000000;

// --- State the other windows read ----------------------------------------------------------

// Whether the view was built with the mobile HUD ("MobileHUD" on at its build).
bool GmViewIsMobileHud();
// The view's last client size (zero without a view).
void GmViewGetClientSize(MathVec2* out);
// The hide reasons of child `code` (fatal: code from GM_VIEW_CONTROLS on).
uint8_t GmViewGetHideReasons(uint32_t code);

// --- Showing and hiding ----------------------------------------------------------------------

// Sets (show false) or clears bit showType of the child's byte and shows the child exactly
// when the byte is 0. Fatal: code from GM_VIEW_CONTROLS, showType from GM_VIEW_SHOW_TYPES on.
void GmViewSetControlShown(uint32_t view, uint32_t code, bool show, uint32_t showType);
// The same for a span of children: GM_VIEW_SHOW_HUD covers codes 10-145, GM_VIEW_SHOW_WORLD_MAP
// 11-143; a child another reason hides stays hidden when this one ends.
void GmViewShowAllControls(uint32_t view, uint32_t showType, bool show);

// The HUD customisation: the children the player may place and hide, with their flags and
// window preferences (29 for a player, 9 for an observer), read by the options dialog.
struct GmViewCustomizeInfo {
    uint32_t view;
    uint32_t count;
    const uint32_t* codes;
    const uint32_t* flags;  // bit 0 or 2: always shown; bit 1: not offered
    const uint32_t* windowPrefs;
    uint32_t tail;  // 147, the options dialog's own
};
void GmViewGetCustomizeInfo(uint32_t view, GmViewCustomizeInfo* out);
// Places entry `index` of the table by its window preference and shows or hides it by the
// preference's visible bit (always shown by flag bits 0 and 2). Fatal: index past the table.
void GmViewApplyCustomize(uint32_t view, uint32_t index);

// --- Children ----------------------------------------------------------------------------

// Destroys every child with that code (several may exist).
void GmViewDestroyChildren(uint32_t view, uint32_t code);
// The child code of a per-agent frame: range + id. An id from GM_VIEW_AGENT_RANGE on comes
// from a server and would land in the next range: it is logged at Error and false returned.
bool GmViewAgentCode(uint32_t range, uint32_t id, uint32_t* code);
// The party marker over the agent of a player (AtPartyProc, code range 0x4000000, depth -8),
// in place of the one it had: only in outposts outside mission region 1, kinds 13 and 19 and
// missions with flags 0x80010, over a valid agent of another player who heads a party. The
// player id is the server's: one past the character client's table is logged and dropped, as
// is an agent GmViewAgentCode refuses. Its frame id, or 0.
uint32_t GmViewCreatePartyMarker(uint32_t view, uint32_t playerId);
// The speech bubble of the record's agent (AtMonologProc, code range 0x2000000, depth -8),
// in place of the one it had; nothing (logged) for an id GmViewAgentCode refuses. Its frame
// id, or 0.
struct AtMonologParam;
uint32_t GmViewCreateMonolog(uint32_t view, const AtMonologParam* monolog);

// The gamepad's proximity list (child 102): made when a player's view with the "Gamepad"
// feature has a gamepad driving it outside a cinematic, and then the agent views' select mask
// leaves the kinds of agent it offers to it (the form "GmView" applied when applyForm); gone
// otherwise, the mask given back and the queued interactions removed from the last.
void GmViewUpdateProximity(uint32_t view, bool applyForm);

// --- Party windows -----------------------------------------------------------------------

// The party window (child GM_VIEW_CONTROL_PARTY_MAIN, "Party"): hiding destroys it; showing
// raises one that stands or makes it, for an observer while the mission has teams and for a
// player in a party.
void GmViewParty(uint32_t view, bool show);
// The party key: a player's window comes and goes in an explorable map and is raised in an
// outpost; an observer's windows are shown or hidden together, the choice kept.
void GmViewToggleParty(uint32_t view);
// The party key action: the party window proposes an invitation or removal for the target.
void GmViewPartyPropose(uint32_t view);

// --- Start menu --------------------------------------------------------------------------

// Runs a start menu item: toggles its window, or asks the root for the exit menu or the
// options, the question to stop observing, the world map over the view or the party window.
// False, doing nothing, for an item that is not available now.
bool GmViewStartMenuCommand(uint32_t view, uint32_t item);
// The world map over the view: hidden when it shows, else shown.
void GmViewToggleWorldMap(uint32_t view);

// --- Floating dialogs --------------------------------------------------------------------

// The game's floating windows, one row each of the view's table: dialog i is child
// GM_VIEW_DIALOG_FIRST_CODE + i. The rows the view itself opens by name:
constexpr uint32_t GM_VIEW_DIALOGS = 58;
constexpr uint32_t GM_VIEW_DIALOG_FIRST_CODE = 19;
enum GmViewDialog : uint32_t {
    GM_VIEW_DLG_AGENT_COMMANDER = 0,  // 0-6, one per hero commander slot
    GM_VIEW_DLG_ANNOUNCEMENT = 7,
    GM_VIEW_DLG_ATTRIBUTES = 8,
    GM_VIEW_DLG_DYE = 11,
    GM_VIEW_DLG_FEAT_BOARD = 12,
    GM_VIEW_DLG_FRIENDS = 13,
    GM_VIEW_DLG_HAIR_STYLE = 15,
    GM_VIEW_DLG_INVENTORY = 17,
    GM_VIEW_DLG_INV_ACCOUNT = 18,
    GM_VIEW_DLG_INV_AGGREGATE = 19,
    GM_VIEW_DLG_INV_AUXILIARY = 20,
    GM_VIEW_DLG_INV_EQUIP_SET = 21,
    GM_VIEW_DLG_INV_UPGRADE = 22,
    GM_VIEW_DLG_NPC_INTERACT = 25,
    GM_VIEW_DLG_PARTY_CONTEXT_MENU = 28,
    GM_VIEW_DLG_PARTY_MINIONS = 29,
    GM_VIEW_DLG_PVP_ITEM_CREATE = 39,
    GM_VIEW_DLG_SALVAGE = 41,
    GM_VIEW_DLG_TEMPLATES_FIRST = 47,  // 47-53, the template dialogs
    GM_VIEW_DLG_TRADE = 54,
    GM_VIEW_DLG_VENDOR = 55,
    GM_VIEW_DLG_VENDOR_NPC = 56,
    GM_VIEW_DLG_VOTE = 57,
};
constexpr uint32_t GM_VIEW_DLG_AGENT_COMMANDERS = 7;  // DLG_AGENT_COMMANDERS
constexpr uint32_t GM_VIEW_TEMPLATE_DIALOGS = 7;

// Opens dialog `index` (open true) or closes it (false), and returns its frame (0 when
// closed). An open dialog is raised when param is null and made again with a non-null param;
// a new one is made with param as its create parameter, hidden at once while its child's hide
// byte is set, with the game dialog class, its title and, on the desktop, the place its window
// preference keeps; a row that keeps its open state stores it in that preference. A row whose
// window is not built yet opens nothing (logged). Fatal: index from GM_VIEW_DIALOGS on.
uint32_t GmViewDialogOpen(uint32_t view, uint32_t index, bool open, void* param);
// The procedure of dialog `index`'s window; null while the window is not built (fatal from
// GM_VIEW_DIALOGS on).
FrameProc GmViewDialogGetProc(uint32_t index);
// Gives the window of a row whose module sits above this one (it reads the view's services,
// so the table cannot name it); once, at the program's start. Fatal for a row with a window
// of its own.
void GmViewDialogSetProc(uint32_t index, FrameProc proc);
// Gives the book window's procedure (its module sits above this one), once at the program's
// start: the item client's book notification then opens it as child 10, "Book".
void GmViewSetBookProc(FrameProc proc);
// Closes an open dialog and opens a closed one. On the mobile HUD a dialog the mobile menu
// stands in for toggles the menu instead, opened on that dialog's page.
void GmViewDialogToggle(uint32_t view, uint32_t index, void* param);
// The mobile menu (child GM_VIEW_CHILD_MOBILE_MENU): opened on a page (an open one is only
// raised, keeping its page) or closed.
constexpr uint32_t GM_VIEW_CHILD_MOBILE_MENU = 92;
void GmViewMobileMenu(uint32_t view, bool open, uint32_t page);
// Closes every open dialog but the trade and, with escape, the minions' list; a pinned dialog
// stays, and a dialog may veto its close. True when any was asked to close; the chat window
// hears of it.
bool GmViewCloseAllDialogs(uint32_t view, bool escape);
// Closes the dialogs of an interaction with an NPC (NPC interaction, party context menu, the
// vendor's NPC dialog) before another interaction starts.
void GmViewCloseInteractionDialogs(uint32_t view);
// At the view's build: every dialog that keeps its open state and was open last time opens
// again, a dialog of a start menu item only while that item is available.
void GmViewDialogsReopen(uint32_t view);
// After a key remap: every open dialog takes its title and the name of the key bound to its
// row's key command again.
void GmViewDialogsRetitle(uint32_t view);
// A dialog of the view was moved or resized: its place goes to its row's window preference
// (the vendor's to its own). False when the frame is no dialog of the view.
bool GmViewDialogSaveMoved(uint32_t view, uint32_t frame);
// Desktop only: the place of a window preference applied to a dialog (its width and height
// back to the content's unless kept), and a dialog's place stored in its preference.
void GmViewDialogApplyPref(uint32_t frame, bool keepWidth, bool keepHeight, uint32_t pref);
void GmViewDialogSavePref(uint32_t frame, uint32_t pref);

// --- UI notifications --------------------------------------------------------------------

// Subscribes the view to the client modules' UI notifications it acts on (at its build).
void GmViewSubscribe(uint32_t view);

// --- The world's frame -------------------------------------------------------------------

// Sets the 3-D view from the camera (a look-at from position to target, up -z; the
// projection with fov, far plane 48000) and logs the frustum at Error when a corner leaves
// +-1,000,000 on any axis. Fatal: fov 0.
void GmViewCheckFrustum(uint32_t view, const MathVec3& position, const MathVec3& target, float fov);
