/*
 * Creates Direct3D 9 textures for front-end texture ids, fills them from the front end's data and
 * keeps their top mip level in step with a global bias and a memory budget. The format probe fills
 * the support masks that creation reads, so it has to run before the first texture is made and
 * again after a reset. Creation picks format, pool and usage, applies the bias, uploads, and then
 * adds the object to the shared set. From then on the budget and bias code change the top level
 * through one setter, which keeps the level, the byte size and the set's count of reduced textures
 * consistent. An object can outlive its device texture: a null pointer marks it as one to be made
 * again, so the code here tests for null before using the device texture.
 */
#include "Engine/Gr/Dx9/Dx9Texture.h"

#include <algorithm>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Dx9/Dx9Buffer.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"
#include "Engine/Gr/Img/ImgFormat.h"

// Textures of the Direct3D 9 back end: the device textures, the level-of-detail and budget
// rules, rectangle updates and render-target surfaces. What both back ends share (format
// choice, usage, bindings, release, re-creation order) is DdiTexture's.

using namespace IDx9;

namespace {

// The four-character codes of DXT2 and DXT4, which the interface's format list leaves out.
constexpr uint32_t FMT_DXT2 = 0x32545844, FMT_DXT4 = 0x34545844;

// A row without a Direct3D format is skipped by the probe, so its bit stays clear in both support
// masks. The alpha flag matters only once a format has passed as a render target.
struct DxFormat {
    uint32_t d3d;  // D9_FMT_UNKNOWN: none
    bool alpha;    // probed for the alpha render-target capability
};
// One row per engine format. DXTL and DXTN are stored as DXT5, which carries them.
// clang-format off
constexpr DxFormat DX_FORMAT_TABLE[GR_FORMATS] = {
    {D9_FMT_A8R8G8B8, true},  {D9_FMT_X8R8G8B8, false}, {D9_FMT_A4R4G4B4, true}, {D9_FMT_A1R5G5B5, true},
    {D9_FMT_R8G8B8, false},   {D9_FMT_R5G6B5, false},   {D9_FMT_X1R5G5B5, false}, {D9_FMT_R32F, false},
    {D9_FMT_A8L8, true},      {D9_FMT_A4L4, true},      {D9_FMT_UNKNOWN, true},   {D9_FMT_L8, false},
    {D9_FMT_A8, true},        {D9_FMT_UNKNOWN, false},  {D9_FMT_V8U8, false},     {D9_FMT_DXT1, true},
    {FMT_DXT2, true},         {D9_FMT_DXT3, true},      {FMT_DXT4, true},         {D9_FMT_DXT5, true},
    {D9_FMT_UNKNOWN, true},   {D9_FMT_DXT5, false},     {D9_FMT_DXT5, false},     {D9_FMT_INTZ, false},
    {D9_FMT_UNKNOWN, true},   {D9_FMT_UNKNOWN, false},  {D9_FMT_UNKNOWN, false},
};
// clang-format on
static_assert(GR_FORMAT_INTZ == 23, "the depth-texture probe names INTZ by its row");

// An unchecked downcast. It holds because the set's objects are made by OpCreate, which returns a
// DxTexture; a null pointer stays null.
DxTexture* Cast(DdiTexture* texture) { return static_cast<DxTexture*>(texture); }
bool IsRenderTarget(const DdiTexture* t) { return (t->m_flags & DDI_TEXTURE_RENDER_TARGET) != 0; }

// These two casts must agree with CreateDeviceTexture, which makes a cube texture for
// DDI_TEXTURE_CUBE and a 2D texture for the other types.
D9Texture* As2d(DxTexture* t) { return static_cast<D9Texture*>(t->m_texture); }
D9CubeTexture* AsCube(DxTexture* t) { return static_cast<D9CubeTexture*>(t->m_texture); }

// Drops the device's objects but leaves the engine object and its id in place. Clearing the
// pointers is what lets OpHasDeviceTexture report the texture as missing, so that it is made again
// after a reset.
void ReleaseDeviceTextures(DxTexture* t) {
    if (t->m_bufferStaging) t->m_bufferStaging->Release();
    if (t->m_texture) t->m_texture->Release();
    t->m_bufferStaging = nullptr;
    t->m_texture = nullptr;
}

// Overwrites m_texture without releasing it, so the caller must hold none. The local pointers
// start as null so that a refused creation leaves the object without a device texture. A cube uses
// the width as its edge and ignores the height.
D9_RESULT CreateDeviceTexture(DxTexture* t, uint32_t width, uint32_t height, uint32_t levels, uint32_t usage,
                              uint32_t format) {
    D9Device* device = t->m_context->device;
    if (t->m_type == DDI_TEXTURE_CUBE) {
        D9CubeTexture* cube = nullptr;
        D9_RESULT result = device->CreateCubeTexture(width, levels, usage, format, t->m_pool, &cube);
        t->m_texture = cube;
        return result;
    }
    D9Texture* texture = nullptr;
    D9_RESULT result = device->CreateTexture(width, height, levels, usage, format, t->m_pool, &texture);
    t->m_texture = texture;
    return result;
}

// Every level of every face through the front end's blitters; a level whose lock fails
// stays unwritten.
void Upload(DxTexture* t) {
    // A level count of zero still means that the top level is written.
    uint32_t levels = std::max(t->m_levelCount, 1u);
    D9LockedRect locked;
    if (t->m_type == DDI_TEXTURE_CUBE) {
        D9CubeTexture* cube = AsCube(t);
        for (uint32_t face = 0; face < 6; ++face)
            for (uint32_t level = 0; level < levels; ++level) {
                if (D9Failed(cube->LockRect(face, level, &locked, nullptr, 0))) continue;
                g_query.DdiTextureCubeBlt(t->m_textureId, face, locked.bits, t->m_format, (uint32_t)locked.pitch,
                                          level);
                cube->UnlockRect(face, level);
            }
    } else {
        D9Texture* texture = As2d(t);
        for (uint32_t level = 0; level < levels; ++level) {
            if (D9Failed(texture->LockRect(level, &locked, nullptr, 0))) continue;
            g_query.DdiTextureBlt(t->m_textureId, locked.bits, t->m_format, (uint32_t)locked.pitch, level);
            texture->UnlockRect(level);
        }
    }
    // This comes last because the blits above still need the front end's data for this id.
    if (t->m_flags & DDI_TEXTURE_TRANSFER_DEVICE) g_query.DdiTextureDiscardBits(t->m_textureId);
}

// Matters only under COMPAT_NO_16BIT_FORMATS: creation then sets the matching format rule for a
// render target unless the back buffer has one of these formats. A format not listed counts as not
// 16-bit.
bool BackBufferIs16Bit(uint32_t format) {
    switch (format) {
        case D9_FMT_R5G6B5:
        case D9_FMT_X1R5G5B5:
        case D9_FMT_A1R5G5B5:
        case D9_FMT_A4R4G4B4:
        case D9_FMT_X4R4G4B4: return true;
        default: return false;
    }
}

// Passing this check does not mean the format is supported: not-available is a normal answer, so
// callers still compare the result with D9_OK.
void CheckProbe(D9_RESULT result) {
    ASSERT_TEXT(result == D9_OK || result == D9_ERR_NOTAVAILABLE,
                "(result == D3D_OK) || (result == D3DERR_NOTAVAILABLE)");
}

// The shared logic's device calls.
DdiTexture* OpCreate(void* context, uint32_t textureId) { return IDxTextureCreate((DxContext*)context, textureId); }
void OpDestroy(void*, DdiTexture* texture) { IDxTextureDestroy(Cast(texture)); }
// Both a null texture and an object without a device texture end up binding null, which clears the
// slot rather than leaving the previous texture there.
void OpSetSampler(void* c, uint32_t slot, DdiTexture* texture) {
    DxContext* context = (DxContext*)c;
    DX_CHECK(context->device->SetTexture(slot, texture ? Cast(texture)->m_texture : nullptr));
}
bool OpHasDeviceTexture(const DdiTexture* texture) { return static_cast<const DxTexture*>(texture)->m_texture; }

// The entries are matched by position, so their order must follow the members of DdiTextureOps.
const DdiTextureOps DX_TEXTURE_OPS = {OpCreate, OpDestroy, OpSetSampler, OpHasDeviceTexture};

// The budget's work list, kept across presents so steady frames allocate nothing.
std::vector<DxTexture*> s_budgetList;

// Objects the budget may change: used this frame, in the managed pool, not exempt.
bool BudgetMayChange(const DxContext* context, const DxTexture* t) {
    // The pool test also keeps render targets out: they live in the default pool, and Direct3D
    // honours SetLOD only for managed textures.
    return t->m_lastFrame == context->frameNumber && !(t->m_flags & (DDI_TEXTURE_NO_LOD | DDI_TEXTURE_NO_BUDGET)) &&
           t->m_pool == D9_POOL_MANAGED;
}

}  // namespace

