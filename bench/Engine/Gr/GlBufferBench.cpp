// The buffer side of a draw on the OpenGL ES 3 back end: a static scene of N geosets whose
// ranges are cached, each draw prepared and bound as the draw code does, against the floor,
// a bare loop binding N vertex array objects. No draw calls: the rasteriser is not measured.
// Mesa's software renderer under EGL's surfaceless platform.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/Gles3/GlBuffer.h"
#include "Engine/Gr/Gles3/GlInternal.h"

using namespace IGles3;

namespace {

// Each vertex gets 32 bytes, 24 * 32 = 768 in all, so the stride of FVF must not exceed 32 or
// Convert would read past the end. Both arrays stay zero filled, which does no harm because
// nothing is drawn.
constexpr uint32_t VERTICES = 24, INDICES = 36, FVF = 0x105;
std::vector<uint8_t> s_vertices(VERTICES * 32);
std::vector<uint16_t> s_indices(INDICES);

// The id is ignored: every geoset shares the same arrays, so N geosets differ only in the id they
// are looked up by. The pointers stay good because the vectors are never resized.
void GetData(uint32_t, uint32_t* indexCount, const uint16_t** indices, uint32_t* vertexCount) {
    *indexCount = INDICES;
    *indices = s_indices.data();
    *vertexCount = VERTICES;
}
void GetBuffers(uint32_t, uint32_t* count, const uint8_t** vertices, uint32_t* fvf) {
    *count = VERTICES;
    *vertices = s_vertices.data();
    *fvf = FVF;
}
// A plain copy, right only while the format asked for is the FVF that GetBuffers reports; the
// matrix is ignored.
void Convert(void* dest, uint32_t fvf, const void* source, uint32_t, uint32_t count, const GrMatrix*) {
    memcpy(dest, source, (size_t)count * DdiFvfStride(fvf));
}
void SetPending(uint32_t, uint32_t, uint32_t) {}
void AddCounter(uint32_t, uint32_t) {}

// A current GL ES 3 context on the surfaceless platform, or false.
bool MakeContext() {
    // Only success is remembered, so a failed attempt is tried again by the next benchmark. The
    // context is never destroyed, and both benchmarks share it.
    static bool s_made = false;
    if (s_made) return true;
    EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) return false;
    eglBindAPI(EGL_OPENGL_ES_API);
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT,
                                    EGL_NONE};
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttribs, &config, 1, &count) || !count) return false;
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttribs);
    s_made = context != EGL_NO_CONTEXT && eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context);
    return s_made;
}

void BM_CachedGeosetDraws(benchmark::State& state) {
    if (!MakeContext()) return state.SkipWithError("no OpenGL ES 3 context");
    // The hooks have to be in place before the first prepare, which runs in the warm-up frame
    // below.
    g_query.DdiGeosetGetData = GetData;
    g_query.DdiGeosetGetBuffers = GetBuffers;
    g_query.DdiFvfConvert = Convert;
    g_query.DdiIdSetPending = SetPending;
    g_query.DdiPerfAddCounter = AddCounter;
    GlContext* context = new GlContext{};
    context->paletteSize = GL_PALETTE_SIZE;
    const uint32_t draws = (uint32_t)state.range(0);
    DdiCmdDraw cmd{};
    cmd.header = {sizeof(DdiCmdDraw), DDI_CMD_DRAW_GEOSET};
    auto frame = [&] {
        for (uint32_t id = 0; id < draws; ++id) {
            cmd.geometryId = id;
            GlBufferDraw draw;
            IGlBufferPrepareGeoset(context, 0, cmd, &draw);
            IGlBufferBindArrays(context, cmd, draw.vertex, draw.index);
            uint32_t first, count;
            IGlBufferGetRange(draw.index, &first, &count);
            // Using the range keeps the compiler from dropping the lookup as dead work.
            benchmark::DoNotOptimize(first + count);
        }
        IGlBufferEndFrame(context);
    };
    frame();  // uploads once
    // Waits for the uploads, so that their cost does not run into the timed loop.
    glFinish();
    for (auto _ : state) frame();
    // Inverted rate, that is seconds per draw: 100 iterations of 1000 draws in 0.01 s give 100 ns.
    state.counters["time/draw"] = benchmark::Counter((double)state.iterations() * draws,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Has to come before the delete, while the context's records still exist.
    IGlBufferDestroyAll(context);
    delete context;
}
BENCHMARK(BM_CachedGeosetDraws)->Arg(1000)->Arg(10000);

void BM_BareArrayBinds(benchmark::State& state) {
    if (!MakeContext()) return state.SkipWithError("no OpenGL ES 3 context");
    const uint32_t draws = (uint32_t)state.range(0);
    std::vector<GLuint> arrays(draws);
    glGenVertexArrays((GLsizei)draws, arrays.data());
    // The names have no attributes or buffers set; GL creates each object at its first bind, so
    // the first pass includes that.
    for (auto _ : state)
        for (GLuint array : arrays) glBindVertexArray(array);
    state.counters["time/draw"] = benchmark::Counter((double)state.iterations() * draws,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    glBindVertexArray(0);
    glDeleteVertexArrays((GLsizei)draws, arrays.data());
}
// The same counts as the cached run, so the rows compare pair by pair.
BENCHMARK(BM_BareArrayBinds)->Arg(1000)->Arg(10000);

}  // namespace
