// What both render back ends do alike with the texture objects they keep per texture id:
// the texture-data flags they read, the choice of a stored format from the front end's
// candidates, the size rule, the level-of-detail rule, the id-indexed array and the
// most-recently-used list, usage accounting per frame, sampler bindings filtered against
// what is bound, the used-texture command, releases and the re-creation order. A back end
// derives its object from DdiTexture and fills a DdiTextureOps table with its device calls.
// The back end's calling thread only; nothing is locked.
#pragma once

#include <cstdint>
#include <vector>

struct DdiQueryTable;

// Texture types as the front end answers them (1, three-dimensional, is never answered).
constexpr uint32_t DDI_TEXTURE_2D = 0;
constexpr uint32_t DDI_TEXTURE_3D = 1;
constexpr uint32_t DDI_TEXTURE_CUBE = 2;

// Texture-data flags the back ends read (the front end's normalised word).
constexpr uint32_t DDI_TEXTURE_LOD_ONE_LESS = 0x8;         // drops one level fewer than the bias
constexpr uint32_t DDI_TEXTURE_NO_LOD = 0x10;              // never drops levels
constexpr uint32_t DDI_TEXTURE_NO_BUDGET = 0x20;           // the budget never touches it
constexpr uint32_t DDI_TEXTURE_NO_DXT1 = 0x80;             // skips DXT1 on adapters that ask
constexpr uint32_t DDI_TEXTURE_HIGH_PRIORITY = 0x200;      // re-created before the others
constexpr uint32_t DDI_TEXTURE_RENDER_TARGET = 0x10000;    // no CPU copy, no modification
constexpr uint32_t DDI_TEXTURE_TRANSFER_DEVICE = 0x20000;  // the CPU copy may go once uploaded

// Sampler slots a draw binds at most.
constexpr uint32_t SHADER_MAX_STAGES = 7;

// The members every back end's texture object has. A back end's object derives from it.
struct DdiTexture {
    float m_minDistance;  // smallest draw distance bound with in m_lastFrame
    uint32_t m_width;     // level 0; a cube's edge
    uint32_t m_height;
    uint32_t m_flags;   // DDI_TEXTURE_* and the other data flags
    uint32_t m_format;  // chosen engine format; GR_FORMATS: none
    uint32_t m_bitsPerPixel;
    uint32_t m_lastFrame;  // frame number of the last use
    uint32_t m_levelCount;
    uint32_t m_lod;  // top levels dropped
    uint32_t m_textureId;
    uint32_t m_type;     // DDI_TEXTURE_*
    uint32_t m_size;     // bytes at m_lod (DdiTextureSizeRule)
    DdiTexture* m_prev;  // the set's list, most recently used last
    DdiTexture* m_next;
};

// A back end's device calls for the shared logic; every entry is filled.
struct DdiTextureOps {
    // Makes, uploads and adds (DdiTextureAdd) the object for an id whose slot is empty.
    DdiTexture* (*Create)(void* context, uint32_t textureId);
    // Frees an object the set has already unlinked (DdiTextureUnlink), with its device texture.
    void (*Destroy)(void* context, DdiTexture* texture);
    // Binds a texture (null: nothing) to a sampler slot.
    void (*SetSampler)(void* context, uint32_t slot, DdiTexture* texture);
    // Whether the object holds a device texture.
    bool (*HasDeviceTexture)(const DdiTexture* texture);
};

// The texture members of a back end's device context.
struct DdiTextureSet {
    const DdiTextureOps* ops;
    void* context;                      // handed to every op
    std::vector<DdiTexture*> texArray;  // by id; grows on demand, new slots empty
    DdiTexture* texListHead;
    DdiTexture* texListTail;
    uint32_t texSupported;               // bit f: format f can be a texture
    uint32_t texSupportedRenderTargets;  // bit f: format f can be a render target
    uint32_t texLodBias;
    uint32_t texReducedCount;  // objects whose m_lod is above texLodBias
    uint32_t texReduceFrame;
    uint32_t boundTextureCount;
    uint32_t boundTexture[SHADER_MAX_STAGES];  // DDI_INVALID_ID: nothing bound
    // The device's: its frame number (advanced at each present, skipping 0) and the bytes
    // of distinct textures used in the frame (cleared at each present).
    const uint32_t* frameNumber;
    uint32_t* texFrameBytes;
};