// The range test comes before the table access, so GR_FORMATS itself, which IDxTextureOp treats as
// the mark of a placeholder, gives the unknown format and not a read past the table.
uint32_t IDx9::IDxTextureD3dFormat(uint32_t format) {
    return format < GR_FORMATS ? DX_FORMAT_TABLE[format].d3d : D9_FMT_UNKNOWN;
}

// The set is handed addresses inside the context, and the budget later reads the frame's byte
// total through one of them, so the context must stay where it is while the set is in use.
void IDx9::IDxTextureInit(DxContext* context) {
    DdiTextureSetInit(&context->textures, &DX_TEXTURE_OPS, context, &context->frameNumber, &context->texFrameBytes);
}

// The order of steps matters: the level count and format must be settled before the device texture
// is made, the level before the size is worked out, and the object must be complete before it
// joins the set. A failed creation still returns an object, with a null m_texture.
DxTexture* IDx9::IDxTextureCreate(DxContext* context, uint32_t textureId) {
    DdiTextureSet* set = &context->textures;
    ASSERT_TEXT(!DdiTextureFind(set, textureId), "!context->texArray[textureId]");
    DxTexture* t = new DxTexture{};
    t->m_context = context;
    t->m_pool = D9_POOL_MANAGED;
    DdiTextureInit(t, g_query, textureId, context->frameNumber);
    ASSERT_TEXT(t->m_type != DDI_TEXTURE_3D, "m_type != DDI_TEXTURE_3D");
    // Creation, upload and the size rule all read the level count, so it is cut here, ahead of
    // them.
    if (t->m_type == DDI_TEXTURE_CUBE && !(context->adapter.caps & DX_CAP_CUBE_MIPMAP)) t->m_levelCount = 1;

    bool renderTarget = IsRenderTarget(t);
    // The first rule is the probe's mask for this kind of use, with one bit per engine format. An
    // empty mask offers no format, which is why the probe must come first.
    DdiFormatRules rules = {
        renderTarget ? set->texSupportedRenderTargets : set->texSupported,
        renderTarget && (context->adapter.compatFlags & COMPAT_NO_16BIT_FORMATS) &&
            !BackBufferIs16Bit(context->backBufferDesc.format),
        (t->m_flags & DDI_TEXTURE_NO_DXT1) && (context->adapter.compatFlags & COMPAT_FORMATS_200000),
    };
    DdiTextureChooseFormat(g_query, textureId, rules, &t->m_format, &t->m_bitsPerPixel);
    uint32_t d3dFormat = IDxTextureD3dFormat(t->m_format);

    if (d3dFormat != D9_FMT_UNKNOWN) {
        uint32_t usage = 0;
        if (renderTarget) {
            // Direct3D 9 allows render-target and depth-stencil usage only in the default pool.
            // That pool does not survive a reset, and IDxTextureReleaseAll finds these textures by
            // this value.
            t->m_pool = D9_POOL_DEFAULT;
            usage = t->m_format == GR_FORMAT_INTZ ? D9_USAGE_DEPTHSTENCIL : D9_USAGE_RENDERTARGET;
        }
        D9_RESULT result = CreateDeviceTexture(t, t->m_width, t->m_height, t->m_levelCount, usage, d3dFormat);
        if (D9Failed(result) && renderTarget) {
            // Video memory is short: make room from the managed textures and the buffers.
            context->device->EvictManagedResources();
            if (!context->drawInBatch) IDxBufferDestroyAll(context);
            // The retry's result shows only in m_texture. If it is still null, the steps below
            // skip the device work and the object waits to be made again.
            CreateDeviceTexture(t, t->m_width, t->m_height, t->m_levelCount, usage, d3dFormat);
        }
    } else {
        // Nothing the adapter takes: a small blank texture keeps draws and binds working.
        // It has one level, so no bias or budget ever asks for more.
        t->m_flags &= ~DDI_TEXTURE_RENDER_TARGET;
        // The pool was not changed on this path, so the placeholder stays managed and survives a
        // reset. The object's width and height keep their real values; only the device texture is
        // 4 x 4.
        renderTarget = false;
        t->m_levelCount = 1;
        CreateDeviceTexture(t, 4, 4, 1, 0, D9_FMT_A4R4G4B4);
    }

    // Managed textures start at priority 0, so with priority 1 Direct3D evicts this one after the
    // ordinary ones when video memory runs short.
    if (t->m_texture && (t->m_flags & DDI_TEXTURE_HIGH_PRIORITY)) {
        t->m_texture->SetPriority(1);
        t->m_texture->PreLoad();
    }
    // The exemptions match those of IDxTextureSetLod. A texture is too small only when both sides
    // are at most 4, so 8 x 4 still takes the bias.
    if (t->m_texture && set->texLodBias && t->m_pool == D9_POOL_MANAGED && !(t->m_flags & DDI_TEXTURE_NO_LOD) &&
        (t->m_width > 4 || t->m_height > 4)) {
        t->m_lod = DdiTextureBiasLod(set->texLodBias, t->m_flags, t->m_levelCount);
        t->m_texture->SetLOD(t->m_lod);
    }
    // Render targets get their pixels from drawing, and a default-pool target cannot be locked
    // like a managed texture. The placeholder is skipped because blits of the real size would run
    // past its 4 x 4 pixels.
    if (t->m_texture && d3dFormat != D9_FMT_UNKNOWN && !renderTarget) Upload(t);
    // The size rule depends on the level, so it has to follow the bias step above.
    t->m_size = DdiTextureSizeRule(t);
    DdiTextureAdd(set, g_query, context->deviceIndex, t);
    return t;
}

