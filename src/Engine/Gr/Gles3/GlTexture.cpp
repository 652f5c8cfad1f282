#include "Engine/Gr/Gles3/GlTexture.h"

#include <algorithm>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/Img/ImgFormat.h"

// Textures of the OpenGL ES 3 back end: immutable storage, uploads by sub-image, shared
// depth textures for render targets. The bookkeeping both back ends share (format choice,
// usage, bindings, release, re-creation) is DdiTexture's; this file adds the GL objects.

using namespace IGles3;

namespace {

constexpr GLenum NONE = GL_INVALID_ENUM;

// One row per engine format. Only R 32F, INTZ, ABGR 8888, BGR 888 and UV 88 have an
// internal format: every other texture reaches one of them through its candidate list,
// converted (and DXT decoded) by the front end's blitters while it is written.
// clang-format off
constexpr GlFormat GL_FORMAT_TABLE[GR_FORMATS] = {
    {NONE, GL_RGBA, GL_UNSIGNED_BYTE, 32, FORMAT_RENDER_TARGET},             // ARGB 8888
    {NONE, GL_RGBA, GL_UNSIGNED_BYTE, 32, FORMAT_RENDER_TARGET},             // XRGB 8888
    {NONE, NONE, NONE, 16, FORMAT_RENDER_TARGET},                            // ARGB 4444
    {NONE, NONE, NONE, 16, FORMAT_RENDER_TARGET},                            // ARGB 1555
    {NONE, GL_RGB, GL_UNSIGNED_BYTE, 24, FORMAT_RENDER_TARGET},              // RGB 888
    {NONE, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16, FORMAT_RENDER_TARGET},       // RGB 565
    {NONE, GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1, 16, FORMAT_RENDER_TARGET},    // RGB 555
    {GL_R32F, GL_RED, GL_FLOAT, 32, 0},                                      // R 32F
    {NONE, NONE, NONE, 16, 0},                                               // AL 88
    {NONE, NONE, NONE, 8, 0},                                                // AL 44
    {NONE, NONE, NONE, 8, 0},                                                // AL 8
    {NONE, NONE, NONE, 8, 0},                                                // L 8
    {NONE, NONE, NONE, 8, 0},                                                // A 8
    {NONE, NONE, NONE, 8, 0},                                                // P 8
    {NONE, NONE, NONE, 16, 0},                                               // VU 88
    {NONE, GL_RGB, NONE, 4, FORMAT_COMPRESSED},                              // DXT1
    {NONE, GL_RGBA, NONE, 8, FORMAT_COMPRESSED},                             // DXT2
    {NONE, GL_RGBA, NONE, 8, FORMAT_COMPRESSED},                             // DXT3
    {NONE, GL_RGBA, NONE, 8, FORMAT_COMPRESSED},                             // DXT4
    {NONE, GL_RGBA, NONE, 8, FORMAT_COMPRESSED},                             // DXT5
    {NONE, NONE, NONE, 8, FORMAT_COMPRESSED},                                // DXTA
    {NONE, GL_RGBA, NONE, 8, FORMAT_COMPRESSED},                             // DXTL
    {NONE, GL_RGBA, NONE, 8, FORMAT_COMPRESSED},                             // DXTN
    {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 32, FORMAT_RENDER_TARGET},  // INTZ
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 32, FORMAT_RENDER_TARGET},         // ABGR 8888
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 24, FORMAT_RENDER_TARGET},           // BGR 888
    {GL_RG8_SNORM, GL_RG, GL_BYTE, 16, 0},                                   // UV 88
};
// clang-format on

GLenum TargetOf(uint32_t type) {
    switch (type) {
        case DDI_TEXTURE_2D: return GL_TEXTURE_2D;
        case DDI_TEXTURE_3D: return GL_TEXTURE_3D;
        case DDI_TEXTURE_CUBE: return GL_TEXTURE_CUBE_MAP;
        default: FATAL_SWITCH(type);
    }
}

