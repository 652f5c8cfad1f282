// What a draw costs the OpenGL ES 3 back end: a draw batch of N models (one small triangle
// geoset, one material, a world transform each) written once by the device front end and
// then handed to the back end's entry again and again, against the floor, a minimal
// hand-written GLES loop issuing the same draws (one program, one vertex array, a matrix
// uniform and glDrawElements a draw). A 1 x 1 surface keeps Mesa's rasteriser out of both;
// both place each triangle at the same spot in the same view volume, so Mesa clips, sets up
// and bins the same triangles in both and the difference is the back end's own. Each runs
// textured (a 1 x 1 texture sampled by the fragment program: the material's colour texture,
// the loop's own) and untextured (a material of no layer; the loop's constant colour).
// Compare the CPU column: it is the calling thread's, and Mesa's rasteriser threads are
// not in it.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrDevInternal.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Gr/GrTransformInternal.h"

namespace {

struct Vertex {
    float x, y, z;
};
const Vertex TRIANGLE[] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
const uint16_t INDICES[] = {0, 2, 1};

// Where draw i stands: a grid of 100 x 100 in x and y, each draw a little deeper.
MathVec3 Translation(uint32_t i) {
    return {static_cast<float>(i % 100) * 0.02f - 1.0f, static_cast<float>(i / 100 % 100) * 0.02f - 1.0f,
        4.0f + static_cast<float>(i) * 0.001f};
}

// A 1 x 1 device; null where none can be had. The caller closes it.
HGrDevice Device(benchmark::State& state) {
    static bool s_interactive = false;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (!s_interactive) PropContextSet(PropContextCreate(PROP_CONTEXT_INTERACTIVE));
    s_interactive = true;
    HGrDevice device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
    if (!device) {
        state.SkipWithError("no OpenGL ES 3 device");
        return nullptr;
    }
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 1);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 1);
    GrDeviceValidate(device);
    return device;
}

// The batch record among a queue's records, copied out.
std::vector<uint8_t> FindBatch(const Array<uint8_t>& queue) {
    for (uint32_t at = 0; at + sizeof(DdiCommand) <= queue.Count();) {
        const DdiCommand header = DdiRecordLoad<DdiCommand>(queue.Ptr() + at);
        uint32_t bytes = header.size;
        if (header.command == DDI_CMD_DRAW_BATCH) {
            bytes = DdiRecordLoad<DdiCmdDrawBatch>(queue.Ptr() + at).batchBytes;
            return std::vector<uint8_t>(queue.Ptr() + at, queue.Ptr() + at + bytes);
        }
        at += bytes;
    }
    return {};
}

void BM_BackEndDraws(benchmark::State& state) {
    HGrDevice device = Device(state);
    if (!device) return;
    const uint32_t draws = static_cast<uint32_t>(state.range(0));
    const bool textured = state.range(1) != 0;
    std::vector<HHandle> handles;
    IGrTransform::Reset();
    GrTransformPerspective(GR_TRANSFORM_PROJECTION, 1.5707964f, 100, 1, GR_PERSPECTIVE_HORIZONTAL);
    HGrGeoset geoset = GrGeosetCreate(3, GR_FVF_POSITION, TRIANGLE, 3, INDICES, 0);
    handles.push_back(HandleOf(geoset));
    const uint32_t color = 0xFF40C080, op = 0;
    HGrMaterial material;
    if (textured) {
        HGrTexture texture = GrTextureCreateColor(&color);
        material = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, 0, 2);
        HandleClose(HandleOf(texture));
    } else {
        // One stage with no texture: the program samples none.
        const HGrTexture none = nullptr;
        const uint32_t bufferOp = 0, stageCount = 1, stageArg = 3, colorOp = GR_TEXOP_LOAD, alphaOp = GR_TEXOP_LOAD;
        const uint32_t flags = 0;
        const int32_t array = 0, transform = -1;
        material = GrMaterialCreateMultipass(1, &bufferOp, &stageCount, 1, &stageArg, &none, &colorOp, &alphaOp, &flags,
                                             &array, &transform, 0, 2);
    }
    handles.push_back(HandleOf(material));
    std::vector<HGrModel> models(draws);
    for (uint32_t i = 0; i < draws; ++i) {
        models[i] = GrModelCreate(1, &geoset, &material, nullptr, nullptr);
        handles.push_back(HandleOf(models[i]));
        GrTransformIdentity(GR_TRANSFORM_WORLD);
        MathVec3 t = Translation(i);
        GrTransformTranslate(GR_TRANSFORM_WORLD, &t);
        GrModelSetTransform(models[i], 0);
        GrModelSetFrustum(models[i]);
    }
    // One whole frame makes the buffers, textures and programs; the second frame's batch is
    // the one replayed.
    const uint32_t black = 0xFF000000;
    GrDevice* ptr = GrDeviceResolve(device);
    std::vector<uint8_t> batch;
    for (uint32_t frame = 0; frame < 2; ++frame) {
        GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
        GrDeviceDrawModels(device, draws, models.data(), 0);
        batch = FindBatch(ptr->m_queues[2]);
        GrDeviceEndFrame(device);
    }
    if (batch.empty()) state.SkipWithError("the front end wrote no batch");
    for (auto _ : state) {
        GlDdiEntry(ptr->m_id, static_cast<uint32_t>(batch.size()), batch.data());
        glFlush();
    }
    glFinish();
    state.counters["time/draw"] = benchmark::Counter(static_cast<double>(state.iterations()) * draws,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    GrDeviceEndFrame(device);
    for (size_t i = handles.size(); i-- > 0;) HandleClose(handles[i]);
    IGrTransform::Reset();
    HandleClose(HandleOf(device));
}
BENCHMARK(BM_BackEndDraws)
    ->ArgNames({"draws", "textured"})
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