// Nothing here touches the set: taking the object out of its slot and list is up to the caller.
void IDx9::IDxTextureDestroy(DxTexture* texture) {
    ReleaseDeviceTextures(texture);
    delete texture;
}

// Needs a live device with a depth-stencil surface bound, since target formats are checked against
// that surface's format and the current display mode. A format becomes a render target only after
// passing both the usage check and the depth match.
void IDx9::IDxTextureProbeFormats(DxContext* context) {
    DdiTextureSet* set = &context->textures;
    D9Surface* depth = nullptr;
    DX_CHECK(context->device->GetDepthStencilSurface(&depth));
    D9SurfaceDesc depthDesc{};
    DX_CHECK(depth->GetDesc(&depthDesc));
    // GetDepthStencilSurface added a reference that has to be given back, or it would keep the
    // surface alive and make a later reset fail. The description was copied and stays usable.
    depth->Release();
    D9DisplayMode mode{};
    DX_CHECK(context->device->GetDisplayMode(0, &mode));

    // Both masks and the two target bits start from zero, so a format that passed under an earlier
    // display mode does not linger.
    context->adapter.caps &= ~(DX_CAP_TARGET_TEXTURES | DX_CAP_ALPHA_TARGET_TEXTURES);
    set->texSupported = set->texSupportedRenderTargets = 0;
    D9Direct3D* d3d = IDxBindGetD3D();
    ASSERT(d3d);  // a device exists, so the library is loaded
    const uint32_t adapter = context->adapter.ordinal, type = context->adapter.deviceType;
    for (uint32_t f = 0; f < GR_FORMATS; ++f) {
        const DxFormat& row = DX_FORMAT_TABLE[f];
        if (row.d3d == D9_FMT_UNKNOWN) continue;
        // Under this flag the three formats are left out of both masks, as if the adapter had
        // refused them.
        if ((context->adapter.compatFlags & COMPAT_FORMATS_8000) &&
            (f == GR_FORMAT_ARGB8888 || f == GR_FORMAT_XRGB8888 || f == GR_FORMAT_RGB888))
            continue;
        D9_RESULT result = d3d->CheckDeviceFormat(adapter, type, mode.format, 0, D9_RTYPE_TEXTURE, row.d3d);
        CheckProbe(result);
        if (result == D9_OK) set->texSupported |= 1u << f;
        // This skips the rest of the loop body, the INTZ check included, so under this flag the
        // render-target mask stays empty.
        if (context->adapter.compatFlags & COMPAT_FORMATS_1000) continue;
        result = d3d->CheckDeviceFormat(adapter, type, mode.format, D9_USAGE_RENDERTARGET, D9_RTYPE_TEXTURE, row.d3d);
        CheckProbe(result);
        if (result == D9_OK) {
            // Being usable as a target is not enough: the format must also work together with the
            // depth buffer in use.
            result = d3d->CheckDepthStencilMatch(adapter, type, mode.format, row.d3d, depthDesc.format);
            CheckProbe(result);
            if (result == D9_OK) {
                set->texSupportedRenderTargets |= 1u << f;
                context->adapter.caps |= DX_CAP_TARGET_TEXTURES;
                if (row.alpha) context->adapter.caps |= DX_CAP_ALPHA_TARGET_TEXTURES;
            }
        }
        // INTZ is used as a depth surface and not a colour target, so it is asked about with the
        // usage IDxTextureCreate will request. Success here sets its bit, 1 << 23 or 0x800000,
        // even if the colour-target check above failed.
        if (f == GR_FORMAT_INTZ) {
            result = d3d->CheckDeviceFormat(adapter, type, mode.format, D9_USAGE_DEPTHSTENCIL, D9_RTYPE_TEXTURE,
                                            D9_FMT_INTZ);
            CheckProbe(result);
            if (result == D9_OK) {
                context->adapter.caps |= DX_CAP_DEPTH_TEXTURES;
                set->texSupportedRenderTargets |= 1u << f;
            }
        }
    }
}

