// Compiling GLSL text and linking programs. The back end's calling thread only, with the
// device's GL context current.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>

namespace IGles3 {

// A compiled shader of the type (GL_VERTEX_SHADER, GL_FRAGMENT_SHADER) from length bytes of
// text, or 0 when it does not compile (the object is deleted).
GLuint IGlShaderCompile(GLenum type, uint32_t length, const char* text);

// A linked program of the two shaders, or 0 when it does not link (the program is deleted;
// the shaders stay with the caller).
GLuint IGlProgramLink(GLuint vertexShader, GLuint fragmentShader);

}  // namespace IGles3