GLenum BindingOf(GLenum target) {
    switch (target) {
        case GL_TEXTURE_2D: return GL_TEXTURE_BINDING_2D;
        case GL_TEXTURE_3D: return GL_TEXTURE_BINDING_3D;
        default: return GL_TEXTURE_BINDING_CUBE_MAP;
    }
}

// Creating or updating a texture binds it on the active unit, which may hold a draw's
// stage texture; the draw code's record of that unit must stay true, so the unit gets
// back what it held.
class CKeepBinding {
public:
    explicit CKeepBinding(GLenum target) : m_target(target) {
        GLint name = 0;
        glGetIntegerv(BindingOf(target), &name);
        m_name = (GLuint)name;
    }
    ~CKeepBinding() { glBindTexture(m_target, m_name); }
    CKeepBinding(const CKeepBinding&) = delete;
    CKeepBinding& operator=(const CKeepBinding&) = delete;

private:
    GLenum m_target;
    GLuint m_name;
};

// Bytes of one level: whole blocks (4 x 4 for compressed formats), at least one each way.
struct LevelShape {
    uint32_t pitch;  // one block row
    uint32_t bytes;
};
LevelShape ShapeOf(const GlFormat& format, uint32_t bits, uint32_t width, uint32_t height, uint32_t level) {
    uint32_t block = (format.flags & FORMAT_COMPRESSED) ? 4 : 1;
    uint32_t w = std::max(width >> level, 1u), h = std::max(height >> level, 1u);
    uint32_t across = std::max((w + block - 1) / block, 1u), down = std::max((h + block - 1) / block, 1u);
    uint32_t pitch = across * block * block * bits / 8;
    return {pitch, pitch * down};
}

void UploadLevel(GLenum target, const GlFormat& format, uint32_t level, uint32_t width, uint32_t height, uint32_t bytes,
                 const void* bits) {
    GLsizei w = (GLsizei)std::max(width >> level, 1u), h = (GLsizei)std::max(height >> level, 1u);
    if (format.flags & FORMAT_COMPRESSED)
        glCompressedTexSubImage2D(target, (GLint)level, 0, 0, w, h, format.internalFormat, (GLsizei)bytes, bits);
    else glTexSubImage2D(target, (GLint)level, 0, 0, w, h, format.format, format.type, bits);
}

// Without a texture the object stays, answering binds with nothing and surfaces with 8.
bool AllocateStorage(GlTexture* t, GLenum target, const GlFormat& format) {
    glGetError();  // only this call's error counts
    glTexStorage2D(target, (GLsizei)std::max(t->m_levelCount, 1u), format.internalFormat, (GLsizei)t->m_width,
                   (GLsizei)t->m_height);
    GLenum error = glGetError();
    if (error == GL_NO_ERROR) return true;
    LogMsgA(LOG_ERROR, "glTexStorage2D of texture %u (%ux%u, %u levels, format %u) failed, GL error 0x%04x",
            t->m_textureId, t->m_width, t->m_height, t->m_levelCount, t->m_format, (uint32_t)error);
    glBindTexture(target, 0);
    glDeleteTextures(1, &t->m_texture);
    t->m_texture = 0;
    return false;
}

