// Shader token streams to GLSL ES: the translator against MojoShader's GLSL ES profile on
// the same tokens (text only, both sides), and apart from that the time Mesa takes to
// compile the translator's text, which is what a first draw pays on top.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <benchmark/benchmark.h>
#include <mojoshader/mojoshader.h>

#include <string>
#include <vector>

#include "Engine/Gr/Gles3/GlProgram.h"
#include "Engine/Gr/Gles3/GlTranslate.h"
#include "GlShaderFixtures.h"

namespace {

using GlShaderFixtures::FIXTURES;

// MojoShader needs a constant table for relative addressing, which the fixtures do not carry:
// programs it refuses are measured on neither side, so both translate the same set.
std::vector<const GlShaderFixtures::Fixture*> CommonSet() {
    std::vector<const GlShaderFixtures::Fixture*> set;
    for (const auto& f : FIXTURES) {
        const MOJOSHADER_parseData* d = MOJOSHADER_parse(MOJOSHADER_PROFILE_GLSLES, "main",
            reinterpret_cast<const unsigned char*>(f.tokens), f.count * 4, nullptr, 0, nullptr, 0, nullptr, nullptr,
            nullptr);
        if (d->error_count == 0)
            set.push_back(&f);
        MOJOSHADER_freeParseData(d);
    }
    return set;
}

// The constants the fixtures read, bound by name as the cache binds them.
const char* const s_names[] = {"grWorldViewProj", "grLightDirection", "grMaterialDiffuse"};
const uint32_t s_regs[] = {0x00040000, 0x00010004, 0x00010005};

IGles3::GlTranslateParams Params() {
    IGles3::GlTranslateParams p;
    p.bindingCount = 3;
    p.bindingNames = s_names;
    p.bindingRegisters = s_regs;
    p.vertexFormat = 0x10D;
    return p;
}

void BM_TranslateSet(benchmark::State& state) {
    const auto set = CommonSet();
    const IGles3::GlTranslateParams params = Params();
    std::string text;
    for (auto _ : state)
        for (const auto* f : set) {
            IGles3::IGlShaderTranslateText(f->tokens, f->count, params, &text);
            benchmark::DoNotOptimize(text.data());
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * set.size()));
    state.SetLabel(std::to_string(set.size()) + " programs");
}
BENCHMARK(BM_TranslateSet);

void BM_MojoShaderGlslEsSet(benchmark::State& state) {
    const auto set = CommonSet();
    for (auto _ : state)
        for (const auto* f : set) {
            const MOJOSHADER_parseData* d = MOJOSHADER_parse(MOJOSHADER_PROFILE_GLSLES, "main",
                reinterpret_cast<const unsigned char*>(f->tokens), f->count * 4, nullptr, 0, nullptr, 0, nullptr,
                nullptr, nullptr);
            benchmark::DoNotOptimize(d->output);
            MOJOSHADER_freeParseData(d);
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * set.size()));
    state.SetLabel(std::to_string(set.size()) + " programs");
}
BENCHMARK(BM_MojoShaderGlslEsSet);

// Mesa's compile of the translator's text, for scale (llvmpipe, headless).
void BM_MesaCompileSet(benchmark::State& state) {
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        state.SkipWithError("no EGL display");
        return;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    eglChooseConfig(display, configAttribs, &config, 1, &count);
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    EGLContext context = count ? eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs) : EGL_NO_CONTEXT;
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        state.SkipWithError("no GL ES 3 context");
        eglTerminate(display);
        return;
    }
    const auto set = CommonSet();
    const IGles3::GlTranslateParams params = Params();
    std::vector<std::pair<GLenum, std::string>> texts;
    for (const auto* f : set) {
        std::string text;
        IGles3::IGlShaderTranslateText(f->tokens, f->count, params, &text);
        texts.emplace_back(f->tokens[0] >= 0xFFFF0000u ? GL_FRAGMENT_SHADER : GL_VERTEX_SHADER, text);
    }
    for (auto _ : state)
        for (const auto& [type, text] : texts) {
            const GLuint shader = IGles3::IGlShaderCompile(type, static_cast<uint32_t>(text.size()), text.c_str());
            benchmark::DoNotOptimize(shader);
            glDeleteShader(shader);
        }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * texts.size()));
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglTerminate(display);
}
BENCHMARK(BM_MesaCompileSet)->Unit(benchmark::kMicrosecond);

}  // namespace
