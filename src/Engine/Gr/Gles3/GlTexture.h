// The OpenGL ES 3 back end's texture objects: one per texture id a device has needed, made
// on first use in immutable storage of one of the five formats GL takes here (R 32F, depth,
// ABGR 8888, BGR 888, UV 88), uploaded level by level through the front end's blitters
// (which convert, and decode DXT, on the way). A rectangle update of a single-level texture
// converts only the rectangle; one with a mip chain works on a CPU copy of every level,
// kept from its first rectangle update on. Render targets share one depth texture per size
// unless the target command names a depth texture of its own.
// The back end's calling thread only, with the device's GL context current.
#pragma once

#include <cstdint>

#include "Engine/Gr/Ddi/DdiTexture.h"
#include "Engine/Gr/Gles3/GlInternal.h"

namespace IGles3 {

// One per render-target size; every render target that asked for depth holds a reference.
struct GlDepthTarget {
    uint32_t width, height;
    uint32_t refs;
    GLuint texture;
};

struct GlTexture : DdiTexture {
    GlContext* m_context;
    GLuint m_texture;              // 0: none (creation failed)
    uint8_t* m_buffer;             // every level back to back, for updated 2-D textures with levels
    GlDepthTarget* m_depthTarget;  // the shared depth texture once asked for
};

// The fixed table from engine format to GL: internal format (GL_INVALID_ENUM: not taken),
// pixel format and type, bits per pixel and the flags below.
struct GlFormat {
    GLenum internalFormat;
    GLenum format;
    GLenum type;
    uint32_t bits;
    uint32_t flags;
};
constexpr uint32_t FORMAT_COMPRESSED = 0x2;
constexpr uint32_t FORMAT_RENDER_TARGET = 0x4;
const GlFormat& IGlTextureFormat(uint32_t format);  // format below GR_FORMATS

// --- Life ---
// Joins the context's texture set to this back end; once, before any other call.
void IGlTextureInit(GlContext* context);
// Makes the object of an id whose slot is empty; a texture GL refuses leaves it without one.
GlTexture* IGlTextureCreate(GlContext* context, uint32_t textureId);
void IGlTextureDestroy(GlTexture* texture);
// At device creation and each new surface: the supported formats, then every object
// without a GL texture made again.
void IGlTextureRecreateMissing(GlContext* context);
// With destroyAll every object goes and the array is freed; without it nothing happens
// (GL objects survive a new surface).
void IGlTextureReleaseAll(GlContext* context, uint32_t destroyAll);
void IGlTextureRelease(GlContext* context, uint32_t textureId);  // command 28, type 10

// --- Frame ---
void IGlTextureTouch(GlContext* context, uint32_t wordCount, const uint32_t* words);  // command 33
// The draw's stage textures on units 0 up (count at most SHADER_MAX_STAGES), counted as used
// at `distance`; units above count are emptied.
void IGlTextureSetSamplers(GlContext* context, uint32_t count, const uint32_t* ids, float distance);
void IGlTextureUnbindAll(GlContext* context);  // end of a draw batch
// Selects `unit` when it is not the active one and binds `name` to the target of `type`.
void IGlTextureBindUnit(GlContext* context, uint32_t unit, uint32_t type, GLuint name);
// Device metric 13: top levels to leave out of the reported sizes (GL keeps every level).
void IGlTextureSetLodBias(GlContext* context, uint32_t levels);

// --- Queries and commands ---
// Size of the id's object; false with 0 x 0 when there is none.
bool IGlTextureGetSize(GlContext* context, uint32_t textureId, uint32_t* width, uint32_t* height);
// A texture as a target or copy source, made when missing: its format and size always;
// DDI_RESULT_UNSUPPORTED for a non-target when renderTargetOnly, or for read-back of a
// target; DDI_RESULT_OUT_OF_MEMORY without a GL texture; else OK with its name in
// *texture and, when depth is not null, the shared depth texture's name in *depth.
uint32_t IGlTextureGetSurface(GlContext* context, uint32_t textureId, bool readBack, bool renderTargetOnly,
                              uint32_t* format, uint32_t* width, uint32_t* height, GLuint* texture, GLuint* depth);
// Command 34: a rectangle of an updatable texture sent again from the front end's data.
uint32_t IGlTextureOp(GlContext* context, const DdiCmdTextureOp& cmd);
void IGlTextureUpdateRect(GlTexture* texture, uint32_t left, uint32_t top, uint32_t right, uint32_t bottom);

}  // namespace IGles3
