// Material shader chunks from outside into both back ends' state caches: the bytes are the
// chunk a material file carries; each back end makes its binary shader of it (validation,
// technique, pass records) and applies every pass, forwards and back, then a pass of empty
// blocks, so each state a pass set is dropped again. Direct3D 9 runs on the stand-in's
// recording device with its real shader cache; OpenGL ES 3 maps the states in Mesa (EGL's
// surfaceless platform) over a fake shader cache, since compiling is not what is fuzzed here.
#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "Base/Rtl/Byte.h"
#include "Dx9/Dx9RecordingDevice.h"
#include "Engine/Gr/Ddi/DdiShaderChunk.h"
#include "Engine/Gr/Ddi/DdiTexture.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Gles3/GlInternal.h"
#include "Engine/Gr/Gles3/GlShaderBinary.h"
#include "Engine/Gr/Gles3/GlShaderState.h"
#include "support/MesaDriver.h"
#include "support/fakes/FakeGlShaderCache.h"

// The GL back end's entry is not linked here: its query table is this file's.
DdiQueryTable IGles3::g_query;

namespace {

constexpr uint32_t SHADER_ID = 1;

// What the front end answers: the chunk, when it lies whole in the input (the front end
// hands over only chunks inside their material file), and the filtering metric.
std::vector<uint8_t> s_chunk;
uint32_t s_filtering = 0;

const uint8_t* GetBinary(uint32_t, uint32_t, uint32_t* traits, uint32_t* rtMask, uint32_t* transformCount,
                         const int32_t** transforms) {
    *traits = 0;
    *rtMask = 0;
    *transformCount = 0;
    *transforms = nullptr;
    if (s_chunk.size() < 8 || 8 + (uint64_t)ByteLoadLe32(s_chunk.data() + 4) > s_chunk.size()) return nullptr;
    return s_chunk.data();
}
uint32_t IsBinary(uint32_t) { return 1; }
uint32_t GetMetric(uint32_t, uint32_t metric, uint32_t* value) {
    if (metric != 12) return 0;
    *value = s_filtering;
    return 1;
}
void SetPending(uint32_t, uint32_t, uint32_t) {}
// Material constants named by programs get indices as the front end gives them, from a small
// range here so that new names never pile up over a run.
uint32_t MatConstRegister(const char* name, uint32_t) {
    uint32_t hash = 0;
    for (const char* c = name; *c; ++c) hash = hash * 31 + (uint8_t)*c;
    return hash % 64;
}
// A chunk without a usable technique falls back to a stage shader: its planner has no pass.
uint32_t GetPass(uint32_t, uint32_t, uint32_t*, GrStageDef*, uint32_t*, uint32_t*, uint32_t*) { return 0; }

DdiQueryTable Query() {
    DdiQueryTable q{};
    q.DdiShaderIsBinary = IsBinary;
    q.DdiShaderGetBinary = GetBinary;
    q.DdiDeviceGetMetric = GetMetric;
    q.DdiIdSetPending = SetPending;
    q.DdiShaderGetPass = GetPass;
    q.DdiMatConstRegister = MatConstRegister;
    return q;
}

const uint32_t EMPTY_RENDER[2] = {0, 0};
const uint32_t EMPTY_SAMPLER[1] = {0};

// A Direct3D 9 device made directly on the recording machine, its states reset; it lives
// as long as the process.
IDx9::DxContext* Dx9Context() {
    static Dx9ResourceTestRig::Rig s_rig;
    static IDx9::DxContext* s_context = [] {
        auto* context = new IDx9::DxContext{};
        if (!Dx9ResourceTestRig::RigTryOpen(&s_rig, context)) abort();
        context->adapter.textureStages = 8;
        context->adapter.caps = IDx9::DX_CAP_ANISO_4 | IDx9::DX_CAP_ANISO_8;
        context->adapter.psVersion = 0xFFFF0300;
        context->adapter.vsVersion = 0xFFFE0300;
        context->paletteSize = 67;
        context->fogOn = 1;
        IDx9::IDxShaderResetStates(context);
        return context;
    }();
    return s_context;
}

// A GL ES 3 context on EGL's surfaceless platform, its states reset.
IGles3::GlContext* GlContext() {
    static IGles3::GlContext* s_context = [] {
        EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) abort();
        eglBindAPI(EGL_OPENGL_ES_API);
        const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                        EGL_NONE};
        EGLConfig config;
        EGLint count = 0;
        if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || !count) abort();
        const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
        EGLContext egl = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
        if (egl == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl)) abort();
        MesaKeepTheDriverLoaded();
        auto* context = new IGles3::GlContext{};
        context->maxAnisotropy = 4.0f;
        context->caps = 0x8;
        context->fogOn = 1;
        IGles3::IGlShaderResetStates(context);
        return context;
    }();
    return s_context;
}

