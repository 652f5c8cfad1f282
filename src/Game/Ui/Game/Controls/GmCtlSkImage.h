// The skill image control: one skill shown as a square icon cut to the shape of its kind,
// optionally greyed, with up to fifteen child layers over it (adrenaline fill, countdown bar,
// hotkey label, glows, requirement marks, the capture flash). Windows create it as a child frame
// with GmCtlSkImageProc and then send it the control messages below. The class owns the one icon
// texture cache every image shares; the game UI root acquires, prefetches into, trims and
// releases it. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"
#include "Engine/Frame/Frame.h"

HANDLE_TYPE(HGrModel);  // access key 'grmd'
HANDLE_TYPE(HGrMaterial);
struct MathRect;
struct MathVec2;

void GmCtlSkImageProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The class's icon texture cache, for the game UI root. The first acquire creates it; the
// release that brings the count to zero frees it (every image must have let its icon go).
void GmApiIconCacheAcquire();
void SkillImageIconCacheRelease();
// Loads every listed icon without taking a reference (the root's answer to the skill icon
// prefetch notification); the cache must exist.
void SkillImageIconCachePrefetch(uint32_t count, const uint32_t* fileIds);
// The game UI API's names of the two above.
void GmApiIconCacheRelease();
void GmApiIconCachePrefetch(uint32_t count, const uint32_t* fileIds);
// Keeps at most 100 unreferenced icons (when a map load starts).
void GmApiIconCacheTrim();

// A four-vertex quad over rect (x0, y0 its lower-left corner) showing the material's window at
// uvOrigin of uvSize, upright; render layer 6. The caller closes it. Fatal: no material.
HGrModel SkillImageMakeQuadModel(const MathRect* rect, HGrMaterial material, const MathVec2* uvOrigin,
                                 const MathVec2* uvSize);

// Control messages (FrameSendMsg: p1 and p2 as listed).
enum : uint32_t {
    GM_CTL_SK_IMAGE_MSG_SHOW_CAPTURE = 85,           // creates the capture flash (child 2)
    GM_CTL_SK_IMAGE_MSG_GET_ICON_MODEL = 86,         // p2 -> GmCtlSkImageIconModel (required)
    GM_CTL_SK_IMAGE_MSG_SET_AGENT = 87,              // p1 agent id (uintptr_t)
    GM_CTL_SK_IMAGE_MSG_SET_ADRENALINE = 88,         // p1 -> GmCtlSkImageAdrenaline or null ({0, 0})
    GM_CTL_SK_IMAGE_MSG_SET_ADRENALINE_TIMER = 89,   // p1 -> float seconds (required)
    GM_CTL_SK_IMAGE_MSG_SHOW_DISABLED = 90,          // p1 bool: disabled mark (child 0)
    GM_CTL_SK_IMAGE_MSG_SET_DESATURATED = 91,        // p1 bool: the icon greyed
    GM_CTL_SK_IMAGE_MSG_SET_BAR = 92,                // p1 -> GmCtlSkImagePair or null ({0, 0}): countdown bar
    GM_CTL_SK_IMAGE_MSG_SHOW_UNUSABLE = 93,          // p1 bool: unusable veil (child 4)
    GM_CTL_SK_IMAGE_MSG_SHOW_LAYER_5 = 94,           // p1 bool: layer-5 mark (child 5)
    GM_CTL_SK_IMAGE_MSG_SET_HOTKEY = 95,             // p1 key action: 0 or 128..297
    GM_CTL_SK_IMAGE_MSG_SHOW_HOVER = 96,             // p1 bool: hover glow (child 8)
    GM_CTL_SK_IMAGE_MSG_SHOW_PENDING = 97,           // p1 bool: pending swirl (child 9)
    GM_CTL_SK_IMAGE_MSG_SHOW_ACTIVATING = 98,        // p1 bool: activating mark (child 10)
    GM_CTL_SK_IMAGE_MSG_SET_RECHARGE = 99,           // p1 -> GmCtlSkImagePair {remaining, total} or null
    GM_CTL_SK_IMAGE_MSG_SHOW_DROP_TARGET = 100,      // p1 bool: drop glow (child 14)
    GM_CTL_SK_IMAGE_MSG_SET_IDLE_OVERLAY = 101,      // p1 value: idle overlay (child 11) when nothing else shows
    GM_CTL_SK_IMAGE_MSG_SET_SKILL = 102,             // p1 skill id (uintptr_t); unknown ids show the empty icon
};

