// What the skill image's files share: the per-frame record, the requirement rules, the effect
// procedures of its child layers, and the reads of the client modules below it (one file,
// GmCtlSkImageReads.cpp, which the tests replace with their own). Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/FrameImageList.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"

struct GmCtlTextureCache;

namespace IGmCtlSkImage {

// --- Reads of the clients below -------------------------------------------------------------

// The skill table's fields the image reads. Skill ids come from notifications: ReadSkill is
// false for an id the table does not hold.
struct SkillInfo {
    uint32_t type;
    uint32_t elite;         // 0 or 1
    uint32_t profession;
    uint32_t combo;         // the combo byte: 1, 2, 3 provide a link
    uint32_t targetBits;    // the target requirement bits (masked with 0x1F by the rules)
    uint32_t weaponBits;    // the weapon requirement bits
};
bool ReadSkill(uint32_t skillId, SkillInfo* out);
// The archive file of the skill's icon (high-resolution icons allowed); 0 none.
uint32_t ReadIconFileId(uint32_t skillId);
bool ReadFileExists(uint32_t fileId);
uint32_t ReadControlledAgent();
// An agent id from a notification names an agent the views know (or the controlled one).
bool ReadAgentKnown(uint32_t agentId);
struct TargetState {
    uint32_t agent;        // 0: none
    uint32_t allegiance;
    uint32_t comboState;
    uint32_t flags;
};
void ReadTarget(TargetState* out);
bool ReadObserver();
uint32_t ReadAgentInventory(uint32_t agentId);
// The item type byte of what is equipped in slot 0 of the inventory; 0 nothing.
uint32_t ReadEquippedItemType(uint32_t inventoryId);
// The device's capability word (metric 19); 0 without a device.
uint32_t ReadDeviceCaps();
// The glyph of the key or gamepad button bound to a key action; false when it has none. Its
// opacity is 1 for a keyboard key or a gamepad button whose binding page is in force, else 0.5
// (a button that needs a modifier not held).
struct KeyGlyph {
    HFrameImageList list;
    uint32_t index;
    float opacity;
};
bool ReadKeyGlyph(uint32_t action, KeyGlyph* out);

// --- Requirement rules ------------------------------------------------------------------------

constexpr uint32_t LINK_NONE = 6;
constexpr uint32_t WEAPON_NONE = 9;

struct RequirementInput {
    bool hasSkill;
    SkillInfo skill;
    bool controlled;       // the image's agent is the controlled one
    bool hasAgent;
    TargetState target;    // target.agent 0: no valid target
    bool observer;
    uint32_t equippedItemType;
    bool warnStyle;        // GM_CTL_SK_IMAGE_STYLE_WARN_ON_FAILED_REQUIREMENTS
};
struct RequirementMarks {
    uint32_t provided;  // 0..5, LINK_NONE
    uint32_t required;  // 0..4, LINK_NONE
    uint32_t weapon;    // 0..8, WEAPON_NONE
    uint32_t failed;
};
RequirementMarks RequirementCompute(const RequirementInput& in);
// The weapon requirement bit an item type satisfies; 0 for none.
uint32_t RequirementWeaponBit(uint32_t itemType);

// --- Overlays -----------------------------------------------------------------------------------

// Which of the children 4, 12, 9 and 1 show, given which exist: the bits of the shown mask are
// 2 (child 4), 8 (child 12), 4 (child 9), 1 (child 1), 0x10 (requirement failure).
uint32_t OverlayMask(bool has4, bool has12, bool has9, bool has1);

// --- The icon's look ----------------------------------------------------------------------------

// The countdown bar's colour (ARGB) for the shown skill; `typed`: style 0x1000.
uint32_t GmCtlSkImageBarColor(bool hasSkill, bool typed, uint32_t type, uint32_t profession);
// The countdown bar's flash: a white blend that starts at 1 and springs back to 0 (critically
// damped, half a second's smoothing). Only a still bar flashes (an endless countdown, or one
// without a total), and only when it shows more than it did (`shown`, 0..1).
struct BarFlash {
    float level;
    float speed;
};
bool GmCtlSkImageBarFlashes(float shown, const GmCtlSkImagePair& pair);
void GmCtlSkImageBarFlashStep(BarFlash* flash, float dt);
uint32_t GmCtlSkImageBarFlashColor(uint32_t color, float level);  // alpha kept
// Which of the twelve frame shapes cuts the icon, and that shape's cell of the 256 x 256 atlas
// {left, top, right, bottom} in texture units, half a texel inside.
uint32_t GmCtlSkImageGeoset(bool hasSkill, bool typed, const SkillInfo& skill);
void GmCtlSkImageAtlasCell(uint32_t geoset, float out[4]);

// The class's statics: the icon cache's reference and the conversion the device asks for.
void GmCtlSkImageClassLoad();
void GmCtlSkImageClassUnload();

// --- Child layers (the effects) -------------------------------------------------------------------

void GmCtlSkImageMarkProc(const FrameMsgHdr* hdr, void* p1, void* p2);         // 0, 4, 5, 8, 10, 11, 14
void GmCtlSkImageAdrenalineProc(const FrameMsgHdr* hdr, void* p1, void* p2);   // 1
void GmCtlSkImageBarProc(const FrameMsgHdr* hdr, void* p1, void* p2);          // 3
void GmCtlSkImageHotkeyProc(const FrameMsgHdr* hdr, void* p1, void* p2);       // 6
void GmCtlSkImageDownloadProc(const FrameMsgHdr* hdr, void* p1, void* p2);     // 7
void GmCtlSkImagePendingProc(const FrameMsgHdr* hdr, void* p1, void* p2);      // 9
void GmCtlSkImageRechargeProc(const FrameMsgHdr* hdr, void* p1, void* p2);     // 12
void GmCtlSkImageRequireProc(const FrameMsgHdr* hdr, void* p1, void* p2);      // 13
void GmCtlSkCapture(const FrameMsgHdr* hdr, void* p1, void* p2);               // 2

// The capture flash's look t of the way through its 3 s (0..1): its brightness (0..1) and each
// layer's scale (of 0.8 x the mean side) and turn about the view axis, in radians.
struct CaptureLayer {
    float scale, angle;
};
constexpr uint32_t CAPTURE_LAYERS = 3;
float GmCtlSkCaptureBrightness(float t);
CaptureLayer GmCtlSkCaptureLayer(uint32_t layer, float t);

// Messages of the child layers.
constexpr uint32_t FX_MSG_SET = 85;     // adrenaline {float ratio}, bar {colour}, hotkey {action},
                                        // recharge {remaining, total}, requirements: p2 -> failed
constexpr uint32_t FX_MSG_SET2 = 86;    // adrenaline {float seconds}, bar {pair}, requirements
// p1 of FX_MSG_SET2 to the requirement marks (p2 -> u32 changed, or null).
struct RequireMsg {
    uint32_t provided, required, weapon, failed;
};

// The icon texture cache the class owns (null while no one holds it).
GmCtlTextureCache* IconCache();

}  // namespace IGmCtlSkImage