// --- Set up and lookups ---
void DdiTextureSetInit(DdiTextureSet* set, const DdiTextureOps* ops, void* context, const uint32_t* frameNumber,
                       uint32_t* texFrameBytes);
// Grows texArray to at least `count` slots.
void DdiTextureGrow(DdiTextureSet* set, uint32_t count);
// The object of an id, or null (also for an id past the array).
DdiTexture* DdiTextureFind(const DdiTextureSet* set, uint32_t textureId);
// The object of an id, made through the ops when missing.
DdiTexture* DdiTextureLookup(DdiTextureSet* set, uint32_t textureId);
// Stores a new object in its (empty) slot, appends it to the list and reports it to the
// front end (query slot 18), so that its releases and texture operations come here.
void DdiTextureAdd(DdiTextureSet* set, const DdiQueryTable& query, uint32_t deviceIndex, DdiTexture* texture);
// Takes an object out of its slot and the list; the caller frees it.
void DdiTextureUnlink(DdiTextureSet* set, DdiTexture* texture);

// --- Creation rules ---
// Fills the members the front end reports (type, size, levels, flags) and the initial state.
void DdiTextureInit(DdiTexture* texture, const DdiQueryTable& query, uint32_t textureId, uint32_t frameNumber);
struct DdiFormatRules {
    uint32_t supported;  // bit set of formats to take
    bool skip16Bit;      // skip every 16-bit candidate
    bool skipDxt1;       // skip the DXT1 candidate
};
// The first candidate the rules take, or GR_FORMATS with 0 bits when none does.
void DdiTextureChooseFormat(const DdiQueryTable& query, uint32_t textureId, const DdiFormatRules& rules,
                            uint32_t* format, uint32_t* bitsPerPixel);
// Bytes at the object's m_lod: the top level at that lod, four thirds of it with a chain.
uint32_t DdiTextureSizeRule(const DdiTexture* texture);
// The lod a bias gives an object: one less with DDI_TEXTURE_LOD_ONE_LESS (bias not 0), at
// most levelCount - 1.
uint32_t DdiTextureBiasLod(uint32_t bias, uint32_t flags, uint32_t levelCount);

// --- Use ---
// Counts an object as used by a draw at `distance` this frame and moves it to the list's end.
void DdiTextureUse(DdiTextureSet* set, DdiTexture* texture, float distance);
// Binds `count` (at most SHADER_MAX_STAGES) ids to slots 0 up, clearing the slots above;
// ids equal to the recorded ones cost nothing. An id of DDI_INVALID_ID clears its slot.
void DdiTextureSetSamplers(DdiTextureSet* set, uint32_t count, const uint32_t* ids, float distance);
// Clears every recorded slot, highest first.
void DdiTextureUnbindAll(DdiTextureSet* set);
// The used-texture bit set of a frame (id = 32 x word + bit): makes missing objects and
// counts each as used.
void DdiTextureTouch(DdiTextureSet* set, uint32_t wordCount, const uint32_t* words);

// --- Ends ---
// Destroys the object of an id; an id without one is ignored.
void DdiTextureRelease(DdiTextureSet* set, uint32_t textureId);
// Destroys every object without a device texture and makes it again: render targets
// first, then high priority, then by size, largest first.
void DdiTextureRecreateMissing(DdiTextureSet* set);
// Destroys every object and frees the array.
void DdiTextureDestroyAll(DdiTextureSet* set);
