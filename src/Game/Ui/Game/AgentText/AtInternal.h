// The text objects the kinds build on: the base (anchor, projection, rectangle, clamping),
// the two placement groups and what they share. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Hash.h"
#include "Base/Rtl/List.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrMat.h"
#include "Game/Ui/Game/AgentText/AtBase.h"

class AtBase {
public:
    explicit AtBase(uint32_t frameId);
    virtual ~AtBase();
    AtBase(const AtBase&) = delete;
    AtBase& operator=(const AtBase&) = delete;

    // Projects and computes the rectangle and m_pos; false when the text is hidden.
    virtual bool Update();

    // The first step of every Update: m_screenPos from the agent's anchor; false (and the
    // text hidden) when it is off screen without AT_FLAG_EDGE or the agent has no view.
    bool Project();
    // m_rect around the anchor plus offset with that size, clamped to the screen, and m_pos.
    void PlaceRect(const MathVec2& size);
    void SetFramePos();
    void Hide();
    void Show();

    uint32_t m_agent = 0;
    MathVec2 m_pos = {0.0f, 0.0f};
    MathRect m_rect = {0.0f, 0.0f, 0.0f, 0.0f};  // y grows upward
    MathVec2 m_screenPos = {0.0f, 0.0f};
    uint32_t m_flags = 0;
    uint32_t m_frameId;
    MathVec2 m_offset = {0.0f, 0.0f};
    float m_scale = 1.0f;
    uint32_t m_kind = 2;
    uint32_t m_reserved = 0;
};

class AtAvoid;
class AtBaseEdge;

// A text's links in its placement group: the node of the group's table keyed by the frame id
// and the link in the group's sorted list.
struct AtGroupNode : THashKeyVal<uint32_t> {
    CHashLink m_hashLink;
    CLink m_sortedLink;
    AtBase* m_text = nullptr;
};

// Texts that push each other apart vertically (bubbles, name tags, party markers).
class AtAvoid : public AtBase {
public:
    explicit AtAvoid(uint32_t frameId);
    ~AtAvoid() override;
    AtGroupNode m_node;
};

// Texts pinned to the screen edge when their agent is off screen or behind the camera.
class AtBaseEdge : public AtBase {
public:
    explicit AtBaseEdge(uint32_t frameId);
    ~AtBaseEdge() override;
    AtGroupNode m_node;
};

namespace IAt {

// The object a text's frame keeps (null when none).
AtBase* TextOf(const FrameMsgHdr* hdr);
// The two background materials (0 plain, 1 highlighted); null outside the module's life.
HGrMaterial BackgroundMaterial(uint32_t index);
// The size the frame-measured kinds place: child 0's desired size when there is one, else
// the frame's own, plus 3 pixels in each direction.
MathVec2 MeasuredSize(uint32_t frameId);
// The party markers' icon list (16 x 16 cells of the party icon art): made for the first
// numbered marker, so that its art is read only where parties are numbered, and released with
// the module.
void PartyIconsRelease();

}  // namespace IAt