GLuint Compile(GLenum type, const char* text) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

// The floor: the same draws with nothing in between but a matrix each.
void BM_HandWrittenDraws(benchmark::State& state) {
    HGrDevice device = Device(state);
    if (!device) return;
    const uint32_t draws = static_cast<uint32_t>(state.range(0));
    const bool textured = state.range(1) != 0;
    const char* vertexText =
        "#version 300 es\n"
        "layout(location = 0) in vec4 position;\n"
        "uniform mat4 worldViewProj;\n"
        "out vec2 uv;\n"
        "void main() { gl_Position = worldViewProj * position; uv = vec2(0.0); }\n";
    const char* fragmentText =
        textured ? "#version 300 es\n"
                   "precision mediump float;\n"
                   "uniform sampler2D image;\n"
                   "in vec2 uv;\n"
                   "out vec4 color;\n"
                   "void main() { color = texture(image, uv); }\n"
                 : "#version 300 es\n"
                   "precision mediump float;\n"
                   "in vec2 uv;\n"
                   "out vec4 color;\n"
                   "void main() { color = vec4(0.25, 0.75, 0.5, 1.0); }\n";
    GLuint program = glCreateProgram();
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexText), fs = Compile(GL_FRAGMENT_SHADER, fragmentText);
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    const GLint matrix = glGetUniformLocation(program, "worldViewProj");
    GLuint array, buffers[2];
    glGenVertexArrays(1, &array);
    glGenBuffers(2, buffers);
    glBindVertexArray(array);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(TRIANGLE), TRIANGLE, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(INDICES), INDICES, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    // Each draw's world-view-projection as the back end's frustum makes it (column-major):
    // the 90 degree square view leaves x and y as they are, w is the depth, and z is its
    // depth range mapped into GL's clip volume. A matrix that left z outside that volume
    // would have Mesa drop every triangle before set-up and make the floor too low.
    const float depthK = 1024.0f / 1023.0f;
    std::vector<float> matrices(16 * static_cast<size_t>(draws));
    for (uint32_t i = 0; i < draws; ++i) {
        float* m = &matrices[16 * static_cast<size_t>(i)];
        const MathVec3 t = Translation(i);
        m[0] = m[5] = m[11] = 1.0f;
        m[10] = 2.0f * depthK - 1.0f;
        m[12] = t.x;
        m[13] = t.y;
        m[14] = m[10] * t.z - 2.0f * depthK * 100.0f / 1024.0f;
        m[15] = t.z;
    }
    glUseProgram(program);
    GLuint texture = 0;
    if (textured) {
        const uint8_t texel[4] = {0x80, 0xC0, 0x40, 0xFF};
        glGenTextures(1, &texture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glUniform1i(glGetUniformLocation(program, "image"), 0);
    }
    auto frame = [&] {
        for (uint32_t i = 0; i < draws; ++i) {
            glUniformMatrix4fv(matrix, 1, GL_FALSE, &matrices[16 * static_cast<size_t>(i)]);
            glDrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr);
        }
        glFlush();
    };
    frame();  // Mesa finishes the program on its first draw
    glFinish();
    for (auto _ : state) frame();
    glFinish();
    state.counters["time/draw"] = benchmark::Counter(static_cast<double>(state.iterations()) * draws,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    glUseProgram(0);
    if (texture) {
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &texture);
    }
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &array);
    glDeleteBuffers(2, buffers);
    glDeleteProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    HandleClose(HandleOf(device));
}
BENCHMARK(BM_HandWrittenDraws)
    ->ArgNames({"draws", "textured"})
    ->ArgsProduct({{1000, 10000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
