// One part of a composite model: a composite id's geometry for a sex and its four textures
// (0 painted into blit texture 1 through mask 1 and the primary colour, 2 into blit texture
// 0 through mask 3 and the secondary colour), fetched through the shared texture cache at
// the composite's resolution. Game thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "Engine/Gr/GrTexture.h"
#include "Engine/Model/Model.h"
#include "Game/Composite/CpsTex.h"

// Component flags.
constexpr uint32_t CPS_COMPONENT_PRIMARY = 0x1;    // texture 1 masks the primary colour
constexpr uint32_t CPS_COMPONENT_SECONDARY = 0x2;  // the secondary colour applies
constexpr uint32_t CPS_COMPONENT_HALF = 0x8;       // half resolution
constexpr uint32_t CPS_COMPONENT_OVERLAY = 0x10;   // an item geometry over the base part
constexpr uint32_t CPS_COMPONENT_SCALED_SHIFT = 5;  // bits 5..8: texture 0..3 is a stand-in
constexpr uint32_t CPS_COMPONENT_SCALED = 0xF << CPS_COMPONENT_SCALED_SHIFT;
constexpr uint32_t CPS_COMPONENT_TEXTURES = 4;

class CICompositeComponent {
public:
    CICompositeComponent() = default;
    ~CICompositeComponent() { Clear(); }
    CICompositeComponent(const CICompositeComponent&) = delete;
    CICompositeComponent& operator=(const CICompositeComponent&) = delete;

    // Empties the component, colours included.
    void Clear();
    // Takes a composite id's files for a sex at a resolution (colours stay). An id the data
    // file does not know (it comes from the server) is refused, logged, and false returned.
    // *pending (may be null): whether a texture is a stand-in to be upgraded.
    bool SetComposite(uint32_t id, uint32_t sex, uint32_t resolution, bool* pending);
    // The geometry file id; *overlay whether it goes over the base part. REQUIRES: an id.
    uint32_t Geometry(bool* overlay) const;
    // Asks the cache again for the stand-in textures; *scaled whether any is left.
    void UpgradeTextures(bool* scaled);
    void SetPrimaryColor(const ConstColorCompact& code) { m_primary = std::make_unique<CColorAdjust>(code); }
    void SetSecondaryColor(const ConstColorCompact& code) { m_secondary = std::make_unique<CColorAdjust>(code); }
    void SetColors(const ConstColorTransform& transform);
    // Paints the textures into the model's blit textures as component `component` of a
    // profession and sex: texture 2 into blit texture 0 (blended, through mask 3 and the
    // secondary colour), then texture 0 into blit texture 1 (through mask 1 and the primary
    // colour). A model without the blit texture is skipped (logged when a colour was due).
    void Blit(HModel model, uint32_t profession, uint32_t sex, uint32_t component, uint32_t resolution) const;

    uint32_t m_flags = 0;
    uint32_t m_fileBase = 0;  // 0 for sex 0, 5 for sex 1
    uint32_t m_id = 0;
    uint32_t m_geometry = 0;
    HGrTexture m_texture[CPS_COMPONENT_TEXTURES] = {};
    std::unique_ptr<CColorAdjust> m_primary;
    std::unique_ptr<CColorAdjust> m_secondary;

private:
    void ReleaseTexture(uint32_t index);
};
