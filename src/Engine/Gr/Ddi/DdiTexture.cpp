/*
 * Keeps texture objects reachable in two ways: texArray finds one by id, and a doubly linked list
 * orders them by use, least recent at the head. An object joins both in DdiTextureAdd, which the
 * back end's Create op calls, and leaves both in DdiTextureUnlink before the Destroy op frees it.
 * Sampler binds and the used-texture command fetch objects through DdiTextureLookup, which creates
 * them on demand, then move them to the tail and add their bytes once per frame. boundTexture
 * holds the id last given to each slot, so a repeated bind makes no device call.
 */
#include "Engine/Gr/Ddi/DdiTexture.h"

#include <algorithm>
#include <limits>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Ddi/GrDdi.h"
#include "Engine/Gr/Img/ImgFormat.h"

namespace {

void ListAppend(DdiTextureSet* set, DdiTexture* texture) {
    texture->m_prev = set->texListTail;
    texture->m_next = nullptr;
    if (set->texListTail) set->texListTail->m_next = texture;
    else set->texListHead = texture;
    set->texListTail = texture;
}

// The object must be in the list: one with both links null is taken for the sole entry, and head
// and tail both become null.
void ListRemove(DdiTextureSet* set, DdiTexture* texture) {
    if (texture->m_prev) texture->m_prev->m_next = texture->m_next;
    else set->texListHead = texture->m_next;
    if (texture->m_next) texture->m_next->m_prev = texture->m_prev;
    else set->texListTail = texture->m_prev;
    texture->m_prev = texture->m_next = nullptr;
}

// Unlinking comes first because it reads the object's id, lod and links, which are gone once the
// op has freed it.
void Destroy(DdiTextureSet* set, DdiTexture* texture) {
    DdiTextureUnlink(set, texture);
    set->ops->Destroy(set->context, texture);
}

}  // namespace

void DdiTextureSetInit(DdiTextureSet* set, const DdiTextureOps* ops, void* context, const uint32_t* frameNumber,
                       uint32_t* texFrameBytes) {
    set->ops = ops;
    set->context = context;
    set->texArray.clear();
    set->texListHead = set->texListTail = nullptr;
    set->texSupported = set->texSupportedRenderTargets = 0;
    set->texLodBias = set->texReducedCount = set->texReduceFrame = 0;
    set->boundTextureCount = 0;
    for (uint32_t& id : set->boundTexture) id = DDI_INVALID_ID;
    set->frameNumber = frameNumber;
    set->texFrameBytes = texFrameBytes;
}

void DdiTextureGrow(DdiTextureSet* set, uint32_t count) {
    if (set->texArray.size() < count) set->texArray.resize(count, nullptr);
}

DdiTexture* DdiTextureFind(const DdiTextureSet* set, uint32_t textureId) {
    return textureId < set->texArray.size() ? set->texArray[textureId] : nullptr;
}

DdiTexture* DdiTextureLookup(DdiTextureSet* set, uint32_t textureId) {
    // The invalid id plus one wraps to 0, so the array would not grow and the index below would
    // lie far past its end.
    ASSERT_TEXT(textureId != DDI_INVALID_ID, "textureId != DDI_INVALID_ID");
    DdiTextureGrow(set, textureId + 1);
    DdiTexture* texture = set->texArray[textureId];
    // The op stores the object in the slot itself through DdiTextureAdd, so the result is only
    // passed on.
    if (!texture) texture = set->ops->Create(set->context, textureId);
    return texture;
}

void DdiTextureAdd(DdiTextureSet* set, const DdiQueryTable& query, uint32_t deviceIndex, DdiTexture* texture) {
    DdiTextureGrow(set, texture->m_textureId + 1);
    DdiTexture*& slot = set->texArray[texture->m_textureId];
    ASSERT_TEXT(!slot, "!context->texArray[textureId]");
    slot = texture;
    ListAppend(set, texture);
    query.DdiIdSetPending(deviceIndex, DDI_ID_TEXTURE, texture->m_textureId);
}

void DdiTextureUnlink(DdiTextureSet* set, DdiTexture* texture) {
    ASSERT_TEXT(DdiTextureFind(set, texture->m_textureId) == texture, "this == m_context->texArray[m_textureId]");
    set->texArray[texture->m_textureId] = nullptr;
    // Keeps texReducedCount in step with the objects listed: one above the bias was counted, so it
    // is taken off as it leaves.
    if (texture->m_lod > set->texLodBias) {
        ASSERT(set->texReducedCount);
        --set->texReducedCount;
    }
    ListRemove(set, texture);
}

