// The agent view base: the one object of an agent shown in the world. Character, gadget and
// item views derive from CAgentData; the manager (AvManager.h) owns them by agent id and the
// API calls the nine virtual operations below. World axes: z grows downwards, up is (0, 0, -1).
// Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/List.h"
#include "Engine/Model/Model.h"
#include "Engine/Services/Partition/Partition.h"

// Type codes, which double as filter bits: a character view carries the six allegiance bits.
constexpr uint32_t AV_TYPE_CHAR = 219;
constexpr uint32_t AV_TYPE_GADGET = 512;
constexpr uint32_t AV_TYPE_ITEM = 1024;

// Flag bits of CAgentData::m_flags; 0x8000 and above belong to the derived views.
constexpr uint32_t AV_FLAG_NO_GROUND = 0x1;
constexpr uint32_t AV_FLAG_ANIMATED = 0x2;
constexpr uint32_t AV_FLAG_OWN_ALPHA = 0x4;
constexpr uint32_t AV_FLAG_PICK_CANDIDATE = 0x8;
constexpr uint32_t AV_FLAG_HIGHLIGHT = 0x10;
constexpr uint32_t AV_FLAG_NEAR = 0x20;
constexpr uint32_t AV_FLAG_UPRIGHT = 0x40;
constexpr uint32_t AV_FLAG_SELECTED = 0x80;
constexpr uint32_t AV_FLAG_SECONDARY = 0x100;
constexpr uint32_t AV_FLAG_SUSPENDED = 0x200;
constexpr uint32_t AV_FLAG_FILTER_A = 0x400;
constexpr uint32_t AV_FLAG_NO_COMPACT_LABEL = 0x800;
constexpr uint32_t AV_FLAG_FILTER_B = 0x1000;
constexpr uint32_t AV_FLAG_TURN_POSITIVE = 0x2000;
constexpr uint32_t AV_FLAG_TURN_NEGATIVE = 0x4000;

// UI notifications of the name label: p1 the AvLabelNote record (removal: the agent id).
constexpr uint32_t AV_NOTIFY_LABEL_ADDED = 0x10000019;
constexpr uint32_t AV_NOTIFY_LABEL_REMOVED = 0x1000001A;
constexpr uint32_t AV_NOTIFY_LABEL_CHANGED = 0x1000001B;
constexpr uint32_t AV_NOTIFY_FLOAT_TEXT = 0x1000000D;
constexpr uint32_t AV_NOTIFY_FLOAT_NUMBER = 0x1000000F;
constexpr uint32_t AV_NOTIFY_FLOAT_ICON = 0x10000011;
constexpr uint32_t FLOATING_SKILL_KIND = 7;

// Beyond this distance from the camera eye a view is hidden and silent; fading starts
// AV_FADE_BAND before it.
constexpr float AV_HIDE_DISTANCE = 5000.0f;
constexpr float AV_FADE_BAND = 250.0f;
constexpr float AV_NEAR_DISTANCE_SQ = 2250000.0f;  // 1500 units from the focus point

namespace IAgentView {

class CTrigger;

// One line of a name label; a null text means no label.
struct NameText {
    const char16_t* text;
    uint32_t kind;          // non-zero forces a full label
    uint32_t fullColor;     // ARGB
    uint32_t compactColor;  // ARGB
    uint32_t extra;
};

struct SelectStyle {
    uint32_t color;  // ARGB
    uint32_t art;    // 0 dashed, 1 pulsing, 2 plain
};

// The record of a label added or changed.
struct LabelNote {
    uint32_t agent;
    uint32_t full;
    uint32_t fullAgain;
    const char16_t* text;
    uint32_t style;
    uint32_t color;
    uint32_t extra;
    uint32_t highlight;  // 0x100 while highlighted
    const char16_t* secondaryText;
    uint32_t secondaryColor;
    uint32_t secondaryExtra;
};

struct ModelRange {
    uint16_t count;
    uint16_t first;
};

class CAgentData {
public:
    CAgentData(uint32_t agentId, uint32_t type);
    CAgentData(const CAgentData&) = delete;
    CAgentData& operator=(const CAgentData&) = delete;