// The probe goes first because re-creation chooses formats from its masks, and the display mode or
// depth format may have changed with the reset.
void IDx9::IDxTextureRecreateMissing(DxContext* context) {
    IDxTextureProbeFormats(context);
    DdiTextureRecreateMissing(&context->textures);
}

void IDx9::IDxTextureReleaseAll(DxContext* context, uint32_t destroyAll) {
    DdiTextureSet* set = &context->textures;
    if (destroyAll) {
        DdiTextureDestroyAll(set);
        return;
    }
    // Direct3D 9 refuses a reset while default-pool resources are alive. Only the device textures
    // are released, so the list stays intact during the walk and managed textures are left alone.
    for (DdiTexture* t = set->texListHead; t; t = t->m_next)
        if (Cast(t)->m_pool == D9_POOL_DEFAULT) ReleaseDeviceTextures(Cast(t));
}

// The current render target must be unbound first, or the texture being drawn into would be
// dropped.
void IDx9::IDxTextureRelease(DxContext* context, uint32_t textureId) {
    ASSERT_TEXT(textureId != IDxDeviceGetRenderTarget(context), "textureId != IDxDeviceGetRenderTarget(context)");
    DdiTextureRelease(&context->textures, textureId);
}

void IDx9::IDxTextureTouch(DxContext* context, uint32_t wordCount, const uint32_t* words) {
    DdiTextureTouch(&context->textures, wordCount, words);
}