void Upload(GlTexture* t, const GlFormat& format) {
    bool renderTarget = (t->m_flags & DDI_TEXTURE_RENDER_TARGET) != 0;
    GLenum target = TargetOf(t->m_type);
    glGenTextures(1, &t->m_texture);
    CKeepBinding keep(target);
    glBindTexture(target, t->m_texture);
    if (t->m_type == DDI_TEXTURE_3D) return;  // a name, never storage: the engine makes none
    if (!AllocateStorage(t, target, format) || renderTarget) return;
    // Rows of 24-bit and 16-bit levels are not 4-byte multiples; the buffer packs them tight.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    uint32_t levels = std::max(t->m_levelCount, 1u);
    uint8_t* temporary = nullptr;
    if (!t->m_buffer)
        temporary = (uint8_t*)MEM_ALLOC(ShapeOf(format, t->m_bitsPerPixel, t->m_width, t->m_height, 0).bytes);
    if (t->m_type == DDI_TEXTURE_2D) {
        uint8_t* at = t->m_buffer ? t->m_buffer : temporary;
        for (uint32_t level = 0; level < levels; ++level) {
            LevelShape shape = ShapeOf(format, t->m_bitsPerPixel, t->m_width, t->m_height, level);
            g_query.DdiTextureBlt(t->m_textureId, at, t->m_format, shape.pitch, level);
            UploadLevel(GL_TEXTURE_2D, format, level, t->m_width, t->m_height, shape.bytes, at);
            if (t->m_buffer) at += shape.bytes;
        }
    } else {
        for (uint32_t face = 0; face < 6; ++face)
            for (uint32_t level = 0; level < levels; ++level) {
                LevelShape shape = ShapeOf(format, t->m_bitsPerPixel, t->m_width, t->m_height, level);
                g_query.DdiTextureCubeBlt(t->m_textureId, face, temporary, t->m_format, shape.pitch, level);
                UploadLevel(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, format, level, t->m_width, t->m_height, shape.bytes,
                            temporary);
            }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    MemFree(temporary);
}

// Only textures the front end may change by rectangle, with a mip chain, need a copy: the
// texels a rectangle covers partly on the smaller levels are rebuilt from the level above,
// reading texels outside the rectangle.
bool IsUpdatable(const GlTexture* t) {
    return t->m_type == DDI_TEXTURE_2D && !(t->m_flags & (DDI_TEXTURE_RENDER_TARGET | DDI_TEXTURE_TRANSFER_DEVICE));
}

// Most such textures are never updated, so the copy is made at the first rectangle update,
// read back from the GL texture, which holds then exactly what the upload wrote. GL ES reads
// back only colour-renderable formats: a texture of another format keeps the copy it was
// uploaded from.
bool CanReadBack(uint32_t format) { return format == GR_FORMAT_ABGR8888 || format == GR_FORMAT_BGR888; }

bool NeedsCopyFromStart(const GlTexture* t) {
    return IsUpdatable(t) && t->m_levelCount > 1 && !CanReadBack(t->m_format);
}

uint8_t* AllocateCopy(const GlTexture* t, const GlFormat& format) {
    size_t bytes = 0;
    for (uint32_t level = 0; level < std::max(t->m_levelCount, 1u); ++level)
        bytes += ShapeOf(format, t->m_bitsPerPixel, t->m_width, t->m_height, level).bytes;
    return (uint8_t*)MEM_ALLOC(bytes);
}

// Every level through a framebuffer of its own, as R, G, B, A bytes rows in upload order;
// 24-bit levels are packed down to their three bytes. The read framebuffer and the pack
// state the draw code relies on are put back.
void ReadBackCopy(GlTexture* t, const GlFormat& format) {
    GLint readFramebuffer = 0, packAlignment = 4;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    bool packed = t->m_bitsPerPixel == 24;
    uint8_t* rgba = packed ? (uint8_t*)MEM_ALLOC((size_t)t->m_width * t->m_height * 4) : nullptr;
    uint8_t* at = t->m_buffer;
    for (uint32_t level = 0; level < std::max(t->m_levelCount, 1u); ++level) {
        LevelShape shape = ShapeOf(format, t->m_bitsPerPixel, t->m_width, t->m_height, level);
        uint32_t w = std::max(t->m_width >> level, 1u), h = std::max(t->m_height >> level, 1u);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->m_texture, (GLint)level);
        glReadPixels(0, 0, (GLsizei)w, (GLsizei)h, GL_RGBA, GL_UNSIGNED_BYTE, packed ? rgba : at);
        if (packed)
            for (size_t i = 0, n = (size_t)w * h; i < n; ++i) memcpy(at + 3 * i, rgba + 4 * i, 3);
        at += shape.bytes;
    }
    MemFree(rgba);
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)readFramebuffer);
    glDeleteFramebuffers(1, &framebuffer);
}

