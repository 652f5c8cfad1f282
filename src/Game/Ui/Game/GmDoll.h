// The doll control: a frame class that shows a character as a small 3-D figure inside a
// window, either its own player composite built from an appearance word and nine equipment
// slots or a composite it is handed (an agent of the world). It owns its camera (an orbit
// around a look target with smoothed yaw, field of view and framing) and a light zone of two
// lights, and draws on the frame's 3-D render message with its own transforms, restoring them
// afterwards. Windows create a frame with this procedure (or push it onto one) and drive it
// with the control messages below. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Game/Composite/Composite.h"

void GmDollProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Frame styles the doll reads.
constexpr uint32_t DOLL_STYLE_BACKGROUND = 0x1000;         // the sky behind the figure
constexpr uint32_t DOLL_STYLE_COMPOSITE_FLAG = 0x2000;     // passed when the own composite is made
constexpr uint32_t DOLL_STYLE_NORMALIZE_HEIGHT = 0x4000;   // the figure drawn 72 units tall
constexpr uint32_t DOLL_STYLE_CLEAR_DEPTH = 0x8000;        // depth cleared before the background
constexpr uint32_t DOLL_STYLE_COMPOSITE_KIND = 0x10000;    // own composite of the second kind
constexpr uint32_t DOLL_STYLE_LOCK_EQUIPMENT = 0x20000;    // equipment slot changes ignored

// Control messages.
enum : uint32_t {
    DOLL_MSG_FREEZE = 85,                  // p1 -> float seconds the animation is held
    DOLL_MSG_SET_APPEARANCE = 86,          // p1 = packed appearance word
    DOLL_MSG_SET_BACKGROUND_COLOR = 87,    // p1 -> GmDollTintMsg (needs DOLL_STYLE_BACKGROUND)
    DOLL_MSG_SET_PART_MASK = 88,           // p1 = mask of hidden parts
    DOLL_MSG_SET_COMPOSITE = 89,           // p1 -> HComposite or null: shows it (null: the own)
    DOLL_MSG_SET_COMPOSITE_NARROW = 90,    // the same, framed with a narrow field of view
    DOLL_MSG_SET_EQUIP_SLOT = 91,          // p1 -> GmDollItemMsg
    DOLL_MSG_SET_CAMERA_MODE = 92,         // p1 -> GmDollCameraMsg
    DOLL_MSG_SET_OPACITY = 93,             // p1 -> float 0..1
    DOLL_MSG_SET_COLORS = 94,              // p1 -> CpsTabard or null
    DOLL_MSG_SET_TEAM_COLOR = 95,          // p1 = team colour id
    DOLL_MSG_SET_FLAGS = 96,               // p1 -> GmDollFlagsMsg
    DOLL_MSG_POSE = 97,                    // p1 -> GmDollPoseMsg
    DOLL_MSG_EQUIP_COMPOSITE_ITEM = 98,    // p1 -> GmDollCompositeItemMsg
    DOLL_MSG_EX = 99,                      // the first message of a class built on the doll

    // The names the first windows used.
    DOLL_MSG_SET_ANIM_OFFSET = DOLL_MSG_FREEZE,
    DOLL_MSG_SET_TINT = DOLL_MSG_SET_BACKGROUND_COLOR,
    DOLL_MSG_SET_ITEM = DOLL_MSG_SET_EQUIP_SLOT,
};
struct GmDollCameraMsg {
    uint32_t rotate;        // the mouse turns the figure
    uint32_t customCursor;  // the turning cursor over the doll
    uint32_t mode;          // pose kind the camera zooms towards; 14: none
};
struct GmDollTintMsg {
    uint32_t argb;
    uint32_t snap;  // the colour jumps instead of fading
};
// What the figure wears in an equipment slot (0-8); item 0 takes it off.
struct GmDollItemMsg {
    uint32_t itemId;
    uint32_t slot;
    uint32_t colors;  // packed dye colour ids, 0: the item's own
};
struct GmDollPoseMsg {
    uint32_t kind;       // framing kind 0-13
    uint32_t immediate;  // jump instead of gliding
};
struct GmDollFlagsMsg {
    uint32_t clear;
    uint32_t set;
};
struct GmDollCompositeItemMsg {
    uint32_t itemId;
    uint32_t flag;
    uint32_t colour;
};

// Doll flags (DOLL_MSG_SET_FLAGS).
constexpr uint32_t DOLL_FLAG_NO_COLORS = 0x1;
constexpr uint32_t DOLL_FLAG_HIDE_SLOT_4 = 0x2;
constexpr uint32_t DOLL_FLAG_HIDE_SLOT_7 = 0x4;
constexpr uint32_t DOLL_FLAG_HIDE_SLOT_8 = 0x8;

// What a doll was last told and where its camera stands; false when the frame holds no doll.
struct GmDollState {
    float animOffset;          // the freeze time left
    uint32_t appearance;
    uint32_t appearanceCount;  // how many times an appearance came
    int32_t partMask;
    GmDollCameraMsg camera;
    float opacity;
    GmDollPoseMsg pose;
    GmDollTintMsg tint;
    GmDollItemMsg items[9];  // by equipment slot
    uint32_t flags;
    bool ownComposite;       // the figure is the doll's own player composite
    bool externalComposite;  // the figure is a composite the doll was handed
    float fov, fovTarget;    // radians
    float yaw, yawTarget;
    float look[3], lookTarget[3];
    float blend, blendTarget;
    float scale;  // the figure's model scale (1 without a model)
};
bool GmDollGetState(uint32_t frameId, GmDollState* out);