void IDx9::IDxTextureSetSamplers(DxContext* context, uint32_t count, const uint32_t* ids, float distance) {
    DdiTextureSetSamplers(&context->textures, count, ids, distance);
}

void IDx9::IDxTextureUnbindAll(DxContext* context) { DdiTextureUnbindAll(&context->textures); }

// Copies only the shared base part, so changing the level on the copy affects neither the real
// object nor any device reference. The level is not clamped here.
uint32_t IDx9::IDxTextureSizeAtLod(const DxTexture* texture, uint32_t level) {
    DdiTexture probe = *texture;
    probe.m_lod = level;
    return DdiTextureSizeRule(&probe);
}

// Works in both directions, raising or lowering the top level. The result tells callers whether
// m_size may have changed; the frame's byte total is not adjusted here, so the budget keeps its
// own running sum.
uint32_t IDx9::IDxTextureSetLod(DxTexture* t, uint32_t level) {
    if (!t->m_texture || (t->m_flags & DDI_TEXTURE_NO_LOD) || t->m_pool != D9_POOL_MANAGED ||
        (t->m_width <= 4 && t->m_height <= 4) || t->m_lod == level)
        return 0;
    // A chain of 10 levels turns a request for 12 into 9, and a count of zero gives level 0. The
    // equality test is repeated because clamping can land on the current level.
    level = std::min(level, t->m_levelCount ? t->m_levelCount - 1 : 0);
    if (t->m_lod == level) return 0;  // already as far as the chain goes
    DdiTextureSet* set = &t->m_context->textures;
    // Reduced means strictly above the bias. With a bias of 1, going from 1 to 2 raises the count,
    // 2 to 1 lowers it, and 2 to 3 leaves it alone.
    bool wasReduced = t->m_lod > set->texLodBias, isReduced = level > set->texLodBias;
    if (wasReduced != isReduced) {
        if (isReduced) ++set->texReducedCount;
        else --set->texReducedCount;
    }
    t->m_texture->SetLOD(level);
    t->m_lod = level;
    // Must follow the new m_lod, which the size rule reads.
    t->m_size = DdiTextureSizeRule(t);
    return 1;
}