void DdiTextureInit(DdiTexture* texture, const DdiQueryTable& query, uint32_t textureId, uint32_t frameNumber) {
    // Infinity gives way to any real distance when the first use falls in the frame recorded here
    // and DdiTextureUse takes the minimum.
    texture->m_minDistance = std::numeric_limits<float>::infinity();
    texture->m_format = GR_FORMATS;
    texture->m_bitsPerPixel = 0;
    texture->m_lastFrame = frameNumber;
    texture->m_lod = 0;
    texture->m_size = 0;
    texture->m_textureId = textureId;
    texture->m_prev = texture->m_next = nullptr;
    texture->m_type = query.DdiTextureGetType(textureId);
    Coord2u dims = {0, 0};
    query.DdiTextureGetInfo(textureId, &dims, &texture->m_levelCount, &texture->m_flags);
    texture->m_width = dims.x;
    texture->m_height = dims.y;
}

void DdiTextureChooseFormat(const DdiQueryTable& query, uint32_t textureId, const DdiFormatRules& rules,
                            uint32_t* format, uint32_t* bitsPerPixel) {
    uint32_t candidate = GR_FORMATS, bits = 0;
    for (uint32_t i = 0; query.DdiTextureGetFormat(textureId, i, &candidate, &bits); ++i) {
        // A candidate that names no format ends the search, which also keeps it out of the shift
        // below.
        if (candidate >= GR_FORMATS) break;
        if (rules.skipDxt1 && candidate == GR_FORMAT_DXT1) continue;
        if (rules.skip16Bit && bits == 16) continue;
        if (rules.supported & (1u << candidate)) {
            *format = candidate;
            *bitsPerPixel = bits;
            return;
        }
    }
    *format = GR_FORMATS;
    *bitsPerPixel = 0;
}

// For 256 x 256 at 32 bits with 9 levels and lod 1, the top is 128 x 128 x 4 = 65536 bytes and the
// chain 87381. Each edge stays at least 1, so a narrow texture never counts as 0 high or wide.
// Without a chain the lod is ignored.
uint32_t DdiTextureSizeRule(const DdiTexture* texture) {
    uint32_t shift = texture->m_levelCount > 1 ? texture->m_lod % 32 : 0;
    uint32_t height = std::max(texture->m_height >> shift, 1u);
    uint32_t width = std::max(texture->m_width >> shift, 1u);
    uint32_t top = height * texture->m_bitsPerPixel * width / 8;
    return texture->m_levelCount > 1 ? 4 * top / 3 : top;
}

// Bias 2 with the one-less flag and 5 levels gives 1; bias 6 without it and 4 levels gives 3, the
// last level. A level count of 0 gives 0.
uint32_t DdiTextureBiasLod(uint32_t bias, uint32_t flags, uint32_t levelCount) {
    uint32_t lod = bias;
    if (lod && (flags & DDI_TEXTURE_LOD_ONE_LESS)) --lod;
    uint32_t top = levelCount ? levelCount - 1 : 0;
    return std::min(lod, top);
}

void DdiTextureUse(DdiTextureSet* set, DdiTexture* texture, float distance) {
    uint32_t frame = *set->frameNumber;
    if (texture->m_lastFrame != frame) {
        texture->m_lastFrame = frame;
        *set->texFrameBytes += texture->m_size;
        // The first use in a frame replaces the distance instead of taking the minimum, so a
        // nearer draw of an earlier frame does not linger.
        texture->m_minDistance = distance;
    } else {
        texture->m_minDistance = std::min(texture->m_minDistance, distance);
    }
    ListRemove(set, texture);
    ListAppend(set, texture);
}