    // The nine operations, in their slot order.
    virtual int GetSelectStyle(int selected, SelectStyle* out);
    virtual void GetNameText(NameText* name, NameText* secondary);
    virtual ~CAgentData();
    virtual void UpdateFrame(float elapsed);
    virtual void FlushQueue() {}
    virtual int HitTest(const float* rayOrigin, const float* rayDir, float* inOutDistance);
    virtual int Animate(int skip, float elapsed, Array<HModel>* out) = 0;
    virtual int MatchFilter(uint32_t filterMask, float* outWeight);
    virtual void OnTrigger(CTrigger*) {}

    // Flag changes; every change goes through here so that the name label follows.
    uint32_t SetFlag(uint32_t mask, bool on);
    void RefreshNameLabel(uint32_t oldFlags, uint32_t newFlags, bool force);
    bool IsLabelCompact() const;

    bool UpdateHeading(float elapsed);
    float GroundHeight(const float* position, float* outNormal);
    void ComputeOrientation(const float* normal);
    void GetVelocity(float* out) const;
    bool RayHitsVolume(const float* origin, const float* dir, float maxT, float spread) const;
    // The ray against one of the models the view drew this frame (0.01 of cone per unit), only
    // once it was posed and while it is not faded out; *inOutT lowered on a hit.
    bool PickModel(HModel model, const float* origin, const float* dir, float* inOutT) const;

    void SetModel(HModel model);
    void ReleaseModel();
    void SetScale(float scale, bool applyToModel);
    void SetBaseAlpha(uint8_t alpha) { m_baseAlpha = alpha; }
    void SetUpright(bool on);
    void FadeByDistance();

    // Selection roles, set by the selection: each changes its flag bit and makes, re-makes
    // or closes the ring marker (none while the manager is suspended).
    void SetSelected(bool on);
    void SetSecondary(bool on);
    void SetHighlight(bool on);
    void CreateMarker(bool selected);
    void CloseMarker();

    void PostFloatingText(uint32_t kind, const char16_t* text, const uint32_t* color, uint32_t a, uint32_t b);
    // Records of pointer-sized words: {agent, c, 0, 0, 0, 0, 0, 0, b, a, 0} for a number; for a
    // skill's number the skill's name in word 2, FLOATING_SKILL_KIND in 4, the skill in 6 and
    // the manager's floating text mode (2 when set, else 1) in 7.
    void PostFloatingNumber(uint32_t a, uint32_t b, uint32_t c);
    void PostFloatingSkill(uint32_t skill, uint32_t a, uint32_t b, uint32_t c);
    // {agent, d, text, b, c, 0, 0, 0, 0, 0}.
    void PostFloatingIcon(const char16_t* text, uint32_t b, uint32_t c, uint32_t d);

    CLink m_typeLink;
    CLink m_selectLink;
    // Its place in the manager's partition; the two user words are the cull stamps: the
    // query counter last written by a cell of visibility set 0 (or a region query) and of set 1.
    PartitionItem m_partitionItem;
    uint32_t m_agentId;
    float m_groundZ = 0;
    float m_extent[6] = {};  // three {radius, height} pairs; the second is m_radius, m_height
    float m_heading = 0;
    float m_facing[2] = {1, 0};
    uint32_t m_flags = 0;
    int32_t m_plane = 0;
    HModel m_model = nullptr;
    float m_groundNormal[3] = {0, 0, -1};
    uint8_t m_alpha = 255;
    uint8_t m_baseAlpha = 255;
    float m_groundQuery[4];
    float m_pos[3] = {};
    ModelRange m_modelRange = {};
    float m_scale = 1;
    HHandle m_marker = nullptr;
    uint32_t m_type;
    float m_velocity[3] = {};
    float m_forward[3] = {1, 0, 0};
    float m_up[3] = {0, 0, -1};

    float Radius() const { return m_extent[2]; }
    float Height() const { return m_extent[3]; }

private:
    bool FloatingAllowed() const;
    void PlaceModel();
};

// Label state of a flag word: shown, and compact when shown.
bool AvLabelShown(uint32_t flags);
bool AvLabelCompact(uint32_t flags);
uint32_t AvLabelStyle(uint32_t flags);

}  // namespace IAgentView

// One step of wrapping into [-pi, pi].
void AvUtilWrapAngle(float* angle);
// The ray origin + t dir against a vertical cylinder {x, y, radius} between zMin and zMax:
// true with *inOutT lowered to the nearer crossing.
bool AvUtilRayHitsCylinder(const float* cylinder, float zMin, float zMax, const float* origin, const float* dir,
                           float* inOutT);
