// Draw batches of the OpenGL ES 3 back end: command 21 walked with the shared draw list and
// rules (DdiBatch.h), each run of draws with one shader drawn pass by pass, every draw's
// states, textures, program, uniforms and geometry bound before one glDrawElements or
// glDrawArrays. The draw state caches what GL was last told, so equal states, uniforms and
// bindings are not sent again. The back end's calling thread only, with the GL context current.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>

#include "Engine/Gr/Ddi/DdiBatch.h"
#include "Engine/Gr/Ddi/DdiShaderGenConst.h"

namespace IGles3 {

struct GlContext;
struct GlProgramRecord;
struct GlShaderObject;

// What the last vertex-shader binding was made of. The shader, its pass, the draw's flags,
// format and light counts, the fog settings, the palette and the pass's fragment shader
// decide the vertex shader and program; a draw whose inputs equal the last one's binds the
// same program and map, so the lookups are skipped. Cleared at the start of every batch:
// shader objects and the shader cache change only between batches.
struct GlVertexBinding {
    const GlShaderObject* shader;
    uint32_t pass;
    uint32_t drawFlags;  // the bits the binding reads
    uint32_t vertexFormat;
    uint32_t dirCount, omniCount;
    uint32_t fogOn, hazeOn, paletteSize;
    GLuint fragmentShader;
    GlProgramRecord* program;  // null: nothing to compare with
};

// The context's draw state (`drawSelected`), reset at device creation and surface re-creation.
struct GlDrawState {
    float cameraPosition[4];
    const uint8_t* materialRecord;  // the set-material record whose textures are bound
    uint32_t colorMask;             // last glColorMask bits (red 1, green 2, blue 4, alpha 8)
    uint32_t textureFactor;         // last texture factor given to the state mapping
    float depthOffset;              // last polygon offset
    GLenum depthFunction;
    uint8_t depthWrite;
    uint8_t depthTest;
    uint32_t frustumId;  // of the cached matrices
    const DdiDrawRecord* item;
    DdiLightLists lights;  // the sum stays from the last lit draw
    uint32_t drawFlags;    // last draw flags seen for fog
    float projection[16], view[16], viewProj[16];
    uint32_t pass;
    GlProgramRecord* program;     // made current with glUseProgram
    const uint8_t* shaderRecord;  // the set-shader record of the current run
    uint32_t stageCount;
    uint32_t texCoordCount;
    GLuint vertexShader;
    uint32_t constantMap[DDI_CONST_KIND_COUNT];  // count << 16 | location, or -1
    GlVertexBinding lastBinding;
};

// Command 21: 0, or DDI_RESULT_DEVICE_RESET when the device asks for a reset.
uint32_t IGlDrawBatch(GlContext* context, const uint8_t* batch, uint32_t batchBytes);
// The default draw state, and GL's depth, offset and colour-write states to match it.
void IGlDrawResetState(GlContext* context);

// Uniforms of the current program: a vertex kind through its bitwise cache (a range that
// does not fit below GL_UNIFORM_CACHE is sent uncached), a pixel constant through its float
// cache. `entry` is a constant-map entry.
void IGlSetVsConst(GlContext* context, uint32_t location, const float* value);
void IGlSetVsConstRange(GlContext* context, uint32_t entry, const float* values);
void IGlSetPsConst(GlContext* context, uint32_t location, const float* value);

// The depth-range matrix: z' = 2z - w maps the device's depth range [0, w] onto GL's [-w, w].
void IGlMatrixDepthRange(float* projection);

}  // namespace IGles3