// A single-level texture: the rectangle alone, converted into a buffer of its own size.
void UpdateSingleLevel(GlTexture* t, const GlFormat& format, uint32_t left, uint32_t top, uint32_t right,
                       uint32_t bottom) {
    uint32_t width = right - left, height = bottom - top;
    uint32_t pitch = width * t->m_bitsPerPixel / 8;
    // Zeroed: a front end that lost its pixels writes nothing, and GL must not read garbage.
    uint8_t* rect = (uint8_t*)MEM_ALLOC_ZERO((size_t)pitch * height);
    // Placed at the origin of a texture of full size, which clips nothing the texture holds.
    uint8_t* const starts[1] = {rect};
    g_query.DdiTexture2dBltRect(t->m_textureId, starts, t->m_format, {0, 0}, {t->m_width, t->m_height}, &pitch,
                                {left, top, right, bottom}, 1);
    CKeepBinding keep(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, t->m_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, (GLint)left, (GLint)top, (GLsizei)width, (GLsizei)height, format.format,
                    format.type, rect);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    MemFree(rect);
}

void ReleaseDepth(GlContext* context, GlDepthTarget* depth) {
    ASSERT(depth->refs);
    if (--depth->refs) return;
    // The draw's depth-texture fallback must not reach for a deleted name.
    if (context->depthAttachment == depth->texture)
        context->depthAttachment = context->depthWidth = context->depthHeight = 0;
    glDeleteTextures(1, &depth->texture);
    context->depthTargets.erase((uint64_t)depth->height << 32 | depth->width);
    delete depth;
}

GlDepthTarget* AcquireDepth(GlContext* context, uint32_t width, uint32_t height) {
    GlDepthTarget*& slot = context->depthTargets[(uint64_t)height << 32 | width];
    if (!slot) {
        slot = new GlDepthTarget{width, height, 0, 0};
        glGenTextures(1, &slot->texture);
        CKeepBinding keep(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, slot->texture);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_DEPTH24_STENCIL8, (GLsizei)width, (GLsizei)height);
    }
    ++slot->refs;
    return slot;
}

// The shared logic's device calls.
DdiTexture* OpCreate(void* context, uint32_t textureId) { return IGlTextureCreate((GlContext*)context, textureId); }
void OpDestroy(void*, DdiTexture* texture) { IGlTextureDestroy(static_cast<GlTexture*>(texture)); }
void OpSetSampler(void* c, uint32_t slot, DdiTexture* texture) {
    GlContext* context = (GlContext*)c;
    if (!texture) {
        IGlTextureBindUnit(context, slot, DDI_TEXTURE_2D, 0);
        return;
    }
    GlTexture* t = static_cast<GlTexture*>(texture);
    IGlTextureBindUnit(context, slot, t->m_type, t->m_texture);
}
bool OpHasDeviceTexture(const DdiTexture* texture) { return static_cast<const GlTexture*>(texture)->m_texture != 0; }

const DdiTextureOps GL_TEXTURE_OPS = {OpCreate, OpDestroy, OpSetSampler, OpHasDeviceTexture};

}  // namespace

const GlFormat& IGles3::IGlTextureFormat(uint32_t format) {
    ASSERT_TEXT(format < GR_FORMATS, "format < GR_FORMATS");
    return GL_FORMAT_TABLE[format];
}

void IGles3::IGlTextureInit(GlContext* context) {
    DdiTextureSetInit(&context->textures, &GL_TEXTURE_OPS, context, &context->frameNumber, &context->frameTextureBytes);
}

GlTexture* IGles3::IGlTextureCreate(GlContext* context, uint32_t textureId) {
    DdiTextureSet* set = &context->textures;
    ASSERT_TEXT(!DdiTextureFind(set, textureId), "!context->texArray[textureId]");
    GlTexture* t = new GlTexture{};
    t->m_context = context;
    DdiTextureInit(t, g_query, textureId, context->frameNumber);
    bool renderTarget = (t->m_flags & DDI_TEXTURE_RENDER_TARGET) != 0;
    // No 16-bit render targets here; there is no DXT1 rule (no DXT format is taken).
    DdiFormatRules rules = {renderTarget ? set->texSupportedRenderTargets : set->texSupported, renderTarget, false};
    DdiTextureChooseFormat(g_query, textureId, rules, &t->m_format, &t->m_bitsPerPixel);
    // The front end's candidate lists end in ABGR 8888, which is always taken.
    ASSERT_TEXT(t->m_format != GR_FORMATS, "m_format != GR_FORMATS");
    const GlFormat& format = GL_FORMAT_TABLE[t->m_format];
    if (NeedsCopyFromStart(t)) t->m_buffer = AllocateCopy(t, format);
    Upload(t, format);
    if (t->m_texture && !renderTarget && (t->m_flags & DDI_TEXTURE_TRANSFER_DEVICE))
        g_query.DdiTextureDiscardBits(textureId);
    t->m_size = DdiTextureSizeRule(t);
    DdiTextureAdd(set, g_query, context->deviceIndex, t);
    return t;
}