// Moves textures straight to the new bias, including those the budget had reduced further. The
// bias is stored before the loop, so the counting in IDxTextureSetLod compares old levels with the
// new bias; the recount at the end replaces that result.
void IDx9::IDxTextureSetLodBias(DxContext* context, uint32_t levels) {
    DdiTextureSet* set = &context->textures;
    if (levels == set->texLodBias) return;
    set->texLodBias = levels;
    if (!context->devLost)
        for (DdiTexture* t = set->texListHead; t; t = t->m_next) {
            uint32_t lod = levels;
            // With a bias of 2 such a texture gets level 1. The test for zero keeps the unsigned
            // value from wrapping.
            if (lod && (t->m_flags & DDI_TEXTURE_LOD_ONE_LESS)) --lod;
            IDxTextureSetLod(Cast(t), lod);
        }
    // The count follows the new bias; objects left above it (the bias arrived while the
    // device was lost) stay counted, so destroying them keeps the count true.
    set->texReducedCount = 0;
    for (DdiTexture* t = set->texListHead; t; t = t->m_next)
        if (t->m_lod > levels) ++set->texReducedCount;
}

// One call either drops levels or gives one back, never both. The running total is an estimate
// kept locally from size differences, so the loops can stop as soon as the target is met.
void IDx9::IDxTextureBudgetUpdate(DxContext* context, uint32_t renderBytes) {
    DdiTextureSet* set = &context->textures;
    const uint64_t budget = context->texBudget;
    // Without a budget, or when the render surfaces alone nearly fill it, levels would not help.
    if (!budget || (uint64_t)renderBytes * 8 >= budget * 7) return;
    int64_t used = (int64_t)renderBytes + *set->texFrameBytes;
    s_budgetList.clear();
    if (used > (int64_t)budget) {
        // Set even if no texture can be reduced, so each present over budget restarts the wait
        // before levels come back.
        set->texReduceFrame = context->frameNumber;
        for (DdiTexture* t = set->texListHead; t; t = t->m_next)
            if (BudgetMayChange(context, Cast(t)) && t->m_lod + 1 < t->m_levelCount) s_budgetList.push_back(Cast(t));
        // The least reduced first, among equals the farthest.
        std::sort(s_budgetList.begin(), s_budgetList.end(), [](const DxTexture* a, const DxTexture* b) {
            if (a->m_lod != b->m_lod) return a->m_lod < b->m_lod;
            return a->m_minDistance > b->m_minDistance;
        });
        uint32_t drops = 0;
        for (DxTexture* t : s_budgetList) {
            if (used <= (int64_t)budget) break;
            uint32_t before = t->m_size;
            // A refused change, as for a texture of at most 4 x 4, does not use up one of the
            // allowed drops.
            if (!IDxTextureSetLod(t, t->m_lod + 1)) continue;
            // The signed arithmetic lets the difference go negative: a texture shrinking from 4 MB
            // to 1 MB lowers the total by 3 MB.
            used += (int64_t)t->m_size - before;
            if (++drops == DX_TEXTURE_MAX_DROPS) break;
        }
        return;
    }
    // Restoring aims below the budget and not at it, so that a level given back does not push the
    // next frame over and get dropped again. A 128 MB budget leaves 127 MB here; one under 1 MB
    // goes negative and blocks restores.
    const int64_t roomy = (int64_t)budget - DX_TEXTURE_RESTORE_HEADROOM;
    // The wait is exclusive: after a drop in frame 1000, the first restore can come in frame 1601.
    if (!set->texReducedCount || context->frameNumber - set->texReduceFrame <= DX_TEXTURE_RESTORE_FRAMES ||
        used >= roomy)
        return;
    // Requiring a level above the bias means the subtraction below cannot wrap and a restore never
    // goes past the bias.
    for (DdiTexture* t = set->texListHead; t; t = t->m_next)
        if (BudgetMayChange(context, Cast(t)) && t->m_lod > set->texLodBias) s_budgetList.push_back(Cast(t));
    // The most reduced first, among equals the nearest.
    std::sort(s_budgetList.begin(), s_budgetList.end(), [](const DxTexture* a, const DxTexture* b) {
        if (a->m_lod != b->m_lod) return a->m_lod > b->m_lod;
        return a->m_minDistance < b->m_minDistance;
    });
    for (DxTexture* t : s_budgetList) {
        if (used >= roomy) break;
        // Predicts the total before touching the device. With 100 MB used and 127 MB allowed, a
        // texture growing from 10 MB to 40 MB would reach 130 MB, so it is passed over and the
        // next one is tried.
        int64_t grown = used + (int64_t)IDxTextureSizeAtLod(t, t->m_lod - 1) - t->m_size;
        if (grown < roomy && IDxTextureSetLod(t, t->m_lod - 1)) return;  // one level back per present
    }
}