// Names by layer number for the three layers the other messages name by look.
constexpr uint32_t GM_CTL_SK_IMAGE_MSG_SHOW_LAYER_0 = GM_CTL_SK_IMAGE_MSG_SHOW_DISABLED;
constexpr uint32_t GM_CTL_SK_IMAGE_MSG_SHOW_LAYER_4 = GM_CTL_SK_IMAGE_MSG_SHOW_UNUSABLE;
constexpr uint32_t GM_CTL_SK_IMAGE_MSG_SHOW_LAYER_9 = GM_CTL_SK_IMAGE_MSG_SHOW_PENDING;
constexpr uint32_t GM_CTL_SK_IMAGE_MSG_SHOW_LAYER_10 = GM_CTL_SK_IMAGE_MSG_SHOW_ACTIVATING;
constexpr uint32_t GM_CTL_SK_IMAGE_MSG_SET_TIMED_LAYER = GM_CTL_SK_IMAGE_MSG_SET_RECHARGE;

// Style bits of the control frame.
constexpr uint32_t GM_CTL_SK_IMAGE_STYLE_TYPED = 0x1000;  // shape and colour the icon by skill type
constexpr uint32_t GM_CTL_SK_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS = 0x2000;

// Child codes of the layers (FrameGetChild(image, code)).
enum : uint32_t {
    GM_CTL_SK_IMAGE_CHILD_DISABLED = 0,
    GM_CTL_SK_IMAGE_CHILD_ADRENALINE = 1,
    GM_CTL_SK_IMAGE_CHILD_CAPTURE = 2,
    GM_CTL_SK_IMAGE_CHILD_BAR = 3,
    GM_CTL_SK_IMAGE_CHILD_UNUSABLE = 4,
    GM_CTL_SK_IMAGE_CHILD_LAYER_5 = 5,
    GM_CTL_SK_IMAGE_CHILD_HOTKEY = 6,
    GM_CTL_SK_IMAGE_CHILD_DOWNLOAD = 7,
    GM_CTL_SK_IMAGE_CHILD_HOVER = 8,
    GM_CTL_SK_IMAGE_CHILD_PENDING = 9,
    GM_CTL_SK_IMAGE_CHILD_ACTIVATING = 10,
    GM_CTL_SK_IMAGE_CHILD_IDLE = 11,
    GM_CTL_SK_IMAGE_CHILD_RECHARGE = 12,
    GM_CTL_SK_IMAGE_CHILD_REQUIREMENTS = 13,
    GM_CTL_SK_IMAGE_CHILD_DROP_TARGET = 14,
    GM_CTL_SK_IMAGE_CHILDREN
};

// p2 of GM_CTL_SK_IMAGE_MSG_GET_ICON_MODEL: a new model sharing the icon's geoset and material
// (the caller closes it) and its rectangle.
struct GmCtlSkImageIconModel {
    HGrModel model;
    float left, top, right, bottom;
};
// p1 of GM_CTL_SK_IMAGE_MSG_SET_ADRENALINE.
struct GmCtlSkImageAdrenaline {
    uint32_t current;
    uint32_t required;
};
// p1 of GM_CTL_SK_IMAGE_MSG_SET_BAR ({value, second}) and GM_CTL_SK_IMAGE_MSG_SET_RECHARGE
// ({remaining, total} seconds).
struct GmCtlSkImagePair {
    float first;
    float second;
};