void IGles3::IGlTextureDestroy(GlTexture* texture) {
    GlContext* context = texture->m_context;
    // A depth texture a target command named may be the remembered depth attachment.
    if (texture->m_texture && context->depthAttachment == texture->m_texture)
        context->depthAttachment = context->depthWidth = context->depthHeight = 0;
    if (texture->m_texture) glDeleteTextures(1, &texture->m_texture);
    MemFree(texture->m_buffer);
    if (texture->m_depthTarget) ReleaseDepth(texture->m_context, texture->m_depthTarget);
    delete texture;
}

void IGles3::IGlTextureRecreateMissing(GlContext* context) {
    DdiTextureSet* set = &context->textures;
    set->texSupported = set->texSupportedRenderTargets = 0;
    for (uint32_t f = 0; f < GR_FORMATS; ++f) {
        if (GL_FORMAT_TABLE[f].internalFormat == NONE) continue;
        set->texSupported |= 1u << f;
        if (GL_FORMAT_TABLE[f].flags & FORMAT_RENDER_TARGET) set->texSupportedRenderTargets |= 1u << f;
    }
    DdiTextureRecreateMissing(set);
}

void IGles3::IGlTextureReleaseAll(GlContext* context, uint32_t destroyAll) {
    if (destroyAll) DdiTextureDestroyAll(&context->textures);
}

void IGles3::IGlTextureRelease(GlContext* context, uint32_t textureId) {
    ASSERT_TEXT(textureId != IGlDeviceGetRenderTarget(context), "textureId != IGlDeviceGetRenderTarget(context)");
    DdiTextureRelease(&context->textures, textureId);
}

void IGles3::IGlTextureTouch(GlContext* context, uint32_t wordCount, const uint32_t* words) {
    DdiTextureTouch(&context->textures, wordCount, words);
}

void IGles3::IGlTextureSetSamplers(GlContext* context, uint32_t count, const uint32_t* ids, float distance) {
    DdiTextureSetSamplers(&context->textures, count, ids, distance);
}

void IGles3::IGlTextureUnbindAll(GlContext* context) { DdiTextureUnbindAll(&context->textures); }

void IGles3::IGlTextureBindUnit(GlContext* context, uint32_t unit, uint32_t type, GLuint name) {
    GLenum target = TargetOf(type);
    if (context->activeTextureUnit != unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        context->activeTextureUnit = unit;
    }
    glBindTexture(target, name);
}

void IGles3::IGlTextureSetLodBias(GlContext* context, uint32_t levels) {
    DdiTextureSet* set = &context->textures;
    if (levels == set->texLodBias) return;
    set->texLodBias = levels;
    set->texReducedCount = 0;
    if (context->lost) return;
    // GL keeps every level; the bias only shapes the sizes the frame accounting adds up.
    for (DdiTexture* t = set->texListHead; t; t = t->m_next) {
        t->m_lod = DdiTextureBiasLod(levels, t->m_flags, t->m_levelCount);
        t->m_size = DdiTextureSizeRule(t);
    }
}

bool IGles3::IGlTextureGetSize(GlContext* context, uint32_t textureId, uint32_t* width, uint32_t* height) {
    const DdiTexture* t = DdiTextureFind(&context->textures, textureId);
    *width = t ? t->m_width : 0;
    *height = t ? t->m_height : 0;
    return t != nullptr;
}