// Every pass forwards, then backwards, then empty blocks: what one pass set, the next drops.
template <typename Apply, typename Clear>
void Walk(uint32_t passes, Apply apply, Clear clear) {
    for (uint32_t p = 0; p < passes; ++p) apply(p);
    for (uint32_t p = passes; p-- > 0;) apply(p);
    clear();
}

void Dx9Passes() {
    IDx9::DxContext* context = Dx9Context();
    IDx9::g_query = Query();
    IDx9::IDxShaderGet(context, SHADER_ID);
    uint32_t passes = 0;
    for (IDx9::DxShaderPassInfo info; passes < 16; ++passes) {
        bool last = false;
        if (!IDx9::IDxShaderSelectPass(context, SHADER_ID, passes, &info, &last)) break;
        if (last) {
            ++passes;
            break;
        }
    }
    Walk(passes,
         [&](uint32_t p) {
             IDx9::DxShaderPassInfo info;
             bool last;
             IDx9::IDxShaderSelectPass(context, SHADER_ID, p, &info, &last);
         },
         [&] {
             IDx9::IDxShaderApplyRenderStates(context, 2, EMPTY_RENDER);
             for (uint32_t s = 0; s < SHADER_MAX_STAGES; ++s) {
                 IDx9::IDxShaderApplySamplerStates(context, s, 1, EMPTY_SAMPLER);
                 IDx9::IDxShaderApplyStageStates(context, s, 1, EMPTY_SAMPLER);
             }
         });
    IDx9::IDxShaderRelease(context, SHADER_ID);
}

void GlPasses() {
    IGles3::GlContext* context = GlContext();
    IGles3::g_query = Query();
    FakeGlShaderCacheReset();
    IGles3::CGlShaderBinary* shader = IGles3::IGlShaderBinaryCreate(context, SHADER_ID);
    uint32_t passes = 0;
    for (IGles3::GlShaderPassInfo info; passes < 16 && IGles3::IGlShaderBinaryApplyPass(shader, passes, &info);)
        ++passes;
    Walk(passes,
         [&](uint32_t p) {
             IGles3::GlShaderPassInfo info;
             IGles3::IGlShaderBinaryApplyPass(shader, p, &info);
         },
         [&] {
             IGles3::IGlShaderApplyRenderStates(context, 2, EMPTY_RENDER);
             for (uint32_t s = 0; s < IGles3::GL_SAMPLER_CACHE; ++s)
                 IGles3::IGlShaderApplySamplerStates(context, s, 1, EMPTY_SAMPLER);
         });
    IGles3::IGlShaderBinaryDestroy(shader);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    s_chunk.assign(data, data + size);
    // Every quality that picks another technique, with anisotropic filtering forced and not.
    for (uint32_t quality : {3u, 1u}) {
        for (uint32_t filtering : {0u, 1u}) {
            s_filtering = filtering;
            Dx9Context()->shaderQuality = quality;
            GlContext()->shaderQuality = quality;
            Dx9Passes();
            GlPasses();
        }
    }
    return 0;
}
