// The blur and antialias passes at 640 x 480 on Mesa's software renderer (EGL's surfaceless
// platform), through the device front end, against straightforward GLSL programs for the
// same jobs drawn with bare GL on the device's own context: a plain one-pass 3 x 3 blur
// (the peer of the two four-tap blur passes) and a plain edge blend that mixes a pixel with
// its four neighbours where their luminance differs enough (the peer of the antialias).
// Each iteration ends with glFinish, so the renderer's work is inside the measure. Every side
// draws once before it is measured, as the peers always did: the first antialias pass
// compiles its programs, which used to fall inside our measure.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Services/PostProc/PostProc.h"

namespace {

constexpr uint32_t W = 640, H = 480;

HGrDevice NewDevice(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
    if (!device) {
        state.SkipWithError("no OpenGL ES 3 device");
        return nullptr;
    }
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, W);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, H);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_DETAIL, 3);
    GrDeviceValidate(device);
    return device;
}

// A scene with edges in it, in surface 6 (and surface 7 for the antialias).
void PrepareScene(HGrDevice device) {
    PostProcAllocate(0xF0);
    PostProcEnsureTargets();
    GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
    glEnable(GL_SCISSOR_TEST);
    for (uint32_t i = 0; i < 40; ++i) {
        glScissor((GLint)(i * 16), (GLint)(i * 11), 100, 60);
        glClearColor((float)(i % 3) / 2, (float)(i % 5) / 4, (float)(i % 7) / 6, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    PostProcCopy(POST_SURFACE_BACK_BUFFER, POST_SURFACE_SCENE);
    PostProcCopy(POST_SURFACE_BACK_BUFFER, POST_SURFACE_FULL);
}

void BM_PostProcBlur(benchmark::State& state) {
    HGrDevice device = NewDevice(state);
    if (!device) return;
    PrepareScene(device);
    PostProcBlurHorizontal(POST_SURFACE_SCENE, POST_SURFACE_FULL, 1.0f);
    PostProcBlurVertical(POST_SURFACE_FULL, POST_SURFACE_SCENE, 1.0f);
    glFinish();
    for (auto _ : state) {
        PostProcBlurHorizontal(POST_SURFACE_SCENE, POST_SURFACE_FULL, 1.0f);
        PostProcBlurVertical(POST_SURFACE_FULL, POST_SURFACE_SCENE, 1.0f);
        glFinish();
    }
    PostProcFinish();
    PostProcFreeSurfaces();
    HandleClose(HandleOf(device));
}
BENCHMARK(BM_PostProcBlur)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PostProcAntialias(benchmark::State& state) {
    HGrDevice device = NewDevice(state);
    if (!device) return;
    PrepareScene(device);
    PostProcAntialias(POST_SURFACE_FULL, POST_SURFACE_SCENE);
    glFinish();
    for (auto _ : state) {
        PostProcAntialias(POST_SURFACE_FULL, POST_SURFACE_SCENE);
        glFinish();
    }
    PostProcFinish();
    PostProcFreeSurfaces();
    HandleClose(HandleOf(device));
}
BENCHMARK(BM_PostProcAntialias)->Unit(benchmark::kMillisecond)->UseRealTime();

// --- The peers: bare GL ------------------------------------------------------------------

const char* const PEER_VERTEX = R"(#version 300 es
out vec2 uv;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) << 2), float((gl_VertexID & 2) << 1)) - 1.0;
    uv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const PEER_BLUR = R"(#version 300 es
precision highp float;
uniform sampler2D src;
uniform vec2 texel;
in vec2 uv;
out vec4 color;
void main() {
    vec4 sum = vec4(0.0);
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            sum += texture(src, uv + vec2(float(x), float(y)) * texel);
    color = sum / 9.0;
}
)";

const char* const PEER_EDGE_BLEND = R"(#version 300 es
precision highp float;
uniform sampler2D src;
uniform vec2 texel;
in vec2 uv;
out vec4 color;
void main() {
    vec4 m = texture(src, uv);
    vec4 n = texture(src, uv + vec2(0.0, -texel.y));
    vec4 s = texture(src, uv + vec2(0.0, texel.y));
    vec4 w = texture(src, uv + vec2(-texel.x, 0.0));
    vec4 e = texture(src, uv + vec2(texel.x, 0.0));
    float hi = max(max(max(n.g, s.g), max(w.g, e.g)), m.g);
    float lo = min(min(min(n.g, s.g), min(w.g, e.g)), m.g);
    color = hi - lo > max(0.0833, hi * 0.166) ? (m * 4.0 + n + s + w + e) / 8.0 : m;
}
)";

GLuint Compile(GLenum kind, const char* text) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// A program of the peer's fragment text, a source texture with the scene's kind of content
// and a target texture behind its own framebuffer.
struct Peer {
    GLuint program = 0, source = 0, target = 0, framebuffer = 0, vertexArray = 0;
    bool ok = false;

    explicit Peer(const char* fragment) {
        GLuint vs = Compile(GL_VERTEX_SHADER, PEER_VERTEX), fs = Compile(GL_FRAGMENT_SHADER, fragment);
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glLinkProgram(program);
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint linked = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        ok = linked != 0;
        GLuint textures[2];
        glGenTextures(2, textures);
        source = textures[0];
        target = textures[1];
        for (GLuint t : textures) {
            glBindTexture(GL_TEXTURE_2D, t);
            glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, (GLsizei)W, (GLsizei)H);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        }
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, source, 0);
        glEnable(GL_SCISSOR_TEST);
        for (uint32_t i = 0; i < 40; ++i) {
            glScissor((GLint)(i * 16), (GLint)(i * 11), 100, 60);
            glClearColor((float)(i % 3) / 2, (float)(i % 5) / 4, (float)(i % 7) / 6, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
        glGenVertexArrays(1, &vertexArray);
        ok = ok && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    ~Peer() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        const GLuint textures[2] = {source, target};
        glDeleteTextures(2, textures);
        glDeleteVertexArrays(1, &vertexArray);
        glDeleteProgram(program);
    }

    void Draw() const {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glViewport(0, 0, (GLsizei)W, (GLsizei)H);
        // Whatever the device left set that would keep the triangle from the pixels.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, source);
        glBindSampler(0, 0);
        glUniform1i(glGetUniformLocation(program, "src"), 0);
        glUniform2f(glGetUniformLocation(program, "texel"), 1.0f / W, 1.0f / H);
        glBindVertexArray(vertexArray);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
};

void RunPeer(benchmark::State& state, const char* fragment) {
    HGrDevice device = NewDevice(state);
    if (!device) return;
    {
        Peer peer(fragment);
        // The peer must draw: a target pixel inside a coloured rectangle stays not black.
        peer.Draw();
        uint8_t pixel[4] = {};
        glReadPixels(30, 20, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        if (!peer.ok)
            state.SkipWithError("the peer program does not link");
        else if ((pixel[0] | pixel[1] | pixel[2]) == 0)
            state.SkipWithError("the peer program does not draw");
        for (auto _ : state) {
            peer.Draw();
            glFinish();
        }
    }
    HandleClose(HandleOf(device));
}

void BM_PlainGlBlur3x3(benchmark::State& state) { RunPeer(state, PEER_BLUR); }
BENCHMARK(BM_PlainGlBlur3x3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainGlEdgeBlend(benchmark::State& state) { RunPeer(state, PEER_EDGE_BLEND); }
BENCHMARK(BM_PlainGlEdgeBlend)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