bool IDx9::IDxTextureGetSize(DxContext* context, uint32_t textureId, uint32_t* width, uint32_t* height) {
    // Only looks the id up and never makes an object, unlike IDxTextureGetSurface.
    const DdiTexture* t = DdiTextureFind(&context->textures, textureId);
    *width = t ? t->m_width : 0;
    *height = t ? t->m_height : 0;
    return t != nullptr;
}

uint32_t IDx9::IDxTextureGetSurface(DxContext* context, uint32_t textureId, bool readBack, bool renderTargetOnly,
                                    uint32_t* format, uint32_t* width, uint32_t* height, D9Surface** surface) {
    *surface = nullptr;
    DxTexture* t = Cast(DdiTextureLookup(&context->textures, textureId));
    *format = t->m_format;
    *width = t->m_width;
    *height = t->m_height;
    bool renderTarget = IsRenderTarget(t);
    if (renderTargetOnly && !renderTarget) return DDI_RESULT_UNSUPPORTED;
    ASSERT_TEXT(t->m_type == DDI_TEXTURE_2D, "m_type == DDI_TEXTURE_2D");
    // The object exists but the device refused its texture, and there is no surface to give.
    if (!t->m_texture) return DDI_RESULT_OUT_OF_MEMORY;
    D9Surface* level0 = nullptr;
    DX_CHECK(As2d(t)->GetSurfaceLevel(0, &level0));
    // Level 0 is handed over directly, together with its reference. A managed texture needs no
    // copy for reading, since Direct3D keeps its pixels in system memory.
    if (!readBack || !renderTarget) {
        *surface = level0;
        return DDI_RESULT_OK;
    }
    // GetRenderTargetData needs a system-memory surface of the same size and format. The copy is
    // made once and kept for later read-backs until the device textures are released.
    if (!t->m_bufferStaging &&
        D9Failed(context->device->CreateTexture(t->m_width, t->m_height, 1, 0, IDxTextureD3dFormat(t->m_format),
                                                D9_POOL_SYSTEMMEM, &t->m_bufferStaging))) {
        t->m_bufferStaging = nullptr;
        level0->Release();
        return DDI_RESULT_OUT_OF_MEMORY;
    }
    D9Surface* copy = nullptr;
    DX_CHECK(t->m_bufferStaging->GetSurfaceLevel(0, &copy));
    D9_RESULT result = context->device->GetRenderTargetData(level0, copy);
    // Released before the result is examined, so no outcome below has to do it.
    level0->Release();
    switch (result) {
        // The copy's reference passes to the caller, while the staging texture stays with the
        // object.
        case D9_OK: *surface = copy; return DDI_RESULT_OK;
        case D9_ERR_DRIVERINTERNALERROR:
            IDxDevRequestReset(context);
            copy->Release();
            return DDI_RESULT_DEVICE_RESET;
        case D9_ERR_DEVICELOST: copy->Release(); return DDI_RESULT_DEVICE_LOST;
        case D9_ERR_NOTAVAILABLE: copy->Release(); return DDI_RESULT_UNSUPPORTED;
        default: DX_CHECK(result); return DDI_RESULT_ERROR;
    }
}

