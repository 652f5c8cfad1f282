/*
 * Turns GLSL text into shader objects and pairs of those into linked programs. A step that fails
 * deletes the object it made and returns 0, so the caller owns just the nonzero names it gets
 * back.
 */
#include "Engine/Gr/Gles3/GlProgram.h"

namespace IGles3 {

GLuint IGlShaderCompile(GLenum type, uint32_t length, const char* text) {
    GLuint shader = glCreateShader(type);
    if (!shader)
        return 0;
    const GLint len = static_cast<GLint>(length);
    // The explicit length means the text needs no terminating zero.
    glShaderSource(shader, 1, &text, &len);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint IGlProgramLink(GLuint vertexShader, GLuint fragmentShader) {
    GLuint program = glCreateProgram();
    if (!program)
        return 0;
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace IGles3
