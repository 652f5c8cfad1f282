// The agent doll: a frame that shows the figure of one agent of the world (the player's own
// character, a hero, a henchman, a creature) through a doll (GmDoll.h), kept in step with the
// agent's appearance, equipment, guild cape and visibility settings, with a highlight overlay
// for hover and selection. Rosters, commanders and the inventory place it wherever they show
// an agent's figure. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmAgentDollProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Frame styles.
constexpr uint32_t AGENT_DOLL_STYLE_ENABLE_BACKGROUND = 0x1000;  // the doll draws its sky
constexpr uint32_t AGENT_DOLL_STYLE_TIP_BORDER = 0x2000;         // framed with the tip border
constexpr uint32_t AGENT_DOLL_STYLE_NAME_TIP = 0x4000;           // the agent's name as tooltip

enum : uint32_t {
    AGENT_DOLL_CHILD_BORDER = 0,
    AGENT_DOLL_CHILD_DOLL = 1,
    AGENT_DOLL_CHILD_HIGHLIGHT = 2,
};

// Control messages; the doll's own (85-98) must not be sent to the agent doll.
enum : uint32_t {
    AGENT_DOLL_MSG_SET_AGENT = 99,        // p1 = agent id or 0
    AGENT_DOLL_MSG_SET_BACKGROUND = 100,  // p1 -> GmDollTintMsg
    AGENT_DOLL_MSG_HIGHLIGHT = 101,       // p1 = on
    AGENT_DOLL_MSG_SELECT = 102,          // p1 = on
    AGENT_DOLL_MSG_SET_CAMERA_MODE = 103, // p1 -> GmDollCameraMsg
    AGENT_DOLL_MSG_SET_COLORS = 104,      // p1 -> CpsTabard or null
    AGENT_DOLL_MSG_POSE = 105,            // p1 -> GmDollPoseMsg
};

// Notifications to the parent: a mouse button went down or up over the figure (p1 the frame
// system's mouse record).
constexpr uint32_t AGENT_DOLL_NOTIFY_BUTTON_DOWN = 9;
constexpr uint32_t AGENT_DOLL_NOTIFY_BUTTON_UP = 10;

// The drop answers: gold for the controlled agent, an item the agent can use.
constexpr int32_t AGENT_DOLL_DROP_GOLD = 5;
constexpr int32_t AGENT_DOLL_DROP_ITEM = 6;

// The agent the frame shows (0: none or no agent doll).
uint32_t GmAgentDollGetAgent(uint32_t frameId);