uint32_t IDx9::IDxTextureOp(DxContext* context, const DdiCmdTextureOp& cmd) {
    if (context->devLost) {
        // The update would be lost with the device; fresh data is read at the next use.
        IDxTextureRelease(context, cmd.textureId);
        return DDI_RESULT_OK;
    }
    // An id without an object needs no update, because creating it later uploads the front end's
    // current data.
    DxTexture* t = Cast(DdiTextureFind(&context->textures, cmd.textureId));
    // The placeholder is 4 x 4 whatever size the front end reports: a rectangle of the
    // real size would be written past its pixels.
    if (t && t->m_texture && t->m_type == DDI_TEXTURE_2D && t->m_format != GR_FORMATS)
        IDxTextureUpdateRect(t, cmd.left, cmd.top, cmd.right, cmd.bottom);
    return DDI_RESULT_OK;
}

// Takes a rectangle in top-level pixels with right and bottom exclusive, clips it to the texture
// and rewrites that area in the whole mip chain. An empty or fully outside rectangle changes
// nothing.
void IDx9::IDxTextureUpdateRect(DxTexture* t, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
    right = std::min(right, t->m_width);
    bottom = std::min(bottom, t->m_height);
    if (left >= right || top >= bottom) return;
    D9Texture* texture = As2d(t);
    uint32_t levels = std::max(t->m_levelCount, 1u);
    // The two arrays below hold 32 entries, one for each level.
    ASSERT(levels <= 32);
    uint8_t* bits[32];
    uint32_t pitches[32];
    for (uint32_t level = 0; level < levels; ++level) {
        D9LockedRect locked;
        // The levels are locked together because the blitter writes them in a single call. The
        // flag stops these full-level locks from marking the whole texture as changed.
        DX_CHECK(texture->LockRect(level, &locked, nullptr, D9_LOCK_NO_DIRTY_UPDATE));
        bits[level] = static_cast<uint8_t*>(locked.bits);
        pitches[level] = (uint32_t)locked.pitch;
    }
    g_query.DdiTexture2dBltRect(t->m_textureId, bits, t->m_format, {left, top}, {t->m_width, t->m_height}, pitches,
                                {left, top, right, bottom}, levels);
    for (uint32_t level = 0; level < levels; ++level) DX_CHECK(texture->UnlockRect(level));
    D9Rect dirty = {(int32_t)left, (int32_t)top, (int32_t)right, (int32_t)bottom};
    // The locks recorded no change, so without this call Direct3D would not know to copy the new
    // pixels to video memory. The rectangle is in top-level coordinates, and Direct3D applies it
    // to the lower levels as well.
    DX_CHECK(texture->AddDirtyRect(&dirty));
}

// Counts one surface without its mip chain. A format not listed counts as 0 bytes, so it adds
// nothing to the caller's total.
uint32_t IDx9::IDxSurfaceSize(const D9SurfaceDesc& desc) {
    uint32_t bits;
    switch (desc.format) {
        case D9_FMT_R8G8B8: bits = 24; break;
        case D9_FMT_A8R8G8B8:
        case D9_FMT_X8R8G8B8:
        case D9_FMT_G16R16:
        case D9_FMT_V16U16: bits = 32; break;
        case D9_FMT_R5G6B5:
        case D9_FMT_X1R5G5B5:
        case D9_FMT_A1R5G5B5:
        case D9_FMT_A4R4G4B4:
        case D9_FMT_A8R3G3B2:
        case D9_FMT_X4R4G4B4:
        case D9_FMT_A8P8:
        case D9_FMT_V8U8: bits = 16; break;
        case D9_FMT_R3G3B2:
        case D9_FMT_A8: bits = 8; break;
        case D9_FMT_DXT1: bits = 4; break;
        case FMT_DXT2:
        case D9_FMT_DXT3:
        case FMT_DXT4:
        case D9_FMT_DXT5: bits = 8; break;
        default: bits = 0; break;
    }
    // The product needs 64 bits: 16384 x 16384 at 32 bits is 2^33 before the division, but 2^30
    // bytes after it. A 256 x 256 DXT1 surface gives 4 x 65536 / 8 = 32768 bytes.
    return (uint32_t)((uint64_t)bits * desc.width * desc.height / 8);
}
