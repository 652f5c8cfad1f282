// The mobile HUD's stand-ins for the skill bar, the weapon bar and the start menu: the action
// cluster (the game view's child 93, created with GmMobileActionClusterParam), a 4 x 5 grid
// of the eight skill slots, a weapon bar, the action button and three target buttons; and the
// mobile menu (child 92), one window showing one dialog as a page. Both are thin hosts: the
// children do the work, the hosts place them and pass the action and target buttons on to
// the view. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmMobileActionClusterProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The grid the view sizes the cluster by: 5 rows of 4 columns (fatal "rows && cols").
void GmMobileActionClusterGetGrid(uint32_t* rows, uint32_t* cols);
// The cluster's message 85: every skill slot shows that agent's skills.
void GmMobileActionClusterSetAgent(uint32_t cluster, uint32_t agent);

// The children's procedures: the weapon bar laid out in four equal cells, the action button
// (a completed press of one button notifies 7), and the target buttons' class, pushed on a
// plain button to show only its image.
void GmMobileWeaponBarProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmMobileActionButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmMobileTargetButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The mobile menu, created with its page number as the create parameter (a value): pages
// 1-16 show a dialog's procedure as child <page>; 0 (and pages above 16) show nothing.
void GmMobileMenuProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmMobileMenuSetPage(uint32_t menu, uint32_t page);
constexpr uint32_t GM_MOBILE_MENU_NO_PAGE = 17;
// The menu's page (GM_MOBILE_MENU_NO_PAGE when none).
uint32_t GmMobileMenuGetPage(uint32_t menu);

struct GmMobileActionClusterParam {
    uint32_t agent;
    uint32_t flags;  // 0x4000, plus 0x2000 in an outpost
};

// Children of the cluster; the slots are 0-7 by hot-key index.
enum : uint32_t {
    GM_MOBILE_CHILD_WEAPON_BAR = 9,
    GM_MOBILE_CHILD_ACTION = 14,
    GM_MOBILE_CHILD_TARGET_FIRST = 15,  // previous, nearest, next
    GM_MOBILE_TARGET_BUTTONS = 3,
};
// What the cluster tells the view: the action button was pressed (7), a target button asks
// for its key command (8, p1 the key command).
enum : uint32_t {
    GM_MOBILE_NOTIFY_ACTION = 7,
    GM_MOBILE_NOTIFY_TARGET_KEY = 8,
};
constexpr uint32_t GM_MOBILE_MSG_SET_AGENT = 85;