uint32_t IGles3::IGlTextureGetSurface(GlContext* context, uint32_t textureId, bool readBack, bool renderTargetOnly,
                                      uint32_t* format, uint32_t* width, uint32_t* height, GLuint* texture,
                                      GLuint* depth) {
    GlTexture* t = static_cast<GlTexture*>(DdiTextureLookup(&context->textures, textureId));
    *format = t->m_format;
    *width = t->m_width;
    *height = t->m_height;
    bool renderTarget = (t->m_flags & DDI_TEXTURE_RENDER_TARGET) != 0;
    if (renderTargetOnly && !renderTarget) return DDI_RESULT_UNSUPPORTED;
    if (!t->m_texture) return DDI_RESULT_OUT_OF_MEMORY;
    if (readBack && renderTarget) return DDI_RESULT_UNSUPPORTED;  // GL reads no render target back
    *texture = t->m_texture;
    if (depth) {
        if (!t->m_depthTarget) t->m_depthTarget = AcquireDepth(context, t->m_width, t->m_height);
        *depth = t->m_depthTarget->texture;
    }
    return DDI_RESULT_OK;
}

uint32_t IGles3::IGlTextureOp(GlContext* context, const DdiCmdTextureOp& cmd) {
    GlTexture* t = static_cast<GlTexture*>(DdiTextureFind(&context->textures, cmd.textureId));
    if (t && t->m_texture) IGlTextureUpdateRect(t, cmd.left, cmd.top, cmd.right, cmd.bottom);
    return DDI_RESULT_OK;
}

void IGles3::IGlTextureUpdateRect(GlTexture* t, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom) {
    ASSERT_TEXT(IsUpdatable(t), "IsUpdatable(t)");
    const GlFormat& format = GL_FORMAT_TABLE[t->m_format];
    ASSERT_TEXT(!(format.flags & FORMAT_COMPRESSED), "!(format.flags & FORMAT_COMPRESSED)");
    right = std::min(right, t->m_width);
    bottom = std::min(bottom, t->m_height);
    if (left >= right || top >= bottom) return;
    uint32_t levels = std::max(t->m_levelCount, 1u);
    if (levels == 1) {
        UpdateSingleLevel(t, format, left, top, right, bottom);
        return;
    }
    if (!t->m_buffer) {
        t->m_buffer = AllocateCopy(t, format);
        ReadBackCopy(t, format);
    }
    uint8_t* starts[32];
    uint32_t pitches[32];
    ASSERT(levels <= 32);
    uint8_t* at = t->m_buffer;
    for (uint32_t level = 0; level < levels; ++level) {
        LevelShape shape = ShapeOf(format, t->m_bitsPerPixel, t->m_width, t->m_height, level);
        starts[level] = at;
        pitches[level] = shape.pitch;
        at += shape.bytes;
    }
    g_query.DdiTexture2dBltRect(t->m_textureId, starts, t->m_format, {left, top}, {t->m_width, t->m_height}, pitches,
                                {left, top, right, bottom}, levels);
    CKeepBinding keep(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, t->m_texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (uint32_t level = 0; level < levels; ++level) {
        uint32_t levelWidth = std::max(t->m_width >> level, 1u), levelHeight = std::max(t->m_height >> level, 1u);
        // The level's texels the rectangle touches, partly covered ones included: the
        // front end rebuilds those too, and rounding the size down would leave them stale.
        uint32_t x0 = std::min(left >> level, levelWidth - 1), y0 = std::min(top >> level, levelHeight - 1);
        uint32_t x1 = std::min((right + (1u << level) - 1) >> level, levelWidth);
        uint32_t y1 = std::min((bottom + (1u << level) - 1) >> level, levelHeight);
        x1 = std::max(x1, x0 + 1);
        y1 = std::max(y1, y0 + 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, (GLint)levelWidth);
        const uint8_t* from = starts[level] + (size_t)pitches[level] * y0 + (size_t)t->m_bitsPerPixel * x0 / 8;
        glTexSubImage2D(GL_TEXTURE_2D, (GLint)level, (GLint)x0, (GLint)y0, (GLsizei)(x1 - x0), (GLsizei)(y1 - y0),
                        format.format, format.type, from);
    }
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}
