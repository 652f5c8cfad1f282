// The rising kinds: the plain rising text, the model base with its curve motion, and the
// number model; the rising list they share and the number resources. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Gr/GrModel.h"
#include "Game/Ui/Game/AgentText/AtFloat.h"
#include "Game/Ui/Game/AgentText/AtInternal.h"

class AtFloat : public AtBase {
public:
    explicit AtFloat(uint32_t frameId);
    ~AtFloat() override;  // leaves the rising list

    virtual void Tick(float dt);
    virtual void Init(const void* record);
    virtual MathVec2 Measure();

    // Moves the text sideways off every rising text it overlaps, then gap pixels further;
    // the side alternates from one new text to the next.
    void Spread(float gap);
    // Subscribes to the per-frame message, joins the rising list and stops taking input.
    void Launch();

    uint32_t m_color = 0;
    uint32_t m_motion = 0;
    CLink m_risingLink;
};

class AtModelFloat : public AtFloat {
public:
    explicit AtModelFloat(uint32_t frameId) : AtFloat(frameId) {}
    ~AtModelFloat() override;  // closes the model

    bool Update() override;
    void Tick(float dt) override;
    MathVec2 Measure() override;
    void StartMotion();

    HGrModel m_model = nullptr;
    MathVec2 m_size = {0.0f, 0.0f};
    MathVec2 m_start = {0.0f, 0.0f};
    float m_opacity = 1.0f;
    uint32_t m_source = 0;
    uint32_t m_spline = 0;
    float m_elapsed = 0.0f;
    float m_factor = 1.0f;
};

class AtModelNumber : public AtModelFloat {
public:
    explicit AtModelNumber(uint32_t frameId) : AtModelFloat(frameId) {}
    ~AtModelNumber() override;  // gives its skill icon's place in the shared list back
    void Init(const void* record) override;

    uint32_t m_skill = 0;
    uint32_t m_skillImage = (uint32_t)-1;
    uint32_t m_iconMode = 0;
    int32_t m_value = 0;
};

class AtModelText : public AtModelFloat {
public:
    explicit AtModelText(uint32_t frameId) : AtModelFloat(frameId) { m_text.SetChunk(128); }
    void Init(const void* record) override;
    // The text service's answer: appended after what the buffer held (a null answer drops
    // back to the last start), laid out into the model, then the motion starts.
    void Resolved(const char16_t* text);

    uint32_t m_textColor = 0;
    uint32_t m_textStyle = 0;
    Array<char16_t> m_text;
    uint32_t m_textStart = (uint32_t)-1;  // where the shown text starts; none yet
};

namespace IAt {

// The rising list (newest first) and its number resources, from AtInitialize / AtShutdown.
void RisingInitialize();
void RisingShutdown();
uint32_t RisingCount();
// The digit material of a sheet file; null outside the module's life.
HGrMaterial DigitMaterial(uint32_t sheetFile);
// The list the skill icons beside numbers are cut into, made with the digit materials.
HFrameImageList SkillIcons();
// The frame procedure shared by the rising kinds past their creation.
void RisingProc(const FrameMsgHdr* hdr, void* p1, void* p2);

}  // namespace IAt