void DdiTextureSetSamplers(DdiTextureSet* set, uint32_t count, const uint32_t* ids, float distance) {
    ASSERT_TEXT(count <= SHADER_MAX_STAGES, "samplerCount <= SHADER_MAX_STAGES");
    for (uint32_t slot = set->boundTextureCount; slot < count; ++slot) set->boundTexture[slot] = DDI_INVALID_ID;
    set->boundTextureCount = std::max(set->boundTextureCount, count);
    for (uint32_t slot = set->boundTextureCount; slot-- > 0;) {
        // The count is tested first, so ids is not read past its end. With 5, 9, 7 bound and the
        // two ids 5 and DDI_INVALID_ID given, slots 2 and 1 are cleared and slot 0 is left alone.
        bool clear = slot >= count || ids[slot] == DDI_INVALID_ID;
        if (clear && set->boundTexture[slot] != DDI_INVALID_ID) {
            set->ops->SetSampler(set->context, slot, nullptr);
            set->boundTexture[slot] = DDI_INVALID_ID;
        }
    }
    for (uint32_t slot = count; slot-- > 0;) {
        uint32_t id = ids[slot];
        if (id == set->boundTexture[slot] || id == DDI_INVALID_ID) continue;
        DdiTexture* texture = DdiTextureLookup(set, id);
        DdiTextureUse(set, texture, distance);
        if (set->ops->HasDeviceTexture(texture)) set->ops->SetSampler(set->context, slot, texture);
        set->boundTexture[slot] = id;
    }
}

void DdiTextureUnbindAll(DdiTextureSet* set) {
    for (uint32_t slot = set->boundTextureCount; slot-- > 0;) {
        if (set->boundTexture[slot] != DDI_INVALID_ID) set->ops->SetSampler(set->context, slot, nullptr);
        set->boundTexture[slot] = DDI_INVALID_ID;
    }
    set->boundTextureCount = 0;
}

void DdiTextureTouch(DdiTextureSet* set, uint32_t wordCount, const uint32_t* words) {
    // One growth covers the highest id the words can name; bit 3 of word 1, for instance, is id
    // 35.
    DdiTextureGrow(set, 32 * wordCount + 1);
    for (uint32_t w = 0; w < wordCount; ++w) {
        for (uint32_t bit = 32; bit-- > 0;) {
            if (!(words[w] >> bit & 1)) continue;
            DdiTexture* texture = DdiTextureLookup(set, 32 * w + bit);
            uint32_t frame = *set->frameNumber;
            if (texture->m_lastFrame != frame) {
                texture->m_lastFrame = frame;
                *set->texFrameBytes += texture->m_size;
            }
            ListRemove(set, texture);
            ListAppend(set, texture);
        }
    }
}

void DdiTextureRelease(DdiTextureSet* set, uint32_t textureId) {
    DdiTexture* texture = DdiTextureFind(set, textureId);
    if (!texture) return;
    // A bound slot must not keep the id: a new object of the id would look bound already.
    for (uint32_t slot = 0; slot < set->boundTextureCount; ++slot)
        if (set->boundTexture[slot] == textureId) {
            set->ops->SetSampler(set->context, slot, nullptr);
            set->boundTexture[slot] = DDI_INVALID_ID;
        }
    Destroy(set, texture);
}

void DdiTextureRecreateMissing(DdiTextureSet* set) {
    // Collected before anything is destroyed, since destroying and creating relink the list being
    // walked.
    std::vector<DdiTexture*> missing;
    for (DdiTexture* t = set->texListHead; t; t = t->m_next)
        if (!set->ops->HasDeviceTexture(t)) missing.push_back(t);
    // Stable, so objects that tie on both flags and size keep their list order, least recently
    // used first.
    std::stable_sort(missing.begin(), missing.end(), [](const DdiTexture* a, const DdiTexture* b) {
        bool aTarget = (a->m_flags & DDI_TEXTURE_RENDER_TARGET) != 0;
        bool bTarget = (b->m_flags & DDI_TEXTURE_RENDER_TARGET) != 0;
        if (aTarget != bTarget) return aTarget;
        bool aHigh = (a->m_flags & DDI_TEXTURE_HIGH_PRIORITY) != 0;
        bool bHigh = (b->m_flags & DDI_TEXTURE_HIGH_PRIORITY) != 0;
        if (aHigh != bHigh) return aHigh;
        return a->m_size > b->m_size;
    });
    for (DdiTexture* texture : missing) {
        // Read now, because the object is freed before its id is needed again.
        uint32_t id = texture->m_textureId;
        Destroy(set, texture);
        set->ops->Create(set->context, id);
    }
}

void DdiTextureDestroyAll(DdiTextureSet* set) {
    while (set->texListHead) Destroy(set, set->texListHead);
    set->boundTextureCount = 0;
    for (uint32_t& id : set->boundTexture) id = DDI_INVALID_ID;
    // Swapping with an empty vector releases the storage, which clear would keep; a later lookup
    // grows the array anew.
    std::vector<DdiTexture*>().swap(set->texArray);
}
