#include "Game/Composite/CpsComponent.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Img/ImgBlt.h"
#include "Game/Composite/CpsCache.h"
#include "Game/Composite/Data/CpsData.h"

void CICompositeComponent::ReleaseTexture(uint32_t index) {
    if (m_texture[index]) HandleClose(HandleOf(m_texture[index]));
    m_texture[index] = nullptr;
}

void CICompositeComponent::Clear() {
    m_flags = 0;
    m_fileBase = 0;
    m_id = 0;
    m_geometry = 0;
    for (uint32_t i = 0; i < CPS_COMPONENT_TEXTURES; ++i) ReleaseTexture(i);
    m_primary.reset();
    m_secondary.reset();
}

// The id is looked up before any member changes, so a refused one leaves the previous part as it
// was.
bool CICompositeComponent::SetComposite(uint32_t id, uint32_t sex, uint32_t resolution, bool* pending) {
    ASSERT(id);
    const CpsDataRecord* record = CpsDataFindRecord(id);
    if (!record) {
        LogMsgA(LOG_ERROR, "Composite: unknown composite id %u refused", id);
        return false;
    }
    // Each sex has five consecutive ids, the geometry and then textures 0 to 3: for sex 1 these
    // are file[5] and file[6] to file[9]. A sex other than 1 reads file[0] to file[4].
    const uint32_t base = sex == 1 ? CPS_FILE_GEOMETRY_SEX1 : CPS_FILE_GEOMETRY_SEX0;
    uint32_t flags = 0;
    if (record->flags & CPS_RECORD_OVERLAY) flags |= CPS_COMPONENT_OVERLAY;
    if (resolution == 1) flags |= CPS_COMPONENT_HALF;
    // Base parts always take both colours (skin and hair); items only where they have masks.
    if (CpsDataRecordClass(*record) < CPS_DATA_FIRST_ITEM_CLASS) {
        flags |= CPS_COMPONENT_PRIMARY | CPS_COMPONENT_SECONDARY;
    } else {
        // Counted from the base, 2 is texture 1 and 4 is texture 3, the two masks.
        if (record->file[base + 2]) flags |= CPS_COMPONENT_PRIMARY;
        if (record->file[base + 4] || (record->flags & CPS_RECORD_SECONDARY_ALL)) flags |= CPS_COMPONENT_SECONDARY;
    }
    m_fileBase = base;
    m_id = id;
    m_geometry = record->file[base];

    const uint32_t cacheFlags = flags & CPS_COMPONENT_HALF ? CPS_CACHE_HALF : CPS_CACHE_UPSCALE;
    for (uint32_t i = 0; i < CPS_COMPONENT_TEXTURES; ++i) {
        // Released even when the new record has no file here, so no texture of the previous id
        // stays behind.
        ReleaseTexture(i);
        const uint32_t fileId = record->file[base + 1 + i];
        if (!fileId) continue;
        bool temporary = false;
        m_texture[i] = CpsCacheGetTexture(fileId, cacheFlags, &temporary);
        if (temporary) flags |= 1u << (CPS_COMPONENT_SCALED_SHIFT + i);
    }
    m_flags = flags;
    if (pending) *pending = (flags & CPS_COMPONENT_SCALED) != 0;
    return true;
}

uint32_t CICompositeComponent::Geometry(bool* overlay) const {
    ASSERT(m_id);
    ASSERT(overlay);
    *overlay = (m_flags & CPS_COMPONENT_OVERLAY) != 0;
    return m_geometry;
}

void CICompositeComponent::UpgradeTextures(bool* scaled) {
    ASSERT(scaled);
    if (!(m_flags & CPS_COMPONENT_SCALED)) {
        *scaled = false;
        return;
    }
    const CpsDataRecord* record = CpsDataGetRecord(m_id);
    const uint32_t cacheFlags = m_flags & CPS_COMPONENT_HALF ? CPS_CACHE_HALF : 0;
    for (uint32_t i = 0; i < CPS_COMPONENT_TEXTURES; ++i) {
        const uint32_t bit = 1u << (CPS_COMPONENT_SCALED_SHIFT + i);
        if (!(m_flags & bit)) continue;
        const uint32_t fileId = record->file[m_fileBase + 1 + i];
        ASSERT(fileId);
        bool temporary = false;
        HGrTexture texture = CpsCacheGetTexture(fileId, cacheFlags, &temporary);
        if (temporary) {
            HandleClose(HandleOf(texture));
            continue;
        }
        ASSERT_TEXT(m_texture[i], "m_texture[index]");
        ReleaseTexture(i);
        m_texture[i] = texture;
        m_flags &= ~bit;
    }
    *scaled = (m_flags & CPS_COMPONENT_SCALED) != 0;
}

void CICompositeComponent::SetColors(const ConstColorTransform& transform) {
    m_primary = std::make_unique<CColorAdjust>(transform);
    m_secondary = std::make_unique<CColorAdjust>(transform);
}

namespace {

constexpr uint32_t BLIT_SKIN = 0, BLIT_ARMOR = 1;

void PaintInto(HModel model, uint32_t blitId, HGrTexture source, uint32_t mode, const CColorAdjust* adjust,
               HGrTexture mask, uint32_t profession, uint32_t sex, uint32_t component, uint32_t resolution) {
    HGrTexture dest = nullptr, unused = nullptr;
    ModelGetTexture(model, blitId, &dest, &unused);
    // ModelGetTexture gives out two handles; the second is not needed here but must still be
    // closed.
    if (unused) HandleClose(HandleOf(unused));
    if (!dest) {
        if (adjust) LogMsgA(LOG_ERROR, "Composite::ITextureBlit(): ModelGetTexture() with blit id %u failed", blitId);
        return;
    }
    // The mask goes only into the adjusted blit, so without a colour the texture is painted with
    // no mask.
    if (adjust)
        ICpsTex::BlitAdjusted(dest, source, profession, sex, blitId, component, resolution, mode, *adjust, mask);
    else
        ICpsTex::BlitSimple(dest, source, profession, sex, blitId, component, resolution, mode);
    HandleClose(HandleOf(dest));
}

}  // namespace

void CICompositeComponent::Blit(HModel model, uint32_t profession, uint32_t sex, uint32_t component,
                                uint32_t resolution) const {
    ASSERT_TEXT(model, "model");
    if (m_texture[2]) {
        const CColorAdjust* adjust = m_flags & CPS_COMPONENT_SECONDARY ? m_secondary.get() : nullptr;
        PaintInto(model, BLIT_SKIN, m_texture[2], GR_BLT_BLEND, adjust, m_texture[3], profession, sex, component,
                  resolution);
    }
    if (m_texture[0]) {
        const CColorAdjust* adjust = m_flags & CPS_COMPONENT_PRIMARY ? m_primary.get() : nullptr;
        PaintInto(model, BLIT_ARMOR, m_texture[0], 0, adjust, m_texture[1], profession, sex, component, resolution);
    }
}
