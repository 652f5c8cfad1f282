#include "Base/Rtl/Log.h"
#include "Engine/Gr/Gles3/GlCopy.h"
#include "Engine/Gr/Gles3/GlTexture.h"

// Command 3 on GL: the pixels of the current target (the window surface or a colour
// texture) copied into a texture of the same size. Rows land as GL reads them, bottom row
// first, which is the order a pass rendered into a texture leaves its rows in: a copy and a
// render target read alike through the materials' render-target flip.

using namespace IGles3;

uint32_t IGles3::IGlCopyToTexture(GlContext* context, const DdiCmdTextureId& cmd) {
    if (context->devSurface == EGL_NO_SURFACE) return DDI_RESULT_NO_DEVICE;
    // A texture is never its own source: GL leaves such a copy undefined.
    if (cmd.textureId == context->devRenderTarget) {
        LogMsgA(LOG_ERROR, "Texture %u cannot be copied into itself", cmd.textureId);
        return DDI_RESULT_UNSUPPORTED;
    }
    uint32_t format, width, height;
    GLuint texture = 0;
    uint32_t result = IGlTextureGetSurface(context, cmd.textureId, false, false, &format, &width, &height, &texture,
                                           nullptr);
    if (result != DDI_RESULT_OK) return result;
    uint32_t sourceWidth = (uint32_t)context->surfaceWidth, sourceHeight = (uint32_t)context->surfaceHeight;
    if (context->devRenderTarget != DDI_INVALID_ID)
        IGlTextureGetSize(context, context->devRenderTarget, &sourceWidth, &sourceHeight);
    if (sourceWidth != width || sourceHeight != height) {
        LogMsgA(LOG_ERROR, "Copy of %ux%u into texture %u of %ux%u", sourceWidth, sourceHeight, cmd.textureId, width,
                height);
        return DDI_RESULT_UNSUPPORTED;
    }
    // The draw code keeps what each unit holds; leave the unit as it was.
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, (GLsizei)width, (GLsizei)height);
    glBindTexture(GL_TEXTURE_2D, (GLuint)previous);
    // A source without the texture's channels (no alpha in the window's configuration) is
    // refused by GL; the caller learns the copy did not happen.
    if (GLenum error = glGetError(); error != GL_NO_ERROR) {
        LogMsgA(LOG_ERROR, "Failed to copy to texture %u: GL error 0x%04x", cmd.textureId, (uint32_t)error);
        return DDI_RESULT_UNSUPPORTED;
    }
    return DDI_RESULT_OK;
}
